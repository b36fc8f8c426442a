import QtQuick
import Tavrilune.History

// The folder editor over a history panel's folder draft: it creates while the model's
// inspector mode is "newGroup" and edits otherwise; closing sets the mode to none.
GroupEditorForm {
    id: root

    required property HistoryPanelViewModel model

    GroupEditorBinding {
        id: draft
        model: root.model
    }

    isNew: draft.isNew
    recordCount: draft.recordCount
    name: draft.name
    colorIndex: draft.colorIndex
    collects: draft.collects

    onNameEdited: (name) => draft.name = name
    onColorIndexEdited: (colorIndex) => draft.colorIndex = colorIndex
    onCollectsEdited: (collects) => draft.collects = collects
    onConfirmed: draft.confirm()
    onCancelled: draft.cancel()
}
