#include "core/history/HistoryCardPresentation.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/history/ClipboardGroupColors.h"
#include "core/model/TodoRowPresentation.h"
#include "core/support/Text.h"

namespace tavrilune::HistoryCardPresentation {

namespace {

// A future due date on a card leaves the year out: "3月5日".
constexpr std::string_view kFutureDueSkeleton = "MMMd";

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// "scheme:" as URLs write it: a letter, then letters, digits, "+", "-" and ".".
std::optional<std::size_t> schemeLength(std::string_view url) {
    if (url.empty() || !isAsciiLetter(url.front())) {
        return std::nullopt;
    }
    for (std::size_t index = 1; index < url.size(); ++index) {
        const char c = url[index];
        if (c == ':') {
            return index;
        }
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Registered-name characters: unreserved, sub-delimiters and well-formed "%HH"; bytes
// beyond ASCII are taken as an internationalised name.
bool isWellFormedHost(std::string_view host) {
    for (std::size_t index = 0; index < host.size(); ++index) {
        const auto c = static_cast<unsigned char>(host[index]);
        if (c == '%') {
            if (index + 2 >= host.size() || !Text::hexDigitValue(host[index + 1]) ||
                !Text::hexDigitValue(host[index + 2])) {
                return false;
            }
            index += 2;
            continue;
        }
        if (c >= 0x80 || isAsciiLetter(static_cast<char>(c)) || isAsciiDigit(static_cast<char>(c)) ||
            std::string_view("-._~!$&'()*+,;=").find(static_cast<char>(c)) != std::string_view::npos) {
            continue;
        }
        return false;
    }
    return true;
}

std::string lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1));
}

std::string recordLabel(const ClipboardRecord& record) {
    return std::string(record.isFavorite() ? "已收藏，" : "") + std::string(kindTitle(record.kind)) + "，" +
           record.preview;
}

ThemePaletteRole kindTint(ClipboardKind kind) {
    switch (kind) {
    case ClipboardKind::text: return ThemePaletteRole::kindText;
    case ClipboardKind::link: return ThemePaletteRole::kindLink;
    case ClipboardKind::image: return ThemePaletteRole::kindImage;
    case ClipboardKind::file: return ThemePaletteRole::accentSecondary;
    }
    return ThemePaletteRole::kindText;
}

ThemePaletteRole dueAccent(const TodoItem& todo, TodoDueState due) {
    switch (due) {
    case TodoDueState::today: return ThemePaletteRole::warning;
    case TodoDueState::overdue: return ThemePaletteRole::danger;
    case TodoDueState::future: return ThemePaletteRole::textMuted;
    case TodoDueState::none: break;
    }
    return todo.priority == TodoPriority::high ? ThemePaletteRole::danger : ThemePaletteRole::textMuted;
}

} // namespace

std::string_view kindTitle(ClipboardKind kind) {
    switch (kind) {
    case ClipboardKind::text: return "文本";
    case ClipboardKind::link: return "链接";
    case ClipboardKind::image: return "图片";
    case ClipboardKind::file: return "文件";
    }
    return "文本";
}

std::string accessibilityLabel(const HistoryPanelItem& item) {
    if (const ClipboardRecord* record = item.asRecord()) {
        return recordLabel(*record);
    }
    if (const HistoryPanelItem::Member* member = item.asMember()) {
        return recordLabel(member->record);
    }
    if (const TodoItem* todo = item.asTodo()) {
        return std::string("待办，") + (todo->isCompleted ? "已完成" : "未完成") + "，" + todo->title;
    }
    if (const QRCodeRecord* code = item.asQRCode()) {
        return "二维码，" + code->content;
    }
    const ClipboardGroupSummary& summary = *item.asGroup();
    return fmt::format("收藏夹，{}，{} 条", summary.group.name, summary.memberCount);
}

PanelTint panelTint(const HistoryPanelItem& item) {
    if (const std::optional<ClipboardRecord> record = item.record()) {
        return kindTint(record->kind);
    }
    if (item.asTodo()) {
        return ThemePaletteRole::success;
    }
    if (item.asQRCode()) {
        return ThemePaletteRole::qrTint;
    }
    return ClipboardGroupColors::color(item.asGroup()->group.colorIndex);
}

std::optional<std::string> linkHost(std::string_view urlString) {
    const std::optional<std::size_t> scheme = schemeLength(urlString);
    if (!scheme || urlString.substr(*scheme + 1, 2) != "//") {
        return std::nullopt;
    }
    std::string_view authority = urlString.substr(*scheme + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    if (host.starts_with('[')) {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = host.substr(0, close + 1);
    } else {
        host = host.substr(0, host.find(':'));
        if (!isWellFormedHost(host)) {
            return std::nullopt;
        }
    }
    if (host.empty() || host == "[]") {
        return std::nullopt;
    }
    return std::string(host);
}

std::string fileName(const ClipboardRecord& record) {
    const std::vector<std::string> paths = record.filePaths();
    return lastPathComponent(paths.empty() ? std::string_view(record.preview) : std::string_view(paths.front()));
}

std::optional<TodoDueStatus> todoDueStatus(const TodoItem& todo, Date now, const Calendar& calendar) {
    if (todo.isCompleted) {
        return TodoDueStatus{"已完成", "", ThemePaletteRole::success};
    }
    const TodoDueState due = todo.dueState(now, calendar);
    const std::optional<TodoRowPresentation::DueStatus> status =
        openTodoDueStatus(todo, due, calendar, kFutureDueSkeleton);
    if (!status) {
        return std::nullopt;
    }
    return TodoDueStatus{status->title, status->symbol, dueAccent(todo, due)};
}

MembershipStripe membershipStripe(std::span<const std::int64_t> colorIndexes) {
    MembershipStripe stripe;
    const std::size_t shown = std::min(colorIndexes.size(), MembershipStripe::maximumBars);
    for (std::size_t index = 0; index < shown; ++index) {
        stripe.bars.push_back(ClipboardGroupColors::color(colorIndexes[index]));
    }
    if (shown < colorIndexes.size()) {
        stripe.overflowText = fmt::format("+{}", colorIndexes.size() - shown);
    }
    return stripe;
}

namespace GroupMosaic {

std::size_t tileCount(const ClipboardGroupSummary& summary) {
    return std::min(summary.previewRecords.size(), maximumTiles);
}

double tileHeight(std::size_t tileCount) { return tileCount < 3 ? 72 : 42; }

} // namespace GroupMosaic

} // namespace tavrilune::HistoryCardPresentation
