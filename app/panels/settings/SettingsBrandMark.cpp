#include "app/panels/settings/SettingsBrandMark.h"

#include <QPainter>
#include <QQuickWindow>

#include "app/panels/design/AppSymbols.h"
#include "app/panels/design/BrandAssets.h"
#include "core/history/MenuBarPresentation.h"

namespace tavrilune {

namespace {

// The symbol stands in at this size before it is scaled to the mark's.
constexpr double kFallbackPointSize = 13;

} // namespace

SettingsBrandMark::SettingsBrandMark(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(18, 18);
}

void SettingsBrandMark::setColor(const QColor& color) {
    if (color_ == color) {
        return;
    }
    color_ = color;
    update();
    Q_EMIT colorChanged();
}

void SettingsBrandMark::paint(QPainter* painter) {
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QRectF target(0, 0, width(), height());
    QImage mask;
    if (const auto& brand = TavriluneBrandAssets::menuBarTemplateImage()) {
        mask = brand->pixmap(target.size().toSize(), ratio).toImage();
    } else {
        mask = AppSymbols::image(MenuBarPresentation::defaultPresentation().symbolName, kFallbackPointSize, ratio);
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, AppSymbols::tinted(mask, color_));
}

} // namespace tavrilune
