import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design
import Tavrilune.Collage

// A template of the inspector's grid: its glyph and layout name, marked while chosen,
// with a star that favourites it (shown on a favourite and under the pointer) and the
// same choice in its context menu.
CollagePressButton {
    id: control

    property string templateID
    // The template's "1:1 · 四宫格" title and the layout's own name.
    property string templateTitle
    property string layoutTitle
    // The canvas's width over its height.
    property real aspect: 1
    property bool isSelected: false
    property bool isFavorite: false
    signal toggleFavorite()

    readonly property bool pixelChrome: Theme.buttonChrome === "pixel"
    readonly property string favoriteText: isFavorite ? "取消收藏" : "收藏并置顶"

    leftPadding: 4
    rightPadding: 4
    topPadding: 8
    bottomPadding: 6
    implicitWidth: 64
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    Accessible.name: templateTitle
    Accessible.selected: isSelected
    AppToolTip.text: templateTitle
    AppToolTip.visible: hovered && !star.hovered
    AppToolTip.delay: 600

    MenuChipMenus {
        id: menus
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => {
            const global = control.mapToGlobal(point.position.x, point.position.y)
            menus.open([{id: "favorite", title: control.favoriteText, isSelected: false,
                         select: () => control.toggleFavorite()}], global.x, global.y)
        }
    }

    contentItem: Column {
        spacing: 5

        Item {
            width: parent.width
            height: Math.min(40, width / Math.max(control.aspect, 0.01))

            TemplateGlyphView {
                objectName: "templateGlyph"
                anchors.centerIn: parent
                // Fitted to the template's aspect inside at most the tile's width by 40.
                width: Math.min(parent.width, parent.height * control.aspect)
                height: width / Math.max(control.aspect, 0.01)
                templateID: control.templateID
                fillColor: control.isSelected ? Theme.accent : Theme.opacity(Theme.textMuted, 0.45)
            }
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: control.layoutTitle
            font: ControlStyle.systemFont(10, control.isSelected ? "semibold" : "medium")
            color: control.isSelected ? Theme.textPrimary : Theme.textMuted
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }

    background: Item {
        ChromeShape {
            anchors.fill: parent
            role: "control"
            corner: 8
            fillColor: control.isSelected ? (control.pixelChrome ? Theme.bgHighlight : Theme.opacity(Theme.accent, 0.14))
                                          : (control.hovered ? Theme.bgHighlight : "transparent")
        }

        ChromeBorder {
            anchors.fill: parent
            anchors.margins: -bleed
            role: "control"
            corner: 8
            lineWidth: 1
            color: control.isSelected ? Theme.opacity(Theme.accent, 0.6) : "transparent"
            calibrationColor: Theme.accentSecondary
        }
    }

    T.AbstractButton {
        id: star
        objectName: "favoriteStar"
        anchors.top: parent.top
        anchors.right: parent.right
        width: 18
        height: 18
        visible: control.isFavorite || control.hovered
        hoverEnabled: true
        focusPolicy: Qt.NoFocus
        Accessible.name: control.favoriteText
        AppToolTip.text: control.favoriteText
        AppToolTip.visible: hovered
        AppToolTip.delay: 600
        onClicked: control.toggleFavorite()

        contentItem: SymbolImage {
            name: control.isFavorite ? "star.fill" : "star"
            pointSize: 9
            color: control.isFavorite ? Theme.warning : Theme.textDim
        }
    }
}
