#include "core/collage/CollageStyle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "core/support/SaturatingMath.h"

namespace tavrilune {

using SaturatingMath::clamped;

CollageColorRGBA::CollageColorRGBA(double r, double g, double b, double a)
    : r(clamped(r, 0, 1)), g(clamped(g, 0, 1)), b(clamped(b, 0, 1)), a(clamped(a, 0, 1)) {}

CollageStyle::CollageStyle(double slotSpacing, double slotCornerRadius, double canvasCornerRadius, double outerPadding,
                           double borderWidth, CollageColorRGBA borderColor, CollageColorRGBA backgroundColor,
                           std::optional<std::string> backgroundImagePath)
    : slotSpacing(clamped(slotSpacing, 0, maxSlotSpacing)),
      slotCornerRadius(clamped(slotCornerRadius, 0, maxSlotCornerRadius)),
      canvasCornerRadius(clamped(canvasCornerRadius, 0, maxCanvasCornerRadius)),
      outerPadding(clamped(outerPadding, 0, maxOuterPadding)),
      borderWidth(clamped(borderWidth, 0, maxBorderWidth)),
      borderColor(borderColor),
      backgroundColor(backgroundColor),
      backgroundImagePath(std::move(backgroundImagePath)) {}

const CollageStyle& CollageStyle::defaults() {
    static const CollageStyle value;
    return value;
}

const std::vector<CollageColorSwatch>& CollageColorSwatch::all() {
    static const std::vector<CollageColorSwatch> swatches{
        {"透明", CollageColorRGBA::clear()},     {"白色", CollageColorRGBA::white()},
        {"浅灰", CollageColorRGBA::lightGray()}, {"深灰", CollageColorRGBA::darkGray()},
        {"黑色", CollageColorRGBA::black()},
    };
    return swatches;
}

const CollageColorSwatch* CollageColorSwatch::named(std::string_view name) {
    const auto& swatches = all();
    const auto found = std::find_if(swatches.begin(), swatches.end(),
                                    [name](const CollageColorSwatch& swatch) { return swatch.name == name; });
    return found != swatches.end() ? &*found : nullptr;
}

const CollageColorSwatch* CollageColorSwatch::matching(const CollageColorRGBA& color) {
    const auto& swatches = all();
    const auto found = std::find_if(swatches.begin(), swatches.end(),
                                    [&color](const CollageColorSwatch& swatch) { return swatch.value == color; });
    return found != swatches.end() ? &*found : nullptr;
}

const std::vector<CollageStylePreset>& CollageStylePreset::all() {
    static const std::vector<CollageStylePreset> presets{
        {"seamless", "无缝", CollageStyle::defaults()},
        {"gallery", "留白", CollageStyle(16, 0, 0, 16, 0, CollageColorRGBA::white(), CollageColorRGBA::white())},
        {"cards", "圆角卡片",
         CollageStyle(24, 24, 32, 32, 0, CollageColorRGBA::white(), CollageColorRGBA::lightGray())},
        {"dark", "深色", CollageStyle(12, 12, 0, 24, 0, CollageColorRGBA::white(), CollageColorRGBA::darkGray())},
        {"frame", "白边相框", CollageStyle(8, 0, 0, 8, 6, CollageColorRGBA::white(), CollageColorRGBA::white())},
    };
    return presets;
}

CollageStyle CollageStylePreset::applied(const CollageStyle& current) const {
    CollageStyle result = style;
    result.backgroundImagePath = current.backgroundImagePath;
    return result;
}

bool CollageStylePreset::matches(const CollageStyle& current) const { return applied(current) == current; }

int rawValue(CollageExportScale scale) { return static_cast<int>(scale); }

template <>
std::optional<CollageExportScale> fromIntegerRawValue<CollageExportScale>(long long raw) {
    for (const CollageExportScale scale : allCollageExportScales) {
        if (rawValue(scale) == raw) {
            return scale;
        }
    }
    return std::nullopt;
}

std::string title(CollageExportScale scale) { return fmt::format("{}x", rawValue(scale)); }

namespace CollageExportSize {

PixelSize pixelSize(const CollageAspectRatio& aspect, CollageExportScale scale) {
    const std::int64_t height = baseHeight * rawValue(scale);
    const double exactWidth = aspect.value() * static_cast<double>(height);
    // The widest ratio is bounded by the 64-bit sides, so the product stays far below the
    // integer limit; clamp anyway rather than trust it.
    constexpr double limit = 9.0e18;
    const double rounded = std::round(std::min(exactWidth, limit));
    return PixelSize{std::max<std::int64_t>(1, static_cast<std::int64_t>(rounded)), height};
}

double styleScaleFactor(CollageExportScale exportScale) { return static_cast<double>(rawValue(exportScale)); }

} // namespace CollageExportSize

JsonValue toJson(const CollageColorRGBA& color) {
    return JsonValue{{"r", color.r}, {"g", color.g}, {"b", color.b}, {"a", color.a}};
}

template <>
CollageColorRGBA fromJson<CollageColorRGBA>(const JsonValue& value) {
    // Assigned field by field: the clamping constructor must not touch stored components.
    CollageColorRGBA color;
    color.r = Json::readDouble(Json::requiredMember(value, "r"), "r");
    color.g = Json::readDouble(Json::requiredMember(value, "g"), "g");
    color.b = Json::readDouble(Json::requiredMember(value, "b"), "b");
    color.a = Json::readDouble(Json::requiredMember(value, "a"), "a");
    return color;
}

JsonValue toJson(const CollageStyle& style) {
    JsonValue object{
        {"slotSpacing", style.slotSpacing},
        {"slotCornerRadius", style.slotCornerRadius},
        {"canvasCornerRadius", style.canvasCornerRadius},
        {"outerPadding", style.outerPadding},
        {"borderWidth", style.borderWidth},
        {"borderColor", toJson(style.borderColor)},
        {"backgroundColor", toJson(style.backgroundColor)},
    };
    if (style.backgroundImagePath) {
        object["backgroundImagePath"] = *style.backgroundImagePath;
    }
    return object;
}

template <>
CollageStyle fromJson<CollageStyle>(const JsonValue& value) {
    const auto length = [&](std::string_view key) {
        const JsonValue* member = Json::member(value, key);
        return member ? Json::readDouble(*member, key) : 0.0;
    };
    const auto color = [&](std::string_view key, CollageColorRGBA fallback) {
        const JsonValue* member = Json::member(value, key);
        return member ? fromJson<CollageColorRGBA>(*member) : fallback;
    };
    std::optional<std::string> path;
    if (const JsonValue* member = Json::member(value, "backgroundImagePath")) {
        path = Json::readString(*member, "backgroundImagePath");
    }

    // The constructor clamps the lengths and leaves the colours as read.
    return CollageStyle(length("slotSpacing"), length("slotCornerRadius"), length("canvasCornerRadius"),
                        length("outerPadding"), length("borderWidth"), color("borderColor", CollageColorRGBA::white()),
                        color("backgroundColor", CollageColorRGBA::clear()), std::move(path));
}

JsonValue toJson(CollageExportScale scale) { return JsonValue(rawValue(scale)); }

template <>
CollageExportScale fromJson<CollageExportScale>(const JsonValue& value) {
    const std::int64_t raw = Json::readInt64(value, "collageExportScale");
    const auto scale = fromIntegerRawValue<CollageExportScale>(raw);
    if (!scale) {
        throw JsonDecodingError(fmt::format("collageExportScale: unknown value {}", raw));
    }
    return *scale;
}

} // namespace tavrilune
