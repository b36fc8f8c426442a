#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/capture/PickedColor.h"
#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/support/Geometry.h"

namespace tavrilune {

// A read-only view of an image's stored pixels, rows counting down from the top edge.
// The caller keeps the bytes alive while the view is used.
struct PixelBufferView {
    // Where the alpha byte sits and whether the colour bytes are premultiplied by it.
    enum class AlphaInfo {
        none,
        premultipliedLast,
        premultipliedFirst,
        last,
        first,
        noneSkipLast,
        noneSkipFirst,
        alphaOnly
    };
    enum class ByteOrder { defaultOrder, big16, big32, little16, little32 };
    enum class ColorModel { monochrome, rgb, other };

    // The colour space the stored values are in, as far as sampling needs to know it.
    struct ColorSpace {
        ColorModel model = ColorModel::rgb;
        bool isSRGB = false;

        friend bool operator==(const ColorSpace&, const ColorSpace&) = default;
    };

    std::int64_t width = 0;
    std::int64_t height = 0;
    std::size_t bytesPerRow = 0;
    int bitsPerPixel = 32;
    int bitsPerComponent = 8;
    AlphaInfo alphaInfo = AlphaInfo::premultipliedFirst;
    ByteOrder byteOrder = ByteOrder::little32;
    // Values that need a decode array to be read are left to the drawing fallback.
    bool hasDecode = false;
    std::span<const std::uint8_t> bytes;
    // Absent when the image carries no colour space.
    std::optional<ColorSpace> colorSpace;
};

// Reading the sRGB colour of one pixel of a frozen screen image.
namespace PickedColorSampling {

// Straight channels in the source space, in its model's order (red, green, blue, alpha
// for RGB; grey, alpha for monochrome) → the colour's sRGB red, green and blue in
// 0...1, or nothing when it cannot be matched. It stands for the space it is given with.
using ColorConversion = std::function<std::optional<std::array<double, 3>>(std::span<const double> components,
                                                                           PixelBufferView::ColorModel model)>;
// For a pixel whose stored form cannot be read here: its straight sRGB red, green, blue
// and alpha in 0...1, already converted from the image's colour space, or nothing.
using DrawingFallback = std::function<std::optional<std::array<double, 4>>(std::int64_t x, std::int64_t y)>;

struct PixelCoordinate {
    std::int64_t x = 0;
    std::int64_t y = 0;

    friend bool operator==(const PixelCoordinate&, const PixelCoordinate&) = default;
};

// The image pixel that shows a screen point (desktop points, y up) of a screen whose
// frame the image fills. A point off the frame maps to the nearest edge pixel; an empty
// image, a frame of 0.5 points or less, or a non-finite point maps to none.
std::optional<PixelCoordinate> pixelCoordinate(std::int64_t imageWidth, std::int64_t imageHeight,
                                               const ScreenshotRect& screenFrame, Point point);

// The sRGB colour of pixel (x, y), clamped into the image. The colour space is the given
// one, else the image's own; values in sRGB, or in no known space, are taken as they are.
std::optional<PickedColor> samplePixel(const PixelBufferView& image, std::int64_t x, std::int64_t y,
                                       const std::optional<PixelBufferView::ColorSpace>& sourceColorSpace,
                                       const ColorConversion& convert, const DrawingFallback& fallback);

// pixelCoordinate, then samplePixel.
std::optional<PickedColor> sample(const PixelBufferView& image, const ScreenshotRect& screenFrame, Point point,
                                  const std::optional<PixelBufferView::ColorSpace>& sourceColorSpace,
                                  const ColorConversion& convert, const DrawingFallback& fallback);

inline constexpr int loupeSide = 9;

// What the picker shows for a pointer position: the colour under it and the loupe, 9 rows
// of 9 from the top row down, each left to right, centred on that pixel (entry 40).
struct Preview {
    std::optional<PickedColor> color;
    // Empty when the point maps to no pixel; cells that sample nothing are black, and
    // cells past the image's edge repeat the edge pixel.
    std::vector<PickedColor> loupePixels;

    friend bool operator==(const Preview&, const Preview&) = default;
};

Preview preview(const PixelBufferView& image, const ScreenshotRect& screenFrame, Point point,
                const ColorConversion& convert, const DrawingFallback& fallback);

} // namespace PickedColorSampling

} // namespace tavrilune
