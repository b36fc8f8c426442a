#include "app/capture/render/ScreenshotTextLayout.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QImage>
#include <QTextOption>

#include "core/capture/ScreenshotAnnotation.h"

namespace tavrilune::ScreenshotTextLayout {
namespace {

const QString kTextFamily = QStringLiteral("Noto Sans CJK SC");
// Wider than any selection: the width of a layout that must not wrap.
constexpr double kUnwrappedWidth = 1e6;

// Fonts are sized in points; measuring against a 72-dpi device makes a point one unit
// of the layout, whatever the screen's resolution. The device is only read.
const QPaintDevice* pointDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

QString labelWithSpace(std::optional<std::int64_t> sequenceNumber) {
    if (!sequenceNumber || *sequenceNumber < 1) {
        return {};
    }
    return QString::fromStdString(ScreenshotAnnotation::sequenceLabel(*sequenceNumber)) + QLatin1Char(' ');
}

} // namespace

QFont font(double pointSize) {
    QFont result;
    result.setFamilies({kTextFamily});
    result.setWeight(QFont::DemiBold);
    result.setPointSizeF(pointSize);
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

QFont quickFont(double fontSize) {
    QFont result = font(fontSize);
    result.setPixelSize(std::max(static_cast<int>(std::lround(fontSize)), 1));
    return result;
}

std::unique_ptr<QTextLayout> layOut(const QString& text, std::optional<std::int64_t> sequenceNumber, double fontSize,
                                    double width) {
    const QFont textFont = font(fontSize);
    const QString label = labelWithSpace(sequenceNumber);
    QString display = label + text;
    // QTextLayout breaks only at the Unicode line separator.
    display.replace(QLatin1Char('\n'), QChar::LineSeparator);

    auto layout = std::make_unique<QTextLayout>(display, textFont, pointDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);

    const double indent = label.isEmpty() ? 0 : QFontMetricsF(textFont, pointDevice()).horizontalAdvance(label);
    double y = 0;
    bool startsParagraph = true;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        const double x = startsParagraph ? 0 : indent;
        line.setLeadingIncluded(true);
        line.setLineWidth(std::max(width - x, 0.0));
        line.setPosition(QPointF(x, y));
        y += line.height();
        const int end = line.textStart() + line.textLength();
        startsParagraph = end > 0 && display.at(end - 1) == QChar::LineSeparator;
    }
    layout->endLayout();
    return layout;
}

std::unique_ptr<QTextLayout> layOutLine(const QString& text, const QFont& font) {
    auto layout = std::make_unique<QTextLayout>(text, font, pointDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(kUnwrappedWidth);
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    return layout;
}

QSizeF size(const QTextLayout& layout) {
    double width = 0;
    double height = 0;
    for (int index = 0; index < layout.lineCount(); ++index) {
        const QTextLine line = layout.lineAt(index);
        width = std::max(width, line.x() + line.naturalTextWidth());
        height = std::max(height, line.y() + line.height());
    }
    return QSizeF(width, height);
}

QRectF frame(const QString& text, std::optional<std::int64_t> sequenceNumber, double fontSize, QPointF anchor,
             QSizeF selectionSize, bool isEditing) {
    const QString measured = text.isEmpty() ? QStringLiteral("说明") : text;
    const QString label = labelWithSpace(sequenceNumber);
    const double labelWidth =
        label.isEmpty() ? 0 : QFontMetricsF(font(fontSize), pointDevice()).horizontalAdvance(label);

    const double minimumWidth = std::max(std::ceil(2 * fontSize + labelWidth), 160.0);
    const double maximumWidth = std::min(std::max(minimumWidth, selectionSize.width() - anchor.x() - 8),
                                         std::max(selectionSize.width() - 16, 1.0));
    const double natural = size(*layOut(measured, sequenceNumber, fontSize, kUnwrappedWidth)).width();
    const double wanted =
        isEditing ? std::max(minimumWidth, std::ceil(natural) + fontSize) : std::max(28.0, std::ceil(natural) + 1);
    const double width = std::min(wanted, maximumWidth);
    const double height = std::ceil(size(*layOut(measured, sequenceNumber, fontSize, width)).height());

    const double x = std::max(8.0, std::min(anchor.x(), selectionSize.width() - 8 - std::max(minimumWidth, width)));
    const double y = std::max(5.0, std::min(anchor.y(), selectionSize.height() - 5 - height));
    return QRectF(x, y, width, height);
}

} // namespace tavrilune::ScreenshotTextLayout
