import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design

// A todo priority as a button that opens the themed menu of the three priorities, the
// current one checked. The owner binds `priority` (0 low, 1 normal, 2 high) and stores
// the one `chosen` reports.
T.AbstractButton {
    id: control

    property int priority: 1
    property real pointSize: 12
    readonly property var titles: ["低", "普通", "高"]
    signal chosen(int priority)

    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    leftPadding: 10
    rightPadding: 8
    implicitWidth: title.implicitWidth + Units.spacingS + chevron.width + leftPadding + rightPadding
    implicitHeight: 24
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: "优先级 " + titles[priority]

    MenuChipMenus {
        id: menus
    }

    onClicked: {
        const corner = control.mapToGlobal(0, control.height)
        menus.open(titles.map((title, index) => ({
            id: String(index), title: title, isSelected: index === control.priority,
            select: () => control.chosen(index)
        })), corner.x, corner.y)
    }

    contentItem: Item {
        Text {
            id: title
            objectName: "priorityTitle"
            anchors.left: parent.left
            anchors.right: chevron.left
            anchors.rightMargin: Units.spacingS
            anchors.verticalCenter: parent.verticalCenter
            text: control.titles[control.priority]
            font: ControlStyle.systemFont(control.pointSize)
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

    background: Item {
        ChromeShape {
            anchors.fill: parent
            role: "control"
            fillColor: control.hovered ? Theme.bgHover : Theme.bgHighlight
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
}
