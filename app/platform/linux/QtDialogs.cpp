#include "app/platform/linux/QtDialogs.h"

#include <utility>

#include <QDialog>
#include <QPointer>
#include <QWindow>

namespace tavrilune::QtDialogs {

namespace {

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

} // namespace

std::unique_ptr<DialogHandle> present(QDialog* dialog, const DialogModality& modality,
                                      std::function<void(QDialog& dialog, bool accepted)> answered) {
    const bool windowModal = modality.kind == DialogModality::Kind::windowModal && modality.window != nullptr;
    dialog->setWindowModality(windowModal ? Qt::WindowModal : Qt::NonModal);
    if (modality.window != nullptr) {
        // The parent is a Qt Quick window, not a widget: the tie is made on the native
        // windows, which winId() creates now.
        dialog->winId();
        dialog->windowHandle()->setTransientParent(modality.window);
    }

    // X11 gives the keyboard to no one in particular when the dialog goes; the window it
    // blocked takes it back, as it would from a dialog of its own toolkit.
    const QPointer<QWindow> blocked = windowModal ? modality.window : nullptr;
    auto answer = std::make_shared<QMetaObject::Connection>();
    *answer = QObject::connect(dialog, &QDialog::finished, dialog,
                               [dialog, answer, blocked, answered = std::move(answered)](int result) {
                                   // finished() may come again while the deletion waits.
                                   if (!QObject::disconnect(*answer)) {
                                       return;
                                   }
                                   if (blocked && blocked->isVisible()) {
                                       blocked->requestActivate();
                                   }
                                   answered(*dialog, result == QDialog::Accepted);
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
