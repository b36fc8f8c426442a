#include "app/platform/linux/X11TextFieldPaste.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include "app/platform/linux/X11Pasteboard.h"

namespace tavrilune {

namespace {

// The entry as Qt's own line-edit menu names it.
QString menuText(const char* text, QKeySequence::StandardKey key) {
    QString title = QCoreApplication::translate("QLineEdit", text);
    const QString keys = QKeySequence(key).toString(QKeySequence::NativeText);
    if (!keys.isEmpty()) {
        title += QLatin1Char('\t') + keys;
    }
    return title;
}

} // namespace

X11TextFieldPaste::X11TextFieldPaste(std::shared_ptr<X11Pasteboard> pasteboard, QObject* parent)
    : QObject(parent), pasteboard_(std::move(pasteboard)) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->blockSignals(true);
    }
    QCoreApplication::instance()->installEventFilter(this);
}

X11TextFieldPaste::~X11TextFieldPaste() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

bool X11TextFieldPaste::isEditableTextField(const QObject* object) {
    if (object == nullptr) {
        return false;
    }
    const bool textField = object->inherits("QQuickTextInput") || object->inherits("QQuickTextEdit") ||
                           qobject_cast<const QLineEdit*>(object) != nullptr ||
                           qobject_cast<const QTextEdit*>(object) != nullptr ||
                           qobject_cast<const QPlainTextEdit*>(object) != nullptr ||
                           qobject_cast<const QAbstractSpinBox*>(object) != nullptr;
    return textField && !object->property("readOnly").toBool();
}

bool X11TextFieldPaste::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->matches(QKeySequence::Paste) || !isEditableTextField(watched) ||
            !pasteboard_->isOwnedByAnotherProgram()) {
            return false;
        }
        // Taken here so that no shortcut claims the keys; the press itself pastes.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        pasteInto(watched);
        return true;
    }
    case QEvent::ContextMenu: {
        QLineEdit* lineEdit = qobject_cast<QLineEdit*>(watched);
        if (auto* spinBox = qobject_cast<QAbstractSpinBox*>(watched)) {
            lineEdit = spinBox->findChild<QLineEdit*>();
        }
        if (lineEdit == nullptr || !pasteboard_->isOwnedByAnotherProgram()) {
            return false;
        }
        showLineEditMenu(lineEdit, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    default: return false;
    }
}

void X11TextFieldPaste::pasteInto(QObject* field) {
    pasteboard_->readText([field = QPointer<QObject>(field)](std::optional<std::string> text) {
        // A field that lost the keyboard meanwhile is no longer where the user pastes.
        if (field.isNull() || QGuiApplication::focusObject() != field.data() || !text || text->empty()) {
            return;
        }
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromStdString(*text));
        QCoreApplication::sendEvent(field.data(), &commit);
    });
}

void X11TextFieldPaste::showLineEditMenu(QLineEdit* lineEdit, const QPoint& globalPosition) {
    auto* menu = new QMenu(lineEdit);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool editable = !lineEdit->isReadOnly();
    const bool shown = lineEdit->echoMode() == QLineEdit::Normal;
    const bool selected = lineEdit->hasSelectedText();
    menu->addAction(menuText("&Undo", QKeySequence::Undo), lineEdit, &QLineEdit::undo)
        ->setEnabled(editable && lineEdit->isUndoAvailable());
    menu->addAction(menuText("&Redo", QKeySequence::Redo), lineEdit, &QLineEdit::redo)
        ->setEnabled(editable && lineEdit->isRedoAvailable());
    menu->addSeparator();
    menu->addAction(menuText("Cu&t", QKeySequence::Cut), lineEdit, &QLineEdit::cut)
        ->setEnabled(editable && shown && selected);
    menu->addAction(menuText("&Copy", QKeySequence::Copy), lineEdit, &QLineEdit::copy)->setEnabled(shown && selected);
    menu->addAction(menuText("&Paste", QKeySequence::Paste), lineEdit,
                    [this, lineEdit] {
                        lineEdit->setFocus(Qt::OtherFocusReason);
                        pasteInto(lineEdit);
                    })
        ->setEnabled(editable);
    menu->addAction(QCoreApplication::translate("QLineEdit", "Delete"), lineEdit, &QLineEdit::del)
        ->setEnabled(editable && selected);
    menu->addSeparator();
    menu->addAction(menuText("Select All", QKeySequence::SelectAll), lineEdit, &QLineEdit::selectAll)
        ->setEnabled(!lineEdit->text().isEmpty());
    menu->popup(globalPosition);
}

} // namespace tavrilune
