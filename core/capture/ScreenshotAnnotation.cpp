#include "core/capture/ScreenshotAnnotation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "core/support/SaturatingMath.h"
#include "core/support/Text.h"

namespace tavrilune {
namespace {

constexpr double kMinimumLineWidth = 0.0002;
constexpr double kMaximumTextLineWidth = 0.09;
constexpr double kMaximumLineWidth = 0.08;
constexpr double kStoredDefaultLineWidth = 0.012;

constexpr RawValueTable<ScreenshotAnnotationKind, 6> kKindRawValues{{
    {ScreenshotAnnotationKind::line, "line"},
    {ScreenshotAnnotationKind::pen, "pen"},
    {ScreenshotAnnotationKind::rectangle, "rectangle"},
    {ScreenshotAnnotationKind::arrow, "arrow"},
    {ScreenshotAnnotationKind::mosaic, "mosaic"},
    {ScreenshotAnnotationKind::text, "text"},
}};
constexpr RawValueTable<ScreenshotLineStyle, 3> kLineStyleRawValues{{
    {ScreenshotLineStyle::solid, "solid"},
    {ScreenshotLineStyle::dashed, "dashed"},
    {ScreenshotLineStyle::wavy, "wavy"},
}};

double clamped01(double value) { return SaturatingMath::clamped(value, 0.0, 1.0); }

struct NamedColor {
    std::uint32_t hex;
    std::string_view name;
    std::string_view title;
};

constexpr std::array<NamedColor, 8> kNamedColors{{
    {0xFF3B30, "red", "红色"},
    {0xFF9400, "orange", "橙色"},
    {0xFFD60A, "yellow", "黄色"},
    {0x33C759, "green", "绿色"},
    {0x337AFF, "blue", "蓝色"},
    {0xBA66FA, "purple", "紫色"},
    {0xFFFFFF, "white", "白色"},
    {0x14141A, "black", "黑色"},
}};

const NamedColor* namedColor(std::uint32_t hex) {
    for (const NamedColor& named : kNamedColors) {
        if (named.hex == hex) {
            return &named;
        }
    }
    return nullptr;
}

double colorChannelByte(double channel) {
    if (!std::isfinite(channel) || channel <= 0) {
        return 0;
    }
    return std::round(std::min(channel, 1.0) * 255.0);
}

double lineWidthCap(ScreenshotAnnotationKind kind) {
    return kind == ScreenshotAnnotationKind::text ? kMaximumTextLineWidth : kMaximumLineWidth;
}

const JsonValue& requireArray(const JsonValue& value, std::string_view what) {
    if (!value.is_array()) {
        throw JsonDecodingError(fmt::format("{}: expected an array", what));
    }
    return value;
}

std::vector<ScreenshotPoint> readPoints(const JsonValue& value) {
    std::vector<ScreenshotPoint> points;
    for (const JsonValue& element : requireArray(value, "points")) {
        points.push_back(fromJson<ScreenshotPoint>(element));
    }
    return points;
}

double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax;
    const double dy = by - ay;
    const double lengthSquared = dx * dx + dy * dy;
    if (lengthSquared < 1e-12) {
        return std::hypot(px - ax, py - ay);
    }
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / lengthSquared, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

bool hitsCurvedArrow(const ScreenshotAnnotation& a, double x, double y, double tolerance, double selectionAspect) {
    // The bend is computed in true proportions, so x is stretched by the aspect first.
    const double aspect = std::isfinite(selectionAspect) && selectionAspect > 0 ? selectionAspect : 1.0;
    const double sx = a.startX * aspect;
    const double ex = a.endX * aspect;
    double cx = (sx + ex) / 2;
    double cy = (a.startY + a.endY) / 2;
    if (std::hypot(ex - sx, a.endY - a.startY) > 1e-4) {
        cx += a.curvature * (a.endY - a.startY);
        cy += a.curvature * -(ex - sx);
    }

    constexpr int kSegments = 24;
    double previousX = a.startX;
    double previousY = a.startY;
    for (int i = 1; i <= kSegments; ++i) {
        const double t = static_cast<double>(i) / kSegments;
        const double u = 1 - t;
        const double bx = (u * u * sx + 2 * u * t * cx + t * t * ex) / aspect;
        const double by = u * u * a.startY + 2 * u * t * cy + t * t * a.endY;
        if (segmentDistance(x, y, previousX, previousY, bx, by) <= tolerance) {
            return true;
        }
        previousX = bx;
        previousY = by;
    }
    return false;
}

bool hitsPen(const ScreenshotAnnotation& a, double x, double y, double tolerance) {
    if (a.points.empty()) {
        return false;
    }
    if (a.points.size() == 1) {
        return std::hypot(x - a.points[0].x, y - a.points[0].y) <= tolerance;
    }
    for (std::size_t i = 1; i < a.points.size(); ++i) {
        const ScreenshotPoint& p = a.points[i - 1];
        const ScreenshotPoint& q = a.points[i];
        if (segmentDistance(x, y, p.x, p.y, q.x, q.y) <= tolerance) {
            return true;
        }
    }
    return false;
}

// Only a band around the border is hit, so what lies inside a large box stays reachable.
bool hitsBoxBorder(const ScreenshotAnnotation& a, double x, double y, double tolerance) {
    const double minX = std::min(a.startX, a.endX);
    const double maxX = std::max(a.startX, a.endX);
    const double minY = std::min(a.startY, a.endY);
    const double maxY = std::max(a.startY, a.endY);
    if (x < minX - tolerance || x > maxX + tolerance || y < minY - tolerance || y > maxY + tolerance) {
        return false;
    }
    if (maxX - minX < 3 * tolerance || maxY - minY < 3 * tolerance) {
        return true;
    }
    const bool insideInner =
        x > minX + tolerance && x < maxX - tolerance && y > minY + tolerance && y < maxY - tolerance;
    return !insideInner;
}

bool hitsTextBox(const ScreenshotAnnotation& a, double x, double y) {
    const double margin = std::max(0.15 * a.lineWidthNormalized, 0.003);
    const double minX = std::min(a.startX, a.endX) - margin;
    const double maxX = std::max(a.startX, a.endX) + margin;
    const double minY = std::min(a.startY, a.endY) - margin;
    const double maxY = std::max(a.startY, a.endY) + margin;
    return x >= minX && x <= maxX && y >= minY && y <= maxY;
}

// Keeps an annotation inside the selection on this axis when it is inside, and
// touching it when it already crosses an edge.
double clampedOffset(double offset, double a, double b) {
    if (std::isnan(offset)) {
        return 0;
    }
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    if (lo >= 0 && hi <= 1) {
        return std::min(std::max(offset, -lo), 1 - hi);
    }
    return std::min(std::max(offset, -hi), 1 - lo);
}

} // namespace

// MARK: Kinds and line styles

std::string_view rawValue(ScreenshotAnnotationKind kind) { return rawValueIn(kKindRawValues, kind); }

template <>
std::optional<ScreenshotAnnotationKind> fromRawValue<ScreenshotAnnotationKind>(std::string_view raw) {
    return caseWithRawValue(kKindRawValues, raw);
}

const std::array<ScreenshotAnnotationKind, 6>& allScreenshotAnnotationKinds() {
    static constexpr std::array<ScreenshotAnnotationKind, 6> kinds = casesIn(kKindRawValues);
    return kinds;
}

std::string_view displayName(ScreenshotAnnotationKind kind) {
    switch (kind) {
    case ScreenshotAnnotationKind::line: return "直线";
    case ScreenshotAnnotationKind::pen: return "画笔";
    case ScreenshotAnnotationKind::rectangle: return "矩形";
    case ScreenshotAnnotationKind::arrow: return "箭头";
    case ScreenshotAnnotationKind::mosaic: return "马赛克";
    case ScreenshotAnnotationKind::text: return "文字";
    }
    return "";
}

bool supportsSequenceNumber(ScreenshotAnnotationKind kind) {
    return kind != ScreenshotAnnotationKind::pen && kind != ScreenshotAnnotationKind::mosaic;
}

bool drawsSequenceBadge(ScreenshotAnnotationKind kind) {
    return supportsSequenceNumber(kind) && kind != ScreenshotAnnotationKind::text;
}

std::string_view rawValue(ScreenshotLineStyle style) { return rawValueIn(kLineStyleRawValues, style); }

template <>
std::optional<ScreenshotLineStyle> fromRawValue<ScreenshotLineStyle>(std::string_view raw) {
    return caseWithRawValue(kLineStyleRawValues, raw);
}

const std::array<ScreenshotLineStyle, 3>& allScreenshotLineStyles() {
    static constexpr std::array<ScreenshotLineStyle, 3> styles = casesIn(kLineStyleRawValues);
    return styles;
}

std::string_view title(ScreenshotLineStyle style) {
    switch (style) {
    case ScreenshotLineStyle::solid: return "实线";
    case ScreenshotLineStyle::dashed: return "虚线";
    case ScreenshotLineStyle::wavy: return "波浪线";
    }
    return "";
}

// MARK: Colours

ScreenshotAnnotationColor ScreenshotAnnotationColor::fromRGB(double red, double green, double blue) {
    const auto r = static_cast<std::uint32_t>(colorChannelByte(red));
    const auto g = static_cast<std::uint32_t>(colorChannelByte(green));
    const auto b = static_cast<std::uint32_t>(colorChannelByte(blue));
    return ScreenshotAnnotationColor((r << 16) | (g << 8) | b);
}

std::optional<ScreenshotAnnotationColor> ScreenshotAnnotationColor::fromString(std::string_view text) {
    // Only spaces and tabs: a line break is part of the text.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const auto last = text.find_last_not_of(" \t");
    const std::string_view trimmed = text.substr(first, last - first + 1);

    for (const NamedColor& named : kNamedColors) {
        if (named.name == trimmed) {
            return ScreenshotAnnotationColor(named.hex);
        }
    }
    if (trimmed.size() != 7 || trimmed.front() != '#') {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : trimmed.substr(1)) {
        const auto digit = Text::hexDigitValue(c);
        if (!digit) {
            return std::nullopt;
        }
        value = (value << 4) | static_cast<std::uint32_t>(*digit);
    }
    return ScreenshotAnnotationColor(value);
}

const std::array<ScreenshotAnnotationColor, 6>& ScreenshotAnnotationColor::presets() {
    static constexpr std::array<ScreenshotAnnotationColor, 6> colors{red(),   orange(), yellow(),
                                                                     green(), blue(),   purple()};
    return colors;
}

std::string ScreenshotAnnotationColor::stringValue() const {
    if (const NamedColor* named = namedColor(hex)) {
        return std::string(named->name);
    }
    return hexString();
}

std::string ScreenshotAnnotationColor::title() const {
    if (const NamedColor* named = namedColor(hex)) {
        return std::string(named->title);
    }
    return hexString();
}

std::string ScreenshotAnnotationColor::hexString() const { return fmt::format("#{:06X}", hex); }

bool ScreenshotAnnotationColor::isPreset() const {
    const auto& all = presets();
    return std::find(all.begin(), all.end(), *this) != all.end();
}

ScreenshotAnnotationColor::RGB ScreenshotAnnotationColor::rgb() const {
    return RGB{((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0};
}

JsonValue toJson(const ScreenshotAnnotationColor& color) { return JsonValue(color.stringValue()); }

template <>
ScreenshotAnnotationColor fromJson<ScreenshotAnnotationColor>(const JsonValue& value) {
    const std::string text = Json::readString(value, "color");
    return ScreenshotAnnotationColor::fromString(text).value_or(ScreenshotAnnotationColor::red());
}

// MARK: Points

JsonValue toJson(const ScreenshotPoint& point) { return JsonValue{{"x", point.x}, {"y", point.y}}; }

template <>
ScreenshotPoint fromJson<ScreenshotPoint>(const JsonValue& value) {
    return ScreenshotPoint{Json::readDouble(Json::requiredMember(value, "x"), "x"),
                           Json::readDouble(Json::requiredMember(value, "y"), "y")};
}

// MARK: Annotations

ScreenshotAnnotation ScreenshotAnnotation::make(ScreenshotAnnotation fields) {
    ScreenshotAnnotation a = std::move(fields);
    const bool isPen = a.kind == ScreenshotAnnotationKind::pen;

    if (isPen) {
        for (ScreenshotPoint& point : a.points) {
            point = ScreenshotPoint{clamped01(point.x), clamped01(point.y)};
        }
    } else {
        a.points.clear();
    }

    if (isPen && !a.points.empty()) {
        const auto [minX, maxX] = std::minmax_element(a.points.begin(), a.points.end(),
                                                      [](const auto& p, const auto& q) { return p.x < q.x; });
        const auto [minY, maxY] = std::minmax_element(a.points.begin(), a.points.end(),
                                                      [](const auto& p, const auto& q) { return p.y < q.y; });
        a.startX = minX->x;
        a.startY = minY->y;
        a.endX = maxX->x;
        a.endY = maxY->y;
    } else {
        a.startX = clamped01(a.startX);
        a.startY = clamped01(a.startY);
        a.endX = clamped01(a.endX);
        a.endY = clamped01(a.endY);
    }

    a.lineWidthNormalized = SaturatingMath::clamped(a.lineWidthNormalized, kMinimumLineWidth, lineWidthCap(a.kind));

    if (!supportsSequenceNumber(a.kind)) {
        a.sequenceNumber.reset();
    } else if (a.sequenceNumber && *a.sequenceNumber < 1) {
        a.sequenceNumber = 1;
    }

    if (a.kind != ScreenshotAnnotationKind::line && !isPen) {
        a.lineStyle = ScreenshotLineStyle::solid;
    }

    const bool keepsCurvature = a.kind == ScreenshotAnnotationKind::arrow && std::isfinite(a.curvature);
    a.curvature = keepsCurvature ? std::clamp(a.curvature, -1.0, 1.0) : 0.0;

    const bool keepsCorner = a.kind == ScreenshotAnnotationKind::rectangle && std::isfinite(a.cornerRadiusNormalized);
    a.cornerRadiusNormalized = keepsCorner ? std::clamp(a.cornerRadiusNormalized, 0.0, 1.0) : 0.0;
    return a;
}

double ScreenshotAnnotation::rectangleCornerRadius(double selectionShortSide, double rectWidth,
                                                   double rectHeight) const {
    if (kind != ScreenshotAnnotationKind::rectangle) {
        return 0;
    }
    const double halfShorter = std::min(std::abs(rectWidth), std::abs(rectHeight)) / 2;
    return std::max(std::min(halfShorter, selectionShortSide * cornerRadiusNormalized), 0.0);
}

ScreenshotAnnotation ScreenshotAnnotation::replacingText(std::string newText, double newEndX, double newEndY,
                                                         double newLineWidthNormalized) const {
    ScreenshotAnnotation copy = *this;
    copy.text = std::move(newText);
    copy.endX = newEndX;
    copy.endY = newEndY;
    copy.lineWidthNormalized = newLineWidthNormalized;
    return copy;
}

ScreenshotAnnotation ScreenshotAnnotation::moved(double dx, double dy) const {
    const double offsetX = clampedOffset(dx, startX, endX);
    const double offsetY = clampedOffset(dy, startY, endY);
    ScreenshotAnnotation copy = *this;
    copy.startX += offsetX;
    copy.endX += offsetX;
    copy.startY += offsetY;
    copy.endY += offsetY;
    for (ScreenshotPoint& point : copy.points) {
        point.x += offsetX;
        point.y += offsetY;
    }
    return copy;
}

ScreenshotAnnotation::TextBoxSize ScreenshotAnnotation::textBoxSize(std::string_view text, double fontSizeNormalized,
                                                                    double selectionWidth, double selectionHeight,
                                                                    std::optional<std::int64_t> sequenceNumber) {
    const double shortSide = std::min(selectionWidth, selectionHeight);
    double fontSize = shortSide > 1 ? fontSizeNormalized * shortSide : fontSizeNormalized;
    fontSize = std::max(fontSize, 10.0);

    std::string measured = displayText(text, sequenceNumber);
    if (measured.empty()) {
        measured = "A";
    }

    double width = 0.16 * fontSize;
    for (const char32_t scalar : Text::toUtf32(measured)) {
        width += scalar > U'\u2E80' ? fontSize : 0.55 * fontSize;
    }
    double height = 1.05 * fontSize + 2 * 0.06 * fontSize;

    if (selectionWidth > 1) {
        width /= selectionWidth;
    }
    if (selectionHeight > 1) {
        height /= selectionHeight;
    }
    return TextBoxSize{SaturatingMath::clamped(width, 0.02, 1.0), SaturatingMath::clamped(height, 0.015, 1.0)};
}

std::string ScreenshotAnnotation::displayText(std::string_view text, std::optional<std::int64_t> sequenceNumber) {
    if (!sequenceNumber || *sequenceNumber < 1) {
        return std::string(text);
    }
    return sequenceLabel(*sequenceNumber) + " " + std::string(text);
}

std::string ScreenshotAnnotation::displayText() const {
    if (kind != ScreenshotAnnotationKind::text) {
        return text;
    }
    return displayText(text, sequenceNumber);
}

std::string ScreenshotAnnotation::sequenceLabel(std::int64_t number) {
    if (number < 1) {
        return "";
    }
    if (number <= 20) {
        return Text::toUtf8(std::u32string(1, static_cast<char32_t>(U'\u2460' + (number - 1))));
    }
    return fmt::format("({})", number);
}

JsonValue toJson(const ScreenshotAnnotation& annotation) {
    JsonValue points = JsonValue::array();
    for (const ScreenshotPoint& point : annotation.points) {
        points.push_back(toJson(point));
    }

    JsonValue object{
        {"id", annotation.id.uuidString()},
        {"kind", Json::rawValueJson(annotation.kind)},
        {"startX", annotation.startX},
        {"startY", annotation.startY},
        {"endX", annotation.endX},
        {"endY", annotation.endY},
        {"lineWidthNormalized", annotation.lineWidthNormalized},
        {"text", annotation.text},
        {"color", toJson(annotation.color)},
        {"lineStyle", Json::rawValueJson(annotation.lineStyle)},
        {"curvature", annotation.curvature},
        {"cornerRadiusNormalized", annotation.cornerRadiusNormalized},
        {"points", std::move(points)},
    };
    if (annotation.sequenceNumber) {
        object["sequenceNumber"] = *annotation.sequenceNumber;
    }
    return object;
}

ScreenshotAnnotation annotationFromJson(const JsonValue& value, UuidSource& ids) {
    const double startX = Json::readDouble(Json::requiredMember(value, "startX"), "startX");
    const double startY = Json::readDouble(Json::requiredMember(value, "startY"), "startY");
    const double endX = Json::readDouble(Json::requiredMember(value, "endX"), "endX");
    const double endY = Json::readDouble(Json::requiredMember(value, "endY"), "endY");

    ScreenshotAnnotation fields;
    fields.startX = startX;
    fields.startY = startY;
    fields.endX = endX;
    fields.endY = endY;

    double lineWidth = kStoredDefaultLineWidth;
    Json::readIfPresent(value, "lineWidthNormalized", lineWidth);
    fields.lineWidthNormalized = lineWidth;

    std::vector<ScreenshotPoint> points;
    if (const JsonValue* found = Json::member(value, "points")) {
        points = readPoints(*found);
    }
    fields.points = points;

    if (const JsonValue* found = Json::member(value, "id")) {
        fields.id = Json::readUuid(*found, "id");
    } else {
        fields.id = ids.next();
    }
    Json::readIfPresent(value, "text", fields.text);
    if (const JsonValue* found = Json::member(value, "color")) {
        fields.color = fromJson<ScreenshotAnnotationColor>(*found);
    }
    if (const JsonValue* found = Json::member(value, "sequenceNumber")) {
        fields.sequenceNumber = Json::readInt64(*found, "sequenceNumber");
    }
    Json::readIfPresent(value, "curvature", fields.curvature);
    Json::readIfPresent(value, "cornerRadiusNormalized", fields.cornerRadiusNormalized);

    fields.kind = Json::readRawValue<ScreenshotAnnotationKind>(Json::requiredMember(value, "kind"), "kind");

    // A style this version does not know draws as solid rather than losing the annotation.
    const JsonValue* styleValue = Json::member(value, "lineStyle");
    if (styleValue && styleValue->is_string()) {
        fields.lineStyle =
            fromRawValue<ScreenshotLineStyle>(styleValue->get<std::string>()).value_or(ScreenshotLineStyle::solid);
    }

    // Moving and rebasing may leave geometry outside the selection; it comes back as it
    // was stored, not squeezed back in.
    ScreenshotAnnotation annotation = ScreenshotAnnotation::make(std::move(fields));
    annotation.startX = startX;
    annotation.startY = startY;
    annotation.endX = endX;
    annotation.endY = endY;
    if (annotation.kind == ScreenshotAnnotationKind::pen) {
        annotation.points = std::move(points);
    }
    annotation.lineWidthNormalized = std::max(lineWidth, kMinimumLineWidth);
    return annotation;
}

template <>
ScreenshotAnnotation fromJson<ScreenshotAnnotation>(const JsonValue& value) {
    RandomUuidSource ids;
    return annotationFromJson(value, ids);
}

// MARK: Policies

namespace ScreenshotAnnotationNumbering {

std::int64_t nextNumber(const std::vector<ScreenshotAnnotation>& annotations) {
    std::optional<std::int64_t> highest;
    for (const ScreenshotAnnotation& annotation : annotations) {
        if (annotation.sequenceNumber && (!highest || *annotation.sequenceNumber > *highest)) {
            highest = annotation.sequenceNumber;
        }
    }
    if (!highest) {
        return 1;
    }
    // A stored number at the top of the range must not overflow.
    if (*highest == std::numeric_limits<std::int64_t>::max()) {
        return *highest;
    }
    return *highest + 1;
}

std::vector<ScreenshotAnnotation> renumber(std::vector<ScreenshotAnnotation> annotations) {
    std::int64_t next = 1;
    for (ScreenshotAnnotation& annotation : annotations) {
        if (annotation.sequenceNumber) {
            annotation.sequenceNumber = next++;
        }
    }
    return annotations;
}

} // namespace ScreenshotAnnotationNumbering

namespace ScreenshotAnnotationRecolor {

std::optional<std::size_t> targetIndex(const std::vector<ScreenshotAnnotation>& annotations,
                                       const std::optional<Uuid>& selectedID, const ScreenshotAnnotationColor& color) {
    std::optional<std::size_t> candidate;
    if (!selectedID) {
        if (!annotations.empty()) {
            candidate = annotations.size() - 1;
        }
    } else {
        for (std::size_t i = 0; i < annotations.size(); ++i) {
            if (annotations[i].id == *selectedID) {
                candidate = i;
                break;
            }
        }
    }
    if (!candidate) {
        return std::nullopt;
    }
    const ScreenshotAnnotation& annotation = annotations[*candidate];
    if (annotation.kind == ScreenshotAnnotationKind::mosaic || annotation.color == color) {
        return std::nullopt;
    }
    return candidate;
}

} // namespace ScreenshotAnnotationRecolor

namespace ScreenshotAnnotationTransform {

std::vector<ScreenshotAnnotation> rebase(std::vector<ScreenshotAnnotation> annotations, const ScreenshotRect& from,
                                         const ScreenshotRect& to) {
    const auto degenerate = [](double side) { return side == 0 || std::isnan(side); };
    if (degenerate(from.width) || degenerate(from.height) || degenerate(to.width) || degenerate(to.height)) {
        return annotations;
    }

    const ScreenshotRect f = from.standardized();
    const ScreenshotRect t = to.standardized();
    const auto rebasePoint = [&](double& x, double& y) {
        const double screenX = f.minX() + f.width * x;
        const double screenY = f.maxY() - f.height * y;
        x = (screenX - t.minX()) / t.width;
        y = (t.maxY() - screenY) / t.height;
    };
    const double sideScale = std::min(f.width, f.height) / std::min(t.width, t.height);

    for (ScreenshotAnnotation& annotation : annotations) {
        rebasePoint(annotation.startX, annotation.startY);
        rebasePoint(annotation.endX, annotation.endY);
        for (ScreenshotPoint& point : annotation.points) {
            rebasePoint(point.x, point.y);
        }
        annotation.lineWidthNormalized *= sideScale;
        annotation.cornerRadiusNormalized *= sideScale;
    }
    return annotations;
}

} // namespace ScreenshotAnnotationTransform

namespace ScreenshotAnnotationHitTest {

std::optional<ScreenshotAnnotation> annotation(double x, double y, const std::vector<ScreenshotAnnotation>& annotations,
                                               double threshold, double selectionAspect) {
    for (auto it = annotations.rbegin(); it != annotations.rend(); ++it) {
        if (hits(*it, x, y, threshold, selectionAspect)) {
            return *it;
        }
    }
    return std::nullopt;
}

bool hits(const ScreenshotAnnotation& a, double x, double y, double threshold, double selectionAspect) {
    const double tolerance = std::max(threshold, 1.5 * a.lineWidthNormalized);
    switch (a.kind) {
    case ScreenshotAnnotationKind::line: return segmentDistance(x, y, a.startX, a.startY, a.endX, a.endY) <= tolerance;
    case ScreenshotAnnotationKind::arrow:
        if (a.curvature == 0) {
            return segmentDistance(x, y, a.startX, a.startY, a.endX, a.endY) <= tolerance;
        }
        return hitsCurvedArrow(a, x, y, tolerance, selectionAspect);
    case ScreenshotAnnotationKind::pen: return hitsPen(a, x, y, tolerance);
    case ScreenshotAnnotationKind::rectangle:
    case ScreenshotAnnotationKind::mosaic: return hitsBoxBorder(a, x, y, tolerance);
    case ScreenshotAnnotationKind::text: return hitsTextBox(a, x, y);
    }
    return false;
}

} // namespace ScreenshotAnnotationHitTest

namespace ScreenshotSequenceBadgeGeometry {

Layout layout(double startX, double startY, double selectionShortSide, double lineWidth, double topEdge, bool yAxisUp) {
    const double fontSize = std::max(0.032 * selectionShortSide, 10.0);
    const double radius = 0.78 * fontSize;
    double offset = radius + 0.5 * lineWidth + 0.3 * fontSize;
    if (!yAxisUp) {
        offset = -offset;
    }

    const double candidate = startY + offset;
    const bool crossesTop = yAxisUp ? topEdge < candidate + radius : candidate - radius < topEdge;
    return Layout{startX, crossesTop ? startY - offset : candidate, radius, fontSize};
}

bool usesDarkLabel(const ScreenshotAnnotationColor& color) {
    const auto rgb = color.rgb();
    return 0.299 * rgb.red + 0.587 * rgb.green + 0.114 * rgb.blue > 0.7;
}

} // namespace ScreenshotSequenceBadgeGeometry

} // namespace tavrilune
