// Components here reach outer ids; binding them to this file (ComponentBehavior: Bound)
// would make Qt 6.4's Loader refuse to build them, so the lint allows the access.
// qmllint disable unqualified
import QtQuick
import Tavrilune.Design
import Tavrilune.Dropdown
import Tavrilune.History

// The dropdown's themed card: the tab strip, the search row, the collecting chip, a
// divider and the selected tab's content, which is built anew for every theme.
Item {
    id: root

    required property MenuBarDropdownModel panel
    property bool isPanelVisible: false

    onIsPanelVisibleChanged: panel.panelVisibilityChanged(isPanelVisible)

    Connections {
        target: root.panel
        function onFocusRequested(field) {
            if (field === 1) search.focusField()
        }
    }

    ChromeBackdrop {
        anchors.fill: parent
        level: "elevated"
        clipRole: "panel"
        corner: 10
    }

    Column {
        id: stack
        anchors.fill: parent

        DropdownHeader {
            id: header
            objectName: "dropdownHeader"
            width: parent.width
            panel: root.panel
            onOpenSettings: root.panel.openSettings()
        }

        DropdownSearchField {
            id: search
            objectName: "dropdownSearch"
            width: parent.width
            panel: root.panel
        }

        Item {
            id: chipRow
            width: parent.width
            visible: root.panel.hasCollectingFolder
            height: visible ? chip.implicitHeight + 6 : 0

            GroupCollectingChip {
                id: chip
                objectName: "collectingChip"
                x: 8
                width: Math.min(implicitWidth, parent.width - 16)
                group: root.panel.collectingFolder
                onStop: root.panel.stopCollecting()
            }
        }

        Rectangle {
            objectName: "dropdownDivider"
            width: parent.width
            height: Units.dividerThickness
            color: Theme.border
        }

        Loader {
            id: content
            objectName: "tabContent"
            width: parent.width
            height: stack.height - header.height - search.height - chipRow.height - 1
            // Another theme builds the content anew, from the top.
            property string themeKey: Theme.id
            onThemeKeyChanged: { active = false; active = true }
            sourceComponent: [favoritesTab, textTab, imagesTab, todoTab, qrTab][root.panel.selectedTab]
        }
    }

    Component {
        id: favoritesTab
        DropdownFavoritesTab { panel: root.panel; page: root.panel.favoritesPage }
    }

    Component {
        id: textTab
        DropdownTextList { panel: root.panel; page: root.panel.textPage }
    }

    Component {
        id: imagesTab
        DropdownImageGrid { panel: root.panel; page: root.panel.imagesPage }
    }

    Component {
        id: todoTab
        DropdownTodoTab { panel: root.panel }
    }

    Component {
        id: qrTab
        DropdownQRGrid { panel: root.panel }
    }

    // What a build without a feature module cannot do, said where it was asked for.
    FeedbackBannerOverlay {
        objectName: "dropdownFeedbackBanner"
        bannerState: root.panel.banner
        onDismissed: root.panel.dismissFeedback()
    }

    // The delete-all dialog over a dim that swallows clicks; it stays while the dim fades.
    Loader {
        id: deleteLayer
        objectName: "deleteDialogSlot"
        property bool keepsScrim: false
        anchors.fill: parent
        active: root.panel.isDeleteConfirmationShown || keepsScrim
        sourceComponent: HistoryDeleteConfirmationScrim {
            shown: root.panel.isDeleteConfirmationShown
            Component.onCompleted: deleteLayer.keepsScrim = true
            onIsGoneChanged: if (isGone) deleteLayer.keepsScrim = false

            HistoryDeleteConfirmationDialog {
                objectName: "deleteDialog"
                dialog: root.panel.deleteDialog
            }
        }
    }

    // The folder editor's card, above the delete dialog.
    Loader {
        id: editorLayer
        objectName: "folderEditorSlot"
        property bool keepsScrim: false
        anchors.fill: parent
        active: root.panel.isEditorShown || keepsScrim
        sourceComponent: HistoryDeleteConfirmationScrim {
            shown: root.panel.isEditorShown
            Component.onCompleted: editorLayer.keepsScrim = true
            onIsGoneChanged: if (isGone) editorLayer.keepsScrim = false

            DropdownFolderEditorCard {
                objectName: "folderEditorCard"
                panel: root.panel
            }
        }
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "panel"
        corner: 10
        color: Theme.borderSubtle
        calibrationColor: Theme.accent
        lineWidth: 1
    }
}
