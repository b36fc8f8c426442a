#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QColorTransform>
#include <QImage>

#include "core/capture/PickedColorSampling.h"

namespace tavrilune {

// Reads the colour picker's colours out of one frozen screen image: the stored pixels in
// place where their layout allows, else a one-pixel copy as float RGBA, both converted
// from the image's colour space to sRGB. Made once per image; main thread.
class ScreenshotColorSampler {
public:
    explicit ScreenshotColorSampler(QImage image);
    ScreenshotColorSampler(const ScreenshotColorSampler&) = delete;
    ScreenshotColorSampler& operator=(const ScreenshotColorSampler&) = delete;

    // The image it reads; sharing its pixels with the caller's copy.
    const QImage& image() const { return image_; }

    // The colour under `point` (desktop points) of an image that fills `frame`, and the
    // loupe around it.
    PickedColorSampling::Preview preview(const ScreenshotRect& frame, Point point) const;

private:
    std::optional<std::array<double, 3>> toSRGB(double red, double green, double blue) const;
    std::optional<std::array<double, 4>> drawnPixel(std::int64_t x, std::int64_t y) const;

    QImage image_;
    PixelBufferView view_;
    // None for an untagged or sRGB image: its values are taken as they are.
    std::optional<QColorTransform> toSRGB_;
    PickedColorSampling::ColorConversion convert_;
    PickedColorSampling::DrawingFallback fallback_;
};

} // namespace tavrilune
