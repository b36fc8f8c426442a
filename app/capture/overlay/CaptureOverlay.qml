import QtQuick
import Tavrilune.Capture

// The root of the capture overlay: the frozen screen, edge to edge.
Item {
    id: root
    required property QtObject controller

    FrozenScreenItem {
        anchors.fill: parent
        image: root.controller.screenPreviewImage
    }
}
