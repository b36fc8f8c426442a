pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design

// The minus and plus buttons of the kit's number fields. A button that cannot act is
// disabled and dimmed.
Item {
    id: root

    property bool canDecrement: true
    property bool canIncrement: true
    signal decrement()
    signal increment()

    implicitWidth: 24 + 1 + 24
    implicitHeight: 24

    ChromeShape {
        anchors.fill: parent
        role: "control"
        corner: ControlStyle.stepperButtonCorner
        fillColor: Theme.opacity(Theme.bgHover, 0.6)
    }

    Row {
        anchors.fill: parent

        Repeater {
            model: ["minus", "plus"]

            Row {
                id: slot
                required property string modelData
                required property int index
                readonly property bool able: index === 0 ? root.canDecrement : root.canIncrement

                Rectangle {
                    visible: slot.index > 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1
                    height: 14
                    color: Theme.borderSubtle
                }

                T.AbstractButton {
                    objectName: "stepper-" + slot.modelData
                    width: 24
                    height: 24
                    enabled: slot.able
                    // The field keeps keyboard focus while its value is stepped.
                    focusPolicy: Qt.NoFocus
                    Accessible.name: slot.modelData === "minus" ? "减少" : "增加"
                    onClicked: slot.index === 0 ? root.decrement() : root.increment()

                    contentItem: SymbolImage {
                        name: slot.modelData
                        pointSize: 10
                        color: slot.able ? Theme.textSecondary : Theme.textDim
                    }
                }
            }
        }
    }
}
