#include "core/capture/ScreenshotToolbarIcon.h"

namespace tavrilune {

namespace {

using Icon = ScreenshotToolbarIcon;

constexpr RawValueTable<Icon, 23> kIconRawValues{{
    {Icon::line, "line"},
    {Icon::pen, "pen"},
    {Icon::rectangle, "rectangle"},
    {Icon::arrow, "arrow"},
    {Icon::mosaic, "mosaic"},
    {Icon::text, "text"},
    {Icon::colorPicker, "colorPicker"},
    {Icon::undo, "undo"},
    {Icon::redo, "redo"},
    {Icon::download, "download"},
    {Icon::record, "record"},
    {Icon::scrollingCapture, "scrollingCapture"},
    {Icon::ocr, "ocr"},
    {Icon::pin, "pin"},
    {Icon::copy, "copy"},
    {Icon::cancel, "cancel"},
    {Icon::textSize, "textSize"},
    {Icon::mosaicSize, "mosaicSize"},
    {Icon::strokeWidth, "strokeWidth"},
    {Icon::cornerRadius, "cornerRadius"},
    {Icon::rectangleCornerRadius, "rectangleCornerRadius"},
    {Icon::contentPadding, "contentPadding"},
    {Icon::shadow, "shadow"},
}};

// Three symbols serve two icons each: a tool and the chip of its size.
constexpr RawValueTable<Icon, 23> kSystemNames{{
    {Icon::line, "minus"},
    {Icon::pen, "pencil"},
    {Icon::rectangle, "rectangle"},
    {Icon::arrow, "arrow.up.right"},
    {Icon::mosaic, "square.grid.3x3.fill"},
    {Icon::text, "textformat"},
    {Icon::colorPicker, "eyedropper"},
    {Icon::undo, "arrow.uturn.backward"},
    {Icon::redo, "arrow.uturn.forward"},
    {Icon::download, "square.and.arrow.down"},
    {Icon::record, "record.circle"},
    {Icon::scrollingCapture, "arrow.up.and.down"},
    {Icon::ocr, "text.viewfinder"},
    {Icon::pin, "pin.fill"},
    {Icon::copy, "doc.on.clipboard"},
    {Icon::cancel, "xmark"},
    {Icon::textSize, "textformat"},
    {Icon::mosaicSize, "square.grid.3x3.fill"},
    {Icon::strokeWidth, "minus"},
    {Icon::cornerRadius, "button.roundedtop.horizontal"},
    {Icon::rectangleCornerRadius, "square.roundedcorner"},
    {Icon::contentPadding, "arrow.left.and.right"},
    {Icon::shadow, "shadow"},
}};

} // namespace

std::string_view rawValue(ScreenshotToolbarIcon icon) { return rawValueIn(kIconRawValues, icon); }

template <>
std::optional<ScreenshotToolbarIcon> fromRawValue<ScreenshotToolbarIcon>(std::string_view raw) {
    return caseWithRawValue(kIconRawValues, raw);
}

const std::array<ScreenshotToolbarIcon, 23>& allScreenshotToolbarIcons() {
    static constexpr std::array<ScreenshotToolbarIcon, 23> icons = casesIn(kIconRawValues);
    return icons;
}

std::string_view systemName(ScreenshotToolbarIcon icon) { return rawValueIn(kSystemNames, icon); }

} // namespace tavrilune
