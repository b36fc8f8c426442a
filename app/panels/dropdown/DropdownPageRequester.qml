import QtQuick

// Asks for a paged list's next page while its footer lies inside the viewport, at most
// once for each number of records loaded, so that a list that is never scrolled loads
// only its first page and a footer still in view after a page asks for the next.
QtObject {
    id: root

    required property Flickable view
    property var page
    property var panel

    property int requestedForCount: -1

    function check() {
        const footer = view.footerItem
        if (!footer || !page || !panel || !page.hasCursor || page.errorMessage.length > 0) return
        const top = footer.y
        if (top > view.contentY + view.height || top + Math.max(footer.height, 1) < view.contentY) return
        if (requestedForCount === page.count) return
        requestedForCount = page.count
        panel.loadNextPage(page.tab)
    }

    function schedule() { Qt.callLater(root.check) }

    readonly property Connections viewWatch: Connections {
        target: root.view
        function onContentYChanged() { root.schedule() }
        function onHeightChanged() { root.schedule() }
        function onContentHeightChanged() { root.schedule() }
    }

    readonly property Connections pageWatch: Connections {
        target: root.page
        function onStateChanged() { root.schedule() }
        // A list started over may reach the same count again.
        function onModelReset() { root.requestedForCount = -1; root.schedule() }
    }

    Component.onCompleted: schedule()
}
