#include "core/theme/ChromeGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tavrilune {

namespace {

constexpr std::array<std::string_view, 4> kRoleNames = {"panel", "card", "control", "capsule"};
constexpr std::array<std::string_view, 3> kLevelNames = {"base", "elevated", "sidebar"};
constexpr std::array<std::string_view, 2> kLayerNames = {"content", "control"};

template <typename Enum, std::size_t N>
std::optional<Enum> lookUp(const std::array<std::string_view, N>& names, std::string_view raw) {
    for (std::size_t index = 0; index < N; ++index) {
        if (names[index] == raw) {
            return static_cast<Enum>(index);
        }
    }
    return std::nullopt;
}

} // namespace

std::string_view rawValue(PanelShapeRole value) { return kRoleNames[static_cast<std::size_t>(value)]; }
std::string_view rawValue(PanelBackdropLevel value) { return kLevelNames[static_cast<std::size_t>(value)]; }
std::string_view rawValue(PanelGlassLayer value) { return kLayerNames[static_cast<std::size_t>(value)]; }

template <>
std::optional<PanelShapeRole> fromRawValue<PanelShapeRole>(std::string_view raw) {
    return lookUp<PanelShapeRole>(kRoleNames, raw);
}
template <>
std::optional<PanelBackdropLevel> fromRawValue<PanelBackdropLevel>(std::string_view raw) {
    return lookUp<PanelBackdropLevel>(kLevelNames, raw);
}
template <>
std::optional<PanelGlassLayer> fromRawValue<PanelGlassLayer>(std::string_view raw) {
    return lookUp<PanelGlassLayer>(kLayerNames, raw);
}

namespace ChromeGeometry {

double defaultCorner(const ThemeMetrics& metrics, PanelShapeRole role) {
    switch (role) {
    case PanelShapeRole::panel: return metrics.panelCorner;
    case PanelShapeRole::card: return metrics.cardCorner;
    case PanelShapeRole::control:
    case PanelShapeRole::capsule: break;
    }
    return metrics.controlCorner;
}

Outline outline(ThemeShapeStyle style, PanelShapeRole role, double corner, double insetAmount, const Rect& bounds) {
    const Rect r(bounds.minX() + insetAmount, bounds.minY() + insetAmount, bounds.width() - 2 * insetAmount,
                 bounds.height() - 2 * insetAmount);
    // Written so that a NaN size also counts as nothing to draw.
    if (!(r.size.width > 0) || !(r.size.height > 0)) {
        return Outline{};
    }
    const double halfShorter = std::min(r.size.width, r.size.height) / 2;

    switch (style) {
    case ThemeShapeStyle::rounded: {
        const double radius = role == PanelShapeRole::capsule ? halfShorter : std::max(corner - insetAmount, 0.0);
        return Outline{Outline::Kind::roundedRect, r, radius, {}};
    }
    case ThemeShapeStyle::chamfered: {
        // The cut shrinks more slowly than the inset so that nested strokes stay parallel
        // to the outer octagon, and never vanishes, so the shape stays an octagon.
        const double cut = std::min(halfShorter, std::max(corner - 0.35 * insetAmount, 1.0));
        const double minX = r.minX(), maxX = r.maxX(), minY = r.minY(), maxY = r.maxY();
        return Outline{Outline::Kind::polygon,
                       r,
                       0,
                       {{minX + cut, minY},
                        {maxX - cut, minY},
                        {maxX, minY + cut},
                        {maxX, maxY - cut},
                        {maxX - cut, maxY},
                        {minX + cut, maxY},
                        {minX, maxY - cut},
                        {minX, minY + cut}}};
    }
    case ThemeShapeStyle::square: break;
    }
    return Outline{Outline::Kind::rect, r, 0, {}};
}

std::optional<CornerSignals> cornerSignals(PanelShapeRole role, double width, double height) {
    const double room = width - 16;
    if (!(room >= 0)) {
        return std::nullopt;
    }
    const double cap = role == PanelShapeRole::panel ? 34 : 20;
    const double length = std::min(0.28 * room, cap);
    if (length <= 2) {
        return std::nullopt;
    }
    const double lineWidth = role == PanelShapeRole::panel ? 2 : 1.4;
    return CornerSignals{
        {{8, 1}, {8 + length, 1}}, {{width - 8 - 0.58 * length, height - 1}, {width - 8, height - 1}}, lineWidth};
}

BevelRects pixelBevel(double width, double height) {
    const double innerHeight = std::max(height - 2, 0.0);
    const double innerWidth = std::max(width - 2, 0.0);
    return BevelRects{Rect(0, 0, width, 2), Rect(0, 2, 2, innerHeight), Rect(2, innerHeight, innerWidth, 2),
                      Rect(innerWidth, 2, 2, innerHeight)};
}

std::vector<double> gridPositions(double extent, double step) {
    std::vector<double> positions;
    if (!(step > 0) || !(extent >= 0) || std::isinf(extent)) {
        return positions;
    }
    for (long index = 0; index * step <= extent; ++index) {
        positions.push_back(static_cast<double>(index) * step);
    }
    return positions;
}

std::vector<Rect> pixelTileMarkers(double width, double height) {
    std::vector<Rect> markers;
    const std::vector<double> columns = gridPositions(width, 64);
    const std::vector<double> rows = gridPositions(height, 64);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if ((c + 3 * r) % 2 == 0) {
                markers.emplace_back(columns[c] + 5, rows[r] + 5, 4, 4);
            }
        }
    }
    return markers;
}

double gridOpacity(ThemeBackdropStyle backdrop, PanelBackdropLevel level) {
    const std::size_t index = static_cast<std::size_t>(level);
    switch (backdrop) {
    case ThemeBackdropStyle::draftingGrid: return std::array<double, 3>{0.09, 0.045, 0.055}[index];
    case ThemeBackdropStyle::pixelGrid: return std::array<double, 3>{0.34, 0.16, 0.24}[index];
    case ThemeBackdropStyle::plain:
    case ThemeBackdropStyle::liquidGlass: break;
    }
    return 0;
}

} // namespace ChromeGeometry
} // namespace tavrilune
