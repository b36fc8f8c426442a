#include "app/panels/design/ThemedMenu.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "app/panels/design/AppSymbols.h"

namespace tavrilune::ThemedMenu {

namespace {

constexpr int kMenuMargin = 4;

class MenuStyle final : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuItem || item == nullptr || item->menuItemType == QStyleOptionMenuItem::Separator) {
            return result;
        }
        return {result.width() + 2 * kItemPadding, kItemHeight};
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || item == nullptr) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The padding is the item's own: the highlight and the content sit inside it.
        QStyleOptionMenuItem inset(*item);
        inset.rect = item->rect.adjusted(kItemPadding, 0, -kItemPadding, 0);
        QProxyStyle::drawControl(element, &inset, painter, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (qobject_cast<const QMenu*>(widget) != nullptr) {
            switch (metric) {
            case PM_SmallIconSize: return kIconPoints;
            case PM_MenuVMargin: return kMenuMargin;
            case PM_MenuHMargin: return 0;
            default: break;
            }
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QPixmap painted(const QImage& templateImage, const QColor& color) {
    QImage image = AppSymbols::tinted(templateImage, color);
    image.setDevicePixelRatio(templateImage.devicePixelRatio());
    return QPixmap::fromImage(std::move(image));
}

} // namespace

QStyle& style() {
    static QStyle* const shared = [] {
        auto* style = new MenuStyle();
        // The application deletes it last, after every menu that uses it.
        style->setParent(qApp);
        return style;
    }();
    return *shared;
}

std::unique_ptr<QMenu> create(QWidget* parent) {
    auto menu = std::make_unique<QMenu>(parent);
    menu->setStyle(&style());
    return menu;
}

QIcon icon(const QImage& templateImage, const QPalette& palette, IconRole role) {
    const QColor normal = role == IconRole::danger ? palette.color(QPalette::Active, QPalette::BrightText)
                                                   : palette.color(QPalette::Active, QPalette::Text);
    QIcon result;
    result.addPixmap(painted(templateImage, normal), QIcon::Normal);
    result.addPixmap(painted(templateImage, palette.color(QPalette::Active, QPalette::HighlightedText)), QIcon::Active);
    result.addPixmap(painted(templateImage, palette.color(QPalette::Disabled, QPalette::Text)), QIcon::Disabled);
    return result;
}

} // namespace tavrilune::ThemedMenu
