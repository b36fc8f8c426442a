import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design

// A fixed-width button that shows the current choice and opens a menu of every choice.
// `options` is a list of {value, title}. The owner binds `title` and `selection` to the
// stored choice and stores the value `chosen` reports.
T.AbstractButton {
    id: control

    property string title
    property var selection
    property var options: []
    signal chosen(var value)

    hoverEnabled: true
    implicitWidth: 140
    implicitHeight: Units.fieldHeight
    leftPadding: 10
    rightPadding: 10
    opacity: enabled ? 1 : 0.42

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: text
    Accessible.description: title

    MenuChipMenus {
        id: menus
    }

    function open() {
        const corner = control.mapToGlobal(0, control.height)
        menus.open(control.options.map(option => ({
            id: String(option.value),
            title: option.title,
            isSelected: option.value === control.selection,
            select: () => control.chosen(option.value)
        })), corner.x, corner.y)
    }

    onClicked: open()

    background: Item {
        ChromeShape {
            anchors.fill: parent
            role: "control"
            fillColor: control.hovered ? Theme.bgHover : Theme.bgHighlight

            Behavior on fillColor {
                enabled: !Theme.reduceMotion
                ColorAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
            }
        }

        ChromeBorder {
            anchors.fill: parent
            anchors.margins: -bleed
            role: "control"
            lineWidth: 1
            color: Theme.borderSubtle
            calibrationColor: Theme.accentSecondary
        }
    }

    contentItem: Item {
        Text {
            objectName: "pickerTitle"
            anchors.left: parent.left
            anchors.right: chevron.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            text: control.title
            font: Theme.labelFont
            color: Theme.textPrimary
            elide: Text.ElideRight
        }

        SymbolImage {
            id: chevron
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            name: "chevron.down"
            pointSize: 8
            color: Theme.textMuted
        }
    }
}
