#include "app/panels/collage/CollageRenderer.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <span>

#include "core/support/PNGEncoder.h"
#include "core/support/SaturatingMath.h"

namespace tavrilune::CollageRenderer {

namespace {

constexpr QImage::Format kCanvasFormat = QImage::Format_RGBA8888_Premultiplied;
constexpr int kRowsPerBand = 128;

// The slot's outline: rounded when the radius is worth drawing, each radius cut to half
// its side.
QPainterPath slotPath(const QRectF& shape, const QRectF& slot, double radius) {
    QPainterPath path;
    if (radius > 0.5) {
        path.addRoundedRect(shape, std::min(slot.width() / 2, radius), std::min(slot.height() / 2, radius));
    } else {
        path.addRect(shape);
    }
    return path;
}

// What one render draws, shared by the bands that draw it.
struct Collage {
    QRectF whole;
    const std::vector<CollageLaidOutSlot>& slots;
    const std::map<int, QImage>& images;
    const std::map<int, CollageImagePlacement>& placements;
    const CollageStyle& style;
    const std::optional<QImage>& backgroundImage;
    CollageExportScale scale;
};

// Draws the whole collage; the painter's device may hold only some rows of it.
void paint(QPainter& painter, const Collage& collage) {
    const CollageStyle& style = collage.style;
    const QRectF& whole = collage.whole;
    const CollageExportScale scale = collage.scale;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    const double canvasRadius = CollageStyleLayout::scaledLength(style.canvasCornerRadius, scale);
    if (canvasRadius > 0.5) {
        QPainterPath corners;
        corners.addRoundedRect(whole, canvasRadius, canvasRadius);
        painter.setClipPath(corners);
    }
    if (style.backgroundColor.a > 0.001) {
        painter.fillRect(whole, color(style.backgroundColor));
    }
    if (collage.backgroundImage) {
        drawPlaced(painter, *collage.backgroundImage, whole, CollageImagePlacement::identity());
    }

    const double radius = CollageStyleLayout::scaledLength(style.slotCornerRadius, scale);
    const double border = CollageStyleLayout::scaledLength(style.borderWidth, scale);
    const QColor borderColor = color(style.borderColor);
    for (const CollageLaidOutSlot& slot : collage.slots) {
        const auto image = collage.images.find(slot.id);
        const auto placement = collage.placements.find(slot.id);
        drawSlot(painter, slot, image != collage.images.end() ? &image->second : nullptr,
                 placement != collage.placements.end() ? placement->second : CollageImagePlacement::identity(), radius,
                 border, borderColor);
    }
}

// Premultiplied RGBA pixels rewritten as straight RGBA where they are. Read as a
// little-endian word, alpha is the top byte as Qt's helper expects.
void unpremultiply(uchar* pixels, std::size_t pixelCount) {
    uchar* bytes = pixels;
    for (std::size_t i = 0; i < pixelCount; ++i, bytes += 4) {
        const QRgb premultiplied = qFromLittleEndian<quint32>(bytes);
        const uint alpha = qAlpha(premultiplied);
        if (alpha != 255) {
            qToLittleEndian<quint32>(alpha == 0 ? 0 : qUnpremultiply(premultiplied), bytes);
        }
    }
}

} // namespace

void drawPlaced(QPainter& painter, const QImage& image, const QRectF& rect, const CollageImagePlacement& placement) {
    const double width = image.width();
    const double height = image.height();
    if (rect.width() <= 0 || rect.height() <= 0 || width <= 0 || height <= 0) {
        return;
    }
    const Size drawn = CollagePlacementMath::drawSize(width, height, rect.width(), rect.height(), placement);
    const Point origin = CollagePlacementMath::drawOriginTopLeft(width, height, rect.x(), rect.y(), rect.width(),
                                                                 rect.height(), placement);
    painter.drawImage(QRectF(origin.x, origin.y, drawn.width, drawn.height), image, QRectF(0, 0, width, height));
}

void drawSlot(QPainter& painter, const CollageLaidOutSlot& slot, const QImage* image,
              const CollageImagePlacement& placement, double radius, double border, const QColor& borderColor) {
    const QRectF rect(slot.x, slot.y, slot.width, slot.height);
    if (image != nullptr && !image->isNull() && rect.width() > 0 && rect.height() > 0) {
        painter.save();
        painter.setClipPath(slotPath(rect, rect, radius), Qt::IntersectClip);
        drawPlaced(painter, *image, rect, placement);
        painter.restore();
    }
    if (border <= 0.25) {
        return;
    }
    // A border as wide as the slot covers all of it; a stroke of the inverted inset
    // rectangle would spill into the neighbours instead.
    if (border >= rect.width() || border >= rect.height()) {
        painter.fillPath(slotPath(rect, rect, radius), borderColor);
        return;
    }
    const QRectF inset = rect.adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPen pen(borderColor, border);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(slotPath(inset, rect, radius), pen);
}

QColor color(const CollageColorRGBA& color) {
    const auto unit = [](double value) { return static_cast<float>(SaturatingMath::clamped(value, 0, 1)); };
    return QColor::fromRgbF(unit(color.r), unit(color.g), unit(color.b), unit(color.a));
}

std::optional<std::vector<std::uint8_t>> renderPNG(const CollageTemplate& collageTemplate,
                                                   const std::map<int, QImage>& images,
                                                   const std::map<int, CollageImagePlacement>& placements,
                                                   const CollageStyle& style,
                                                   const std::optional<QImage>& backgroundImage,
                                                   CollageExportScale scale, const ParallelPieces& pieces) {
    const CollageExportSize::PixelSize size = CollageExportSize::pixelSize(collageTemplate.aspect, scale);
    if (size.width < 1 || size.height < 1 || size.width > INT_MAX / 4 || size.height > INT_MAX) {
        return std::nullopt;
    }
    QImage canvas(static_cast<int>(size.width), static_cast<int>(size.height), kCanvasFormat);
    if (canvas.isNull()) {
        return std::nullopt;
    }
    const int width = canvas.width();
    const int height = canvas.height();
    const std::vector<CollageLaidOutSlot> slots =
        CollageStyleLayout::layoutSlots(collageTemplate, width, height, style, scale);
    const Collage collage{QRectF(0, 0, width, height), slots, images, placements, style, backgroundImage, scale};

    // Bands of rows are drawn apart, each on an image over the canvas's own rows, and
    // straightened there. Four bytes a pixel leave no padding at the end of a row. The
    // bits are taken once: asking a QImage for them from several threads is a race.
    uchar* bits = canvas.bits();
    const qsizetype bytesPerLine = canvas.bytesPerLine();
    pieces.run(static_cast<std::size_t>((height + kRowsPerBand - 1) / kRowsPerBand), [&](std::size_t index) {
        const int top = static_cast<int>(index) * kRowsPerBand;
        const int rows = std::min(kRowsPerBand, height - top);
        uchar* first = bits + top * bytesPerLine;
        QImage band(first, width, rows, bytesPerLine, kCanvasFormat);
        band.fill(Qt::transparent);
        {
            QPainter painter(&band);
            painter.translate(0, -top);
            paint(painter, collage);
        }
        unpremultiply(first, static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
    });
    const std::span<const std::uint8_t> pixels(bits, static_cast<std::size_t>(canvas.sizeInBytes()));
    PNGEncoder::BandOptions options;
    options.pieces = &pieces;
    return PNGEncoder::encodeRGBAInBands(pixels, static_cast<std::uint32_t>(canvas.width()),
                                         static_cast<std::uint32_t>(height), options);
}

} // namespace tavrilune::CollageRenderer
