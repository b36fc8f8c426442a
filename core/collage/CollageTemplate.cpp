#include "core/collage/CollageTemplate.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

namespace tavrilune {

namespace {

constexpr RawValueTable<CollageLayoutKind, 10> kLayoutRawValues{{
    {CollageLayoutKind::single, "1"},
    {CollageLayoutKind::twoColumns, "2h"},
    {CollageLayoutKind::twoRows, "2v"},
    {CollageLayoutKind::threeColumns, "3h"},
    {CollageLayoutKind::threeRows, "3v"},
    {CollageLayoutKind::bigLeftTwoRight, "1l2"},
    {CollageLayoutKind::bigTopTwoBottom, "1t2"},
    {CollageLayoutKind::grid4, "4"},
    {CollageLayoutKind::grid6, "6"},
    {CollageLayoutKind::grid9, "9"},
}};
static_assert(casesIn(kLayoutRawValues) == allCollageLayoutKinds);

constexpr double third = 1.0 / 3.0;
constexpr double twoThirds = 2.0 / 3.0;

struct UnitRect {
    double x, y, width, height;
};

std::vector<UnitRect> unitRects(CollageLayoutKind kind, const CollageAspectRatio& aspect) {
    switch (kind) {
    case CollageLayoutKind::single: return {{0, 0, 1, 1}};
    case CollageLayoutKind::twoColumns: return {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}};
    case CollageLayoutKind::twoRows: return {{0, 0, 1, 0.5}, {0, 0.5, 1, 0.5}};
    case CollageLayoutKind::threeColumns: return {{0, 0, third, 1}, {third, 0, third, 1}, {twoThirds, 0, third, 1}};
    case CollageLayoutKind::threeRows: return {{0, 0, 1, third}, {0, third, 1, third}, {0, twoThirds, 1, third}};
    case CollageLayoutKind::bigLeftTwoRight:
        return {{0, 0, twoThirds, 1}, {twoThirds, 0, third, 0.5}, {twoThirds, 0.5, third, 0.5}};
    case CollageLayoutKind::bigTopTwoBottom:
        return {{0, 0, 1, twoThirds}, {0, twoThirds, 0.5, third}, {0.5, twoThirds, 0.5, third}};
    case CollageLayoutKind::grid4:
        return {{0, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}, {0, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}};
    case CollageLayoutKind::grid6:
        // The only layout that follows the canvas: square and landscape get three columns.
        if (aspect.value() >= 1) {
            return {{0, 0, third, 0.5},   {third, 0, third, 0.5},   {twoThirds, 0, third, 0.5},
                    {0, 0.5, third, 0.5}, {third, 0.5, third, 0.5}, {twoThirds, 0.5, third, 0.5}};
        }
        return {{0, 0, 0.5, third},       {0.5, 0, 0.5, third},       {0, third, 0.5, third},
                {0.5, third, 0.5, third}, {0, twoThirds, 0.5, third}, {0.5, twoThirds, 0.5, third}};
    case CollageLayoutKind::grid9: {
        std::vector<UnitRect> rects;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                rects.push_back({column * third, row * third, third, third});
            }
        }
        return rects;
    }
    }
    return {{0, 0, 1, 1}};
}

CollageTemplate make(const CollageAspectPreset& preset, CollageLayoutKind layout) {
    CollageTemplate result;
    result.id = fmt::format("{}-{}", preset.id, rawValue(layout));
    result.title = fmt::format("{}:{} · {}", preset.aspect.width, preset.aspect.height, title(layout));
    result.aspect = preset.aspect;
    int id = 0;
    for (const UnitRect& rect : unitRects(layout, preset.aspect)) {
        result.slots.push_back(CollageSlot{id++, rect.x, rect.y, rect.width, rect.height});
    }
    return result;
}

// Cuts an id at its first "-" into at most two non-empty parts; empty text before a "-"
// is skipped, so "-4" has the single part "4".
std::vector<std::string_view> splitTemplateID(std::string_view id) {
    std::vector<std::string_view> parts;
    std::size_t position = 0;
    while (position <= id.size()) {
        const std::size_t dash = id.find('-', position);
        if (dash == std::string_view::npos) {
            if (position < id.size()) {
                parts.push_back(id.substr(position));
            }
            break;
        }
        if (dash == position) {
            position = dash + 1;
            continue;
        }
        parts.push_back(id.substr(position, dash - position));
        if (dash + 1 < id.size()) {
            parts.push_back(id.substr(dash + 1));
        }
        break;
    }
    return parts;
}

} // namespace

std::string_view rawValue(CollageLayoutKind kind) { return rawValueIn(kLayoutRawValues, kind); }

template <>
std::optional<CollageLayoutKind> fromRawValue<CollageLayoutKind>(std::string_view raw) {
    return caseWithRawValue(kLayoutRawValues, raw);
}

std::string_view title(CollageLayoutKind kind) {
    switch (kind) {
    case CollageLayoutKind::single: return "单张";
    case CollageLayoutKind::twoColumns: return "左右两分";
    case CollageLayoutKind::twoRows: return "上下两分";
    case CollageLayoutKind::threeColumns: return "三列";
    case CollageLayoutKind::threeRows: return "三行";
    case CollageLayoutKind::bigLeftTwoRight: return "左一右二";
    case CollageLayoutKind::bigTopTwoBottom: return "上一下二";
    case CollageLayoutKind::grid4: return "四宫格";
    case CollageLayoutKind::grid6: return "六宫格";
    case CollageLayoutKind::grid9: return "九宫格";
    }
    return "单张";
}

std::string CollageAspectPreset::title() const { return fmt::format("{}:{}", aspect.width, aspect.height); }

const std::vector<CollageAspectPreset>& CollageAspectPreset::all() {
    static const std::vector<CollageAspectPreset> presets{
        {"1x1", CollageAspectRatio(1, 1)},   {"3x4", CollageAspectRatio(3, 4)},   {"4x3", CollageAspectRatio(4, 3)},
        {"9x16", CollageAspectRatio(9, 16)}, {"16x9", CollageAspectRatio(16, 9)},
    };
    return presets;
}

namespace CollageTemplateCatalog {

const std::vector<CollageTemplate>& all() {
    static const std::vector<CollageTemplate> catalogue = [] {
        std::vector<CollageTemplate> templates;
        for (const CollageAspectPreset& preset : CollageAspectPreset::all()) {
            for (const CollageLayoutKind layout : allCollageLayoutKinds) {
                templates.push_back(make(preset, layout));
            }
        }
        return templates;
    }();
    return catalogue;
}

const CollageTemplate& defaultTemplate() {
    static const CollageTemplate& value = []() -> const CollageTemplate& {
        const auto& templates = all();
        const auto found =
            std::find_if(templates.begin(), templates.end(), [](const CollageTemplate& t) { return t.id == "1x1-4"; });
        assert(found != templates.end());
        return *found;
    }();
    return value;
}

std::optional<CollageTemplate> templateWithID(std::string_view id) {
    for (const CollageTemplate& candidate : all()) {
        if (candidate.id == id) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::vector<CollageTemplate> templates(std::string_view aspectID) {
    const std::string prefix = std::string(aspectID) + "-";
    std::vector<CollageTemplate> result;
    for (const CollageTemplate& candidate : all()) {
        if (candidate.id.starts_with(prefix)) {
            result.push_back(candidate);
        }
    }
    return result;
}

std::optional<std::string> aspectID(std::string_view templateID) {
    const auto parts = splitTemplateID(templateID);
    if (parts.empty()) {
        return std::nullopt;
    }
    return std::string(parts.front());
}

std::optional<CollageLayoutKind> layout(std::string_view templateID) {
    const auto parts = splitTemplateID(templateID);
    if (parts.size() != 2) {
        return std::nullopt;
    }
    return fromRawValue<CollageLayoutKind>(parts[1]);
}

std::string templateID(std::string_view currentTemplateID, std::string_view toAspectID) {
    if (const auto kind = layout(currentTemplateID)) {
        const std::string candidate = fmt::format("{}-{}", toAspectID, rawValue(*kind));
        if (templateWithID(candidate)) {
            return candidate;
        }
    }
    const auto ofAspect = templates(toAspectID);
    if (!ofAspect.empty()) {
        return ofAspect.front().id;
    }
    return defaultTemplate().id;
}

} // namespace CollageTemplateCatalog

namespace CollageTemplateOrdering {

std::vector<CollageTemplate> ordered(const std::vector<CollageTemplate>& templates,
                                     const std::vector<std::string>& favoriteIDs) {
    std::unordered_map<std::string_view, const CollageTemplate*> byID;
    for (const CollageTemplate& candidate : templates) {
        byID.emplace(candidate.id, &candidate);
    }

    std::vector<CollageTemplate> result;
    result.reserve(templates.size());
    std::unordered_set<std::string_view> emitted;
    for (const std::string& id : favoriteIDs) {
        const auto found = byID.find(id);
        if (found == byID.end() || !emitted.insert(found->first).second) {
            continue;
        }
        result.push_back(*found->second);
    }
    for (const CollageTemplate& candidate : templates) {
        if (emitted.insert(candidate.id).second) {
            result.push_back(candidate);
        }
    }
    return result;
}

std::vector<std::string> togglingFavorite(std::string_view id, const std::vector<std::string>& favoriteIDs) {
    std::vector<std::string> result = favoriteIDs;
    const auto found = std::find(result.begin(), result.end(), id);
    if (found != result.end()) {
        result.erase(found);
        return result;
    }
    result.insert(result.begin(), std::string(id));
    return result;
}

} // namespace CollageTemplateOrdering

} // namespace tavrilune
