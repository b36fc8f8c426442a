#include "app/platform/linux/QtDialogs.h"

#include <utility>

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWindow>

namespace tavrilune::QtDialogs {

namespace {

WindowActivation& windowActivation() {
    static WindowActivation activation;
    return activation;
}

void activate(QWindow& window) {
    const WindowActivation& activation = windowActivation();
    if (!activation || !activation(window)) {
        window.requestActivate();
    }
}

// Asks for the keyboard once the window is on screen: a window manager ignores a request
// for a window it has not mapped yet, and a new dialog of an application that is not in
// front is left without the keyboard by some.
class KeyboardOnShow final : public QObject {
public:
    explicit KeyboardOnShow(QWindow& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Expose && window_.isExposed()) {
            window_.removeEventFilter(this);
            activate(window_);
            deleteLater();
        }
        return false;
    }

private:
    QWindow& window_;
};

class QtDialogHandle final : public DialogHandle {
public:
    QtDialogHandle(QDialog& dialog, std::shared_ptr<QMetaObject::Connection> answer)
        : dialog_(&dialog), answer_(std::move(answer)) {}

    void reject() override {
        if (!dialog_ || !QObject::disconnect(*answer_)) {
            return;
        }
        dialog_->reject();
        dialog_->deleteLater();
    }

private:
    QPointer<QDialog> dialog_;
    std::shared_ptr<QMetaObject::Connection> answer_;
};

// Tells whether the end of the program is closing the windows. Qt answers a request to
// quit by closing every window before the event loop ends, which a dialog takes for the
// user's cancel; nobody cancelled it, and whoever waits for it hears of the end by other
// means. Set while the application handles its quit, and again clear on the next turn,
// in case a window refused to close and the program goes on.
class EndOfProgramWatch final : public QObject {
public:
    static bool isEnding() {
        static EndOfProgramWatch* watch = [] {
            auto* made = new EndOfProgramWatch;
            if (QCoreApplication* application = QCoreApplication::instance()) {
                made->setParent(application);
                application->installEventFilter(made);
            }
            return made;
        }();
        return watch->ending_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
            ending_ = true;
            QMetaObject::invokeMethod(
                this, [this] { ending_ = false; }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool ending_ = false;
};

} // namespace

void useWindowActivation(WindowActivation activation) { windowActivation() = std::move(activation); }

void takeKeyboardWhenShown(QDialog& dialog) {
    // The native window exists from here on, so its first exposure is not missed.
    dialog.winId();
    QWindow* window = dialog.windowHandle();
    if (window->isExposed()) {
        activate(*window);
        return;
    }
    new KeyboardOnShow(*window); // owned by the window
}

std::unique_ptr<DialogHandle> present(QDialog* dialog, const DialogModality& modality,
                                      std::function<void(QDialog& dialog, bool accepted)> answered) {
    const bool windowModal = modality.kind == DialogModality::Kind::windowModal && modality.window != nullptr;
    dialog->setWindowModality(windowModal ? Qt::WindowModal : Qt::NonModal);
    // The native window exists from here on, which the tie below and the keyboard need.
    dialog->winId();
    if (modality.window != nullptr) {
        // The parent is a Qt Quick window, not a widget: the tie is made on the native
        // windows.
        dialog->windowHandle()->setTransientParent(modality.window);
    }
    takeKeyboardWhenShown(*dialog);

    // X11 gives the keyboard to no one in particular when the dialog goes; the window it
    // stood over takes it back, as it would from a dialog of its own toolkit.
    const QPointer<QWindow> opener = modality.window;
    // Watching starts before the first dialog can be closed.
    (void)EndOfProgramWatch::isEnding();
    auto answer = std::make_shared<QMetaObject::Connection>();
    *answer = QObject::connect(dialog, &QDialog::finished, dialog,
                               [dialog, answer, opener, answered = std::move(answered)](int result) {
                                   // finished() may come again while the deletion waits.
                                   if (!QObject::disconnect(*answer)) {
                                       return;
                                   }
                                   if (opener && opener->isVisible()) {
                                       activate(*opener);
                                   }
                                   if (result == QDialog::Accepted || !EndOfProgramWatch::isEnding()) {
                                       answered(*dialog, result == QDialog::Accepted);
                                   }
                                   dialog->deleteLater();
                               });
    if (windowModal) {
        dialog->open();
    } else {
        dialog->show();
    }
    return std::make_unique<QtDialogHandle>(*dialog, answer);
}

} // namespace tavrilune::QtDialogs
