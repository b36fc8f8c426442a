// The month grid sets its "pressed" property on the context of each day it makes; bound
// to this file (ComponentBehavior: Bound), a day's context is the file's own, where the
// engine refuses it with a warning for every day. The days reach the page's ids unbound,
// so the lint allows the access.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Tavrilune.Design

// The month page of the due-date picker. It opens on the due date's month; picking a
// day sets that day and closes the page.
Popup {
    id: popup

    required property DueDateLogic logic
    property int shownYear: logic.year
    property int shownMonth: logic.month

    padding: 10
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

    onAboutToShow: {
        shownYear = logic.year
        shownMonth = logic.month
    }

    function showMonth(offset) {
        const index = shownYear * 12 + (shownMonth - 1) + offset
        shownYear = Math.floor(index / 12)
        shownMonth = index % 12 + 1
    }

    background: Item {
        ChromeShape {
            anchors.fill: parent
            role: "card"
            fillColor: Theme.bgElevated
        }
        ChromeBorder {
            anchors.fill: parent
            anchors.margins: -bleed
            role: "card"
            lineWidth: 1
            color: Theme.border
            calibrationColor: Theme.accent
        }
    }

    contentItem: Column {
        spacing: Units.spacingS

        Item {
            width: grid.width
            height: 22

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: popup.shownYear + "年" + popup.shownMonth + "月"
                font: Theme.labelFont
                color: Theme.textPrimary
            }

            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: Units.spacingXXS

                Repeater {
                    // The down chevron turned to point back or on.
                    model: [{turn: 90, offset: -1, name: "上个月"}, {turn: -90, offset: 1, name: "下个月"}]

                    T.AbstractButton {
                        id: navButton
                        required property var modelData
                        implicitWidth: 22
                        implicitHeight: 22
                        focusPolicy: Qt.NoFocus
                        Accessible.name: modelData.name
                        onClicked: popup.showMonth(modelData.offset)

                        contentItem: SymbolImage {
                            name: "chevron.down"
                            rotation: navButton.modelData.turn
                            pointSize: 11
                            color: Theme.textSecondary
                        }
                    }
                }
            }
        }

        DayOfWeekRow {
            width: grid.width
            locale: grid.locale

            delegate: Text {
                required property string narrowName
                text: narrowName
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: ControlStyle.kitCaptionFont
                color: Theme.textMuted
            }
        }

        MonthGrid {
            id: grid
            objectName: "dueDateMonthGrid"
            width: 7 * 28
            height: 6 * 24
            spacing: 0
            locale: Qt.locale("zh_CN")
            year: popup.shownYear
            month: popup.shownMonth - 1

            delegate: Item {
                id: cell

                required property int day
                required property int month
                required property int year
                required property bool today
                readonly property bool inShownMonth: month === grid.month
                readonly property bool isDueDay: year === popup.logic.year && month + 1 === popup.logic.month
                                                 && day === popup.logic.day

                implicitWidth: 28
                implicitHeight: 24

                ChromeShape {
                    anchors.centerIn: parent
                    width: 22
                    height: 20
                    role: "control"
                    fillColor: cell.isDueDay ? Theme.accent : hover.hovered ? Theme.bgHover : "transparent"
                    strokeColor: cell.today && !cell.isDueDay ? Theme.opacity(Theme.accent, 0.6) : "transparent"
                    strokeWidth: 1
                }

                Text {
                    anchors.centerIn: parent
                    text: cell.day
                    font: ControlStyle.kitFootnoteFont
                    color: cell.isDueDay ? Theme.accentForeground
                                         : cell.inShownMonth ? Theme.textPrimary : Theme.textDim
                }

                HoverHandler {
                    id: hover
                }

                TapHandler {
                    onTapped: {
                        popup.logic.pickDay(cell.year, cell.month + 1, cell.day)
                        popup.close()
                    }
                }
            }
        }
    }
}
