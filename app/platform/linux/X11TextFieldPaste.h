#pragma once

#include <memory>

#include <QObject>

class QLineEdit;
class QPoint;

namespace tavrilune {

class X11Pasteboard;

// Keeps the toolkit's clipboard from ever waiting on another program.
//
// Qt's X11 clipboard converts another owner's selection synchronously on the main
// thread, with a timeout of several seconds per request, whenever anything asks it for
// the clipboard's content: every text field re-checks whether it can paste each time the
// clipboard's owner changes, and a paste or a line edit's context menu asks for the text.
// An owner that answers slowly, or never, would freeze the whole program.
//
// So the clipboard's change signals are silenced for the whole program (nothing in it
// needs them: the clipboard engine watches the selection itself), and while another
// program owns the clipboard, the paste key (Ctrl+V, Shift+Insert) in any text field of
// this program and the Paste entry of a line edit's context menu are served from the
// pasteboard's own reader, which reads off the main thread with a deadline. The text
// arrives as committed input, so it replaces the selection and joins the field's undo
// history as a paste does. While this program owns the clipboard, Qt answers from its
// own data and nothing is changed.
class X11TextFieldPaste final : public QObject {
    Q_OBJECT

public:
    explicit X11TextFieldPaste(std::shared_ptr<X11Pasteboard> pasteboard, QObject* parent = nullptr);
    ~X11TextFieldPaste() override;

    // An editable text field of Qt Quick or Qt Widgets, which takes a paste.
    static bool isEditableTextField(const QObject* object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pasteInto(QObject* field);
    void showLineEditMenu(QLineEdit* lineEdit, const QPoint& globalPosition);

    std::shared_ptr<X11Pasteboard> pasteboard_;
};

} // namespace tavrilune
