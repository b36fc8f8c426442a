#include "app/platform/linux/QtClearHistoryPrompter.h"

#include <utility>

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include "app/platform/linux/QtDialogs.h"

namespace tavrilune {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

} // namespace

std::unique_ptr<DialogHandle> QtClearHistoryPrompter::ask(ClearHistoryQuestion question, Completion completion) {
    auto* box = new QMessageBox;
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(text(question.messageText));
    box->setText(text(question.messageText));
    box->setInformativeText(text(question.informativeText));
    auto* option = new QCheckBox(text(question.checkboxTitle), box);
    option->setEnabled(question.checkboxEnabled);
    box->setCheckBox(option);
    QPushButton* confirm = box->addButton(text(question.confirmTitle), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(text(question.cancelTitle), QMessageBox::RejectRole);
    // Return must not clear the history by accident: only a deliberate click does.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    const DialogModality modality =
        question.parent != nullptr ? DialogModality::windowModal(*question.parent) : DialogModality::freeStanding();
    return QtDialogs::present(box, modality,
                              [confirm, option, completion = std::move(completion)](QDialog& shown, bool) {
                                  if (static_cast<QMessageBox&>(shown).clickedButton() != confirm) {
                                      completion(std::nullopt);
                                      return;
                                  }
                                  completion(option->isChecked());
                              });
}

} // namespace tavrilune
