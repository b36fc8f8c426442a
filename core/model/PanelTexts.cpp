#include "core/model/PanelTexts.h"

#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "core/support/Text.h"

namespace tavrilune {

namespace {

std::size_t filePathCount(const std::optional<std::string>& text) {
    if (!text) {
        return 0;
    }
    std::size_t count = 0;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const auto line = rest.substr(0, end);
        if (!line.empty()) {
            ++count;
        }
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    return count;
}

} // namespace

std::string panelCharacterCountText(const ClipboardRecord& record) {
    switch (record.kind) {
    case ClipboardKind::text:
    case ClipboardKind::link:
        return fmt::format("{} 个字符", Text::graphemeCount(record.text ? *record.text : record.preview));
    case ClipboardKind::image: return "图片";
    case ClipboardKind::file: return fmt::format("{} 个项目", filePathCount(record.text));
    }
    return {};
}

std::string panelRelativeAge(Date date, Date now) {
    const double age = now.secondsSince(date);
    // A non-finite age (a damaged date) reads like a fresh one rather than a nonsense count.
    if (!std::isfinite(age) || age < 60) {
        return "刚刚";
    }
    // Compared as doubles before any conversion: a damaged date far in the past must
    // not overflow an integer.
    const double minutes = std::trunc(age / 60);
    if (minutes <= 59) {
        return fmt::format("{} 分钟前", static_cast<int>(minutes));
    }
    const double hours = std::trunc(age / 3600);
    if (hours <= 23) {
        return fmt::format("{} 小时前", static_cast<int>(hours));
    }
    return fmt::format("{:.0f} 天前", std::trunc(age / 86400));
}

} // namespace tavrilune
