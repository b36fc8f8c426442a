#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/collage/CollageStyle.h"
#include "core/collage/CollageTemplate.h"
#include "core/support/Geometry.h"
#include "core/support/Uuid.h"

// Collage geometry lives in a top-left, y-down space: slot rectangles, draw origins and
// placement offsets all grow downwards. Nothing here is rounded.
namespace tavrilune {

// One template slot placed on a canvas, in the canvas's units (pixels or points).
struct CollageLaidOutSlot {
    int id = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    friend bool operator==(const CollageLaidOutSlot&, const CollageLaidOutSlot&) = default;
};

// How an image sits in its slot: zoom relative to covering the slot, and each offset as
// a signed fraction of the free travel on its axis (+1 right or down as far as it goes).
struct CollageImagePlacement {
    static constexpr double minZoom = 0.1;
    static constexpr double maxZoom = 10;

    double zoom = 1;
    double offsetX = 0;
    double offsetY = 0;

    // The identity: centred, just covering the slot.
    constexpr CollageImagePlacement() = default;
    // Zoom kept in minZoom...maxZoom and each offset in -1...1.
    CollageImagePlacement(double zoom, double offsetX, double offsetY);

    static constexpr CollageImagePlacement identity() { return {}; }

    friend bool operator==(const CollageImagePlacement&, const CollageImagePlacement&) = default;
};

// The image in one slot: the history record it came from, if any, and its file.
struct CollageSlotImage {
    std::optional<Uuid> recordID;
    std::string path;

    friend bool operator==(const CollageSlotImage&, const CollageSlotImage&) = default;
};

namespace CollageStyleLayout {

// The template's slots on a canvas, with the style's padding and spacing grown by the
// export scale.
std::vector<CollageLaidOutSlot> layoutSlots(const CollageTemplate& collageTemplate, double canvasWidth,
                                            double canvasHeight, const CollageStyle& style,
                                            CollageExportScale exportScale);
// The same with the style's lengths grown by `styleScaleFactor`; a negative factor counts as 0.
std::vector<CollageLaidOutSlot> layoutSlots(const CollageTemplate& collageTemplate, double canvasWidth,
                                            double canvasHeight, const CollageStyle& style, double styleScaleFactor);

double scaledLength(double length, CollageExportScale exportScale);
double scaledLength(double length, double styleScaleFactor);

} // namespace CollageStyleLayout

namespace CollagePlacementMath {

// Slot sizes, positions and drags share one unit; image sizes may be in any unit, since
// only the image's aspect ratio survives the cover scale.

// The scale at which the image just covers the slot; 1 when any size is not positive.
double coverScale(double imageWidth, double imageHeight, double slotWidth, double slotHeight);
Size drawSize(double imageWidth, double imageHeight, double slotWidth, double slotHeight,
              const CollageImagePlacement& placement);
// Half the difference between drawn and slot size on each axis.
Point panRange(double drawWidth, double drawHeight, double slotWidth, double slotHeight);
Point panRange(double imageWidth, double imageHeight, double slotWidth, double slotHeight,
               const CollageImagePlacement& placement);
// How far the image's centre lies from the slot's.
Point centerOffset(const CollageImagePlacement& placement, double drawWidth, double drawHeight, double slotWidth,
                   double slotHeight);
// Where the image's top-left corner is drawn, before clipping to the slot.
Point drawOriginTopLeft(double imageWidth, double imageHeight, double slotX, double slotY, double slotWidth,
                        double slotHeight, const CollageImagePlacement& placement);
CollageImagePlacement clamped(const CollageImagePlacement& placement);
// A drag by dx, dy slot units: the full travel moves an offset by 1; an axis without
// travel does not move.
CollageImagePlacement panned(const CollageImagePlacement& placement, double dx, double dy, double imageWidth,
                             double imageHeight, double slotWidth, double slotHeight);
// Offsets stay, so the image keeps its relative position; magnifications below 0.01 count as 0.01.
CollageImagePlacement zoomed(const CollageImagePlacement& placement, double magnification);
// The zoom at which the whole image fits inside the slot; 1 when any size is not positive.
double fitZoom(double imageWidth, double imageHeight, double slotWidth, double slotHeight);

} // namespace CollagePlacementMath

// Which slot receives which value, over maps keyed by slot id. Entries for ids beyond
// the template are kept unless a template change drops them.
namespace CollageFillPolicy {

// The first empty slot gets the value; with every slot filled, the selected slot, or the
// last one when the selection lies outside the template.
template <typename V>
std::map<int, V> assignmentsAfterClick(std::map<int, V> current, int slotCount, std::optional<int> selectedSlot,
                                       V value) {
    if (slotCount < 1) {
        return current;
    }
    std::optional<int> target;
    for (int slot = 0; slot < slotCount && !target; ++slot) {
        if (!current.contains(slot)) {
            target = slot;
        }
    }
    if (!target) {
        target = selectedSlot && *selectedSlot >= 0 && *selectedSlot < slotCount ? *selectedSlot : slotCount - 1;
    }
    current.insert_or_assign(*target, std::move(value));
    return current;
}

// Empty slots in order take the next candidates that no slot holds yet; one cursor runs
// over the candidates for the whole call, so a candidate fills at most one slot.
template <typename V>
std::map<int, V> autoFilled(std::map<int, V> current, int slotCount, const std::vector<V>& candidates) {
    if (slotCount < 1) {
        return current;
    }
    std::unordered_set<V> used;
    for (const auto& entry : current) {
        used.insert(entry.second);
    }
    auto next = candidates.begin();
    for (int slot = 0; slot < slotCount; ++slot) {
        if (current.contains(slot)) {
            continue;
        }
        while (next != candidates.end() && used.contains(*next)) {
            ++next;
        }
        if (next == candidates.end()) {
            break;
        }
        used.insert(*next);
        current.emplace(slot, *next);
        ++next;
    }
    return current;
}

// The contents of two slots exchanged; an absent entry moves like a value.
template <typename V>
std::map<int, V> swapped(std::map<int, V> current, int a, int b) {
    if (a == b) {
        return current;
    }
    auto atA = current.extract(a);
    auto atB = current.extract(b);
    if (atA) {
        atA.key() = b;
        current.insert(std::move(atA));
    }
    if (atB) {
        atB.key() = a;
        current.insert(std::move(atB));
    }
    return current;
}

// The entries whose slot still exists, under the same ids: images never move to other slots.
template <typename V>
std::map<int, V> reassignForTemplateChange(const std::map<int, V>& current, int newSlotCount) {
    std::map<int, V> kept;
    for (const auto& [slot, value] : current) {
        if (slot >= 0 && slot < newSlotCount) {
            kept.emplace(slot, value);
        }
    }
    return kept;
}

std::map<int, CollageImagePlacement> reassignPlacementsForTemplateChange(
    const std::map<int, CollageImagePlacement>& current, int newSlotCount);

} // namespace CollageFillPolicy

} // namespace tavrilune

template <>
struct std::hash<tavrilune::CollageSlotImage> {
    std::size_t operator()(const tavrilune::CollageSlotImage& image) const noexcept;
};
