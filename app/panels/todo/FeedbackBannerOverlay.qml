import QtQuick
import Tavrilune.Design

// A model's banner over the bottom of its parent, 14 above the edge, coming in from the
// bottom with a fade. `source` has the feedback properties (feedback, feedbackMessage,
// feedbackSymbol, feedbackTint, feedbackActionTitle), undoDeletion() and
// dismissFeedback().
PanelFeedbackBanner {
    id: banner

    required property var source
    readonly property bool shown: source.feedback !== ""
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
        message = source.feedbackMessage
        systemImage = source.feedbackSymbol
        tintRole = source.feedbackTint
        actionTitle = source.feedbackActionTitle
    }
    Component.onCompleted: take()
    Connections {
        target: banner.source
        function onFeedbackChanged() { banner.take() }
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
