#include "core/capture/ScreenshotStrokeWidth.h"

namespace tavrilune {

int rawValue(ScreenshotStrokeWidth width) { return static_cast<int>(width); }

template <>
std::optional<ScreenshotStrokeWidth> fromIntegerRawValue<ScreenshotStrokeWidth>(long long raw) {
    for (const ScreenshotStrokeWidth width : allScreenshotStrokeWidths) {
        if (rawValue(width) == raw) {
            return width;
        }
    }
    return std::nullopt;
}

double normalizedWidth(ScreenshotStrokeWidth width) {
    switch (width) {
    case ScreenshotStrokeWidth::thin: return 0.006;
    case ScreenshotStrokeWidth::regular: return 0.012;
    case ScreenshotStrokeWidth::medium: return 0.018;
    case ScreenshotStrokeWidth::thick: return 0.028;
    case ScreenshotStrokeWidth::bold: return 0.04;
    }
    return 0.012;
}

std::string_view title(ScreenshotStrokeWidth width) {
    switch (width) {
    case ScreenshotStrokeWidth::thin: return "细";
    case ScreenshotStrokeWidth::regular: return "中";
    case ScreenshotStrokeWidth::medium: return "中粗";
    case ScreenshotStrokeWidth::thick: return "粗";
    case ScreenshotStrokeWidth::bold: return "特粗";
    }
    return "中";
}

std::optional<ScreenshotStrokeWidth> next(ScreenshotStrokeWidth width) {
    return fromIntegerRawValue<ScreenshotStrokeWidth>(rawValue(width) + 1);
}

std::optional<ScreenshotStrokeWidth> previous(ScreenshotStrokeWidth width) {
    return fromIntegerRawValue<ScreenshotStrokeWidth>(rawValue(width) - 1);
}

} // namespace tavrilune
