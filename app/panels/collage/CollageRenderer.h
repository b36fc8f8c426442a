#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRectF>

#include "core/collage/CollageLayout.h"
#include "core/collage/CollageStyle.h"
#include "core/collage/CollageTemplate.h"
#include "core/support/ParallelPieces.h"

class QPainter;

namespace tavrilune::CollageRenderer {

// The sRGB colour a style colour stands for. Stored components may lie outside 0...1;
// each is clamped, since Qt would make such a colour extended RGB.
QColor color(const CollageColorRGBA& color);

// Draws the whole image at the placement's size and position in `rect`; the caller
// clips. The preview draws its slots and background image with it too.
void drawPlaced(QPainter& painter, const QImage& image, const QRectF& rect, const CollageImagePlacement& placement);

// One slot: its image (when there is one) clipped to the slot's outline, then the
// style's border inside that outline. `radius` and `border` are in the painter's units.
void drawSlot(QPainter& painter, const CollageLaidOutSlot& slot, const QImage* image,
              const CollageImagePlacement& placement, double radius, double border, const QColor& borderColor);

// The collage at its export size as an 8-bit RGBA PNG with straight alpha: whatever the
// style and the images leave unpainted stays transparent. `images` and `placements`
// are keyed by slot id; ids the template lacks are ignored, and a slot without a
// placement shows its image centred, just covering it. None when the canvas cannot be
// allocated or the encoder fails. Draws on images only, so it runs on any thread;
// `pieces` spreads the encoding over the pool.
std::optional<std::vector<std::uint8_t>> renderPNG(const CollageTemplate& collageTemplate,
                                                   const std::map<int, QImage>& images,
                                                   const std::map<int, CollageImagePlacement>& placements,
                                                   const CollageStyle& style,
                                                   const std::optional<QImage>& backgroundImage,
                                                   CollageExportScale scale,
                                                   const ParallelPieces& pieces = ParallelPieces());

} // namespace tavrilune::CollageRenderer
