import QtQuick

// Hangs the open folder's flyout from `target` while the folder grid names `anchorId` as
// its anchor, and takes it down when the item goes (its row scrolled out of the list).
QtObject {
    id: root

    required property var panel
    required property Item target
    property string anchorId

    readonly property bool isAnchor: anchorId.length > 0 && panel.flyoutAnchorID === anchorId

    onIsAnchorChanged: isAnchor ? panel.presentFlyout(target) : panel.withdrawFlyout(target)
    Component.onCompleted: if (isAnchor) Qt.callLater(() => { if (root.isAnchor) panel.presentFlyout(target) })
    Component.onDestruction: panel.withdrawFlyout(target)
}
