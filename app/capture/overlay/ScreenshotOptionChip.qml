import QtQuick
import Tavrilune.Capture
import Tavrilune.Design

// An option chip: its content in a row on the chip surface, 6 points in from the sides
// and 3 from the top and bottom. `tip` is its tooltip.
ScreenshotChipSurface {
    id: chip

    property string tip
    property real spacing: 4
    default property alias items: row.data

    role: "capsule"
    corner: 6
    implicitWidth: row.implicitWidth + 12
    implicitHeight: row.implicitHeight + 6

    HoverHandler {
        id: hover
    }
    AppToolTip.text: tip
    AppToolTip.visible: hover.hovered && tip !== ""
    AppToolTip.delay: 600

    Row {
        id: row
        x: 6
        y: 3
        spacing: chip.spacing
    }
}
