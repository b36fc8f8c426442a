#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/support/RawValue.h"

namespace tavrilune {

// A canvas ratio; both sides are at least 1.
struct CollageAspectRatio {
    std::int64_t width = 1;
    std::int64_t height = 1;

    constexpr CollageAspectRatio() = default;
    constexpr CollageAspectRatio(std::int64_t width, std::int64_t height)
        : width(width < 1 ? 1 : width), height(height < 1 ? 1 : height) {}

    double value() const { return static_cast<double>(width) / static_cast<double>(height); }

    friend bool operator==(const CollageAspectRatio&, const CollageAspectRatio&) = default;
};

// A slot rectangle in unit coordinates of the canvas, origin top-left, y down.
struct CollageSlot {
    int id = 0; // position in the template; the user sees id + 1
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    friend bool operator==(const CollageSlot&, const CollageSlot&) = default;
};

struct CollageTemplate {
    std::string id;    // "1x1-4": aspect id, "-", layout id
    std::string title; // "1:1 · 四宫格"
    CollageAspectRatio aspect;
    std::vector<CollageSlot> slots; // in id order

    friend bool operator==(const CollageTemplate&, const CollageTemplate&) = default;
};

enum class CollageLayoutKind {
    single,
    twoColumns,
    twoRows,
    threeColumns,
    threeRows,
    bigLeftTwoRight,
    bigTopTwoBottom,
    grid4,
    grid6,
    grid9,
};

inline constexpr std::array<CollageLayoutKind, 10> allCollageLayoutKinds{
    CollageLayoutKind::single,          CollageLayoutKind::twoColumns, CollageLayoutKind::twoRows,
    CollageLayoutKind::threeColumns,    CollageLayoutKind::threeRows,  CollageLayoutKind::bigLeftTwoRight,
    CollageLayoutKind::bigTopTwoBottom, CollageLayoutKind::grid4,      CollageLayoutKind::grid6,
    CollageLayoutKind::grid9,
};

// The raw value is also the layout's id.
std::string_view rawValue(CollageLayoutKind kind);
template <>
std::optional<CollageLayoutKind> fromRawValue<CollageLayoutKind>(std::string_view raw);
std::string_view title(CollageLayoutKind kind);

struct CollageAspectPreset {
    std::string id; // first part of template ids
    CollageAspectRatio aspect;

    std::string title() const; // "16:9"

    // In the order of the canvas-ratio picker.
    static const std::vector<CollageAspectPreset>& all();

    friend bool operator==(const CollageAspectPreset&, const CollageAspectPreset&) = default;
};

// The fixed 50 templates: every aspect preset with every layout.
namespace CollageTemplateCatalog {

const std::vector<CollageTemplate>& all();
// "1x1-4", the template used wherever an id names none.
const CollageTemplate& defaultTemplate();

std::optional<CollageTemplate> templateWithID(std::string_view id);
// The ten templates of an aspect, in catalogue order; empty for an unknown aspect.
std::vector<CollageTemplate> templates(std::string_view aspectID);
std::optional<std::string> aspectID(std::string_view templateID);
std::optional<CollageLayoutKind> layout(std::string_view templateID);
// The template to select when the user picks another canvas ratio: the same layout in
// the new ratio when it exists.
std::string templateID(std::string_view currentTemplateID, std::string_view toAspectID);

} // namespace CollageTemplateCatalog

namespace CollageTemplateOrdering {

// Every given template once: the favourites in favourite order, then the rest in their order.
std::vector<CollageTemplate> ordered(const std::vector<CollageTemplate>& templates,
                                     const std::vector<std::string>& favoriteIDs);
// Unstarring removes the first occurrence; starring puts the id first.
std::vector<std::string> togglingFavorite(std::string_view id, const std::vector<std::string>& favoriteIDs);

} // namespace CollageTemplateOrdering

} // namespace tavrilune
