import QtQuick
import Tavrilune.Design
import Tavrilune.Settings

// A shortcut field drawn like the kit's fields: the slot's key, or "按下快捷键" in the
// accent colour while it records. The owner sets panel, slot (and ruleID) and the size.
ShortcutRecorderItem {
    id: root

    implicitWidth: 170
    implicitHeight: Units.fieldHeight

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: startRecording()

    ChromeShape {
        anchors.fill: parent
        role: "control"
        fillColor: root.recording ? Theme.opacity(Theme.accent, 0.14) : Theme.bgHighlight
    }

    Text {
        objectName: "recorderTitle"
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        text: root.title
        font: ControlStyle.systemFont(12, "medium")
        color: root.recording ? Theme.accent : Theme.textPrimary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "control"
        lineWidth: 1
        color: root.recording ? Theme.opacity(Theme.accent, 0.6) : Theme.borderSubtle
        calibrationColor: Theme.accentSecondary
    }
}
