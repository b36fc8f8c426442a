// Components here reach outer ids; binding them to this file (ComponentBehavior: Bound)
// would make Qt 6.4's Loader refuse to build them, so the lint allows the access.
// qmllint disable unqualified
import QtQuick
import Tavrilune.Design
import Tavrilune.History

// The card history panel: the header, a divider and the content row (the rail with the
// inspector column on its right), the banner at the bottom and the delete dialog over
// everything. The rail and the inspector are built anew for each theme.
PanelBackground {
    id: root

    required property HistoryPanelController panel
    readonly property HistoryPanelViewModel model: panel.model
    // Kept up to date by the panel framework while the tree is a panel's content.
    property bool isPanelVisible: false

    readonly property string inspectorMode: model.inspectorModeName
    readonly property bool showsInspector: inspectorMode !== ""
    // The forms are wider than the folder editor; a closing column keeps its width.
    property real inspectorWidth: 480
    readonly property real headerHeight: 44

    // Read from the mode itself: `showsInspector` may not have followed it yet here.
    onInspectorModeChanged: {
        if (inspectorMode !== "") inspectorWidth = inspectorMode === "todo" || inspectorMode === "qrCode" ? 480 : 380
    }
    onIsPanelVisibleChanged: panel.panelVisibilityChanged(isPanelVisible)
    Component.onCompleted: panel.viewAppeared()

    Column {
        anchors.fill: parent

        HistoryHeader {
            objectName: "historyHeader"
            width: parent.width
            height: root.headerHeight
            panel: root.panel
        }

        Rectangle {
            objectName: "headerDivider"
            width: parent.width
            height: Units.dividerThickness
            color: Theme.border
        }

        Item {
            id: contentRow
            objectName: "contentRow"
            width: parent.width
            height: Math.max(root.height - root.headerHeight - 1, 0)
            clip: true

            Loader {
                id: rail
                objectName: "railLoader"
                width: contentRow.width - (root.showsInspector ? root.inspectorWidth + 1 : 0)
                height: contentRow.height
                sourceComponent: railComponent

                readonly property string themeId: Theme.id
                onThemeIdChanged: {
                    sourceComponent = null
                    sourceComponent = railComponent
                }

                Component {
                    id: railComponent
                    HistoryRail {
                        objectName: "historyRail"
                        panel: root.panel
                    }
                }
            }

            Rectangle {
                objectName: "inspectorDivider"
                visible: root.showsInspector
                x: rail.width
                width: 1
                height: contentRow.height
                color: Theme.border
            }

            Item {
                id: inspectorColumn
                objectName: "inspectorColumn"
                width: root.inspectorWidth
                height: contentRow.height
                x: contentRow.width - (root.showsInspector ? width : 0)
                opacity: root.showsInspector ? 1 : 0
                visible: opacity > 0

                Behavior on x {
                    enabled: Theme.panelStandardDuration > 0
                    NumberAnimation { duration: Theme.panelStandardDuration; easing.type: Theme.panelStandardEasing }
                }
                Behavior on opacity {
                    enabled: Theme.panelStandardDuration > 0
                    NumberAnimation { duration: Theme.panelStandardDuration; easing.type: Theme.panelStandardEasing }
                }

                Rectangle {
                    anchors.fill: parent
                    color: Theme.bgElevated
                }

                HistoryFormsContent {
                    objectName: "inspectorSlot"
                    anchors.fill: parent
                    model: root.model
                    mode: root.inspectorMode
                    shown: root.showsInspector
                }
            }
        }
    }

    FeedbackBannerOverlay {
        objectName: "feedbackBanner"
        bannerState: root.model.banner
        bottomMargin: 12
        onActionTriggered: root.model.performBannerAction()
        onDismissed: root.model.dismissBanner()
    }

    // The delete dialog with its scrim fills it, over everything, the banner included.
    // It stays while the scrim fades out, showing the neutral confirmation.
    Loader {
        id: deleteDialogSlot
        objectName: "deleteDialogSlot"
        // Set by the scrim from its appearance until it has faded out.
        property bool keepsScrim: false
        anchors.fill: parent
        active: root.model.hasDeleteConfirmation || keepsScrim
        sourceComponent: HistoryDeleteConfirmationScrim {
            shown: root.model.hasDeleteConfirmation
            Component.onCompleted: deleteDialogSlot.keepsScrim = true
            onIsGoneChanged: if (isGone) deleteDialogSlot.keepsScrim = false

            HistoryDeleteConfirmationDialog {
                objectName: "deleteDialog"
                dialog: HistoryDeleteDialogModel {
                    panelModel: root.model
                }
            }
        }
    }
}
