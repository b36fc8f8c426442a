#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/support/RawValue.h"

namespace tavrilune {

// The icons of the capture toolbar and its option chips; each names a symbol of the
// program's symbol vocabulary.
enum class ScreenshotToolbarIcon {
    line,
    pen,
    rectangle,
    arrow,
    mosaic,
    text,
    colorPicker,
    undo,
    redo,
    download,
    record,
    scrollingCapture,
    ocr,
    pin,
    copy,
    cancel,
    textSize,
    mosaicSize,
    strokeWidth,
    cornerRadius,
    rectangleCornerRadius,
    contentPadding,
    shadow,
};

// The case's name, as the overlay's views name an icon.
std::string_view rawValue(ScreenshotToolbarIcon icon);
template <>
std::optional<ScreenshotToolbarIcon> fromRawValue<ScreenshotToolbarIcon>(std::string_view raw);
const std::array<ScreenshotToolbarIcon, 23>& allScreenshotToolbarIcons();

// The symbol the icon draws.
std::string_view systemName(ScreenshotToolbarIcon icon);

} // namespace tavrilune
