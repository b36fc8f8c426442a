import QtQuick
import Tavrilune.Design
import Tavrilune.History

// One item of the card layout in its chrome: the accent rail, the item's content, the
// folder stripe and the multi-select mark, on the theme's card surface with its border
// and shadow. Selection or a check emphasises the card; hover only changes colours. The
// host gives the frame and attaches every action; the card itself only tracks hover.
Item {
    id: root

    // The list model's card value and item case.
    property var card: ({})
    property string itemCase: "record"
    property bool isSelected: false
    // Colour indexes of the folders the record is in.
    property var groupColors: []
    // Undefined outside multi-select and for cards that cannot be checked; else checked
    // or not.
    property var checkState: undefined
    // The card is the folder whose popover is open.
    property bool isFolderOpen: false
    // Pictures not yet decoded wait while set (a rail passing the card).
    property bool deferImageLoads: false

    // The pointer is over the card. A host that moves or reuses cards under a resting
    // pointer says so itself; alone, the card follows the pointer.
    property bool isHovering: hover.hovered
    readonly property bool isColorCard: card.isColor === true
    readonly property bool isEmphasised: isSelected || checkState === true
    readonly property string chrome: Theme.buttonChrome
    readonly property color panelTint: card.tintRole ? Theme[card.tintRole] : (card.tintColor ?? Theme.accent)
    // The border's colours come from the card value alone, as does the accent rail's: a
    // slot the rail hands on to another item takes that item's values one at a time, and
    // the case of one item with the card of another faded a colour the card did not have.
    readonly property color borderColor: isEmphasised ? Theme.accent
                                       : card.folderColor !== undefined ? Theme.opacity(card.folderColor, isHovering ? 0.8 : 0.5)
                                       : card.isColor === true ? Theme.opacity(card.inkColor, isHovering ? 0.55 : 0.28)
                                       : isHovering ? Theme.opacity(Theme.accent, 0.4) : Theme.border
    readonly property color surfaceColor: !isEmphasised ? Theme.bgElevated
                                        : chrome === "pixel" ? Theme.bgHighlight : Theme.opacity(Theme.accent, 0.14)

    implicitWidth: 176
    implicitHeight: 176

    Accessible.role: Accessible.ListItem
    Accessible.name: card.accessibilityLabel ?? ""
    Accessible.description: itemCase === "group" ? "单击或回车打开收藏夹" : "双击粘贴，拖动到其他应用"
    Accessible.selectable: true
    Accessible.selected: isSelected

    HoverHandler { id: hover }

    ChromeShadow {
        objectName: "cardShadow"
        anchors.fill: parent
        anchors.margins: -extent
        role: "card"
        color: root.chrome === "pixel"
               ? Theme.border
               : Theme.opacity("black", root.isEmphasised ? Theme.cardShadowSelectedOpacity
                                                          : Theme.cardShadowNormalOpacity)
        radius: root.chrome === "pixel" ? 0 : (root.isEmphasised ? 10 : 6)
        offsetX: root.chrome === "pixel" ? 3 : 0
        offsetY: 3
    }

    SurfaceFill {
        anchors.fill: parent
        visible: !root.isColorCard
        role: "card"
        glassLayer: "content"
        color: root.surfaceColor
    }

    ChromeShape {
        objectName: "colorFill"
        anchors.fill: parent
        visible: root.isColorCard
        role: "card"
        fillColor: root.card.fillColor ?? "transparent"
    }

    ChromeShape {
        anchors.fill: parent
        visible: root.isColorCard && root.isEmphasised
        role: "card"
        fillColor: Theme.opacity(Theme.accent, 0.12)
    }

    PanelAccentRail {
        id: rail
        objectName: "accentRail"
        height: root.height
        isSelected: root.isEmphasised
        tint: root.card.isColor === true ? Theme.opacity(root.card.inkColor, 0.75)
                                         : Theme.opacity(root.panelTint, root.isHovering ? 1 : 0.64)
    }

    HistoryItemCardContent {
        x: rail.width
        width: root.width - rail.width
        height: root.height
        card: root.card
        itemCase: root.itemCase
        isFolderOpen: root.isFolderOpen
        deferImageLoads: root.deferImageLoads
    }

    GroupMembershipStripe {
        objectName: "membershipStripe"
        x: 12
        y: 3
        width: root.width - 24
        colorIndexes: root.groupColors
    }

    MultiSelectCheckmark {
        objectName: "checkmark"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        visible: root.checkState !== undefined && root.checkState !== null
        isChecked: root.checkState === true
    }

    ChromeBorder {
        objectName: "cardBorder"
        anchors.fill: parent
        anchors.margins: -bleed
        role: "card"
        color: root.borderColor
        calibrationColor: root.isEmphasised ? Theme.accentSecondary : root.borderColor
        lineWidth: root.isEmphasised ? (root.chrome === "pixel" || root.chrome === "brutal" ? 2 : 1.5) : 1
    }
}
