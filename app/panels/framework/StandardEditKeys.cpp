#include "app/panels/framework/StandardEditKeys.h"

#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/panels/framework/PanelWindowInput.h"
#include "core/model/HotKey.h"

namespace tavrilune::StandardEditKeys {

namespace {

// Stored key codes: the key positions of A, X, C, V and W.
constexpr std::uint32_t keyA = 0;
constexpr std::uint32_t keyX = 7;
constexpr std::uint32_t keyC = 8;
constexpr std::uint32_t keyV = 9;
constexpr std::uint32_t keyW = 13;

const char* methodSignature(Action action) {
    switch (action) {
    case Action::selectAll: return "selectAll()";
    case Action::cut: return "cut()";
    case Action::copy: return "copy()";
    case Action::paste: return "paste()";
    case Action::close: break;
    }
    return nullptr;
}

bool offers(const QObject& object, const char* signature) { return object.metaObject()->indexOfMethod(signature) >= 0; }

bool invoke(QObject& object, const char* signature) {
    const int index = object.metaObject()->indexOfMethod(signature);
    return index >= 0 && object.metaObject()->method(index).invoke(&object, Qt::DirectConnection);
}

bool isEditable(const QQuickItem& item) { return !item.property("readOnly").toBool(); }

} // namespace

std::optional<Action> action(const KeyEvent& event) {
    constexpr std::uint32_t modifiers =
        HotKey::shiftFlag | HotKey::controlFlag | HotKey::optionFlag | HotKey::commandFlag;
    if ((event.modifierFlags & modifiers) != HotKey::commandFlag) {
        return std::nullopt;
    }
    switch (event.keyCode) {
    case keyA: return Action::selectAll;
    case keyX: return Action::cut;
    case keyC: return Action::copy;
    case keyV: return Action::paste;
    case keyW: return Action::close;
    default: return std::nullopt;
    }
}

bool perform(QQuickWindow& window, Action action) {
    const char* signature = methodSignature(action);
    if (signature == nullptr) {
        return false;
    }
    for (QQuickItem* item = window.activeFocusItem(); item != nullptr; item = item->parentItem()) {
        if (offers(*item, signature)) {
            return invoke(*item, signature);
        }
    }
    QQuickItem* editor = firstFieldEditor(window.contentItem());
    return editor != nullptr && invoke(*editor, signature);
}

QQuickItem* firstFieldEditor(QQuickItem* item) {
    if (item == nullptr) {
        return nullptr;
    }
    if (PanelWindowInput::isTextInput(item) && isEditable(*item) && item->hasFocus()) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = firstFieldEditor(child)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace tavrilune::StandardEditKeys
