#include "app/panels/history/HistoryMenuPresenter.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>

#include "app/panels/design/AppSymbols.h"
#include "app/panels/design/ThemedMenu.h"

namespace tavrilune::HistoryMenuPresenter {

namespace {

// An ampersand in a folder name is text, not a keyboard mnemonic.
QString menuTitle(const std::string& title) { return QString::fromStdString(title).replace('&', QStringLiteral("&&")); }

QIcon icon(const std::string& symbol, const QMenu& menu, bool danger) {
    return ThemedMenu::icon(AppSymbols::image(symbol, ThemedMenu::kIconPoints, menu.devicePixelRatioF()),
                            menu.palette(), danger ? ThemedMenu::IconRole::danger : ThemedMenu::IconRole::text);
}

void addEntries(QMenu& menu, const std::vector<HistoryMenuEntry>& entries, Style style) {
    menu.setSeparatorsCollapsible(false);
    for (const HistoryMenuEntry& entry : entries) {
        if (std::holds_alternative<HistoryMenuEntry::Separator>(entry.kind)) {
            menu.addSeparator();
            continue;
        }
        if (const auto* submenu = std::get_if<HistoryMenuEntry::Submenu>(&entry.kind)) {
            QMenu* child = menu.addMenu(menuTitle(entry.title));
            child->setStyle(&ThemedMenu::style());
            if (entry.symbol) {
                child->setIcon(icon(*entry.symbol, menu, false));
            }
            addEntries(*child, submenu->entries, style);
            continue;
        }
        QAction* action = menu.addAction(menuTitle(entry.title));
        if (style == Style::native) {
            action->setCheckable(entry.isChecked);
            action->setChecked(entry.isChecked);
            if (entry.symbol) {
                action->setIcon(icon(*entry.symbol, menu, false));
            }
        } else if (entry.isChecked) {
            action->setIcon(icon("checkmark", menu, false));
        } else if (entry.symbol) {
            action->setIcon(icon(*entry.symbol, menu, entry.isDestructive));
        }
        action->setEnabled(entry.isEnabled);
        if (entry.isEnabled) {
            // The action owns the closure: it lives as long as the menu.
            QObject::connect(action, &QAction::triggered, action,
                             [run = std::get<HistoryMenuEntry::Action>(entry.kind).run] {
                                 if (run) {
                                     run();
                                 }
                             });
        }
    }
}

} // namespace

std::unique_ptr<QMenu> build(const std::vector<HistoryMenuEntry>& entries, Style style) {
    std::unique_ptr<QMenu> menu = ThemedMenu::create();
    addEntries(*menu, entries, style);
    return menu;
}

QMenu* show(const std::vector<HistoryMenuEntry>& entries, Style style) {
    if (entries.empty()) {
        return nullptr;
    }
    QMenu* menu = build(entries, style).release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QCursor::pos());
    return menu;
}

} // namespace tavrilune::HistoryMenuPresenter
