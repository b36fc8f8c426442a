#include "app/panels/collage/CollageQmlValues.h"

#include <QString>

#include "app/panels/collage/CollageRenderer.h"

namespace tavrilune::CollageQmlValues {

namespace {

double length(const QVariantMap& value, const char* key, double fallback) {
    const QVariant entry = value.value(QLatin1String(key));
    return entry.isValid() ? entry.toDouble() : fallback;
}

CollageColorRGBA color(const QVariantMap& value, const char* key, const CollageColorRGBA& fallback) {
    const QVariant entry = value.value(QLatin1String(key));
    return entry.isValid() ? collageRGBA(entry.value<QColor>()) : fallback;
}

QString swatchName(const CollageColorRGBA& color) {
    const CollageColorSwatch* swatch = CollageColorSwatch::matching(color);
    return swatch != nullptr ? QString::fromStdString(swatch->name) : QString();
}

} // namespace

QVariantMap styleValue(const CollageStyle& style) {
    return QVariantMap{
        {QStringLiteral("slotSpacing"), style.slotSpacing},
        {QStringLiteral("slotCornerRadius"), style.slotCornerRadius},
        {QStringLiteral("canvasCornerRadius"), style.canvasCornerRadius},
        {QStringLiteral("outerPadding"), style.outerPadding},
        {QStringLiteral("borderWidth"), style.borderWidth},
        {QStringLiteral("borderColor"), CollageRenderer::color(style.borderColor)},
        {QStringLiteral("backgroundColor"), CollageRenderer::color(style.backgroundColor)},
        // Exactly as stored: a colour holds its opacity in 16 bits.
        {QStringLiteral("backgroundAlpha"), style.backgroundColor.a},
        {QStringLiteral("borderSwatch"), swatchName(style.borderColor)},
        {QStringLiteral("backgroundSwatch"), swatchName(style.backgroundColor)},
        {QStringLiteral("backgroundImagePath"), QString::fromStdString(style.backgroundImagePath.value_or(""))},
    };
}

CollageStyle style(const QVariantMap& value) {
    const CollageStyle& defaults = CollageStyle::defaults();
    const QString path = value.value(QStringLiteral("backgroundImagePath")).toString();
    return CollageStyle(
        length(value, "slotSpacing", defaults.slotSpacing),
        length(value, "slotCornerRadius", defaults.slotCornerRadius),
        length(value, "canvasCornerRadius", defaults.canvasCornerRadius),
        length(value, "outerPadding", defaults.outerPadding), length(value, "borderWidth", defaults.borderWidth),
        color(value, "borderColor", defaults.borderColor), color(value, "backgroundColor", defaults.backgroundColor),
        path.isEmpty() ? std::nullopt : std::optional<std::string>(path.toStdString()));
}

QVariantList swatches() {
    QVariantList list;
    for (const CollageColorSwatch& swatch : CollageColorSwatch::all()) {
        list.append(QVariantMap{{QStringLiteral("name"), QString::fromStdString(swatch.name)},
                                {QStringLiteral("value"), CollageRenderer::color(swatch.value)}});
    }
    return list;
}

CollageColorRGBA collageRGBA(const QColor& color) {
    if (!color.isValid()) {
        return CollageColorRGBA::clear();
    }
    const QColor srgb = color.toRgb();
    if (!srgb.isValid()) {
        return CollageColorRGBA::clear();
    }
    return CollageColorRGBA(srgb.redF(), srgb.greenF(), srgb.blueF(), srgb.alphaF());
}

} // namespace tavrilune::CollageQmlValues
