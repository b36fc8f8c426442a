import QtQuick
import Tavrilune.Design

// The search row: the magnifier, the field and, while it holds text, the clear button,
// in a 28-point capsule outlined in accent at 0.75 while the field has the keyboard.
Item {
    id: root

    property var panel
    readonly property bool focused: input.activeFocus
    readonly property string placeholder: "搜索" + panel.tabTitles[panel.selectedTab]

    function focusField() { input.forceActiveFocus() }

    implicitHeight: 28 + 8

    Item {
        id: capsule
        x: 8
        width: parent.width - 16
        height: 28

        ChromeShape {
            anchors.fill: parent
            role: "capsule"
            corner: Theme.controlCorner
            fillColor: Theme.bgHighlight
        }

        ChromeBorder {
            objectName: "searchBorder"
            anchors.fill: parent
            anchors.margins: -bleed
            role: "capsule"
            lineWidth: 1
            color: root.focused ? Theme.opacity(Theme.accent, 0.75) : Theme.border
            calibrationColor: Theme.accentSecondary

            Behavior on color {
                enabled: !Theme.reduceMotion
                ColorAnimation { duration: Theme.hoverDuration; easing.type: Theme.hoverEasing }
            }
        }

        SymbolImage {
            id: magnifier
            objectName: "searchMagnifier"
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 11
            height: 11
            name: "magnifyingglass"
            pointSize: 11
            color: root.focused ? Theme.accent : Theme.textMuted
        }

        TextInput {
            id: input
            objectName: "searchInput"
            anchors.left: magnifier.right
            anchors.leftMargin: 6
            anchors.right: clear.visible ? clear.left : parent.right
            anchors.rightMargin: clear.visible ? 6 : 10
            anchors.verticalCenter: parent.verticalCenter
            clip: true
            text: root.panel.searchText
            color: Theme.textPrimary
            selectionColor: Theme.opacity(Theme.accent, 0.4)
            selectedTextColor: Theme.textPrimary
            font: ControlStyle.kitBodyRegularFont
            Accessible.role: Accessible.EditableText
            Accessible.name: root.placeholder
            onTextEdited: root.panel.searchText = text
            onActiveFocusChanged: {
                if (activeFocus) root.panel.focusedField = 1
                else if (root.panel.focusedField === 1) root.panel.focusedField = 0
            }

            Text {
                objectName: "searchPlaceholder"
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: input.text.length === 0 && input.preeditText.length === 0
                text: root.placeholder
                font: input.font
                color: Theme.textDim
                elide: Text.ElideRight
            }
        }

        SymbolImage {
            id: clear
            objectName: "clearSearchButton"
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 11
            height: 11
            visible: root.panel.searchText.length > 0
            name: "xmark.circle.fill"
            pointSize: 11
            color: Theme.textMuted
            Accessible.role: Accessible.Button
            Accessible.name: "清除搜索"

            TapHandler {
                onTapped: root.panel.clearSearch()
            }

            HoverHandler {
                id: clearHover
            }

            AppToolTip.visible: clearHover.hovered
            AppToolTip.text: "清除搜索"
        }
    }
}
