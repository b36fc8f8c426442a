#include "core/capture/ScreenshotStyle.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "core/support/SaturatingMath.h"

namespace tavrilune {
namespace {

template <typename Enum>
Enum readEnumOr(const JsonValue& object, std::string_view key, Enum fallback) {
    const JsonValue* found = Json::member(object, key);
    if (!found || !found->is_string()) {
        return fallback;
    }
    return fromRawValue<Enum>(found->get<std::string>()).value_or(fallback);
}

// A string that names no colour is red, as everywhere colours are read; anything that
// is not a string is unreadable.
std::optional<ScreenshotAnnotationColor> readColor(const JsonValue& object, std::string_view key) {
    const JsonValue* found = Json::member(object, key);
    if (!found || !found->is_string()) {
        return std::nullopt;
    }
    return fromJson<ScreenshotAnnotationColor>(*found);
}

// One unreadable entry empties the whole map rather than failing the style.
std::map<std::string, ScreenshotToolSizes> readToolSizes(const JsonValue& object) {
    const JsonValue* found = Json::member(object, "toolSizesByDisplay");
    if (!found || !found->is_object()) {
        return {};
    }
    std::map<std::string, ScreenshotToolSizes> sizes;
    try {
        for (const auto& [key, element] : found->items()) {
            sizes.emplace(key, fromJson<ScreenshotToolSizes>(element));
        }
    } catch (const JsonDecodingError&) {
        return {};
    }
    return sizes;
}

// Sizes and scales that are not finite never come from a real display; they are
// written as 0 rather than converted.
std::string wholeNumberText(double value) {
    if (!std::isfinite(value)) {
        return "0";
    }
    // Adding zero turns a rounded -0 into 0.
    return fmt::format("{:.0f}", std::round(value) + 0.0);
}

} // namespace

double ScreenshotValueRange::clamp(double value) const {
    return SaturatingMath::clamped(value, lowerBound, upperBound);
}

ScreenshotToolSizes ScreenshotToolSizes::make(double strokeWidthNormalized, double textFontNormalized) {
    return ScreenshotToolSizes{ScreenshotStyle::strokeWidthRange.clamp(strokeWidthNormalized),
                               ScreenshotStyle::textFontRange.clamp(textFontNormalized)};
}

JsonValue toJson(const ScreenshotToolSizes& sizes) {
    return JsonValue{{"strokeWidthNormalized", sizes.strokeWidthNormalized},
                     {"textFontNormalized", sizes.textFontNormalized}};
}

template <>
ScreenshotToolSizes fromJson<ScreenshotToolSizes>(const JsonValue& value) {
    return ScreenshotToolSizes::make(
        Json::readDouble(Json::requiredMember(value, "strokeWidthNormalized"), "strokeWidthNormalized"),
        Json::readDouble(Json::requiredMember(value, "textFontNormalized"), "textFontNormalized"));
}

ScreenshotStyle ScreenshotStyle::make(ScreenshotStyle fields) {
    ScreenshotStyle style = std::move(fields);
    style.cornerRadius = cornerRadiusRange.clamp(style.cornerRadius);
    style.shadowBlur = shadowBlurRange.clamp(style.shadowBlur);
    style.contentPadding = contentPaddingRange.clamp(style.contentPadding);
    style.strokeWidthNormalized = strokeWidthRange.clamp(style.strokeWidthNormalized);
    style.textFontNormalized = textFontRange.clamp(style.textFontNormalized);
    style.mosaicBlockSize = mosaicBlockSizeRange.clamp(style.mosaicBlockSize);
    style.rectangleCornerRadius =
        std::isfinite(style.rectangleCornerRadius) ? rectangleCornerRadiusRange.clamp(style.rectangleCornerRadius) : 0;
    return style;
}

ScreenshotAnnotationKind ScreenshotStyle::startingAnnotationTool() const {
    return rememberLastAnnotationTool ? lastAnnotationTool : defaultAnnotationTool;
}

ScreenshotToolSizes ScreenshotStyle::toolSizes(const std::optional<std::string>& displayKey) const {
    if (displayKey) {
        const auto found = toolSizesByDisplay.find(*displayKey);
        if (found != toolSizesByDisplay.end()) {
            return found->second;
        }
    }
    return ScreenshotToolSizes::make(strokeWidthNormalized, textFontNormalized);
}

void ScreenshotStyle::rememberToolSizes(const ScreenshotToolSizes& sizes,
                                        const std::optional<std::string>& displayKey) {
    strokeWidthNormalized = sizes.strokeWidthNormalized;
    textFontNormalized = sizes.textFontNormalized;
    if (displayKey) {
        toolSizesByDisplay[*displayKey] = sizes;
    }
}

double ScreenshotStyle::annotationLineWidth(double strokeWidth, double selectionShortSide) {
    return strokeWidth * strokeReferenceSide / std::max(selectionShortSide, 1.0);
}

double ScreenshotStyle::annotationCornerRadius(double radius, double selectionShortSide) {
    return radius / std::max(selectionShortSide, 1.0);
}

JsonValue toJson(const ScreenshotStyle& style) {
    JsonValue toolSizes = JsonValue::object();
    for (const auto& [key, sizes] : style.toolSizesByDisplay) {
        toolSizes[key] = toJson(sizes);
    }

    JsonValue object{
        {"cornerRadius", style.cornerRadius},
        {"shadowEnabled", style.shadowEnabled},
        {"shadowBlur", style.shadowBlur},
        {"contentPadding", style.contentPadding},
        {"strokeWidthNormalized", style.strokeWidthNormalized},
        {"textFontNormalized", style.textFontNormalized},
        {"mosaicBlockSize", style.mosaicBlockSize},
        {"numberedTextEnabled", style.numberedTextEnabled},
        {"renumberNumberedTextOnDelete", style.renumberNumberedTextOnDelete},
        {"arrowCurved", style.arrowCurved},
        {"lineStyle", Json::rawValueJson(style.lineStyle)},
        {"rectangleCornerRadius", style.rectangleCornerRadius},
        {"lastAnnotationTool", Json::rawValueJson(style.lastAnnotationTool)},
        {"rememberLastAnnotationTool", style.rememberLastAnnotationTool},
        {"defaultAnnotationTool", Json::rawValueJson(style.defaultAnnotationTool)},
        {"toolSizesByDisplay", std::move(toolSizes)},
        {"annotationColor", toJson(style.annotationColor)},
    };
    if (style.customAnnotationColor) {
        object["customAnnotationColor"] = toJson(*style.customAnnotationColor);
    }
    return object;
}

template <>
ScreenshotStyle fromJson<ScreenshotStyle>(const JsonValue& value) {
    ScreenshotStyle style;
    Json::readIfPresent(value, "cornerRadius", style.cornerRadius);
    Json::readIfPresent(value, "shadowEnabled", style.shadowEnabled);
    Json::readIfPresent(value, "shadowBlur", style.shadowBlur);

    // Older versions called the padding "shadowPadding"; a damaged one is still damage,
    // even when the newer key is there to win.
    std::optional<double> legacyPadding;
    if (const JsonValue* found = Json::member(value, "shadowPadding")) {
        legacyPadding = Json::readDouble(*found, "shadowPadding");
    }
    if (const JsonValue* found = Json::member(value, "contentPadding")) {
        style.contentPadding = Json::readDouble(*found, "contentPadding");
    } else if (legacyPadding) {
        style.contentPadding = *legacyPadding;
    }

    Json::readIfPresent(value, "strokeWidthNormalized", style.strokeWidthNormalized);
    Json::readIfPresent(value, "textFontNormalized", style.textFontNormalized);
    Json::readIfPresent(value, "mosaicBlockSize", style.mosaicBlockSize);
    Json::readIfPresent(value, "numberedTextEnabled", style.numberedTextEnabled);
    Json::readIfPresent(value, "renumberNumberedTextOnDelete", style.renumberNumberedTextOnDelete);
    Json::readIfPresent(value, "arrowCurved", style.arrowCurved);
    style.lineStyle = readEnumOr(value, "lineStyle", ScreenshotLineStyle::solid);
    Json::readIfPresent(value, "rectangleCornerRadius", style.rectangleCornerRadius);
    style.lastAnnotationTool = readEnumOr(value, "lastAnnotationTool", ScreenshotAnnotationKind::rectangle);
    if (const JsonValue* found = Json::member(value, "rememberLastAnnotationTool"); found && found->is_boolean()) {
        style.rememberLastAnnotationTool = found->get<bool>();
    }
    style.defaultAnnotationTool = readEnumOr(value, "defaultAnnotationTool", ScreenshotAnnotationKind::rectangle);
    style.toolSizesByDisplay = readToolSizes(value);
    style.annotationColor = readColor(value, "annotationColor").value_or(ScreenshotAnnotationColor::red());
    style.customAnnotationColor = readColor(value, "customAnnotationColor");
    return ScreenshotStyle::make(std::move(style));
}

namespace ScreenshotDisplayProfile {

std::string key(double pointWidth, double pointHeight, double scale) {
    std::string scaleText;
    if (std::isfinite(scale) && scale != std::round(scale)) {
        scaleText = fmt::format("{:.2f}", scale);
    } else {
        scaleText = wholeNumberText(scale);
    }
    return fmt::format("{}x{}@{}x", wholeNumberText(pointWidth), wholeNumberText(pointHeight), scaleText);
}

} // namespace ScreenshotDisplayProfile

} // namespace tavrilune
