pragma ComponentBehavior: Bound

import QtQuick
import Tavrilune.Design

// One preview card per theme of the catalogue, in as many columns of at least 145
// points as the width holds. The owner binds `selection` (a theme id) and stores the
// theme `picked` reports; picking the selected card reports it again.
Item {
    id: root

    property string selection
    signal picked(string theme)

    readonly property int columns: ControlStyle.themePickerColumns(width)
    readonly property real columnWidth: ControlStyle.themePickerColumnWidth(width)

    implicitWidth: 3 * 145 + 2 * 12
    implicitHeight: grid.implicitHeight

    Grid {
        id: grid
        objectName: "themeGrid"
        width: root.width
        columns: root.columns
        columnSpacing: 12
        rowSpacing: 12

        Repeater {
            model: ControlStyle.themeIds()

            ThemeOptionButton {
                required property string modelData
                objectName: "themeCard-" + modelData
                width: root.columnWidth
                themeId: modelData
                isSelected: root.selection === modelData
                onClicked: root.picked(modelData)
            }
        }
    }
}
