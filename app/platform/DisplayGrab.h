#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QImage>

#include "app/platform/ScreenGrabber.h"
#include "core/diagnostics/DiagnosticLog.h"

namespace tavrilune {

// The order of one screen grab, the same whatever reads the pixels: the fast path
// first, the plain path only when that gave no image, then the display's colour tag.
namespace DisplayGrab {

// What one way of reading a screen gave: an image, or the reason there is none (empty
// when the path simply had nothing to give).
struct Read {
    std::optional<QImage> image;
    std::string failure;
};

class Path {
public:
    virtual ~Path() = default;
    virtual Read read(const CaptureScreen& screen) = 0;
};

using LogSink = std::function<void(DiagnosticLogLevel, std::string_view message)>;
// The display's ICC profile, if it has one.
using ProfileSource = std::function<std::optional<QByteArray>(const CaptureScreen&)>;

// Logs each image obtained, and a failure of the plain path. A screen without a display
// identifier gives nothing, without a line.
std::optional<QImage> captureDisplay(const CaptureScreen& screen, Path& primary, Path& fallback,
                                     const ProfileSource& profile, const LogSink& log);

// The image tagged with the profile's colour space, its pixels untouched; the image as
// it was when it already carries a profile, or the profile is missing, invalid or not RGB.
QImage imageWithDisplayColorSpace(QImage image, const std::optional<QByteArray>& iccProfile);

// Shortest form that reads back the same, with at least one decimal: "2.0", "1.5".
std::string scaleText(double scale);

} // namespace DisplayGrab

} // namespace tavrilune
