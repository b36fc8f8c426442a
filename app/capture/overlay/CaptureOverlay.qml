import QtQuick

// The root of the capture overlay: the frozen screen, edge to edge.
Item {
    id: root
    required property QtObject controller

    Image {
        anchors.fill: parent
        source: root.controller.screenPreviewSource
        asynchronous: false
        cache: false
        smooth: false
        fillMode: Image.Stretch
    }
}
