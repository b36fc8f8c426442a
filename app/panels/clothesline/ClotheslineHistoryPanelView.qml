import QtQuick
import Tavrilune.Design
import Tavrilune.History
import Tavrilune.Panels

// The clothesline panel: a transparent strip with the rail of hanging cards, the toolbar
// capsule above it, the inspector and the delete dialog over both, and the banner at the
// bottom. It draws nothing of its own, and only those parts declare hit regions: the
// pointer passes through everywhere else. While a card is lifted the whole panel fades.
Item {
    id: root

    required property ClotheslinePanelController panel
    readonly property HistoryPanelViewModel model: panel.model
    // Kept up to date by the panel framework while the tree is a panel's content.
    property bool isPanelVisible: false

    readonly property string inspectorMode: model.inspectorModeName
    readonly property bool showsInspector: inspectorMode !== ""
    // The folder editor is narrower than the forms and as tall as it needs; a closing
    // layer keeps its size.
    property bool inspectorIsEditor: false

    // Read from the mode itself: `showsInspector` may not have followed it yet here.
    onInspectorModeChanged: {
        if (inspectorMode !== "") inspectorIsEditor = inspectorMode === "newGroup" || inspectorMode === "editGroup"
    }
    onIsPanelVisibleChanged: panel.panelVisibilityChanged(isPanelVisible)
    Component.onCompleted: panel.viewAppeared()

    Item {
        id: layers
        objectName: "clotheslineLayers"
        anchors.fill: parent
        opacity: root.panel.dragState.isDragging ? ClotheslineMetrics.liftedPanelOpacity : 1

        Behavior on opacity {
            enabled: Theme.panelShortDuration > 0
            NumberAnimation { duration: Theme.panelShortDuration; easing.type: Theme.panelShortEasing }
        }

        // The rail takes the pointer over its whole frame, the gaps between cards too. It
        // is built anew for each theme.
        Loader {
            id: railLayer
            objectName: "railLayer"
            y: ClotheslineMetrics.toolbarZoneHeight
            width: parent.width
            height: ClotheslineMetrics.railHeight
            HitRegion.kind: HitRegion.Content
            sourceComponent: railComponent

            readonly property string themeId: Theme.id
            onThemeIdChanged: {
                sourceComponent = null
                sourceComponent = railComponent
            }

            Component {
                id: railComponent
                ClotheslineRail {
                    objectName: "rail"
                    panel: root.panel
                }
            }
        }

        ClotheslineToolbar {
            objectName: "toolbar"
            anchors.horizontalCenter: parent.horizontalCenter
            y: ClotheslineMetrics.layerTopInset
            z: 1
            panel: root.panel
        }

        ClotheslineLayer {
            objectName: "inspectorLayer"
            z: 2
            shown: root.showsInspector
            width: root.inspectorIsEditor ? 420 : 480
            height: root.inspectorIsEditor ? Math.max(inspectorSlot.implicitHeight, 1) : 260

            HistoryFormsContent {
                id: inspectorSlot
                objectName: "inspectorSlot"
                anchors.fill: parent
                model: root.model
                mode: root.inspectorMode
                shown: root.showsInspector
            }
        }

        // The delete dialog, with no backdrop: only its own frame takes the pointer.
        Loader {
            id: deleteDialogSlot
            objectName: "deleteDialogSlot"
            z: 3
            anchors.horizontalCenter: parent.horizontalCenter
            y: root.model.hasDeleteConfirmation ? ClotheslineMetrics.layerTopInset : -height
            opacity: root.model.hasDeleteConfirmation ? 1 : 0
            visible: opacity > 0
            active: root.model.hasDeleteConfirmation || visible
            HitRegion.kind: HitRegion.Panel
            sourceComponent: HistoryDeleteConfirmationDialog {
                objectName: "deleteDialog"
                dialog: HistoryDeleteDialogModel {
                    panelModel: root.model
                }
            }

            Behavior on y {
                enabled: Theme.panelShortDuration > 0
                NumberAnimation { duration: Theme.panelShortDuration; easing.type: Theme.panelShortEasing }
            }
            Behavior on opacity {
                enabled: Theme.panelShortDuration > 0
                NumberAnimation { duration: Theme.panelShortDuration; easing.type: Theme.panelShortEasing }
            }
        }

        FeedbackBannerOverlay {
            objectName: "feedbackBanner"
            z: 4
            bannerState: root.model.banner
            bottomMargin: ClotheslineMetrics.bannerBottomInset
            HitRegion.kind: HitRegion.Control
            onActionTriggered: root.model.performBannerAction()
            onDismissed: root.model.dismissBanner()
        }
    }
}
