import QtQuick
import Tavrilune.Design

// The dropdown's themed card, filling its window; what it shows until its view is given.
PanelBackground {
    property bool isPanelVisible: false
}
