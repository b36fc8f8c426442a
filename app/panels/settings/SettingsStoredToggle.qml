import QtQuick
import Tavrilune.Design

// A settings switch that always shows the stored value. The owner stores what
// `written` reports; the switch then reads the store again, so a write the store
// refused springs back.
SettingsToggle {
    id: control

    property bool stored
    signal written(bool value)

    checked: stored
    onToggled: {
        control.written(checked)
        checked = Qt.binding(() => control.stored)
    }
}
