#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/collage/CollageTemplate.h"
#include "core/support/Json.h"
#include "core/support/RawValue.h"

namespace tavrilune {

// An sRGB colour with components in 0...1. The constructor clamps; stored colours are
// read back exactly as written, so a value built field by field may lie outside.
struct CollageColorRGBA {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;

    constexpr CollageColorRGBA() = default;
    CollageColorRGBA(double r, double g, double b, double a);

    static CollageColorRGBA clear() { return {0, 0, 0, 0}; }
    static CollageColorRGBA white() { return {1, 1, 1, 1}; }
    static CollageColorRGBA black() { return {0, 0, 0, 1}; }
    static CollageColorRGBA lightGray() { return {0.92, 0.92, 0.94, 1}; }
    static CollageColorRGBA darkGray() { return {0.09, 0.09, 0.11, 1}; }

    friend bool operator==(const CollageColorRGBA&, const CollageColorRGBA&) = default;
};

// A colour the style's colour rows offer by name. A swatch is stored exactly as it is
// given here, so that a style that holds it (a preset's, say) still equals itself after
// the user picks the swatch it already shows.
struct CollageColorSwatch {
    std::string name;
    CollageColorRGBA value;

    // Clear, white, light grey, dark grey and black, in the rows' order.
    static const std::vector<CollageColorSwatch>& all();
    // The swatch of that name; null for none.
    static const CollageColorSwatch* named(std::string_view name);
    // The swatch equal to `color` in all four components; null for none.
    static const CollageColorSwatch* matching(const CollageColorRGBA& color);
};

// The look of a collage apart from its template. Lengths are pixels of a canvas 1080
// pixels high; the constructor and the stored-form reader keep them in range, direct
// field writes do not.
struct CollageStyle {
    static constexpr double maxSlotSpacing = 120;
    static constexpr double maxSlotCornerRadius = 200;
    static constexpr double maxCanvasCornerRadius = 200;
    static constexpr double maxOuterPadding = 120;
    static constexpr double maxBorderWidth = 40;

    double slotSpacing = 0;
    double slotCornerRadius = 0;
    double canvasCornerRadius = 0;
    double outerPadding = 0;
    double borderWidth = 0;
    CollageColorRGBA borderColor = CollageColorRGBA::white();
    CollageColorRGBA backgroundColor = CollageColorRGBA::clear();
    std::optional<std::string> backgroundImagePath;

    // The seamless look.
    CollageStyle() = default;
    CollageStyle(double slotSpacing, double slotCornerRadius, double canvasCornerRadius, double outerPadding,
                 double borderWidth, CollageColorRGBA borderColor, CollageColorRGBA backgroundColor,
                 std::optional<std::string> backgroundImagePath = std::nullopt);

    static const CollageStyle& defaults();

    friend bool operator==(const CollageStyle&, const CollageStyle&) = default;
};

struct CollageStylePreset {
    std::string id;
    std::string title;
    CollageStyle style; // never has a background image

    static const std::vector<CollageStylePreset>& all();

    // The preset's style keeping the given style's background image.
    CollageStyle applied(const CollageStyle& style) const;
    // The lengths and both colours equal the preset's; the background image does not matter.
    bool matches(const CollageStyle& style) const;

    friend bool operator==(const CollageStylePreset&, const CollageStylePreset&) = default;
};

enum class CollageExportScale { x1 = 1, x2 = 2, x3 = 3 };

inline constexpr std::array<CollageExportScale, 3> allCollageExportScales{
    CollageExportScale::x1, CollageExportScale::x2, CollageExportScale::x3};

// The raw value is also the scale's id.
int rawValue(CollageExportScale scale);
template <>
std::optional<CollageExportScale> fromIntegerRawValue<CollageExportScale>(long long raw);
std::string title(CollageExportScale scale); // "2x"

namespace CollageExportSize {

inline constexpr std::int64_t baseHeight = 1080;

struct PixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// 1080 × scale high; the width follows the aspect, halves rounded away from zero, at least 1.
PixelSize pixelSize(const CollageAspectRatio& aspect, CollageExportScale scale);
// How much style lengths grow in the export.
double styleScaleFactor(CollageExportScale exportScale);

} // namespace CollageExportSize

// A colour object needs all four components, read without clamping.
JsonValue toJson(const CollageColorRGBA& color);
template <>
CollageColorRGBA fromJson<CollageColorRGBA>(const JsonValue& value);

// Every key may be missing or null and takes the default; lengths are clamped after
// reading; "backgroundImagePath" is written only when there is one.
JsonValue toJson(const CollageStyle& style);
template <>
CollageStyle fromJson<CollageStyle>(const JsonValue& value);

// The integer raw value; any other number is a decoding error.
JsonValue toJson(CollageExportScale scale);
template <>
CollageExportScale fromJson<CollageExportScale>(const JsonValue& value);

} // namespace tavrilune
