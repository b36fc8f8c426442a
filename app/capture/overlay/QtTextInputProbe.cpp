#include "app/capture/overlay/QtTextInputProbe.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace tavrilune {

QtTextInputProbe::QtTextInputProbe(std::function<QQuickWindow*()> window) : window_(std::move(window)) {}

QQuickItem* QtTextInputProbe::focusedField() const {
    QQuickWindow* window = window_ ? window_() : nullptr;
    QQuickItem* item = window != nullptr ? window->activeFocusItem() : nullptr;
    if (item == nullptr || !(item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput"))) {
        return nullptr;
    }
    return item;
}

bool QtTextInputProbe::hasMarkedText() const {
    const QQuickItem* field = focusedField();
    return field != nullptr && !field->property("preeditText").toString().isEmpty();
}

bool QtTextInputProbe::isEditingText() const { return focusedField() != nullptr; }

bool QtTextInputProbe::insertText(const std::string& text) {
    QQuickItem* field = focusedField();
    if (field == nullptr) {
        return false;
    }
    const int start = field->property("selectionStart").toInt();
    const int end = field->property("selectionEnd").toInt();
    if (end > start) {
        QMetaObject::invokeMethod(field, "remove", Q_ARG(int, start), Q_ARG(int, end));
    }
    const int position = end > start ? start : field->property("cursorPosition").toInt();
    return QMetaObject::invokeMethod(field, "insert", Q_ARG(int, position),
                                     Q_ARG(QString, QString::fromStdString(text)));
}

} // namespace tavrilune
