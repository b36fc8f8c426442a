import QtQuick
import Tavrilune.Design

// A panel's one banner over the bottom of its parent, `bottomMargin` above the edge,
// coming in from the bottom with a fade in the standard panel animation. It shows what
// `bannerState` (a FeedbackBannerState) says; the owner answers the close button
// (`dismissed`) and the action button (`actionTriggered`).
PanelFeedbackBanner {
    id: banner

    required property var bannerState
    property real bottomMargin: 14
    readonly property bool shown: bannerState.kind !== ""
    property string tintRole: "accent"

    signal actionTriggered()

    anchors.horizontalCenter: parent.horizontalCenter
    width: Math.min(implicitWidth, parent.width - 28)
    y: parent.height - height - bottomMargin + (shown ? 0 : height + bottomMargin)
    opacity: shown ? 1 : 0
    visible: opacity > 0
    tint: Theme[tintRole] ?? Theme.accent
    action: function() { banner.actionTriggered() }

    // A leaving banner keeps its last words while it fades.
    function take() {
        if (!shown) return
        message = bannerState.message
        systemImage = bannerState.symbol
        tintRole = bannerState.tint
        actionTitle = bannerState.actionTitle
    }
    Component.onCompleted: take()
    Connections {
        target: banner.bannerState
        function onChanged() { banner.take() }
    }

    Behavior on y {
        enabled: Theme.panelStandardDuration > 0
        NumberAnimation { duration: Theme.panelStandardDuration; easing.type: Theme.panelStandardEasing }
    }
    Behavior on opacity {
        enabled: Theme.panelStandardDuration > 0
        NumberAnimation { duration: Theme.panelStandardDuration; easing.type: Theme.panelStandardEasing }
    }
}
