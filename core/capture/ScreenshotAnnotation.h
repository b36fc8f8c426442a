#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/support/Json.h"
#include "core/support/RawValue.h"
#include "core/support/Uuid.h"

// What the user drew on a capture. Positions are normalised to the selection: x from 0
// at its left edge to 1 at its right edge, y from 0 at its top edge to 1 at its bottom
// edge (y down, unlike ScreenshotRect). Widths and radii are fractions of the
// selection's shorter side, so a stroke keeps its weight whatever the aspect ratio.
namespace tavrilune {

// The drawing tools, in toolbar order.
enum class ScreenshotAnnotationKind { line, pen, rectangle, arrow, mosaic, text };

std::string_view rawValue(ScreenshotAnnotationKind kind);
template <>
std::optional<ScreenshotAnnotationKind> fromRawValue<ScreenshotAnnotationKind>(std::string_view raw);
const std::array<ScreenshotAnnotationKind, 6>& allScreenshotAnnotationKinds();
std::string_view displayName(ScreenshotAnnotationKind kind);
bool supportsSequenceNumber(ScreenshotAnnotationKind kind);
// Text carries its number as a prefix of the text instead of a badge.
bool drawsSequenceBadge(ScreenshotAnnotationKind kind);

enum class ScreenshotLineStyle { solid, dashed, wavy };

std::string_view rawValue(ScreenshotLineStyle style);
template <>
std::optional<ScreenshotLineStyle> fromRawValue<ScreenshotLineStyle>(std::string_view raw);
const std::array<ScreenshotLineStyle, 3>& allScreenshotLineStyles();
std::string_view title(ScreenshotLineStyle style);

// A colour as 0xRRGGBB. Stored as its string form: a name for the eight named colours,
// else "#RRGGBB".
struct ScreenshotAnnotationColor {
    struct RGB {
        double red = 0;
        double green = 0;
        double blue = 0;
        friend bool operator==(const RGB&, const RGB&) = default;
    };

    // Only the low 24 bits are kept.
    std::uint32_t hex = 0xFF3B30;

    // Red, the default colour.
    constexpr ScreenshotAnnotationColor() = default;
    constexpr explicit ScreenshotAnnotationColor(std::uint32_t value) : hex(value & 0xFFFFFFu) {}

    // Channels in 0...1; a channel that is not a positive finite number counts as 0.
    static ScreenshotAnnotationColor fromRGB(double red, double green, double blue);
    // A name (exact case) or "#" and six hexadecimal digits, spaces and tabs around
    // allowed; anything else gives no colour.
    static std::optional<ScreenshotAnnotationColor> fromString(std::string_view text);

    static constexpr ScreenshotAnnotationColor red() { return ScreenshotAnnotationColor(0xFF3B30); }
    static constexpr ScreenshotAnnotationColor orange() { return ScreenshotAnnotationColor(0xFF9400); }
    static constexpr ScreenshotAnnotationColor yellow() { return ScreenshotAnnotationColor(0xFFD60A); }
    static constexpr ScreenshotAnnotationColor green() { return ScreenshotAnnotationColor(0x33C759); }
    static constexpr ScreenshotAnnotationColor blue() { return ScreenshotAnnotationColor(0x337AFF); }
    static constexpr ScreenshotAnnotationColor purple() { return ScreenshotAnnotationColor(0xBA66FA); }
    static constexpr ScreenshotAnnotationColor white() { return ScreenshotAnnotationColor(0xFFFFFF); }
    static constexpr ScreenshotAnnotationColor black() { return ScreenshotAnnotationColor(0x14141A); }
    static constexpr ScreenshotAnnotationColor defaults() { return red(); }
    // The swatch row: red to purple.
    static const std::array<ScreenshotAnnotationColor, 6>& presets();

    std::string stringValue() const;
    std::string id() const { return stringValue(); }
    // The Chinese name of a named colour, else "#RRGGBB".
    std::string title() const;
    // Always "#RRGGBB", named colours included.
    std::string hexString() const;
    bool isPreset() const;
    RGB rgb() const;

    friend bool operator==(const ScreenshotAnnotationColor&, const ScreenshotAnnotationColor&) = default;
};

// The string form. Reading requires a string; one that names no colour reads as red.
JsonValue toJson(const ScreenshotAnnotationColor& color);
template <>
ScreenshotAnnotationColor fromJson<ScreenshotAnnotationColor>(const JsonValue& value);

struct ScreenshotPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const ScreenshotPoint&, const ScreenshotPoint&) = default;
};

JsonValue toJson(const ScreenshotPoint& point);
template <>
ScreenshotPoint fromJson<ScreenshotPoint>(const JsonValue& value);

struct ScreenshotAnnotation {
    struct TextBoxSize {
        double width = 0;
        double height = 0;
        friend bool operator==(const TextBoxSize&, const TextBoxSize&) = default;
    };

    Uuid id;
    ScreenshotAnnotationKind kind = ScreenshotAnnotationKind::line;
    // Line start, arrow tail, a rectangle's corner, a text box's top left, or the
    // minimum corner of a pen stroke's bounding box.
    double startX = 0;
    double startY = 0;
    // The opposite point or corner.
    double endX = 0;
    double endY = 0;
    // For text, the font size over the selection's shorter side.
    double lineWidthNormalized = 0.012;
    std::string text;
    ScreenshotAnnotationColor color;
    std::optional<std::int64_t> sequenceNumber;
    ScreenshotLineStyle lineStyle = ScreenshotLineStyle::solid;
    // Arrows only: bend in -1...1.
    double curvature = 0;
    // Rectangles only.
    double cornerRadiusNormalized = 0;
    // Pen strokes only, in drawing order.
    std::vector<ScreenshotPoint> points;

    // The annotation as the tools make it: coordinates within 0...1, the line width
    // within its limits and every kind-specific field reset on kinds it does not apply to.
    static ScreenshotAnnotation make(ScreenshotAnnotation fields);

    // The corner radius to draw, in the units of the arguments; 0 for every kind but
    // rectangle.
    double rectangleCornerRadius(double selectionShortSide, double rectWidth, double rectHeight) const;
    // Unclamped, for text that is edited again.
    ScreenshotAnnotation replacingText(std::string newText, double newEndX, double newEndY,
                                       double newLineWidthNormalized) const;
    // Keeps an annotation inside the selection when it is inside, and at least touching
    // it when it already crosses an edge.
    ScreenshotAnnotation moved(double dx, double dy) const;

    // A normalised size estimate of a one-line text box that needs no text engine.
    static TextBoxSize textBoxSize(std::string_view text, double fontSizeNormalized, double selectionWidth,
                                   double selectionHeight, std::optional<std::int64_t> sequenceNumber);
    // The sequence label, a space and the text when numbered, else the text.
    static std::string displayText(std::string_view text, std::optional<std::int64_t> sequenceNumber);
    // Only text annotations show their label in front of the text.
    std::string displayText() const;
    // "①" to "⑳" for 1 to 20, "(21)" above, "" below 1.
    static std::string sequenceLabel(std::int64_t number);

    friend bool operator==(const ScreenshotAnnotation&, const ScreenshotAnnotation&) = default;
};

// Reading is strict except for "lineStyle" (anything unreadable is solid) and the
// colour (an unknown name is red); stored coordinates and line widths come back as
// written, beyond 0...1 and above the line-width cap included.
JsonValue toJson(const ScreenshotAnnotation& annotation);
template <>
ScreenshotAnnotation fromJson<ScreenshotAnnotation>(const JsonValue& value);
// A missing "id" takes the next identifier of `ids`.
ScreenshotAnnotation annotationFromJson(const JsonValue& value, UuidSource& ids);

namespace ScreenshotAnnotationNumbering {

// One above the highest number in the list; 1 when nothing is numbered.
std::int64_t nextNumber(const std::vector<ScreenshotAnnotation>& annotations);
// The numbered annotations become 1, 2, 3... in list order; the others are untouched.
std::vector<ScreenshotAnnotation> renumber(std::vector<ScreenshotAnnotation> annotations);

} // namespace ScreenshotAnnotationNumbering

namespace ScreenshotAnnotationRecolor {

// The annotation a colour change applies to: the selected one, else the newest; none
// for a mosaic or one that already has the colour.
std::optional<std::size_t> targetIndex(const std::vector<ScreenshotAnnotation>& annotations,
                                       const std::optional<Uuid>& selectedID, const ScreenshotAnnotationColor& color);

} // namespace ScreenshotAnnotationRecolor

namespace ScreenshotAnnotationTransform {

// Re-expresses the annotations against a moved or resized selection so that they keep
// their place and stroke weight on screen. Degenerate rectangles leave them unchanged.
std::vector<ScreenshotAnnotation> rebase(std::vector<ScreenshotAnnotation> annotations, const ScreenshotRect& from,
                                         const ScreenshotRect& to);

} // namespace ScreenshotAnnotationTransform

namespace ScreenshotAnnotationHitTest {

inline constexpr double defaultNormalizedThreshold = 0.02;

// The topmost (latest) annotation hit by the point, if any.
std::optional<ScreenshotAnnotation> annotation(double x, double y, const std::vector<ScreenshotAnnotation>& annotations,
                                               double threshold, double selectionAspect);
bool hits(const ScreenshotAnnotation& annotation, double x, double y, double threshold, double selectionAspect);

} // namespace ScreenshotAnnotationHitTest

namespace ScreenshotSequenceBadgeGeometry {

struct Layout {
    double centerX = 0;
    double centerY = 0;
    double radius = 0;
    double fontSize = 0;
    friend bool operator==(const Layout&, const Layout&) = default;
};

// In the caller's drawing units. The badge sits above the start point on screen, or
// below it when it would cross the top edge.
Layout layout(double startX, double startY, double selectionShortSide, double lineWidth, double topEdge, bool yAxisUp);
// Whether the badge number is drawn dark on this colour.
bool usesDarkLabel(const ScreenshotAnnotationColor& color);

} // namespace ScreenshotSequenceBadgeGeometry

} // namespace tavrilune
