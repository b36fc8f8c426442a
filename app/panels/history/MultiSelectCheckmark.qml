import QtQuick
import Tavrilune.Design

// The round mark of a card in multi-select: an accent disc with a white tick when the
// card's record is checked, an empty ring when it is not. Round in every theme; hidden
// from accessibility, since the card announces its own state.
Item {
    id: root

    property bool isChecked: false

    implicitWidth: 20
    implicitHeight: 20
    width: 20
    height: 20
    Accessible.ignored: true

    ChromeShadow {
        anchors.fill: parent
        anchors.margins: -extent
        role: "capsule"
        shapeStyle: "rounded"
        color: Theme.opacity("black", 0.18)
        radius: 2
        offsetY: 1
    }

    Rectangle {
        objectName: "checkDisc"
        anchors.fill: parent
        radius: width / 2
        color: root.isChecked ? Theme.accent : Theme.opacity(Theme.bgElevated, 0.92)
        border.width: 1.5
        border.color: root.isChecked ? Theme.accent : Theme.textDim
    }

    SymbolImage {
        objectName: "checkTick"
        anchors.fill: parent
        visible: root.isChecked
        name: "checkmark"
        pointSize: 10
        color: "white"
    }
}
