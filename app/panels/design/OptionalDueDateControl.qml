// Components here reach outer ids; binding them to this file (ComponentBehavior: Bound)
// would make Qt 6.4's Loader refuse to build them, so the lint allows the access.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T
import Tavrilune.Design

// The todo editor's due date: a switch, and while it is on a compact date picker.
// The owner binds `dueDate` (a date, or null for none) and stores it on `edited`.
Column {
    id: root

    property alias dueDate: logic.dueDate
    readonly property alias logic: logic

    signal edited()

    spacing: Units.spacingM

    DueDateLogic {
        id: logic
        onDueDateEdited: root.edited()
    }

    PanelToggle {
        objectName: "dueDateSwitch"
        text: "设置截止日期"
        small: true
        checked: logic.hasDueDate
        onToggled: logic.hasDueDate = checked
    }

    // Not merely disabled while there is no date: not there at all, and no room kept for
    // it (an emptied loader keeps the picker's height).
    Loader {
        active: logic.hasDueDate
        visible: active
        sourceComponent: picker
    }

    Component {
        id: picker

        Row {
            objectName: "dueDatePicker"
            spacing: Units.spacingM

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "截止日期"
                font: ControlStyle.kitFootnoteRegularFont
                color: Theme.textPrimary
            }

            T.AbstractButton {
                id: dayButton
                objectName: "dueDateButton"
                hoverEnabled: true
                // The month page gives the keyboard back to the field that had it.
                focusPolicy: Qt.TabFocus
                leftPadding: 8
                rightPadding: 8
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: 22
                Accessible.name: "截止日期 " + logic.dayText
                onClicked: calendarPopup.opened ? calendarPopup.close() : calendarPopup.open()

                contentItem: Text {
                    text: logic.dayText
                    font: ControlStyle.kitFootnoteFont
                    color: Theme.textPrimary
                    verticalAlignment: Text.AlignVCenter
                }

                background: Item {
                    ChromeShape {
                        anchors.fill: parent
                        role: "control"
                        fillColor: dayButton.hovered ? Theme.bgHover : Theme.bgHighlight
                    }
                    ChromeBorder {
                        anchors.fill: parent
                        anchors.margins: -bleed
                        role: "control"
                        lineWidth: 1
                        color: calendarPopup.opened ? Theme.opacity(Theme.accent, 0.6) : Theme.borderSubtle
                        calibrationColor: Theme.accentSecondary
                    }
                }

                // Above the button where the window has room for the page: the form's
                // own buttons ("取消", "保存") stand below the date.
                DueDateCalendar {
                    id: calendarPopup
                    objectName: "dueDateMonthPage"
                    property bool opensAbove: false
                    y: opensAbove ? -height - 4 : dayButton.height + 4
                    logic: root.logic
                    onAboutToShow: opensAbove = dayButton.mapToItem(null, 0, 0).y >= implicitHeight + 4
                }
            }
        }
    }
}
