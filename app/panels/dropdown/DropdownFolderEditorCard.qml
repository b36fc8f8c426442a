import QtQuick
import Tavrilune.Design
import Tavrilune.History

// The folder editor as a 296-point card: the shared form bound to the dropdown's draft,
// cut to the card shape, outlined and lifted by a shadow (in the border colour under
// pixel chrome).
Item {
    id: root

    required property var panel

    width: 296
    height: form.implicitHeight

    ChromeShadow {
        anchors.fill: parent
        anchors.margins: -extent
        role: "card"
        corner: 10
        radius: 14
        offsetY: 6
        color: Theme.buttonChrome === "pixel" ? Theme.border : Theme.opacity("black", Theme.trayShadowOpacity)
    }

    ChromeShape {
        id: shape
        anchors.fill: parent
        role: "card"
        corner: 10
        fillColor: Theme.bgElevated
    }

    GroupEditorForm {
        id: form
        objectName: "folderEditorForm"
        anchors.fill: parent
        isNew: root.panel.editorIsNew
        recordCount: root.panel.editorRecordCount
        name: root.panel.editorName
        colorIndex: root.panel.editorColorIndex
        collects: root.panel.editorCollects
        onNameEdited: (name) => root.panel.editorName = name
        onColorIndexEdited: (colorIndex) => root.panel.editorColorIndex = colorIndex
        onCollectsEdited: (collects) => root.panel.editorCollects = collects
        onConfirmed: root.panel.saveFolderEditor()
        onCancelled: root.panel.cancelFolderEditor()
    }

    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "card"
        corner: 10
        lineWidth: 1
        color: Theme.border
        calibrationColor: Theme.accent
    }
}
