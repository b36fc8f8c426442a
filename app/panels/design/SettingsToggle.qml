import QtQuick
import Tavrilune.Design

// The switch of a settings row; the row carries the title. Owners bind `checked` and
// store it on `toggled`.
PanelToggle {
    text: ""
}
