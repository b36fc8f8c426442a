#include "app/capture/session/ScreenshotColorSampler.h"

#include <QColorSpace>
#include <QSysInfo>

namespace tavrilune {

namespace {

using AlphaInfo = PixelBufferView::AlphaInfo;
using ByteOrder = PixelBufferView::ByteOrder;

constexpr bool kLittleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;

bool isSRGB(const QColorSpace& space) {
    return space.primaries() == QColorSpace::Primaries::SRgb &&
           space.transferFunction() == QColorSpace::TransferFunction::SRgb;
}

// The byte layout of the 8-bit formats the sampler reads in place; every other format
// is left to the one-pixel copy (a component size of 0 reads nothing).
void describeLayout(QImage::Format format, PixelBufferView& view) {
    view.bitsPerComponent = 8;
    view.bitsPerPixel = 32;
    // Qt's 32-bit ARGB formats are native-endian words; the 8888 ones are bytes in order.
    const ByteOrder word = kLittleEndian ? ByteOrder::little32 : ByteOrder::big32;
    switch (format) {
    case QImage::Format_RGB32:
        view.alphaInfo = AlphaInfo::noneSkipFirst;
        view.byteOrder = word;
        return;
    case QImage::Format_ARGB32:
        view.alphaInfo = AlphaInfo::first;
        view.byteOrder = word;
        return;
    case QImage::Format_ARGB32_Premultiplied:
        view.alphaInfo = AlphaInfo::premultipliedFirst;
        view.byteOrder = word;
        return;
    case QImage::Format_RGBX8888:
        view.alphaInfo = AlphaInfo::noneSkipLast;
        view.byteOrder = ByteOrder::big32;
        return;
    case QImage::Format_RGBA8888:
        view.alphaInfo = AlphaInfo::last;
        view.byteOrder = ByteOrder::big32;
        return;
    case QImage::Format_RGBA8888_Premultiplied:
        view.alphaInfo = AlphaInfo::premultipliedLast;
        view.byteOrder = ByteOrder::big32;
        return;
    case QImage::Format_RGB888:
        view.alphaInfo = AlphaInfo::none;
        view.bitsPerPixel = 24;
        view.byteOrder = ByteOrder::defaultOrder;
        return;
    default: view.bitsPerComponent = 0; return;
    }
}

} // namespace

ScreenshotColorSampler::ScreenshotColorSampler(QImage image) : image_(std::move(image)) {
    view_.width = image_.width();
    view_.height = image_.height();
    view_.bytesPerRow = static_cast<std::size_t>(image_.bytesPerLine());
    describeLayout(image_.format(), view_);
    // constBits() reads the shared pixels without detaching them.
    if (!image_.isNull()) {
        view_.bytes = {image_.constBits(), static_cast<std::size_t>(image_.sizeInBytes())};
    }
    const QColorSpace space = image_.colorSpace();
    if (space.isValid()) {
        view_.colorSpace = PixelBufferView::ColorSpace{PixelBufferView::ColorModel::rgb, isSRGB(space)};
        if (!isSRGB(space)) {
            toSRGB_ = space.transformationToColorSpace(QColorSpace(QColorSpace::SRgb));
        }
    }
    convert_ = [this](std::span<const double> components,
                      PixelBufferView::ColorModel model) -> std::optional<std::array<double, 3>> {
        if (model != PixelBufferView::ColorModel::rgb || components.size() < 3) {
            return std::nullopt;
        }
        return toSRGB(components[0], components[1], components[2]);
    };
    fallback_ = [this](std::int64_t x, std::int64_t y) { return drawnPixel(x, y); };
}

std::optional<std::array<double, 3>> ScreenshotColorSampler::toSRGB(double red, double green, double blue) const {
    if (!toSRGB_) {
        return std::nullopt;
    }
    const QColor mapped = toSRGB_->map(QColor::fromRgbF(float(red), float(green), float(blue)));
    return std::array<double, 3>{mapped.redF(), mapped.greenF(), mapped.blueF()};
}

// A format conversion keeps the values in the image's own space, so a tagged image's
// colour is converted here: the sampling rules convert nothing after this step.
std::optional<std::array<double, 4>> ScreenshotColorSampler::drawnPixel(std::int64_t x, std::int64_t y) const {
    const QImage pixel =
        image_.copy(static_cast<int>(x), static_cast<int>(y), 1, 1).convertToFormat(QImage::Format_RGBA32FPx4);
    if (pixel.isNull()) {
        return std::nullopt;
    }
    const auto* channels = reinterpret_cast<const float*>(pixel.constScanLine(0));
    std::array<double, 4> straight{channels[0], channels[1], channels[2], channels[3]};
    if (const auto converted = toSRGB(straight[0], straight[1], straight[2])) {
        straight[0] = (*converted)[0];
        straight[1] = (*converted)[1];
        straight[2] = (*converted)[2];
    }
    return straight;
}

PickedColorSampling::Preview ScreenshotColorSampler::preview(const ScreenshotRect& frame, Point point) const {
    return PickedColorSampling::preview(view_, frame, point, convert_, fallback_);
}

} // namespace tavrilune
