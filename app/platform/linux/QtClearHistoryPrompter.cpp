#include "app/platform/linux/QtClearHistoryPrompter.h"

#include <utility>

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include "app/platform/QtStrings.h"
#include "app/platform/linux/QtDialogs.h"

namespace tavrilune {

std::unique_ptr<DialogHandle> QtClearHistoryPrompter::ask(ClearHistoryQuestion question, Completion completion) {
    auto* box = new QMessageBox;
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(qString(question.messageText));
    box->setText(qString(question.messageText));
    box->setInformativeText(qString(question.informativeText));
    auto* option = new QCheckBox(qString(question.checkboxTitle), box);
    option->setEnabled(question.checkboxEnabled);
    box->setCheckBox(option);
    QPushButton* confirm = box->addButton(qString(question.confirmTitle), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(qString(question.cancelTitle), QMessageBox::RejectRole);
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
