#include "core/history/HistoryRecordColorInfo.h"

#include "core/capture/PickedColorParsing.h"

namespace tavrilune {

std::optional<HistoryRecordColorInfo> HistoryRecordColorInfo::of(const ClipboardRecord& record) {
    if (record.kind != ClipboardKind::text) {
        return std::nullopt;
    }
    const std::string& candidate = record.text ? *record.text : record.preview;
    if (candidate.size() > maximumByteCount) {
        return std::nullopt;
    }
    const std::optional<PickedColor> color = PickedColorParsing::parse(candidate);
    if (!color) {
        return std::nullopt;
    }
    const ThemeColor ink =
        PickedColorParsing::prefersDarkForeground(*color) ? ThemeColor::black(0.88) : ThemeColor::white(0.95);
    return HistoryRecordColorInfo{
        *color, {color->r / 255.0, color->g / 255.0, color->b / 255.0, 1}, ink, ink.opacity(0.72)};
}

} // namespace tavrilune
