// Components here reach outer ids; binding them to this file (ComponentBehavior: Bound)
// would make Qt 6.4's Loader refuse to build them, so the lint allows the access.
// qmllint disable unqualified
import QtQuick
import QtQuick.Templates as T
import Tavrilune.Design
import Tavrilune.Todo

// The editor as a popover inside the panel's window: a separate window would take the
// keyboard and make the drawer hide. Each opening starts a fresh form. Escape is the
// panel's to handle, so the popover never closes by itself.
T.Popup {
    id: popup

    required property TodoPanelModel panel
    // The todo being edited, or null for a new one.
    property var todo: null

    signal saved(var draft)
    signal cancelled()

    readonly property Item form: loader.item

    width: 360
    implicitHeight: loader.implicitHeight
    padding: 0
    modal: false
    focus: true
    closePolicy: T.Popup.NoAutoClose

    onOpened: if (loader.item) loader.item.focusTitle()

    contentItem: Loader {
        id: loader
        active: popup.visible
        sourceComponent: TodoEditorForm {
            todo: popup.todo
            onSaved: (draft) => popup.saved(draft)
            onCancelled: popup.cancelled()
            Component.onCompleted: popup.panel.adoptTime(dueDateLogic)
        }
    }

    background: Item {
        ChromeShadow {
            anchors.fill: parent
            anchors.margins: -extent
            role: "card"
            color: Theme.buttonChrome === "pixel" ? Theme.border : Theme.opacity("black", Theme.elevatedShadowOpacity)
            radius: Theme.buttonChrome === "pixel" ? 0 : 14
            offsetX: Theme.buttonChrome === "pixel" ? 3 : 0
            offsetY: Theme.buttonChrome === "pixel" ? 3 : 6
        }
    }
}
