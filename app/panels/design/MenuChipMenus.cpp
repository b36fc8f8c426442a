#include "app/panels/design/MenuChipMenus.h"

#include <QAction>
#include <QMenu>

#include "app/panels/design/ThemedMenu.h"

namespace tavrilune {

namespace {

std::vector<MenuChipOption> optionsFrom(const QJSValue& list) {
    std::vector<MenuChipOption> options;
    const int count = list.property(QStringLiteral("length")).toInt();
    for (int index = 0; index < count; ++index) {
        const QJSValue option = list.property(static_cast<quint32>(index));
        QJSValue select = option.property(QStringLiteral("select"));
        options.push_back({option.property(QStringLiteral("id")).toString(),
                           option.property(QStringLiteral("title")).toString(),
                           option.property(QStringLiteral("isSelected")).toBool(), [select]() mutable {
                               if (select.isCallable()) {
                                   select.call();
                               }
                           }});
    }
    return options;
}

} // namespace

MenuChipMenus::MenuChipMenus(QObject* parent) : QObject(parent) {}

MenuChipMenus::~MenuChipMenus() = default;

std::unique_ptr<QMenu> MenuChipMenus::buildMenu(std::vector<MenuChipOption> options) {
    std::unique_ptr<QMenu> menu = ThemedMenu::create();
    for (MenuChipOption& option : options) {
        QAction* action = menu->addAction(option.title);
        action->setObjectName(option.id);
        action->setCheckable(true);
        action->setChecked(option.isSelected);
        if (option.isSelected) {
            continue;
        }
        QObject::connect(action, &QAction::triggered, menu.get(), [select = std::move(option.select)] {
            if (select) {
                select();
            }
        });
    }
    return menu;
}

void MenuChipMenus::open(const QJSValue& options, double screenX, double screenY) {
    // The menu of a previous segment goes; its choices were already delivered.
    menu_ = buildMenu(optionsFrom(options));
    menu_->popup(QPoint(qRound(screenX), qRound(screenY)));
}

QMenu* MenuChipMenus::currentMenu() const { return menu_.get(); }

} // namespace tavrilune
