// Components here reach outer ids; binding them to this file (ComponentBehavior: Bound)
// would make Qt 6.4's Loader refuse to build them, so the lint allows the access.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls as Controls
import Tavrilune.Design
import Tavrilune.Dropdown

// The favourites tab: the folder tiles two to a row under their heading, then every
// favourite as a card of the two-column masonry, then the paging footer. Rows are built
// as they scroll into view; the masonry is one row. While there is nothing at all it
// shows why: loading, a failure, or no favourites (or none matching).
Item {
    id: root

    property var panel
    property var page

    readonly property bool isEmpty: page.count === 0 && panel.visibleFolderCount === 0
    readonly property string placeholder: !isEmpty ? ""
                                        : page.hasEntry && page.isLoading ? "loading"
                                        : page.hasEntry && page.errorMessage.length > 0 ? "error" : "empty"

    DropdownSpinner {
        objectName: "favoritesLoading"
        anchors.centerIn: parent
        small: false
        visible: root.placeholder === "loading"
    }

    DropdownPagingFooter {
        objectName: "favoritesError"
        anchors.centerIn: parent
        width: parent.width
        visible: root.placeholder === "error"
        page: root.page
        panel: root.panel
        message: root.page.errorMessage
    }

    DropdownEmptyState {
        objectName: "favoritesEmpty"
        anchors.fill: parent
        visible: root.placeholder === "empty"
        readonly property bool searching: root.panel.appliedQuery.length > 0
        systemName: searching ? "magnifyingglass" : "tray"
        text: searching ? "没有匹配的收藏" : "暂无收藏，请在历史面板中收藏记录"
    }

    ListView {
        id: list
        objectName: "favoritesList"
        anchors.fill: parent
        visible: !root.isEmpty
        clip: true
        spacing: Units.spacingM
        topMargin: 8
        model: root.panel.favoriteRows
        boundsBehavior: Flickable.StopAtBounds
        Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }

        delegate: Loader {
            id: rowLoader
            required property var row
            required property string rowKey
            x: 8
            width: ListView.view.width - 16
            sourceComponent: row.kind === "title" ? titleRow : row.kind === "folders" ? folderRow : masonryRow

            Component {
                id: titleRow
                DropdownSectionTitle {
                    topPadding: rowLoader.rowKey === "recordsTitle" ? 4 : 0
                    title: rowLoader.row.title
                    count: rowLoader.row.count
                }
            }

            Component {
                id: folderRow
                Item {
                    implicitHeight: Math.max(left.implicitHeight, right.visible ? right.implicitHeight : 0)

                    DropdownFolderTile {
                        id: left
                        objectName: "folderTile"
                        width: (parent.width - 8) / 2
                        height: parent.height
                        folder: rowLoader.row.left
                        isSelected: folder.id === root.panel.selectedItemID
                        onClicked: root.panel.clickFolder(folder.id)
                        onMenuRequested: root.panel.showFolderMenu(folder.id)

                        readonly property FolderFlyoutAnchor flyout: FolderFlyoutAnchor {
                            panel: root.panel
                            target: left
                            anchorId: left.folder.id !== undefined ? left.folder.id : ""
                        }
                    }

                    DropdownFolderTile {
                        id: right
                        objectName: "folderTile"
                        visible: rowLoader.row.right !== undefined
                        x: left.width + 8
                        width: left.width
                        height: parent.height
                        folder: visible ? rowLoader.row.right : ({})
                        isSelected: visible && folder.id === root.panel.selectedItemID
                        onClicked: root.panel.clickFolder(folder.id)
                        onMenuRequested: root.panel.showFolderMenu(folder.id)

                        readonly property FolderFlyoutAnchor flyout: FolderFlyoutAnchor {
                            panel: root.panel
                            target: right
                            anchorId: right.visible && right.folder.id !== undefined ? right.folder.id : ""
                        }
                    }
                }
            }

            Component {
                id: masonryRow
                MasonryLayout {
                    id: masonry
                    objectName: "favoritesMasonry"
                    spacing: Units.spacingM
                    // Some room beyond the view, so that scrolling shows drawn cards.
                    visibleTop: list.contentY - rowLoader.y - list.height
                    visibleBottom: list.contentY - rowLoader.y + 2 * list.height

                    // One pair of pointer handlers serves every card: a pair on each of
                    // up to 600 cards made the first frame markedly slower.
                    property Item hoveredCard: null

                    function cardAt(point) {
                        const card = childAt(point.position.x, point.position.y)
                        return card && card.objectName === "favoriteCard" ? card : null
                    }

                    HoverHandler {
                        onPointChanged: masonry.hoveredCard = hovered ? masonry.cardAt(point) : null
                        onHoveredChanged: if (!hovered) masonry.hoveredCard = null
                    }

                    TapHandler {
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onTapped: (point, button) => {
                            const card = masonry.cardAt(point)
                            if (!card) return
                            if (button === Qt.RightButton) root.panel.showRecordMenu(root.page.tab, card.index)
                            else root.panel.pasteRow(root.page.tab, card.index)
                        }
                    }

                    Repeater {
                        model: root.page

                        FavoriteHistoryCard {
                            id: card
                            required property int index
                            required property string recordId
                            objectName: "favoriteCard"
                            // Made at the width the masonry gives it, so that its text is
                            // laid out once rather than at no width first.
                            width: masonry.columnWidth
                            position: index
                            hotKeyText: index <= 4 ? root.panel.quickPasteKeyText(index) : ""
                            isSelected: recordId === root.panel.selectedItemID
                            hovering: masonry.hoveredCard === card

                            // The flyout hangs from the card of the record it was opened on.
                            readonly property bool isFlyoutAnchor: root.panel.flyoutAnchorID === recordId
                            onIsFlyoutAnchorChanged: isFlyoutAnchor ? root.panel.presentFlyout(card)
                                                                    : root.panel.withdrawFlyout(card)
                            Component.onCompleted: if (isFlyoutAnchor) Qt.callLater(() => {
                                if (card.isFlyoutAnchor) root.panel.presentFlyout(card)
                            })
                            Component.onDestruction: if (isFlyoutAnchor) root.panel.withdrawFlyout(card)
                        }
                    }
                }
            }
        }

        footer: DropdownPagingFooter {
            width: ListView.view ? ListView.view.width : 0
            page: root.page
            panel: root.panel
        }
    }

    DropdownPageRequester {
        view: list
        page: root.page
        panel: root.panel
    }

    DropdownSelectionScroller {
        id: scroller
        view: list
    }

    Connections {
        target: root.panel
        function onSelectedIndexMoved() {
            const id = root.panel.selectedItemID
            if (id.length === 0 || !list.visible) return
            const index = root.panel.selectedIndex
            const folders = root.panel.visibleFolderCount
            if (index < folders) {
                scroller.revealIndex(1 + Math.floor(index / 2))
                return
            }
            scroller.revealInRow(list.count - 1, function(masonry) {
                for (let i = 0; i < masonry.item.children.length; ++i) {
                    const card = masonry.item.children[i]
                    if (card.objectName === "favoriteCard" && card.index === index - folders) {
                        return { top: masonry.y + card.y, bottom: masonry.y + card.y + card.height }
                    }
                }
                return null
            })
        }
    }
}
