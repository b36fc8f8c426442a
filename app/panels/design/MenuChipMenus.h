#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QMenu;

namespace tavrilune {

// One item of a menu chip segment's menu.
struct MenuChipOption {
    QString id;
    QString title;
    bool isSelected = false;
    std::function<void()> select;
};

// The pull-down menus of the settings menu chip. They are widget menus: a Qt Quick
// menu could not reach beyond the panel's window.
class MenuChipMenus : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MenuChipMenus(QObject* parent = nullptr);
    ~MenuChipMenus() override;

    // A menu of checkable items, the selected ones checked. Choosing an unchecked item
    // runs its `select`; choosing the checked one runs nothing.
    static std::unique_ptr<QMenu> buildMenu(std::vector<MenuChipOption> options);

    // Pops up the menu of `options` (objects with id, title, isSelected and a select
    // function) at a point on the screen.
    Q_INVOKABLE void open(const QJSValue& options, double screenX, double screenY);

    // The menu last opened, while it exists.
    QMenu* currentMenu() const;

private:
    std::unique_ptr<QMenu> menu_;
};

} // namespace tavrilune
