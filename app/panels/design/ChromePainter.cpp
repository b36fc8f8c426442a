#include "app/panels/design/ChromePainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QRadialGradient>

#include "app/panels/design/PanelDesign.h"

namespace tavrilune::ChromePainter {

namespace {

using PanelDesign::toQColor;

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }

QLinearGradient diagonal(const QRectF& rect, std::initializer_list<QColor> colors) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    const double last = static_cast<double>(colors.size() - 1);
    double index = 0;
    for (const QColor& color : colors) {
        gradient.setColorAt(last > 0 ? index++ / last : 0, color);
    }
    return gradient;
}

void strokeSegment(QPainter& painter, const ChromeGeometry::Segment& segment, const QColor& color, double width) {
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(segment.from.x, segment.from.y), QPointF(segment.to.x, segment.to.y));
}

QRectF qRect(const Rect& rect) { return QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height); }

void paintSignalCorners(QPainter& painter, const QRectF& rect, PanelShapeRole role, const QColor& hazard,
                        const QColor& alert) {
    const auto corners = ChromeGeometry::cornerSignals(role, rect.width(), rect.height());
    if (!corners) {
        return;
    }
    painter.save();
    painter.translate(rect.topLeft());
    strokeSegment(painter, corners->hazard, withOpacity(hazard, 0.92), corners->lineWidth);
    strokeSegment(painter, corners->alert, withOpacity(alert, 0.88), corners->lineWidth);
    painter.restore();
}

void paintPixelBevel(QPainter& painter, const QRectF& rect, const QColor& highlight, const QColor& shadow) {
    const auto bevel = ChromeGeometry::pixelBevel(rect.width(), rect.height());
    painter.save();
    painter.translate(rect.topLeft());
    painter.setPen(Qt::NoPen);
    QPainterPath lit;
    lit.addRect(qRect(bevel.top));
    lit.addRect(qRect(bevel.left));
    painter.fillPath(lit, highlight);
    QPainterPath shaded;
    shaded.addRect(qRect(bevel.bottom));
    shaded.addRect(qRect(bevel.right));
    painter.fillPath(shaded, shadow);
    painter.restore();
}

// Grid lines: one path per stroke style, not one draw call per line.
QPainterPath gridLines(const QRectF& rect, double step) {
    QPainterPath path;
    for (double x : ChromeGeometry::gridPositions(rect.width(), step)) {
        path.moveTo(rect.left() + x, rect.top());
        path.lineTo(rect.left() + x, rect.bottom());
    }
    for (double y : ChromeGeometry::gridPositions(rect.height(), step)) {
        path.moveTo(rect.left(), rect.top() + y);
        path.lineTo(rect.right(), rect.top() + y);
    }
    return path;
}

void strokePath(QPainter& painter, const QPainterPath& path, const QColor& color, double width) {
    painter.strokePath(path, QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
}

void paintDataGrid(QPainter& painter, const QRectF& rect, const QColor& gridColor, const QColor& signalColor,
                   double opacity) {
    strokePath(painter, gridLines(rect, 24), withOpacity(gridColor, opacity), 0.5);
    strokePath(painter, gridLines(rect, 96), withOpacity(gridColor, 1.8 * opacity), 0.8);
    QPainterPath ticks;
    for (double x : ChromeGeometry::gridPositions(rect.width(), 96)) {
        for (double y : ChromeGeometry::gridPositions(rect.height(), 96)) {
            ticks.moveTo(rect.left() + x + 4, rect.top() + y + 1);
            ticks.lineTo(rect.left() + x + 14, rect.top() + y + 1);
        }
    }
    strokePath(painter, ticks, withOpacity(signalColor, 2.4 * opacity), 1);
}

void paintTileGrid(QPainter& painter, const QRectF& rect, const QColor& gridColor, const QColor& markerColor,
                   double opacity) {
    QPainterPath lines;
    for (double x : ChromeGeometry::gridPositions(rect.width(), 16)) {
        lines.addRect(rect.left() + x, rect.top(), 1, rect.height());
    }
    for (double y : ChromeGeometry::gridPositions(rect.height(), 16)) {
        lines.addRect(rect.left(), rect.top() + y, rect.width(), 1);
    }
    lines.setFillRule(Qt::WindingFill);
    painter.fillPath(lines, withOpacity(gridColor, opacity));
    QPainterPath markers;
    for (const Rect& marker : ChromeGeometry::pixelTileMarkers(rect.width(), rect.height())) {
        markers.addRect(qRect(marker).translated(rect.topLeft()));
    }
    painter.fillPath(markers, withOpacity(markerColor, std::min(1.8 * opacity, 1.0)));
}

// A disc blurred by a Gaussian of `blurRadius`, approximated by a radial gradient that
// follows the blurred edge profile.
void paintBlurredDisc(QPainter& painter, QPointF centre, double radius, double blurRadius, const QColor& color) {
    const double sigma = std::max(blurRadius / 2, 0.5);
    const double outer = radius + 3 * sigma;
    QRadialGradient gradient(centre, outer);
    constexpr int kStops = 16;
    for (int index = 0; index <= kStops; ++index) {
        const double t = static_cast<double>(index) / kStops;
        const double distance = t * outer;
        const double coverage = 0.5 * std::erfc((distance - radius) / (sigma * std::sqrt(2.0)));
        gradient.setColorAt(t, withOpacity(color, coverage));
    }
    painter.fillRect(QRectF(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer), gradient);
}

void paintLiquidGlass(QPainter& painter, const QRectF& rect, PanelBackdropLevel level,
                      const ThemeDefinition& definition, bool reduceTransparency) {
    const QColor accent = toQColor(definition.palette.accent);
    const QColor accentSecondary = toQColor(definition.palette.accentSecondary);
    if (reduceTransparency) {
        painter.fillRect(rect, white(level == PanelBackdropLevel::base ? 0.52 : 0.86));
        return;
    }
    if (level != PanelBackdropLevel::base) {
        const bool elevated = level == PanelBackdropLevel::elevated;
        painter.fillRect(rect, white(elevated ? 0.42 : 0.28));
        painter.fillRect(rect, diagonal(rect, {white(elevated ? 0.34 : 0.22), white(0.05), withOpacity(accent, 0.06)}));
        return;
    }
    painter.fillRect(rect, diagonal(rect, {white(0.34), withOpacity(accent, 0.08), withOpacity(accentSecondary, 0.10),
                                           white(0.28)}));
    const double width = rect.width();
    const double height = rect.height();
    const QPointF centre = rect.center();
    // Both discs are sized from the width only, so tall panels keep round glows.
    const double first = std::max(0.52 * width, 180.0);
    paintBlurredDisc(painter, centre + QPointF(-0.26 * width, -0.20 * height), first / 2, 54,
                     withOpacity(accent, 0.18));
    const double second = std::max(0.44 * width, 160.0);
    paintBlurredDisc(painter, centre + QPointF(0.30 * width, 0.24 * height), second / 2, 58,
                     withOpacity(accentSecondary, 0.16));
}

// Three box blurs approximate a Gaussian of standard deviation sigma.
std::vector<int> boxSizes(double sigma) {
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) {
        --lower;
    }
    const int upper = lower + 2;
    const double m = std::round((12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4));
    std::vector<int> sizes;
    for (int index = 0; index < 3; ++index) {
        sizes.push_back(index < m ? lower : upper);
    }
    return sizes;
}

void boxBlurLine(const uchar* source, uchar* target, int length, int stride, int radius) {
    if (radius <= 0) {
        for (int i = 0; i < length; ++i) {
            target[i * stride] = source[i * stride];
        }
        return;
    }
    const int window = 2 * radius + 1;
    int sum = 0;
    auto at = [&](int index) { return index < 0 || index >= length ? 0 : source[index * stride]; };
    for (int i = -radius; i <= radius; ++i) {
        sum += at(i);
    }
    for (int i = 0; i < length; ++i) {
        target[i * stride] = static_cast<uchar>((sum + window / 2) / window);
        sum += at(i + radius + 1) - at(i - radius);
    }
}

void boxBlur(QImage& image, int radius) {
    QImage scratch(image.size(), QImage::Format_Alpha8);
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        boxBlurLine(image.constScanLine(y), scratch.scanLine(y), width, 1, radius);
    }
    const int stride = static_cast<int>(image.bytesPerLine());
    for (int x = 0; x < width; ++x) {
        boxBlurLine(scratch.constBits() + x, image.bits() + x, height, stride, radius);
    }
}

} // namespace

QPainterPath shapePath(ThemeShapeStyle style, PanelShapeRole role, double corner, double insetAmount,
                       const QRectF& rect) {
    const auto outline = ChromeGeometry::outline(style, role, corner, insetAmount,
                                                 Rect(rect.x(), rect.y(), rect.width(), rect.height()));
    QPainterPath path;
    switch (outline.kind) {
    case ChromeGeometry::Outline::Kind::empty: break;
    case ChromeGeometry::Outline::Kind::roundedRect:
        path.addRoundedRect(qRect(outline.rect), outline.radius, outline.radius);
        break;
    case ChromeGeometry::Outline::Kind::polygon: {
        QPolygonF polygon;
        for (const Point& point : outline.polygon) {
            polygon << QPointF(point.x, point.y);
        }
        path.addPolygon(polygon);
        path.closeSubpath();
        break;
    }
    case ChromeGeometry::Outline::Kind::rect: path.addRect(qRect(outline.rect)); break;
    }
    return path;
}

QPainterPath shapePath(const ThemeDefinition& definition, PanelShapeRole role, std::optional<double> corner,
                       const QRectF& rect) {
    const double resolved = corner.value_or(ChromeGeometry::defaultCorner(definition.recipe.metrics, role));
    return shapePath(definition.recipe.shape, role, resolved, 0, rect);
}

void paintBorder(QPainter& painter, const QRectF& rect, const BorderStroke& border, const ThemeDefinition& definition) {
    const double corner = border.corner.value_or(ChromeGeometry::defaultCorner(definition.recipe.metrics, border.role));
    const ThemeShapeStyle style = definition.recipe.shape;
    QPen pen(border.color, border.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.strokePath(shapePath(style, border.role, corner, 0, rect), pen);

    const ThemePalette& palette = definition.palette;
    switch (definition.recipe.border) {
    case ThemeBorderStyle::single: break;
    case ThemeBorderStyle::signalCorners:
        // Drawn whatever the main stroke's colour: a row or tile at rest, whose outline
        // is clear, keeps its pair of lines too.
        paintSignalCorners(painter, rect, border.role, border.calibrationColor, toQColor(palette.danger));
        break;
    case ThemeBorderStyle::specular: {
        QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
        gradient.setColorAt(0, white(0.95));
        gradient.setColorAt(0.38, white(0.34));
        gradient.setColorAt(0.68, toQColor(palette.accent.opacity(0.18)));
        gradient.setColorAt(1, toQColor(palette.accentSecondary.opacity(0.30)));
        QPen specular(QBrush(gradient), std::max(border.lineWidth, 1.0), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        specular.setMiterLimit(10);
        painter.strokePath(shapePath(style, border.role, corner, 0.5, rect), specular);
        break;
    }
    case ThemeBorderStyle::pixelBevel:
        paintPixelBevel(painter, rect, toQColor(palette.borderSubtle), toQColor(palette.border));
        break;
    }
}

void paintBackdrop(QPainter& painter, const QRectF& rect, PanelBackdropLevel level, const ThemeDefinition& definition,
                   bool reduceTransparency) {
    const ThemePalette& palette = definition.palette;
    const ThemeColor base = level == PanelBackdropLevel::base       ? palette.bgBase
                            : level == PanelBackdropLevel::elevated ? palette.bgElevated
                                                                    : palette.bgSidebar;
    painter.fillRect(rect, toQColor(base));
    const double opacity = ChromeGeometry::gridOpacity(definition.recipe.backdrop, level);
    switch (definition.recipe.backdrop) {
    case ThemeBackdropStyle::plain: break;
    case ThemeBackdropStyle::draftingGrid:
        paintDataGrid(painter, rect, toQColor(palette.accentSecondary), toQColor(palette.accent), opacity);
        break;
    case ThemeBackdropStyle::liquidGlass: paintLiquidGlass(painter, rect, level, definition, reduceTransparency); break;
    case ThemeBackdropStyle::pixelGrid:
        paintTileGrid(painter, rect, toQColor(palette.borderSubtle), toQColor(palette.accentSecondary), opacity);
        break;
    }
}

void paintSurfaceFill(QPainter& painter, const QRectF& rect, const SurfaceFillStyle& fill,
                      const ThemeDefinition& definition, bool reduceTransparency) {
    const QPainterPath shape = shapePath(definition, fill.role, fill.corner, rect);
    painter.fillPath(shape, fill.color);
    if (definition.recipe.buttonChrome != ThemeButtonChrome::glass) {
        return;
    }
    const bool control = fill.glassLayer == PanelGlassLayer::control;
    const double veil = reduceTransparency ? (control ? 0.78 : 0.52) : (control ? 0.50 : 0.22);
    painter.fillPath(shape, white(veil));
    if (reduceTransparency) {
        return;
    }
    painter.fillPath(shape, diagonal(rect, {white(control ? 0.42 : 0.24), white(0.04),
                                            toQColor(definition.palette.accentSecondary.opacity(0.08))}));
}

double shadowReach(double radius) { return std::ceil(1.5 * std::max(radius, 0.0)); }

QImage blurredMask(const QPainterPath& shape, QSize size, double scale, double radius) {
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        painter.fillPath(shape, Qt::black);
    }
    const double sigma = radius / 2 * scale;
    if (sigma < 0.5) {
        return mask;
    }
    for (int box : boxSizes(sigma)) {
        boxBlur(mask, (box - 1) / 2);
    }
    return mask;
}

} // namespace tavrilune::ChromePainter
