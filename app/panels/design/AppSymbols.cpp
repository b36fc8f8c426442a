#include "app/panels/design/AppSymbols.h"

#include <cmath>
#include <optional>
#include <string>

#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include "app/panels/design/ImageMemo.h"
#include "core/theme/AppSymbolTable.h"

namespace tavrilune {

namespace {

const QString kMaterialFontFile =
    QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
const QString kMaterialFamily = QStringLiteral("Material Icons");

// The icon set's font file, read once; empty when it is not installed.
const QByteArray& iconSetFontData() {
    static const QByteArray data = [] {
        QFile file(kMaterialFontFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return data;
}

QRawFont materialFont(int pixelSize) {
    const QByteArray& data = iconSetFontData();
    if (!data.isEmpty()) {
        return QRawFont(data, pixelSize);
    }
    QFont font(kMaterialFamily);
    font.setPixelSize(pixelSize);
    QRawFont raw = QRawFont::fromFont(font);
    // The desktop may hand back any font for an unknown family; only the real one has
    // the glyphs at these codepoints.
    return raw.familyName() == kMaterialFamily ? raw : QRawFont();
}

// The outline of one codepoint in a box of `size` pixels at `origin`, or an empty path.
QPainterPath glyphPath(const QRawFont& font, char32_t codepoint, QPointF origin) {
    const QString text = QString::fromUcs4(&codepoint, 1);
    const QList<quint32> indexes = font.glyphIndexesForString(text);
    if (indexes.size() != 1 || indexes.front() == 0) {
        return {};
    }
    // Material glyphs fill their em square from the ascent line down to the baseline.
    return font.pathForGlyph(indexes.front()).translated(origin.x(), origin.y() + font.ascent());
}

QImage draw(const MaterialGlyph& glyph, int pixelSize) {
    const QRawFont font = materialFont(pixelSize);
    if (!font.isValid()) {
        return {};
    }
    const QPainterPath base = glyphPath(font, glyph.codepoint, {0, 0});
    if (base.isEmpty()) {
        return {};
    }

    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double size = pixelSize;
    if (glyph.quarterTurns % 4 != 0) {
        painter.translate(size / 2, size / 2);
        painter.rotate(90.0 * glyph.quarterTurns);
        painter.translate(-size / 2, -size / 2);
    }
    painter.fillPath(base, Qt::black);
    painter.resetTransform();

    switch (glyph.mark) {
    case MaterialGlyph::Mark::none: break;
    case MaterialGlyph::Mark::slash: {
        const QLineF line(size * 0.14, size * 0.1, size * 0.86, size * 0.9);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(QPen(Qt::black, size * 0.2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(line.translated(size * 0.06, -size * 0.06));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(Qt::black, size * 2 / 24, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(line);
        break;
    }
    case MaterialGlyph::Mark::badge: {
        const QRawFont small = materialFont(std::max(pixelSize / 2 + 2, 1));
        const QPainterPath badge =
            glyphPath(small, glyph.markCodepoint, {size - small.pixelSize(), size - small.pixelSize()});
        QPainterPath halo;
        halo.addEllipse(badge.boundingRect().adjusted(-size / 16, -size / 16, size / 16, size / 16));
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillPath(halo, Qt::black);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.fillPath(badge, Qt::black);
        break;
    }
    case MaterialGlyph::Mark::overlay: painter.fillPath(glyphPath(font, glyph.markCodepoint, {0, 0}), Qt::black); break;
    }
    return image;
}

int pixelsFor(double pointSize, double devicePixelRatio) {
    const double pixels = pointSize * devicePixelRatio;
    if (!std::isfinite(pixels) || pixels < 1) {
        return 1;
    }
    return static_cast<int>(std::lround(std::min(pixels, 4096.0)));
}

} // namespace

const MaterialGlyphSource& MaterialGlyphSource::shared() {
    static const MaterialGlyphSource source;
    return source;
}

QImage MaterialGlyphSource::iconSetGlyph(std::string_view glyphName, int pixelSize) const {
    const auto glyph = AppSymbolTable::iconSetGlyph(glyphName);
    return glyph ? draw(*glyph, pixelSize) : QImage();
}

QImage MaterialGlyphSource::systemSymbol(std::string_view symbolName, int pixelSize) const {
    const auto glyph = AppSymbolTable::systemSymbolGlyph(symbolName);
    return glyph ? draw(*glyph, pixelSize) : QImage();
}

namespace AppSymbols {

QImage image(std::string_view name, double pointSize, double devicePixelRatio) {
    // Drawing a glyph loads the icon font, and views redraw the same few symbols at
    // every theme change and scroll: each size of a symbol is drawn once.
    static ImageMemo drawn(4 * 1024 * 1024);
    const QString key = QStringLiteral("%1@%2x%3")
                            .arg(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))
                            .arg(pointSize)
                            .arg(devicePixelRatio);
    return drawn.get(key, [&] { return image(name, pointSize, devicePixelRatio, MaterialGlyphSource::shared()); });
}

QImage image(std::string_view name, double pointSize, double devicePixelRatio, const SymbolGlyphSource& source) {
    const int pixels = pixelsFor(pointSize, devicePixelRatio);
    QImage found;
    const auto& names = AppSymbolTable::iconSetNames();
    if (const auto entry = names.find(std::string(name)); entry != names.end()) {
        found = source.iconSetGlyph(entry->second, pixels);
    }
    // A glyph the icon set lacks falls back to the system symbol of the name asked for,
    // not of the glyph name.
    if (found.isNull()) {
        found = source.systemSymbol(name, pixels);
    }

    QImage result(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    if (!found.isNull()) {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(result.rect(), found);
        // A template keeps only the glyph's coverage.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), Qt::black);
    }
    const double ratio = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    result.setDevicePixelRatio(ratio);
    return result;
}

QImage tinted(const QImage& templateImage, const QColor& color) {
    QImage result = templateImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    return result;
}

} // namespace AppSymbols
} // namespace tavrilune
