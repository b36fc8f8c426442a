#pragma once

#include <optional>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include "core/theme/ChromeGeometry.h"
#include "core/theme/ThemeDefinition.h"

// Draws the themed chrome with QPainter, so that every renderer (the software one
// included) shows the same pixels. Coordinates are the piece's own: its top-left
// corner is the origin of `rect`.
namespace tavrilune::ChromePainter {

QPainterPath shapePath(ThemeShapeStyle style, PanelShapeRole role, double corner, double insetAmount,
                       const QRectF& rect);
// The shape of a piece in the given theme, with the role's corner unless one is given.
QPainterPath shapePath(const ThemeDefinition& definition, PanelShapeRole role, std::optional<double> corner,
                       const QRectF& rect);

struct BorderStroke {
    PanelShapeRole role = PanelShapeRole::card;
    QColor color;
    QColor calibrationColor;
    double lineWidth = 1;
    std::optional<double> corner;
};

// The stroke of the outline (centred on it, so half lies outside `rect`) and the
// theme's border decoration.
void paintBorder(QPainter& painter, const QRectF& rect, const BorderStroke& border, const ThemeDefinition& definition);

// The level's background colour and the theme's backdrop over it, filling `rect`.
void paintBackdrop(QPainter& painter, const QRectF& rect, PanelBackdropLevel level, const ThemeDefinition& definition,
                   bool reduceTransparency);

struct SurfaceFillStyle {
    PanelShapeRole role = PanelShapeRole::card;
    QColor color;
    PanelGlassLayer glassLayer = PanelGlassLayer::content;
    std::optional<double> corner;
};

// The filled shape, with the glass veil under glass chrome.
void paintSurfaceFill(QPainter& painter, const QRectF& rect, const SurfaceFillStyle& fill,
                      const ThemeDefinition& definition, bool reduceTransparency);

// How far a soft shadow of this blur radius reaches beyond its shape.
double shadowReach(double radius);
// An alpha mask of `shape` blurred like a drop shadow of `radius`, on a transparent
// image of `size` device pixels; `scale` maps shape coordinates to device pixels.
QImage blurredMask(const QPainterPath& shape, QSize size, double scale, double radius);

} // namespace tavrilune::ChromePainter
