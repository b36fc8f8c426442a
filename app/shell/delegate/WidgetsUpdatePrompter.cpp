#include "app/shell/delegate/WidgetsUpdatePrompter.h"

#include <QMessageBox>
#include <QPushButton>

#include <string>
#include <vector>

namespace tavrilune {

int WidgetsUpdatePrompter::runModal(const UpdateAlert& alert) {
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setText(QString::fromStdString(alert.messageText));
    box.setInformativeText(QString::fromStdString(alert.informativeText));
    std::vector<QAbstractButton*> buttons;
    for (const std::string& title : alert.buttons) {
        buttons.push_back(box.addButton(QString::fromStdString(title), QMessageBox::AcceptRole));
    }
    if (!buttons.empty()) {
        box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
        // Dismissing the box counts as the last choice, the one that changes nothing.
        box.setEscapeButton(buttons.back());
    }
    box.exec();
    for (std::size_t index = 0; index < buttons.size(); ++index) {
        if (box.clickedButton() == buttons[index]) {
            return static_cast<int>(index);
        }
    }
    return 0;
}

} // namespace tavrilune
