#include "app/platform/DisplayGrab.h"

#include <charconv>
#include <cmath>

#include <QColorSpace>

namespace tavrilune::DisplayGrab {

namespace {

std::string sizeText(const QImage& image) {
    return std::to_string(image.width()) + "x" + std::to_string(image.height());
}

} // namespace

std::optional<QImage> captureDisplay(const CaptureScreen& screen, Path& primary, Path& fallback,
                                     const ProfileSource& profile, const LogSink& log) {
    if (!screen.displayIdentifier) {
        return std::nullopt;
    }
    const std::string scale = scaleText(screen.screen.backingScale);
    Read read = primary.read(screen);
    if (read.image) {
        log(DiagnosticLogLevel::info, "capture quartz size=" + sizeText(*read.image) + " scale=" + scale);
    } else {
        read = fallback.read(screen);
        if (!read.image) {
            if (!read.failure.empty()) {
                log(DiagnosticLogLevel::warn, "sck capture failed=" + read.failure);
            }
            return std::nullopt;
        }
        const auto points = std::to_string(std::lround(screen.screen.frame.width)) + "x" +
                            std::to_string(std::lround(screen.screen.frame.height));
        log(DiagnosticLogLevel::info,
            "capture sck size=" + sizeText(*read.image) + " scale=" + scale + " points=" + points);
    }
    return imageWithDisplayColorSpace(std::move(*read.image), profile(screen));
}

QImage imageWithDisplayColorSpace(QImage image, const std::optional<QByteArray>& iccProfile) {
    if (image.colorSpace().isValid() && !image.colorSpace().iccProfile().isEmpty()) {
        return image;
    }
    if (!iccProfile || iccProfile->isEmpty()) {
        return image;
    }
    const QColorSpace space = QColorSpace::fromIccProfile(*iccProfile);
    if (!space.isValid()) {
        return image;
    }
    // Only the tag changes; the pixels stay as the display shows them.
    image.setColorSpace(space);
    return image;
}

std::string scaleText(double scale) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, scale);
    std::string text(buffer, result.ptr);
    if (std::isfinite(scale) && text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

} // namespace tavrilune::DisplayGrab
