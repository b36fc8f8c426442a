import QtQuick
import Tavrilune.Design

// What a paged tab shows while it has no records: a spinner while it loads, its
// failure with "重试", or why it is empty (nothing yet, or nothing matches the search).
Item {
    id: root

    property var page
    property var panel
    property string systemName
    property string emptyText
    property string noMatchText

    readonly property string mode: page && page.hasEntry && page.isLoading ? "loading"
                                 : page && page.hasEntry && page.errorMessage.length > 0 ? "error" : "empty"

    DropdownSpinner {
        objectName: "pagedLoading"
        anchors.centerIn: parent
        small: false
        visible: root.mode === "loading"
    }

    DropdownPagingFooter {
        objectName: "pagedError"
        anchors.centerIn: parent
        width: parent.width
        visible: root.mode === "error"
        page: root.page
        panel: root.panel
        message: root.page ? root.page.errorMessage : ""
    }

    DropdownEmptyState {
        objectName: "pagedEmpty"
        anchors.fill: parent
        visible: root.mode === "empty"
        readonly property bool searching: root.panel ? root.panel.appliedQuery.length > 0 : false
        systemName: searching ? "magnifyingglass" : root.systemName
        text: searching ? root.noMatchText : root.emptyText
    }
}
