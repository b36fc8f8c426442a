#include "app/panels/design/ChromeItems.h"

#include <cmath>
#include <optional>

#include <QPainter>
#include <QQuickWindow>

#include "app/panels/design/ChromePainter.h"
#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"
#include "core/theme/ThemeCatalog.h"

namespace tavrilune {

namespace {

template <typename Enum>
Enum parsed(const QString& name, Enum fallback) {
    return fromRawValue<Enum>(name.toStdString()).value_or(fallback);
}

std::optional<double> explicitCorner(qreal corner) {
    if (corner < 0) return std::nullopt;
    return corner;
}

void prepare(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
}

} // namespace

ThemedPaintedItem::ThemedPaintedItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    PanelThemeController& controller = PanelThemeController::shared();
    connect(&controller, &PanelThemeController::revisionChanged, this, [this] { update(); });
    connect(&controller, &PanelThemeController::accessibilityChanged, this, [this] { update(); });
}

void ThemedPaintedItem::setThemeId(const QString& themeId) {
    if (themeId_ == themeId) return;
    themeId_ = themeId;
    update();
    Q_EMIT themeIdChanged();
}

const ThemeDefinition& ThemedPaintedItem::definition() const {
    if (themeId_.isEmpty()) return PanelTheme::current();
    const auto theme = fromRawValue<AppTheme>(themeId_.toStdString());
    return theme ? ThemeCatalog::definition(*theme) : PanelTheme::current();
}

bool ThemedPaintedItem::reduceTransparency() const {
    return PanelThemeController::shared().reduceTransparency();
}

ChromeBorder::ChromeBorder(QQuickItem* parent) : ThemedPaintedItem(parent) {}

qreal ChromeBorder::bleed() const {
    return std::ceil(std::max(lineWidth_, 0.0) / 2);
}

void ChromeBorder::paint(QPainter* painter) {
    prepare(painter);
    const qreal margin = bleed();
    const QRectF piece = boundingRect().adjusted(margin, margin, -margin, -margin);
    ChromePainter::paintBorder(*painter, piece,
                               {parsed(role_, PanelShapeRole::card), color_, calibrationColor_, lineWidth_,
                                explicitCorner(corner_)},
                               definition());
}

ChromeBackdrop::ChromeBackdrop(QQuickItem* parent) : ThemedPaintedItem(parent) {}

void ChromeBackdrop::paint(QPainter* painter) {
    prepare(painter);
    const ThemeDefinition& theme = definition();
    const QRectF rect = boundingRect();
    if (!clipRole_.isEmpty()) {
        painter->setClipPath(
            ChromePainter::shapePath(theme, parsed(clipRole_, PanelShapeRole::panel), std::nullopt, rect));
    }
    ChromePainter::paintBackdrop(*painter, rect, parsed(level_, PanelBackdropLevel::base), theme,
                                 reduceTransparency());
}

SurfaceFill::SurfaceFill(QQuickItem* parent) : ThemedPaintedItem(parent) {}

void SurfaceFill::paint(QPainter* painter) {
    prepare(painter);
    ChromePainter::paintSurfaceFill(*painter, boundingRect(),
                                    {parsed(role_, PanelShapeRole::card), color_,
                                     parsed(glassLayer_, PanelGlassLayer::content), explicitCorner(corner_)},
                                    definition(), reduceTransparency());
}

ChromeShape::ChromeShape(QQuickItem* parent) : ThemedPaintedItem(parent) {}

void ChromeShape::paint(QPainter* painter) {
    prepare(painter);
    const ThemeDefinition& theme = definition();
    const QRectF rect = boundingRect();
    const PanelShapeRole role = parsed(role_, PanelShapeRole::control);
    const QPainterPath shape = ChromePainter::shapePath(theme, role, explicitCorner(corner_), rect);
    if (accentGradient_ == QLatin1String("technical")) {
        painter->fillPath(shape, PanelDesign::gradient(PanelDesignStyles::technicalAccentGradient(theme.palette), rect));
    } else if (accentGradient_ == QLatin1String("pixel")) {
        painter->fillPath(shape, PanelDesign::gradient(PanelDesignStyles::pixelAccentGradient(theme.palette), rect));
    } else if (accentGradient_ == QLatin1String("selection")) {
        painter->fillPath(shape, PanelDesign::gradient(PanelDesignStyles::selectionAccent(theme), rect));
    } else {
        painter->fillPath(shape, fillColor_);
    }
    if (strokeWidth_ <= 0 || strokeColor_.alpha() == 0) return;
    // A border stroked inside the outline: the shape inset by half the line width.
    const double corner = explicitCorner(corner_).value_or(ChromeGeometry::defaultCorner(theme.recipe.metrics, role));
    QPen pen(strokeColor_, strokeWidth_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter->strokePath(ChromePainter::shapePath(theme.recipe.shape, role, corner, strokeWidth_ / 2, rect), pen);
}

bool ChromeShape::contains(const QPointF& point) const {
    const QPainterPath shape = ChromePainter::shapePath(definition(), parsed(role_, PanelShapeRole::control),
                                                        explicitCorner(corner_), boundingRect());
    return shape.contains(point);
}

ChromeShadow::ChromeShadow(QQuickItem* parent) : ThemedPaintedItem(parent) {}

qreal ChromeShadow::extent() const {
    return ChromePainter::shadowReach(radius_) + std::ceil(std::max(std::abs(offsetX_), std::abs(offsetY_)));
}

void ChromeShadow::paint(QPainter* painter) {
    prepare(painter);
    const ThemeDefinition& theme = definition();
    const qreal margin = extent();
    const QRectF piece = boundingRect().adjusted(margin, margin, -margin, -margin);
    const QPainterPath shape = shapeStyle_.isEmpty()
                                   ? ChromePainter::shapePath(theme, parsed(role_, PanelShapeRole::card),
                                                              explicitCorner(corner_), piece)
                                   : ChromePainter::shapePath(
                                         parsed(shapeStyle_, theme.recipe.shape), parsed(role_, PanelShapeRole::card),
                                         explicitCorner(corner_).value_or(ChromeGeometry::defaultCorner(
                                             theme.recipe.metrics, parsed(role_, PanelShapeRole::card))),
                                         0, piece);
    paintShadow(*painter, shape);
    // The piece itself stays clear, so a translucent surface above does not turn murky
    // with its own shadow.
    painter->setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter->fillPath(shape, Qt::black);
}

void ChromeShadow::paintShadow(QPainter& painter, const QPainterPath& shape) {
    const QPainterPath cast = shape.translated(offsetX_, offsetY_);
    if (radius_ <= 0) {
        painter.fillPath(cast, color_);
        return;
    }
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (boundingRect().size() * scale).toSize();
    const QString key = QStringLiteral("%1x%2@%3 r%4 %5 %6 %7 %8 %9 %10")
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(scale)
                            .arg(radius_)
                            .arg(role_)
                            .arg(corner_)
                            .arg(QString::fromLatin1(rawValue(definition().id).data()))
                            .arg(offsetX_)
                            .arg(offsetY_)
                            .arg(shapeStyle_);
    if (key != maskKey_) {
        mask_ = ChromePainter::blurredMask(cast, pixels, scale, radius_);
        maskKey_ = key;
    }
    // Tint the mask: keep its coverage, take the colour.
    QImage tinted(mask_.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter tint(&tinted);
        tint.drawImage(0, 0, mask_);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), color_);
    }
    tinted.setDevicePixelRatio(scale);
    painter.drawImage(QPointF(0, 0), tinted);
}

} // namespace tavrilune
