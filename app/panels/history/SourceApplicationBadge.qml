import QtQuick
import Tavrilune.Design
import Tavrilune.History

// The application a record came from: its icon (the "app" symbol without one) and its
// name, with the name or a note that none was recorded as the tooltip. The name elides
// to keep the badge within `availableWidth`.
Row {
    id: badge

    property string sourceName
    property string identity
    property color color: Theme.textMuted
    property font font: Theme.labelFont
    property real availableWidth: Infinity
    // The application's icon came, or changed.
    signal shownChanged()

    spacing: Units.spacingXS

    Item {
        width: 13
        height: 13
        anchors.verticalCenter: parent.verticalCenter

        SourceApplicationIcon {
            id: appIcon
            objectName: "sourceApplicationIcon"
            anchors.fill: parent
            identity: badge.identity
            onIconChanged: badge.shownChanged()
        }
        SymbolImage {
            anchors.fill: parent
            name: "app"
            pointSize: 13
            color: badge.color
            visible: !appIcon.hasIcon
        }
    }

    Text {
        objectName: "sourceApplicationName"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, Math.min(implicitWidth, badge.availableWidth - 13 - badge.spacing))
        text: badge.sourceName !== "" ? badge.sourceName : "未知来源"
        color: badge.color
        font: badge.font
        maximumLineCount: 1
        elide: Text.ElideRight
    }

    HoverHandler { id: hover }

    AppToolTip.text: badge.sourceName !== "" ? badge.sourceName : "未记录来源应用"
    AppToolTip.visible: hover.hovered
    AppToolTip.delay: 600
}
