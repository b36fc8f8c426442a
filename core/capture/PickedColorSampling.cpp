#include "core/capture/PickedColorSampling.h"

#include <algorithm>
#include <cmath>

#include "core/support/SaturatingMath.h"

namespace tavrilune::PickedColorSampling {
namespace {

using AlphaInfo = PixelBufferView::AlphaInfo;
using ByteOrder = PixelBufferView::ByteOrder;
using ColorModel = PixelBufferView::ColorModel;

// One stored pixel: four 8-bit channels, the colour ones possibly premultiplied.
struct EncodedPixel {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    bool premultiplied = false;
};

struct StraightChannels {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
};

std::int64_t clampedIndex(std::int64_t value, std::int64_t size) {
    return std::clamp<std::int64_t>(value, 0, size - 1);
}

bool isLastFamily(AlphaInfo info) {
    return info == AlphaInfo::premultipliedLast || info == AlphaInfo::last || info == AlphaInfo::noneSkipLast;
}

bool isFirstFamily(AlphaInfo info) {
    return info == AlphaInfo::premultipliedFirst || info == AlphaInfo::first || info == AlphaInfo::noneSkipFirst;
}

// The pixel as stored, for the 8-bit layouts that can be read directly; nothing for the
// rest, which the drawing fallback handles.
std::optional<EncodedPixel> readEncodedPixel(const PixelBufferView& image, std::int64_t px, std::int64_t py) {
    if (image.bitsPerComponent != 8 || image.hasDecode || image.bytes.empty()) {
        return std::nullopt;
    }
    if (image.bitsPerPixel != 24 && image.bitsPerPixel != 32) {
        return std::nullopt;
    }
    const std::int64_t bytesPerPixel = image.bitsPerPixel / 8;
    const std::int64_t rowBytes = SaturatingMath::toInt64(static_cast<double>(image.bytesPerRow));
    const std::int64_t offset =
        SaturatingMath::add(SaturatingMath::multiply(py, rowBytes), SaturatingMath::multiply(px, bytesPerPixel));
    if (offset < 0 || offset > static_cast<std::int64_t>(image.bytes.size()) - bytesPerPixel) {
        return std::nullopt;
    }
    const std::uint8_t* p = image.bytes.data() + offset;
    const AlphaInfo info = image.alphaInfo;

    if (image.bitsPerPixel == 24) {
        if (info != AlphaInfo::none) {
            return std::nullopt;
        }
        return EncodedPixel{p[0], p[1], p[2], 255, false};
    }
    const bool little = image.byteOrder == ByteOrder::little32;
    if (isLastFamily(info)) {
        const std::uint8_t alpha = little ? p[0] : p[3];
        return EncodedPixel{little ? p[3] : p[0], little ? p[2] : p[1], little ? p[1] : p[2],
                            info == AlphaInfo::noneSkipLast ? std::uint8_t{255} : alpha,
                            info == AlphaInfo::premultipliedLast};
    }
    if (isFirstFamily(info)) {
        const std::uint8_t alpha = little ? p[3] : p[0];
        return EncodedPixel{little ? p[2] : p[1], little ? p[1] : p[2], little ? p[0] : p[3],
                            info == AlphaInfo::noneSkipFirst ? std::uint8_t{255} : alpha,
                            info == AlphaInfo::premultipliedFirst};
    }
    // 32 bits without alpha, or alpha alone.
    return std::nullopt;
}

StraightChannels straightChannels(const EncodedPixel& pixel) {
    if (pixel.alpha == 0) {
        return {};
    }
    const double alpha = pixel.alpha / 255.0;
    const double unpremultiply = pixel.premultiplied ? 1 / alpha : 1;
    const auto channel = [&](std::uint8_t value) { return std::min(value / 255.0 * unpremultiply, 1.0); };
    return StraightChannels{channel(pixel.red), channel(pixel.green), channel(pixel.blue), alpha};
}

std::int64_t quantize(double value) {
    if (!std::isfinite(value) || value <= 0) {
        return 0;
    }
    return std::clamp<std::int64_t>(SaturatingMath::rounded(std::min(value, 1.0) * 255), 0, 255);
}

std::optional<PickedColor> convertToSRGB(const StraightChannels& channels, ColorModel model,
                                         const ColorConversion& convert) {
    std::optional<std::array<double, 3>> matched;
    if (model == ColorModel::rgb) {
        const std::array<double, 4> components{channels.red, channels.green, channels.blue, channels.alpha};
        matched = convert(components, model);
    } else if (model == ColorModel::monochrome) {
        const std::array<double, 2> components{channels.red, channels.alpha};
        matched = convert(components, model);
    }
    if (!matched) {
        return std::nullopt;
    }
    return PickedColor{quantize((*matched)[0]), quantize((*matched)[1]), quantize((*matched)[2])};
}

// The fallback draws into sRGB already; its channels come back straight.
std::optional<PickedColor> sampleByDrawing(std::int64_t px, std::int64_t py, const DrawingFallback& fallback) {
    const auto drawn = fallback(px, py);
    if (!drawn) {
        return std::nullopt;
    }
    const auto [red, green, blue, alpha] = *drawn;
    if (!(alpha > 0)) {
        return PickedColor{0, 0, 0};
    }
    return PickedColor{quantize(red), quantize(green), quantize(blue)};
}

} // namespace

std::optional<PixelCoordinate> pixelCoordinate(std::int64_t imageWidth, std::int64_t imageHeight,
                                               const ScreenshotRect& screenFrame, Point point) {
    const ScreenshotRect frame = screenFrame.standardized();
    if (imageWidth < 1 || imageHeight < 1 || !(frame.width > 0.5) || !(frame.height > 0.5)) {
        return std::nullopt;
    }
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
        return std::nullopt;
    }
    const double width = static_cast<double>(imageWidth);
    const double height = static_cast<double>(imageHeight);
    // Image rows count down from the top while screen y counts up. Clamping in double
    // keeps far-off points away from an out-of-range integer conversion.
    const double px = std::floor(width / frame.width * (point.x - frame.minX()));
    const double py = std::floor(height / frame.height * (frame.maxY() - point.y));
    if (std::isnan(px) || std::isnan(py)) {
        return std::nullopt;
    }
    return PixelCoordinate{static_cast<std::int64_t>(std::clamp(px, 0.0, width - 1)),
                           static_cast<std::int64_t>(std::clamp(py, 0.0, height - 1))};
}

std::optional<PickedColor> samplePixel(const PixelBufferView& image, std::int64_t x, std::int64_t y,
                                       const std::optional<PixelBufferView::ColorSpace>& sourceColorSpace,
                                       const ColorConversion& convert, const DrawingFallback& fallback) {
    if (image.width < 1 || image.height < 1) {
        return std::nullopt;
    }
    const std::int64_t px = clampedIndex(x, image.width);
    const std::int64_t py = clampedIndex(y, image.height);
    const std::optional<PixelBufferView::ColorSpace> space = sourceColorSpace ? sourceColorSpace : image.colorSpace;

    const auto encoded = readEncodedPixel(image, px, py);
    if (!encoded) {
        return sampleByDrawing(px, py, fallback);
    }
    if (encoded->red == 0 && encoded->green == 0 && encoded->blue == 0) {
        return PickedColor{0, 0, 0};
    }
    const StraightChannels channels = straightChannels(*encoded);
    if (space && !space->isSRGB) {
        if (const auto converted = convertToSRGB(channels, space->model, convert)) {
            return converted;
        }
    }
    return PickedColor{quantize(channels.red), quantize(channels.green), quantize(channels.blue)};
}

std::optional<PickedColor> sample(const PixelBufferView& image, const ScreenshotRect& screenFrame, Point point,
                                  const std::optional<PixelBufferView::ColorSpace>& sourceColorSpace,
                                  const ColorConversion& convert, const DrawingFallback& fallback) {
    const auto pixel = pixelCoordinate(image.width, image.height, screenFrame, point);
    if (!pixel) {
        return std::nullopt;
    }
    return samplePixel(image, pixel->x, pixel->y, sourceColorSpace, convert, fallback);
}

Preview preview(const PixelBufferView& image, const ScreenshotRect& screenFrame, Point point,
                const ColorConversion& convert, const DrawingFallback& fallback) {
    const auto pixel = pixelCoordinate(image.width, image.height, screenFrame, point);
    if (!pixel) {
        return {};
    }
    constexpr int reach = loupeSide / 2;
    Preview result;
    result.loupePixels.reserve(loupeSide * loupeSide);
    for (int row = -reach; row <= reach; ++row) {
        for (int column = -reach; column <= reach; ++column) {
            const auto color = samplePixel(image, pixel->x + column, pixel->y + row, std::nullopt, convert, fallback);
            if (row == 0 && column == 0) {
                result.color = color;
            }
            result.loupePixels.push_back(color.value_or(PickedColor{0, 0, 0}));
        }
    }
    return result;
}

} // namespace tavrilune::PickedColorSampling
