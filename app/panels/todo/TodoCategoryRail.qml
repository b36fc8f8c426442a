pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T
import Tavrilune.Design
import Tavrilune.Todo

// The categories with their todo counts; the first button stands for all of them.
Item {
    id: root

    required property TodoPanelModel panel
    readonly property real minimumContentWidth: 188

    ChromeBackdrop {
        anchors.fill: parent
        level: "sidebar"
    }

    Flickable {
        id: scroller
        // Never narrower than its minimum: a narrow column gets the rail centred on it.
        width: Math.max(root.width, root.minimumContentWidth)
        x: (root.width - width) / 2
        height: root.height
        contentHeight: buttons.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: buttons
            x: 12
            y: 12
            width: scroller.width - 24
            spacing: Units.spacingM

            Repeater {
                model: root.panel.categories

                TodoCategoryButton {
                    required property var modelData
                    width: buttons.width
                    title: modelData.title
                    count: modelData.count
                    isSelected: modelData.isSelected
                    onClicked: root.panel.selectCategory(modelData.path)
                }
            }
        }
    }
}
