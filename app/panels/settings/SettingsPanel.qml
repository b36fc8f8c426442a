// Components here reach outer ids; binding them to this file (ComponentBehavior: Bound)
// would make Qt 6.4's Loader refuse to build them, so the lint allows the access.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls as Controls
import Tavrilune.Design
import Tavrilune.Settings

// The settings window: the sidebar of sections, a divider, and the scrolling page of
// the selected section under its header and the storage banner. A new section's page
// rises from below while the old one sinks away, both fading.
Item {
    id: root

    required property SettingsPanelModel panel

    readonly property var selectedInfo: {
        const sections = root.panel.sections
        for (let index = 0; index < sections.length; ++index) {
            if (sections[index].id === root.panel.selectedSection) return sections[index]
        }
        return sections[0]
    }

    implicitWidth: 640
    implicitHeight: 460

    ChromeBackdrop {
        anchors.fill: parent
        level: "base"
    }

    Row {
        anchors.fill: parent

        SettingsSidebar {
            objectName: "sidebar"
            width: 178
            height: parent.height
            panel: root.panel
        }

        Rectangle {
            width: 1
            height: parent.height
            color: Theme.border
        }

        Flickable {
            id: detail
            objectName: "detailScroll"
            width: parent.width - 179
            height: parent.height
            clip: true
            contentWidth: width
            contentHeight: pane.height
            boundsBehavior: Flickable.StopAtBounds
            Controls.ScrollBar.vertical: Controls.ScrollBar {}

            // Scrolls as little as it takes to show the whole of `item`, an item of the page,
            // unless that would take `kept`, wholly in view now, out of it: with both in
            // view nothing moves, and where they are too far apart to be seen together the
            // page stays where it is, since moving would show neither better.
            function reveal(item, kept) {
                pane.forceLayout()
                const top = item.mapToItem(pane, 0, 0).y
                const bottom = Math.min(top + item.height, contentHeight)
                let y = contentY
                if (bottom > y + height)
                    y = bottom - height
                if (top < y)
                    y = top
                if (kept) {
                    const keptTop = kept.mapToItem(pane, 0, 0).y
                    const keptBottom = keptTop + kept.height
                    const keptShown = keptTop >= contentY && keptBottom <= contentY + height
                    if (keptShown && (keptTop < y || keptBottom > y + height))
                        return
                }
                contentY = y
            }

            Column {
                id: pane
                objectName: "detailPane"
                x: 28
                width: detail.width - 56
                spacing: 20
                bottomPadding: 26

                Column {
                    objectName: "pageHeader"
                    width: parent.width
                    spacing: Units.spacingXS
                    topPadding: 24
                    bottomPadding: 2

                    Text {
                        objectName: "pageTitle"
                        width: parent.width
                        text: root.selectedInfo.title
                        font: Theme.pageTitleFont
                        color: Theme.textPrimary
                    }

                    Text {
                        objectName: "pageSubtitle"
                        width: parent.width
                        text: root.selectedInfo.subtitle
                        font: Theme.hintFont
                        color: Theme.textMuted
                        wrapMode: Text.Wrap
                    }
                }

                SettingsStorageBanner {
                    objectName: "storageBanner"
                    width: parent.width
                    visible: root.panel.persistenceMessage !== ""
                    message: root.panel.persistenceMessage
                }

                Item {
                    id: pages
                    objectName: "pageHost"
                    width: parent.width
                    height: current && current.item ? current.item.implicitHeight : 0

                    property Loader current: null

                    Repeater {
                        model: root.panel.sections

                        Loader {
                            id: slot

                            required property var modelData
                            readonly property bool selected: root.panel.selectedSection === modelData.id
                            // 1 in place, 0 gone below.
                            property real shown: selected ? 1 : 0

                            objectName: "page-" + modelData.id
                            width: pages.width
                            active: selected || shown > 0
                            opacity: shown
                            transform: Translate { y: (1 - slot.shown) * 24 }
                            sourceComponent: {
                                switch (modelData.id) {
                                case "general": return generalPage
                                case "appearance": return appearancePage
                                case "screenshot": return screenshotPage
                                case "history": return historyPage
                                case "recording": return recordingPage
                                case "shortcuts": return shortcutsPage
                                case "permissions": return permissionsPage
                                case "diagnostics": return diagnosticsPage
                                }
                                return null
                            }

                            onSelectedChanged: if (selected) pages.current = slot
                            Component.onCompleted: if (selected) pages.current = slot

                            Behavior on shown {
                                enabled: Theme.selectionDuration > 0
                                NumberAnimation {
                                    duration: Theme.selectionDuration
                                    easing.type: Theme.selectionEasing
                                    easing.overshoot: Theme.selectionOvershoot
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    HistoryCleanupConfirmation {
        objectName: "historyCleanupConfirmation"
        anchors.fill: parent
        panel: root.panel
    }

    // A new section starts at its top.
    Connections {
        target: root.panel
        function onSelectedSectionChanged() { detail.contentY = 0 }
    }

    Component {
        id: generalPage
        GeneralSettingsPage { panel: root.panel }
    }

    Component {
        id: appearancePage
        AppearanceSettingsPage { panel: root.panel }
    }

    Component {
        id: screenshotPage
        ScreenshotSettingsPage { panel: root.panel }
    }

    Component {
        id: historyPage
        HistorySettingsPage { panel: root.panel }
    }

    Component {
        id: recordingPage
        RecordingSettingsPage { panel: root.panel }
    }

    Component {
        id: shortcutsPage
        ShortcutSettingsPage {
            panel: root.panel
            onMessageShown: (message, field) => detail.reveal(message, field)
        }
    }

    Component {
        id: permissionsPage
        PermissionSettingsPage { panel: root.panel }
    }

    Component {
        id: diagnosticsPage
        DiagnosticsSettingsPage { panel: root.panel }
    }
}
