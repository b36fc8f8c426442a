#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/capture/ScreenshotAnnotation.h"
#include "core/support/Json.h"

// The user's persistent screenshot look and tool memory.
namespace tavrilune {

// A closed interval of allowed values.
struct ScreenshotValueRange {
    double lowerBound = 0;
    double upperBound = 0;

    // A NaN takes the lower bound, so no stored value ever holds one.
    double clamp(double value) const;

    friend bool operator==(const ScreenshotValueRange&, const ScreenshotValueRange&) = default;
};

// Annotation sizes on the style's relative scale (fractions of a 400-point side).
struct ScreenshotToolSizes {
    double strokeWidthNormalized = 0.012;
    double textFontNormalized = 0.032;

    // Clamps both into the style's stroke and text ranges.
    static ScreenshotToolSizes make(double strokeWidthNormalized, double textFontNormalized);

    friend bool operator==(const ScreenshotToolSizes&, const ScreenshotToolSizes&) = default;
};

// Both keys required; the values are clamped on reading.
JsonValue toJson(const ScreenshotToolSizes& sizes);
template <>
ScreenshotToolSizes fromJson<ScreenshotToolSizes>(const JsonValue& value);

struct ScreenshotStyle {
    static constexpr ScreenshotValueRange cornerRadiusRange{0, 200};
    static constexpr ScreenshotValueRange shadowBlurRange{0, 60};
    static constexpr ScreenshotValueRange contentPaddingRange{0, 120};
    static constexpr ScreenshotValueRange strokeWidthRange{0.0025, 0.05};
    static constexpr ScreenshotValueRange textFontRange{0.022, 0.09};
    static constexpr ScreenshotValueRange mosaicBlockSizeRange{6, 36};
    static constexpr ScreenshotValueRange rectangleCornerRadiusRange{0, 40};
    static constexpr double defaultStrokeWidthNormalized = 0.012;
    static constexpr double defaultTextFontNormalized = 0.032;
    static constexpr double defaultMosaicBlockSize = 14;
    static constexpr double strokeReferenceSide = 400;

    // Of the exported image, in points of the selection.
    double cornerRadius = 0;
    bool shadowEnabled = false;
    double shadowBlur = 18;
    double contentPadding = 24;
    double strokeWidthNormalized = defaultStrokeWidthNormalized;
    double textFontNormalized = defaultTextFontNormalized;
    double mosaicBlockSize = defaultMosaicBlockSize;
    bool numberedTextEnabled = false;
    bool renumberNumberedTextOnDelete = true;
    bool arrowCurved = false;
    ScreenshotLineStyle lineStyle = ScreenshotLineStyle::solid;
    // Of new rectangle annotations, in points.
    double rectangleCornerRadius = 0;
    ScreenshotAnnotationKind lastAnnotationTool = ScreenshotAnnotationKind::rectangle;
    bool rememberLastAnnotationTool = true;
    ScreenshotAnnotationKind defaultAnnotationTool = ScreenshotAnnotationKind::rectangle;
    // Keyed by ScreenshotDisplayProfile::key.
    std::map<std::string, ScreenshotToolSizes> toolSizesByDisplay;
    ScreenshotAnnotationColor annotationColor;
    std::optional<ScreenshotAnnotationColor> customAnnotationColor;

    // Clamps every limited field into its range; a rectangle corner radius that is not
    // finite becomes 0. The tool sizes were clamped when they were made.
    static ScreenshotStyle make(ScreenshotStyle fields);
    static ScreenshotStyle defaults() { return {}; }

    ScreenshotAnnotationKind startingAnnotationTool() const;
    // The sizes remembered for the display, else the style's own, clamped.
    ScreenshotToolSizes toolSizes(const std::optional<std::string>& displayKey) const;
    void rememberToolSizes(const ScreenshotToolSizes& sizes, const std::optional<std::string>& displayKey);

    // A style stroke width (relative to the 400-point reference side) as a fraction of
    // the selection's shorter side, so new strokes have the same weight in points on
    // any selection.
    static double annotationLineWidth(double strokeWidth, double selectionShortSide);
    static double annotationCornerRadius(double radius, double selectionShortSide);

    friend bool operator==(const ScreenshotStyle&, const ScreenshotStyle&) = default;
};

// Reading takes defaults for missing keys, accepts the older "shadowPadding" for
// "contentPadding", falls back on unreadable tool and colour fields, and fails on a
// wrongly typed number or flag.
JsonValue toJson(const ScreenshotStyle& style);
template <>
ScreenshotStyle fromJson<ScreenshotStyle>(const JsonValue& value);

namespace ScreenshotDisplayProfile {

// "1512x982@2x": the point size rounded (halves away from zero) and the scale, as a
// whole number when it is one, else with two decimals.
std::string key(double pointWidth, double pointHeight, double scale);

} // namespace ScreenshotDisplayProfile

} // namespace tavrilune
