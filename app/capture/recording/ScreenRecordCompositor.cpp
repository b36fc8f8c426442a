#include "app/capture/recording/ScreenRecordCompositor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "core/recording/ScreenRecordOverlayDrawing.h"

namespace tavrilune::ScreenRecordCompositor {

namespace {

namespace Drawing = ScreenRecordOverlayDrawing;

// The design system's monospaced family first; the others cover the arrows and key
// symbols when it lacks one.
const QStringList kCandidateFamilies{QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("DejaVu Sans Mono"),
                                     QStringLiteral("DejaVu Sans")};
const char32_t kSpecialGlyphs[] = {U'⏎', U'⇥', U'⌫', U'⌦', U'←', U'→', U'↑', U'↓', U'·'};

QString pickFamily() {
    for (const QString& family : kCandidateFamilies) {
        QFont font(family);
        font.setPixelSize(16);
        const QFontMetricsF metrics(font);
        bool complete = true;
        for (const char32_t glyph : kSpecialGlyphs) {
            complete = complete && metrics.inFontUcs4(glyph);
        }
        if (complete) {
            return family;
        }
    }
    return kCandidateFamilies.front();
}

QColor toQColor(const Drawing::Colour& colour) {
    return QColor::fromRgbF(static_cast<float>(colour.red), static_cast<float>(colour.green),
                            static_cast<float>(colour.blue), static_cast<float>(colour.alpha));
}

QRectF toQRect(const Drawing::Box& box) { return QRectF(box.x, box.y, box.width, box.height); }

struct Painting {
    QPainter& painter;

    void operator()(const Drawing::Ring& ring) const {
        // Butt ends: Qt's default square cap would lengthen each dash over its gap.
        QPen pen(toQColor(ring.colour), ring.lineWidth, Qt::SolidLine, Qt::FlatCap);
        if (ring.dash) {
            // Qt measures dashes in line widths.
            pen.setDashPattern({ring.dash->on / ring.lineWidth, ring.dash->off / ring.lineWidth});
            pen.setDashOffset(0);
        }
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(ring.centre.x, ring.centre.y), ring.radius, ring.radius);
    }
    void operator()(const Drawing::Dot& dot) const {
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(dot.colour));
        painter.drawEllipse(QPointF(dot.centre.x, dot.centre.y), dot.radius, dot.radius);
    }
    void operator()(const Drawing::ChipFill& fill) const {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.addRoundedRect(toQRect(fill.box), fill.cornerRadius, fill.cornerRadius);
        painter.fillPath(path, toQColor(fill.colour));
    }
    void operator()(const Drawing::ChipOutline& outline) const {
        painter.setPen(QPen(toQColor(outline.colour), outline.lineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(toQRect(outline.box), outline.cornerRadius, outline.cornerRadius);
    }
    void operator()(const Drawing::ChipLabel& label) const {
        painter.setFont(chipFont(label.pixelSize));
        painter.setPen(toQColor(label.colour));
        painter.drawText(toQRect(label.box), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QString::fromStdString(label.text));
    }
};

void paint(QImage& image, double selectionWidthPoints, double selectionHeightPoints,
           const std::vector<ScreenRecordClickPulseLogic::ActivePulse>& pulses,
           const std::vector<ScreenRecordKeyHUDLogic::VisibleChip>& keys, const ScreenRecordAccent& accent,
           const Drawing::PulsePosition& pulsePosition = {}) {
    const auto measure = [](std::string_view text, double pixelSize) {
        const QFontMetricsF metrics(chipFont(pixelSize));
        const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        return Size{metrics.horizontalAdvance(string), metrics.height()};
    };
    const auto primitives = Drawing::build(image.width(), image.height(), selectionWidthPoints, selectionHeightPoints,
                                           pulses, keys, accent, measure, pulsePosition);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const auto& primitive : primitives) {
        std::visit(Painting{painter}, primitive);
    }
}

} // namespace

QFont chipFont(double pixelSize) {
    static const QString family = pickFamily();
    QFont font(family);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setWeight(QFont::DemiBold);
    font.setStyleHint(QFont::Monospace);
    return font;
}

std::optional<QImage> composite(const QImage& base, double selectionWidthPoints, double selectionHeightPoints,
                                const std::vector<ScreenRecordClickPulseLogic::ActivePulse>& pulses,
                                const std::vector<ScreenRecordKeyHUDLogic::VisibleChip>& keys,
                                const ScreenRecordAccent& accent) {
    if (base.width() <= 0 || base.height() <= 0) {
        return std::nullopt;
    }
    QImage image = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return std::nullopt;
    }
    paint(image, selectionWidthPoints, selectionHeightPoints, pulses, keys, accent);
    return image;
}

bool drawOnto(std::uint8_t* bgra, int width, int height, int bytesPerRow, double selectionWidthPoints,
              double selectionHeightPoints, const std::vector<ScreenRecordClickPulseLogic::ActivePulse>& pulses,
              const std::vector<ScreenRecordKeyHUDLogic::VisibleChip>& keys, const ScreenRecordAccent& accent,
              const Drawing::PulsePosition& pulsePosition) {
    if (bgra == nullptr || width <= 0 || height <= 0 || bytesPerRow < width * 4) {
        return false;
    }
    // On a little-endian machine premultiplied ARGB32 words are B, G, R, A in memory.
    QImage image(bgra, width, height, bytesPerRow, QImage::Format_ARGB32_Premultiplied);
    paint(image, selectionWidthPoints, selectionHeightPoints, pulses, keys, accent, pulsePosition);
    return true;
}

void paintZoomOverlays(std::uint8_t* bgra, int width, int height, int bytesPerRow,
                       const ScreenRecordAutoZoomRenderer::Overlays& overlays) {
    (void)drawOnto(bgra, width, height, bytesPerRow, overlays.selectionWidth, overlays.selectionHeight, overlays.pulses,
                   overlays.chips, overlays.accent, overlays.pulsePosition);
}

} // namespace tavrilune::ScreenRecordCompositor
