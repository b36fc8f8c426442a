import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Tavrilune.Design
import Tavrilune.History
import Tavrilune.Panels

// The clothesline's only control strip: a capsule that at rest holds the search field,
// the count and the collecting folder, expands into every command while the pointer
// rests on it, and shows the multi-select bar while records are being checked. It takes
// the pointer over its whole frame; the panel decides when it expands.
Item {
    id: capsule

    required property ClotheslinePanelController panel
    readonly property HistoryPanelViewModel model: panel.model
    readonly property bool expanded: panel.isToolbarExpanded
    readonly property bool multiSelecting: model.isMultiSelecting
    readonly property bool animates: !Theme.reduceMotion && Theme.panelShortDuration > 0
    readonly property real horizontalPadding: expanded || multiSelecting ? 14 : 6
    readonly property real verticalPadding: 6
    // Filter positions of the model's filter list.
    readonly property int imageFilter: 4
    readonly property int todosFilter: 5
    readonly property bool listsRecords: model.selectedFilter < todosFilter

    HitRegion.kind: HitRegion.Control
    implicitWidth: row.implicitWidth + 2 * horizontalPadding
    implicitHeight: row.implicitHeight + 2 * verticalPadding
    width: implicitWidth
    height: implicitHeight

    Behavior on width {
        enabled: capsule.animates && (capsule.panel.toolbarAnimates || capsule.multiSelecting)
        NumberAnimation { duration: Theme.panelShortDuration; easing.type: Theme.panelShortEasing }
    }

    ChromeShadow {
        objectName: "toolbarShadow"
        anchors.fill: background
        anchors.margins: -extent
        themeId: Theme.id
        shapeStyle: "rounded"
        role: "control"
        corner: background.radius
        color: Qt.rgba(0, 0, 0, 0.22)
        radius: 10
        offsetY: 4
    }

    Rectangle {
        id: background
        objectName: "toolbarBackground"
        anchors.fill: parent
        radius: Theme.controlCorner + 6
        color: Theme.bgElevated
        border.width: 1
        border.color: Theme.border
    }

    // The whole capsule, gaps included, counts as under the pointer.
    HoverHandler {
        onHoveredChanged: capsule.panel.handleToolbarHover(hovered)
    }

    RowLayout {
        id: row
        objectName: "toolbarRow"
        x: capsule.horizontalPadding
        y: capsule.verticalPadding
        spacing: Units.spacingXL

        PanelToolbarIconButton {
            objectName: "newestButton"
            visible: capsule.expanded && !capsule.multiSelecting
            systemName: "arrow.clockwise"
            helpText: "回到最新记录"
            onClicked: capsule.model.showNewest()
        }

        PanelSearchField {
            objectName: "searchField"
            visible: !capsule.multiSelecting
            Layout.preferredWidth: 220
            placeholder: "搜索内容或来源应用"
            text: capsule.model.searchText
            focusRequestID: capsule.model.searchFocusRequestID
            onEdited: (text) => capsule.model.searchText = text
            onSubmitted: capsule.panel.submitSearch()
            onFocusStateChanged: (focused) => capsule.model.isSearchFocused = focused
        }

        Text {
            objectName: "toolbarCount"
            visible: !capsule.expanded && !capsule.multiSelecting
            Layout.rightMargin: 2
            text: capsule.model.itemCountText
            font: ControlStyle.systemFont(11, "semibold")
            color: Theme.textSecondary
            maximumLineCount: 1
        }

        ClotheslineToolbarActions {
            objectName: "expandedActions"
            visible: capsule.expanded && !capsule.multiSelecting
            opacity: visible ? 1 : 0
            panel: capsule.panel
            listsRecords: capsule.listsRecords
            showsCollage: capsule.model.selectedFilter === capsule.imageFilter

            Behavior on opacity {
                enabled: capsule.animates
                NumberAnimation { duration: Theme.panelShortDuration; easing.type: Theme.panelShortEasing }
            }
        }

        GroupCollectingChip {
            objectName: "collectingChip"
            visible: !capsule.multiSelecting && capsule.model.collectingGroup !== undefined
                     && capsule.model.collectingGroup !== null
            group: visible ? capsule.model.collectingGroup : ({})
            Layout.maximumWidth: 260
            onStop: capsule.panel.stopCollecting()
        }

        HistoryMultiSelectBar {
            objectName: "multiSelectBar"
            visible: capsule.multiSelecting
            opacity: visible ? 1 : 0
            inCapsule: true
            panel: capsule.panel

            Behavior on opacity {
                enabled: capsule.animates
                NumberAnimation { duration: Theme.panelShortDuration; easing.type: Theme.panelShortEasing }
            }
        }
    }
}
