#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/history/HistoryPanelItem.h"
#include "core/theme/ThemeColor.h"
#include "core/theme/ThemePaletteRole.h"

// What the cards of the history surfaces show besides the items' own texts: titles,
// spoken labels, tints, a todo's due status, the folder stripe and mosaic. Pure.
namespace tavrilune::HistoryCardPresentation {

// "文本", "链接", "图片", "文件".
std::string_view kindTitle(ClipboardKind kind);

// The text a card is spoken as: "[已收藏，]<kind>，<preview>" for records and folder
// members, "待办，已完成|未完成，<title>", "二维码，<content>", "收藏夹，<name>，<n> 条".
std::string accessibilityLabel(const HistoryPanelItem& item);

// A card's identifying colour: a palette role that follows the theme, or a folder's
// own colour.
using PanelTint = std::variant<ThemePaletteRole, ThemeColor>;
PanelTint panelTint(const HistoryPanelItem& item);

// The host of a URL exactly as written, percent-encoding and letter case kept; nothing
// when the string is no absolute URL with an authority ("mailto:…") or its host is
// empty or malformed.
std::optional<std::string> linkHost(std::string_view urlString);

// The name a tile gives a file record: the last path component of its first path, else
// of its preview.
std::string fileName(const ClipboardRecord& record);

// The footer status of a todo card at `now`; none for an open, undated todo that is not
// of high priority.
struct TodoDueStatus {
    std::string text;
    // Empty: no glyph.
    std::string symbol;
    ThemePaletteRole accent = ThemePaletteRole::textMuted;

    friend bool operator==(const TodoDueStatus&, const TodoDueStatus&) = default;
};
std::optional<TodoDueStatus> todoDueStatus(const TodoItem& todo, Date now, const Calendar& calendar);

// The colour bars across the top of a record's card, one per folder it belongs to: at
// most three, then "+<left out>". No folders: nothing is drawn.
struct MembershipStripe {
    static constexpr std::size_t maximumBars = 3;

    std::vector<ThemeColor> bars;
    // Empty when every folder has its bar.
    std::string overflowText;

    friend bool operator==(const MembershipStripe&, const MembershipStripe&) = default;
};
MembershipStripe membershipStripe(std::span<const std::int64_t> colorIndexes);

// The mosaic of a folder card: its first four preview records in two columns, tall
// tiles for one or two of them and short ones for three or four.
namespace GroupMosaic {

inline constexpr std::size_t maximumTiles = 4;
inline constexpr std::size_t columns = 2;
inline constexpr double spacing = 4;

std::size_t tileCount(const ClipboardGroupSummary& summary);
double tileHeight(std::size_t tileCount);

} // namespace GroupMosaic

} // namespace tavrilune::HistoryCardPresentation
