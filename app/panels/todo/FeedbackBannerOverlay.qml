import QtQuick
import Tavrilune.Design

// A model's banner over the bottom of its parent, 14 above the edge, coming in from the
// bottom with a fade. `source` has the banner's state as `banner`, undoDeletion() and
// dismissFeedback().
PanelFeedbackBanner {
    id: banner

    required property var source
    readonly property var bannerState: source.banner
    readonly property bool shown: bannerState.kind !== ""
    property string tintRole: "success"

    anchors.horizontalCenter: parent.horizontalCenter
    width: Math.min(implicitWidth, parent.width - 28)
    y: parent.height - height - 14 + (shown ? 0 : height + 14)
    opacity: shown ? 1 : 0
    visible: opacity > 0
    tint: tintRole === "success" ? Theme.success : Theme.danger
    action: function() { banner.source.undoDeletion() }
    onDismissed: source.dismissFeedback()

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
        enabled: Theme.panelDuration > 0
        NumberAnimation { duration: Theme.panelDuration; easing.type: Theme.panelEasing }
    }
    Behavior on opacity {
        enabled: Theme.panelDuration > 0
        NumberAnimation { duration: Theme.panelDuration; easing.type: Theme.panelEasing }
    }
}
