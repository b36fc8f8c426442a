#include "core/collage/CollageLayout.h"

#include <algorithm>
#include <cmath>

#include "core/support/SaturatingMath.h"

namespace tavrilune {

CollageImagePlacement::CollageImagePlacement(double zoom, double offsetX, double offsetY)
    : zoom(SaturatingMath::clamped(zoom, minZoom, maxZoom)),
      offsetX(SaturatingMath::clamped(offsetX, -1, 1)),
      offsetY(SaturatingMath::clamped(offsetY, -1, 1)) {}

namespace CollageStyleLayout {

namespace {

// A length of 1 or less becomes 1, so that no slot collapses.
double atLeastOne(double length) { return length <= 1 ? 1 : length; }

} // namespace

std::vector<CollageLaidOutSlot> layoutSlots(const CollageTemplate& collageTemplate, double canvasWidth,
                                            double canvasHeight, const CollageStyle& style,
                                            CollageExportScale exportScale) {
    return layoutSlots(collageTemplate, canvasWidth, canvasHeight, style,
                       CollageExportSize::styleScaleFactor(exportScale));
}

std::vector<CollageLaidOutSlot> layoutSlots(const CollageTemplate& collageTemplate, double canvasWidth,
                                            double canvasHeight, const CollageStyle& style, double styleScaleFactor) {
    const double spacing = scaledLength(style.slotSpacing, styleScaleFactor);
    const double padding = scaledLength(style.outerPadding, styleScaleFactor);
    const bool hasGaps = spacing > 0 && collageTemplate.slots.size() > 1;
    const double half = hasGaps ? spacing * 0.5 : 0;
    const double innerWidth = atLeastOne(canvasWidth - 2 * padding);
    const double innerHeight = atLeastOne(canvasHeight - 2 * padding);
    const double limitX = padding + innerWidth;
    const double limitY = padding + innerHeight;

    std::vector<CollageLaidOutSlot> laidOut;
    laidOut.reserve(collageTemplate.slots.size());
    for (const CollageSlot& slot : collageTemplate.slots) {
        const double unclampedX = padding + innerWidth * slot.x + half;
        const double unclampedY = padding + innerHeight * slot.y + half;
        double width = atLeastOne(innerWidth * slot.width - (hasGaps ? spacing : 0));
        double height = atLeastOne(innerHeight * slot.height - (hasGaps ? spacing : 0));
        // The overflow test and the cut use the unclamped origin.
        if (unclampedX + width > limitX) {
            width = atLeastOne(limitX - unclampedX);
        }
        if (unclampedY + height > limitY) {
            height = atLeastOne(limitY - unclampedY);
        }
        laidOut.push_back(CollageLaidOutSlot{slot.id, std::min(std::max(unclampedX, padding), limitX - 1),
                                             std::min(std::max(unclampedY, padding), limitY - 1), width, height});
    }
    return laidOut;
}

double scaledLength(double length, CollageExportScale exportScale) {
    return length * CollageExportSize::styleScaleFactor(exportScale);
}

double scaledLength(double length, double styleScaleFactor) { return length * std::max(0.0, styleScaleFactor); }

} // namespace CollageStyleLayout

namespace CollagePlacementMath {

namespace {

bool allPositive(double imageWidth, double imageHeight, double slotWidth, double slotHeight) {
    return imageWidth > 0 && imageHeight > 0 && slotWidth > 0 && slotHeight > 0;
}

} // namespace

double coverScale(double imageWidth, double imageHeight, double slotWidth, double slotHeight) {
    if (!allPositive(imageWidth, imageHeight, slotWidth, slotHeight)) {
        return 1;
    }
    return std::max(slotWidth / imageWidth, slotHeight / imageHeight);
}

Size drawSize(double imageWidth, double imageHeight, double slotWidth, double slotHeight,
              const CollageImagePlacement& placement) {
    const double scale = placement.zoom * coverScale(imageWidth, imageHeight, slotWidth, slotHeight);
    return Size{imageWidth * scale, imageHeight * scale};
}

Point panRange(double drawWidth, double drawHeight, double slotWidth, double slotHeight) {
    return Point{std::abs(drawWidth - slotWidth) * 0.5, std::abs(drawHeight - slotHeight) * 0.5};
}

Point panRange(double imageWidth, double imageHeight, double slotWidth, double slotHeight,
               const CollageImagePlacement& placement) {
    const Size drawn = drawSize(imageWidth, imageHeight, slotWidth, slotHeight, placement);
    return panRange(drawn.width, drawn.height, slotWidth, slotHeight);
}

Point centerOffset(const CollageImagePlacement& placement, double drawWidth, double drawHeight, double slotWidth,
                   double slotHeight) {
    const Point range = panRange(drawWidth, drawHeight, slotWidth, slotHeight);
    return Point{placement.offsetX * range.x, placement.offsetY * range.y};
}

Point drawOriginTopLeft(double imageWidth, double imageHeight, double slotX, double slotY, double slotWidth,
                        double slotHeight, const CollageImagePlacement& placement) {
    const Size drawn = drawSize(imageWidth, imageHeight, slotWidth, slotHeight, placement);
    const Point offset = centerOffset(placement, drawn.width, drawn.height, slotWidth, slotHeight);
    return Point{slotX + slotWidth * 0.5 + offset.x - drawn.width * 0.5,
                 slotY + slotHeight * 0.5 + offset.y - drawn.height * 0.5};
}

CollageImagePlacement clamped(const CollageImagePlacement& placement) {
    return CollageImagePlacement(placement.zoom, placement.offsetX, placement.offsetY);
}

CollageImagePlacement panned(const CollageImagePlacement& placement, double dx, double dy, double imageWidth,
                             double imageHeight, double slotWidth, double slotHeight) {
    // The travel of the zoom as stored, before any clamping.
    const Point range = panRange(imageWidth, imageHeight, slotWidth, slotHeight, placement);
    constexpr double minimumTravel = 0.0001;
    const double offsetX = range.x > minimumTravel ? placement.offsetX + dx / range.x : placement.offsetX;
    const double offsetY = range.y > minimumTravel ? placement.offsetY + dy / range.y : placement.offsetY;
    return CollageImagePlacement(placement.zoom, offsetX, offsetY);
}

CollageImagePlacement zoomed(const CollageImagePlacement& placement, double magnification) {
    constexpr double minimumMagnification = 0.01;
    const double factor = magnification < minimumMagnification ? minimumMagnification : magnification;
    return CollageImagePlacement(placement.zoom * factor, placement.offsetX, placement.offsetY);
}

double fitZoom(double imageWidth, double imageHeight, double slotWidth, double slotHeight) {
    if (!allPositive(imageWidth, imageHeight, slotWidth, slotHeight)) {
        return 1;
    }
    const double horizontal = slotWidth / imageWidth;
    const double vertical = slotHeight / imageHeight;
    return std::min(horizontal, vertical) / std::max(horizontal, vertical);
}

} // namespace CollagePlacementMath

namespace CollageFillPolicy {

std::map<int, CollageImagePlacement> reassignPlacementsForTemplateChange(
    const std::map<int, CollageImagePlacement>& current, int newSlotCount) {
    return reassignForTemplateChange(current, newSlotCount);
}

} // namespace CollageFillPolicy

} // namespace tavrilune

std::size_t std::hash<tavrilune::CollageSlotImage>::operator()(
    const tavrilune::CollageSlotImage& image) const noexcept {
    // Presence and value of the record id, then the path.
    std::size_t seed = image.recordID ? std::hash<tavrilune::Uuid>()(*image.recordID) * 31 + 1 : 0;
    seed ^= std::hash<std::string>()(image.path) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}
