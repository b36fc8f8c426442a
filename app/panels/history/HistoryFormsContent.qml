// Components here reach outer ids; binding them to this file (ComponentBehavior: Bound)
// would make Qt 6.4's Loader refuse to build them, so the lint allows the access.
// qmllint disable unqualified
import QtQuick
import Tavrilune.Design
import Tavrilune.History

// What a history panel's inspector shows while `shown`: the folder editor while the mode
// is "newGroup" or "editGroup", the to-todo and to-QR forms otherwise; built anew for
// each theme.
Loader {
    id: slot

    required property HistoryPanelViewModel model
    property string mode
    property bool shown: false
    readonly property bool editsFolder: mode === "newGroup" || mode === "editGroup"

    active: shown
    sourceComponent: editsFolder ? folderEditor : convertForms

    readonly property string themeId: Theme.id
    onThemeIdChanged: {
        active = false
        active = Qt.binding(() => slot.shown)
    }

    Component {
        id: folderEditor
        GroupEditorPanel {
            objectName: "folderEditor"
            model: slot.model
        }
    }

    Component {
        id: convertForms
        HistoryFormsPanel {
            objectName: "inspectorPanel"
            model: slot.model
        }
    }
}
