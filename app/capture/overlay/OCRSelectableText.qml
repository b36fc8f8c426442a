import QtQuick
import QtQuick.Controls as Controls
import Tavrilune.Design
import Tavrilune.Capture

// Read-only text of the recognition popover in a scrolling pane of the chip surface: the
// user selects with the pointer, and Ctrl+C hands the selection to `copySelection`
// instead of the clipboard. The text is replaced only when it changes, so setting the
// same text again keeps the selection.
ScreenshotChipSurface {
    id: pane

    property string text
    property real maximumHeight: 190
    property string accessibleName
    signal copySelection(string text)

    role: "control"
    corner: 8
    implicitHeight: Math.min(editor.contentHeight + 16, maximumHeight)

    function apply() {
        if (editor.text !== text) {
            editor.text = text
        }
    }
    onTextChanged: apply()
    Component.onCompleted: apply()

    Controls.ScrollView {
        id: scroll
        anchors.fill: parent
        anchors.margins: 8
        clip: true
        Controls.ScrollBar.horizontal.policy: Controls.ScrollBar.AlwaysOff

        TextEdit {
            id: editor
            objectName: "selectableText"
            width: scroll.availableWidth
            readOnly: true
            selectByMouse: true
            persistentSelection: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font: ScreenshotToolbarChrome.font(12, "regular", false)
            color: ScreenshotToolbarChrome.label
            selectionColor: Theme.opacity(Theme.accent, 0.35)
            selectedTextColor: ScreenshotToolbarChrome.label
            Accessible.name: pane.accessibleName

            Keys.priority: Keys.BeforeItem
            Keys.onPressed: (event) => {
                if (editor.selectedText !== ""
                        && ScreenshotEditKeys.isCopy(event.key, event.modifiers, event.nativeScanCode)) {
                    pane.copySelection(editor.selectedText)
                    event.accepted = true
                }
            }
        }
    }
}
