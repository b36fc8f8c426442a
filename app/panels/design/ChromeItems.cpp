#include "app/panels/design/ChromeItems.h"

#include <cmath>
#include <optional>

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>

#include "app/panels/design/ChromePainter.h"
#include "app/panels/design/ImageMemo.h"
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
    if (corner < 0) {
        return std::nullopt;
    }
    return corner;
}

void prepare(QPainter* painter) { painter->setRenderHint(QPainter::Antialiasing); }

// A list shows many pieces of one size and shape, also across a theme change and back.
ImageMemo& shadowMasks() {
    static ImageMemo masks(16 * 1024 * 1024);
    return masks;
}

ImageMemo& shadowPictures() {
    static ImageMemo pictures(32 * 1024 * 1024);
    return pictures;
}

// The named catalogue theme, else the theme in force.
const ThemeDefinition& themeNamed(const QString& themeId) {
    if (themeId.isEmpty()) {
        return PanelTheme::current();
    }
    const auto theme = fromRawValue<AppTheme>(themeId.toStdString());
    return theme ? ThemeCatalog::definition(*theme) : PanelTheme::current();
}

} // namespace

ThemedPaintedItem::ThemedPaintedItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    PanelThemeController& controller = PanelThemeController::shared();
    connect(&controller, &PanelThemeController::revisionChanged, this, [this] { update(); });
    connect(&controller, &PanelThemeController::accessibilityChanged, this, [this] { update(); });
}

QSGNode* ThemedPaintedItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) {
    if (!isVisible()) {
        paintWhenShown_ = true;
        return oldNode;
    }
    return QQuickPaintedItem::updatePaintNode(oldNode, data);
}

void ThemedPaintedItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged && value.boolValue && paintWhenShown_) {
        paintWhenShown_ = false;
        update();
    }
}

void ThemedPaintedItem::setThemeId(const QString& themeId) {
    if (themeId_ == themeId) {
        return;
    }
    themeId_ = themeId;
    update();
    Q_EMIT themeIdChanged();
}

const ThemeDefinition& ThemedPaintedItem::definition() const { return themeNamed(themeId_); }

bool ThemedPaintedItem::reduceTransparency() const { return PanelThemeController::shared().reduceTransparency(); }

ChromeBorder::ChromeBorder(QQuickItem* parent) : ThemedPaintedItem(parent) {}

qreal ChromeBorder::bleed() const { return std::ceil(std::max(lineWidth_, 0.0) / 2); }

void ChromeBorder::paint(QPainter* painter) {
    prepare(painter);
    const qreal margin = bleed();
    const QRectF piece = boundingRect().adjusted(margin, margin, -margin, -margin);
    ChromePainter::paintBorder(
        *painter, piece,
        {parsed(role_, PanelShapeRole::card), color_, calibrationColor_, lineWidth_, explicitCorner(corner_)},
        definition());
}

ChromeBackdrop::ChromeBackdrop(QQuickItem* parent) : ThemedPaintedItem(parent) {}

void ChromeBackdrop::paint(QPainter* painter) {
    prepare(painter);
    const ThemeDefinition& theme = definition();
    const QRectF rect = boundingRect();
    if (!clipRole_.isEmpty()) {
        painter->setClipPath(
            ChromePainter::shapePath(theme, parsed(clipRole_, PanelShapeRole::panel), explicitCorner(corner_), rect));
    }
    ChromePainter::paintBackdrop(*painter, rect, parsed(level_, PanelBackdropLevel::base), theme, reduceTransparency());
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
        painter->fillPath(shape,
                          PanelDesign::gradient(PanelDesignStyles::technicalAccentGradient(theme.palette), rect));
    } else if (accentGradient_ == QLatin1String("pixel")) {
        painter->fillPath(shape, PanelDesign::gradient(PanelDesignStyles::pixelAccentGradient(theme.palette), rect));
    } else if (accentGradient_ == QLatin1String("selection")) {
        painter->fillPath(shape, PanelDesign::gradient(PanelDesignStyles::selectionAccent(theme), rect));
    } else {
        painter->fillPath(shape, fillColor_);
    }
    if (strokeWidth_ <= 0 || strokeColor_.alpha() == 0) {
        return;
    }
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

ChromeShadow::ChromeShadow(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    PanelThemeController& controller = PanelThemeController::shared();
    connect(&controller, &PanelThemeController::revisionChanged, this, [this] { update(); });
}

qreal ChromeShadow::extent() const {
    return ChromePainter::shadowReach(radius_) + std::ceil(std::max(std::abs(offsetX_), std::abs(offsetY_)));
}

void ChromeShadow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

QImage ChromeShadow::picture(qreal scale) const {
    const QSize pixels = (QSizeF(width(), height()) * scale).toSize();
    if (color_.alpha() == 0 || pixels.isEmpty()) {
        return {};
    }
    const ThemeDefinition& theme = themeNamed(themeId_);
    const PanelShapeRole role = parsed(role_, PanelShapeRole::card);
    const QString key = QStringLiteral("%1x%2@%3 r%4 %5 %6 %7 %8 %9 %10")
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(scale)
                            .arg(radius_)
                            .arg(role_)
                            .arg(corner_)
                            .arg(QString::fromLatin1(rawValue(theme.id).data()))
                            .arg(offsetX_)
                            .arg(offsetY_)
                            .arg(shapeStyle_);
    const qreal margin = extent();
    const QRectF piece = QRectF(0, 0, width(), height()).adjusted(margin, margin, -margin, -margin);
    const QPainterPath shape =
        shapeStyle_.isEmpty() ? ChromePainter::shapePath(theme, role, explicitCorner(corner_), piece)
                              : ChromePainter::shapePath(parsed(shapeStyle_, theme.recipe.shape), role,
                                                         explicitCorner(corner_).value_or(
                                                             ChromeGeometry::defaultCorner(theme.recipe.metrics, role)),
                                                         0, piece);
    const QPainterPath cast = shape.translated(offsetX_, offsetY_);
    return shadowPictures().get(key + QStringLiteral(" %1").arg(color_.rgba(), 8, 16), [&] {
        QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        prepare(&painter);
        if (radius_ <= 0) {
            painter.scale(scale, scale);
            painter.fillPath(cast, color_);
        } else {
            const QImage mask =
                shadowMasks().get(key, [&] { return ChromePainter::blurredMask(cast, pixels, scale, radius_); });
            painter.drawImage(0, 0, mask);
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(result.rect(), color_);
            painter.scale(scale, scale);
        }
        // The piece itself stays clear, so a translucent surface above does not turn
        // murky with its own shadow.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.fillPath(shape, Qt::black);
        painter.end();
        result.setDevicePixelRatio(scale);
        return result;
    });
}

void ChromeShadow::forgetPictures() {
    shadowPictures().clear();
    shadowMasks().clear();
}

QSGNode* ChromeShadow::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    const QImage image = window() ? picture(window()->effectiveDevicePixelRatio()) : QImage();
    if (image.isNull()) {
        delete oldNode;
        return nullptr;
    }
    auto* node = static_cast<QSGImageNode*>(oldNode);
    // A new picture gets a new node, which owns its texture.
    if (node == nullptr || image.cacheKey() != shownPicture_) {
        delete node;
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setTexture(window()->createTextureFromImage(image));
        node->setFiltering(QSGTexture::Linear);
        shownPicture_ = image.cacheKey();
    }
    node->setRect(boundingRect());
    return node;
}

} // namespace tavrilune
