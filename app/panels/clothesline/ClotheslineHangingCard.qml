pragma ComponentBehavior: Bound

import QtQuick
import Tavrilune.Design
import Tavrilune.History

// A card hanging from the rod by its peg: the card, its folder sheets behind it for a
// folder, the folder stripe and the check mark, scaled and then tilted about its top
// centre, where the peg holds it. Selection and a check both colour the border and the
// peg; only selection deepens the shadow.
Item {
    id: root

    property bool isSelected: false
    // About the top centre: grown under the pointer, given a little while pressed. How
    // a change of it moves: milliseconds (0: at once) and an easing type.
    property real cardScale: 1
    property int scaleDuration: 0
    property int scaleEasing: Easing.Linear
    // Degrees.
    property real angle: 0
    // A colour card's own colours; undefined: the theme's.
    property var fill: undefined
    property var edgeColor: undefined
    property var groupColors: []
    // A folder's colour: the sheets fanned out behind its card.
    property var stackTint: undefined
    // Undefined: no check mark.
    property var checkState: undefined
    default property alias content: face.data
    // False while the card waits to be reused: a picture kept through that wait does
    // not take in what the card shows next, so the next showing paints a new one.
    property bool keepsPicture: true
    // True for the moment between dropping an out-of-date picture and painting the next.
    property bool isRepainting: false

    readonly property real cardSide: ClotheslineMetrics.cardWidth
    readonly property real faceTop: 7
    readonly property real corner: 10
    readonly property bool isChecked: checkState === true
    readonly property bool isMarked: isSelected || isChecked
    readonly property string chrome: Theme.buttonChrome
    readonly property bool pixelChrome: chrome === "pixel"
    readonly property color borderColor: isMarked ? Theme.accent : edgeColor !== undefined ? edgeColor : Theme.border
    readonly property real borderWidth: !isMarked ? 1 : pixelChrome || chrome === "brutal" ? 2 : 1.5
    readonly property real pictureMargin: 28
    readonly property color shadowColor: pixelChrome ? Theme.border : Qt.rgba(0, 0, 0, isSelected ? 0.34 : 0.24)

    // What the card shows changed after its picture was painted. The software renderer
    // never takes a change inside a picture into it (a file's summary, a picture or an
    // icon that came later stayed as first painted), so the picture is dropped and
    // painted anew.
    function repaint() {
        if (!picture.layer.enabled)
            return
        isRepainting = true
        Qt.callLater(endRepaint)
    }

    function endRepaint() {
        isRepainting = false
    }

    width: cardSide
    height: cardSide + faceTop

    transform: [
        Scale {
            origin.x: root.width / 2
            origin.y: 0
            xScale: root.cardScale
            yScale: xScale

            Behavior on xScale {
                enabled: root.scaleDuration > 0
                NumberAnimation { duration: root.scaleDuration; easing.type: root.scaleEasing }
            }
        },
        Rotation {
            origin.x: root.width / 2
            origin.y: 0
            angle: root.angle
        }
    ]

    // The card is painted once into a picture of its own, which the rail then only moves
    // and tilts: the software renderer would otherwise lay out and rasterise every text,
    // shadow and border again, at a new angle, on every frame of a scroll or a swing. The
    // margin holds the shadows and the peg, which reach outside the card. A marked card
    // is drawn live, and a card whose mark goes paints a new picture: in a run of arrow
    // keys the software renderer's picture missed marks that came and went, and kept one
    // on a card the selection had left.
    Item {
        id: picture
        objectName: "cardPicture"
        x: -root.pictureMargin
        y: -root.pictureMargin
        width: root.width + 2 * root.pictureMargin
        height: root.height + 2 * root.pictureMargin
        layer.enabled: root.keepsPicture && !root.isMarked && !root.isRepainting
        layer.smooth: true

        Item {
            x: root.pictureMargin
            y: root.pictureMargin
            width: root.width
            height: root.height

            // The folder's sheets, fanned behind its card.
            Item {
                objectName: "stackSheets"
                visible: root.stackTint !== undefined
                y: root.faceTop
                width: root.cardSide
                height: root.cardSide

                ChromeShadow {
                    x: 7 - extent
                    y: 3 - extent
                    width: 162 + 2 * extent
                    height: 176 + 2 * extent
                    themeId: Theme.id
                    shapeStyle: "rounded"
                    corner: root.corner
                    color: Qt.rgba(0, 0, 0, 0.18)
                    radius: 4
                }

                Repeater {
                    model: [{width: 162, x: 7, y: 8, angle: 3, opacity: 0.35}, {width: 170, x: -4, y: 4, angle: -2, opacity: 0.5}]

                    Rectangle {
                        id: sheet
                        required property var modelData
                        objectName: "stackSheet"
                        x: (root.cardSide - width) / 2 + modelData.x
                        y: modelData.y
                        width: modelData.width
                        height: root.cardSide
                        radius: root.corner
                        color: Theme.bgElevated
                        border.width: 1
                        border.color: root.stackTint !== undefined ? Theme.opacity(root.stackTint, modelData.opacity)
                                                                  : "transparent"
                        transform: Rotation { origin.x: sheet.width / 2; origin.y: 0; angle: sheet.modelData.angle }
                    }
                }
            }

            ChromeShadow {
                objectName: "cardShadow"
                x: -extent
                y: root.faceTop - extent
                width: root.cardSide + 2 * extent
                height: root.cardSide + 2 * extent
                themeId: Theme.id
                shapeStyle: "rounded"
                corner: root.corner
                color: root.shadowColor
                radius: root.pixelChrome ? 0 : root.isSelected ? 14 : 8
                offsetX: root.pixelChrome ? 3 : 0
                offsetY: root.pixelChrome ? 3 : 5
            }

            Rectangle {
                id: card
                objectName: "cardFace"
                y: root.faceTop
                width: root.cardSide
                height: root.cardSide
                radius: root.corner
                color: root.fill !== undefined ? root.fill : Theme.bgElevated
                clip: true

                // A clear band under the peg, then the content.
                Item {
                    id: face
                    y: 7
                    width: parent.width
                    height: parent.height - 7
                }

                GroupMembershipStripe {
                    objectName: "membershipStripe"
                    x: 10
                    y: 3
                    width: parent.width - 20
                    colorIndexes: root.groupColors
                }

                MultiSelectCheckmark {
                    objectName: "checkmark"
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 8
                    visible: root.checkState !== undefined && root.checkState !== null
                    isChecked: root.isChecked
                }
            }

            Rectangle {
                objectName: "cardBorder"
                y: root.faceTop
                width: root.cardSide
                height: root.cardSide
                radius: root.corner
                color: "transparent"
                border.width: root.borderWidth
                border.color: root.borderColor
            }

            ClotheslinePeg {
                objectName: "peg"
                x: (root.cardSide - width) / 2
                y: -9
                isSelected: root.isMarked
            }
        }
    }
}
