import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

// The text annotation being typed, in place: the field lies over the box the text will
// take, in its final face, size and colour, so the typed glyphs sit where the text will
// be drawn. Framed to the selection, which clips it.
//
// The text is never bound: rewriting it while an input method composes would break the
// composition. Every edit goes to the controller, and the controller's text, face and
// colour are applied only while nothing is being composed.
Item {
    id: field

    required property QtObject controller
    required property ScreenshotOverlayViewModel model

    objectName: "textDraftField"
    x: model.textFieldFrame.x
    y: model.textFieldFrame.y
    width: model.textFieldFrame.width
    height: model.textFieldFrame.height

    function apply() {
        if (editor.preeditText !== "") {
            return
        }
        if (editor.text !== model.textFieldText) {
            editor.text = model.textFieldText
        }
        editor.font = model.textFieldFont
        editor.color = model.textFieldColor
    }

    Connections {
        target: field.model
        function onChanged() { field.apply() }
    }
    Component.onCompleted: {
        apply()
        focusOnce()
    }

    ChromeShadow {
        anchors.fill: parent
        anchors.margins: -extent
        role: "control"
        corner: 7
        color: ScreenshotToolbarChrome.badgeShadowColor
        radius: ScreenshotToolbarChrome.textFieldShadow.radius
        offsetX: ScreenshotToolbarChrome.textFieldShadow.x
        offsetY: ScreenshotToolbarChrome.textFieldShadow.y
    }
    ChromeShape {
        objectName: "textFieldFill"
        anchors.fill: parent
        role: "control"
        corner: 7
        fillColor: field.model.textFieldFill
    }
    ChromeBorder {
        anchors.fill: parent
        anchors.margins: -bleed
        role: "control"
        corner: 7
        lineWidth: 1
        color: Theme.accent
        calibrationColor: Theme.accent
    }

    // The text scrolls inside the field, as a text view in its frame does.
    Item {
        anchors.fill: parent
        clip: true

        Row {
            x: 8
            y: 5
            spacing: 0

            // The sequence label, unwrapped, cut at the field's height less its padding.
            Text {
                id: prefix
                objectName: "textFieldPrefix"
                visible: field.model.textFieldPrefix !== ""
                text: field.model.textFieldPrefix + " "
                font: field.model.textFieldFont
                color: field.model.textFieldColor
                wrapMode: Text.NoWrap
                height: Math.min(implicitHeight, Math.max(field.height - 10, 0))
                clip: true
            }

            TextEdit {
                id: editor
                objectName: "textFieldEditor"
                width: Math.max(field.width - 16 - (prefix.visible ? prefix.implicitWidth : 0), 1)
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                persistentSelection: true
                Accessible.name: "文字标注"
                onTextChanged: {
                    if (text !== field.model.textFieldText) {
                        field.controller.document.updateTextDraft(text)
                    }
                }
                onPreeditTextChanged: field.apply()

                Text {
                    objectName: "textFieldPlaceholder"
                    visible: editor.text === "" && editor.preeditText === ""
                    text: "说明"
                    font: editor.font
                    color: editor.color
                    opacity: 0.5
                }
            }
        }
    }

    // Once per draft: a new draft's field takes the keyboard after it is shown.
    property string focusedDraft
    readonly property string draft: model.textFieldDraftID
    onDraftChanged: focusOnce()
    function focusOnce() {
        if (draft !== "" && draft !== focusedDraft) {
            focusedDraft = draft
            Qt.callLater(editor.forceActiveFocus)
        }
    }
}
