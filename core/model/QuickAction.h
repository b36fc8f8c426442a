#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/HistoryQuery.h"
#include "core/model/HotKey.h"
#include "core/support/Json.h"
#include "core/support/RawValue.h"
#include "core/support/Uuid.h"

namespace tavrilune {

// What a quick-action hot key does with the record it points at.
enum class QuickAction { paste, pin, download };

std::string_view rawValue(QuickAction action);
template <>
std::optional<QuickAction> fromRawValue<QuickAction>(std::string_view raw);
// Every action, in the order the settings panel offers them.
const std::array<QuickAction, 3>& allQuickActions();
std::string_view title(QuickAction action);

// Which history a quick action's position counts in.
enum class QuickActionSource { all, text, image, favorites };

std::string_view rawValue(QuickActionSource source);
template <>
std::optional<QuickActionSource> fromRawValue<QuickActionSource>(std::string_view raw);
// Every source, in the order the settings panel offers them.
const std::array<QuickActionSource, 4>& allQuickActionSources();
std::string_view title(QuickActionSource source);
// The record kinds the source counts; favourites are restricted by the query's
// favourites-only flag instead.
HistoryQuery::Kind historyKind(QuickActionSource source);

// Both encode as their raw value; any other string is a decoding error.
JsonValue toJson(QuickAction action);
template <>
QuickAction fromJson<QuickAction>(const JsonValue& value);
JsonValue toJson(QuickActionSource source);
template <>
QuickActionSource fromJson<QuickActionSource>(const JsonValue& value);

// One action on the record at `position` (1 = newest) of `source`, behind a global hot
// key. Built without checks; only decoding insists on positions 1 to 5. Lists of
// bindings keep their order: the first match wins wherever they are searched.
struct QuickActionBinding {
    Uuid id;
    QuickAction action = QuickAction::paste;
    QuickActionSource source = QuickActionSource::all;
    std::int64_t position = 1;
    HotKey hotKey = HotKey::unset();

    // For example "粘贴 · 全部 · 第 1 项".
    std::string title() const;

    // The one-record page that holds the record this binding points at; an empty page
    // means the source has fewer records than `position`.
    HistoryQuery historyQuery() const;

    // The key of the first paste binding for this source and position that has one
    // assigned, else HotKey::unset().
    static HotKey pasteHotKey(QuickActionSource source, std::int64_t position,
                              const std::vector<QuickActionBinding>& bindings);

    // The fifteen factory bindings, equal to migrating({}, {}).
    static const std::vector<QuickActionBinding>& defaults();

    // Fifteen bindings from the older per-position keys: paste from the whole history,
    // paste from the favourites, then pin from the whole history (unassigned), five
    // positions each. The ids are fixed, so a binding keeps its id whichever way it
    // came about.
    static std::vector<QuickActionBinding> migrating(const std::vector<HotKey>& history,
                                                     const std::vector<HotKey>& favorites);

    friend bool operator==(const QuickActionBinding&, const QuickActionBinding&) = default;
};

// {"action", "hotKey", "id", "position", "source"}; every key is required and the
// position must lie in 1 to 5.
JsonValue toJson(const QuickActionBinding& binding);
template <>
QuickActionBinding fromJson<QuickActionBinding>(const JsonValue& value);

} // namespace tavrilune
