#include "core/model/QuickAction.h"

#include <algorithm>

#include <fmt/format.h>

namespace tavrilune {

namespace {

constexpr RawValueTable<QuickAction, 3> kActionRawValues{{
    {QuickAction::paste, "paste"},
    {QuickAction::pin, "pin"},
    {QuickAction::download, "download"},
}};
constexpr std::array<std::string_view, 3> kActionTitles = {"粘贴", "钉图", "下载"};
constexpr RawValueTable<QuickActionSource, 4> kSourceRawValues{{
    {QuickActionSource::all, "all"},
    {QuickActionSource::text, "text"},
    {QuickActionSource::image, "image"},
    {QuickActionSource::favorites, "favorites"},
}};
constexpr std::array<std::string_view, 4> kSourceTitles = {"全部", "文本", "图片", "收藏"};

constexpr std::int64_t kFirstPosition = 1;
constexpr std::int64_t kLastPosition = 5;
constexpr std::string_view kPositionOutOfRange = "快速操作序号必须在 1–5 之间";

// The fixed id of the n-th converted binding: n in decimal, zero-padded to twelve
// digits, as the last field of an otherwise zero UUID.
Uuid migratedBindingID(int n) {
    const std::string text = fmt::format("00000000-0000-0000-0000-{:012d}", n);
    return *Uuid::fromString(text);
}

} // namespace

std::string_view rawValue(QuickAction action) { return rawValueIn(kActionRawValues, action); }

template <>
std::optional<QuickAction> fromRawValue<QuickAction>(std::string_view raw) {
    return caseWithRawValue(kActionRawValues, raw);
}

const std::array<QuickAction, 3>& allQuickActions() {
    static constexpr std::array<QuickAction, 3> actions = casesIn(kActionRawValues);
    return actions;
}

std::string_view title(QuickAction action) { return kActionTitles[static_cast<std::size_t>(action)]; }

std::string_view rawValue(QuickActionSource source) { return rawValueIn(kSourceRawValues, source); }

template <>
std::optional<QuickActionSource> fromRawValue<QuickActionSource>(std::string_view raw) {
    return caseWithRawValue(kSourceRawValues, raw);
}

const std::array<QuickActionSource, 4>& allQuickActionSources() {
    static constexpr std::array<QuickActionSource, 4> sources = casesIn(kSourceRawValues);
    return sources;
}

std::string_view title(QuickActionSource source) { return kSourceTitles[static_cast<std::size_t>(source)]; }

HistoryQuery::Kind historyKind(QuickActionSource source) {
    switch (source) {
    case QuickActionSource::all:
    case QuickActionSource::favorites: return HistoryQuery::Kind::all;
    case QuickActionSource::text: return HistoryQuery::Kind::textAndLink;
    case QuickActionSource::image: return HistoryQuery::Kind::image;
    }
    return HistoryQuery::Kind::all;
}

JsonValue toJson(QuickAction action) { return Json::rawValueJson(action); }

template <>
QuickAction fromJson<QuickAction>(const JsonValue& value) {
    return Json::readRawValue<QuickAction>(value, "QuickAction");
}

JsonValue toJson(QuickActionSource source) { return Json::rawValueJson(source); }

template <>
QuickActionSource fromJson<QuickActionSource>(const JsonValue& value) {
    return Json::readRawValue<QuickActionSource>(value, "QuickActionSource");
}

std::string QuickActionBinding::title() const {
    return fmt::format("{} · {} · 第 {} 项", tavrilune::title(action), tavrilune::title(source), position);
}

HistoryQuery QuickActionBinding::historyQuery() const {
    HistoryQuery query;
    query.kind = historyKind(source);
    query.favoritesOnly = source == QuickActionSource::favorites;
    query.excludingFolderMembers = false;
    // max() first so that the smallest position cannot underflow.
    query.offset = std::max(position, kFirstPosition) - 1;
    query.limit = 1;
    return query;
}

HotKey QuickActionBinding::pasteHotKey(QuickActionSource source, std::int64_t position,
                                       const std::vector<QuickActionBinding>& bindings) {
    for (const QuickActionBinding& binding : bindings) {
        if (binding.action == QuickAction::paste && binding.source == source && binding.position == position &&
            binding.hotKey.isAssigned()) {
            return binding.hotKey;
        }
    }
    return HotKey::unset();
}

const std::vector<QuickActionBinding>& QuickActionBinding::defaults() {
    static const std::vector<QuickActionBinding> bindings =
        migrating(HotKey::historyItemDefaults(), HotKey::favoriteItemDefaults());
    return bindings;
}

std::vector<QuickActionBinding> QuickActionBinding::migrating(const std::vector<HotKey>& history,
                                                              const std::vector<HotKey>& favorites) {
    struct Group {
        QuickAction action;
        QuickActionSource source;
        std::vector<HotKey> keys;
    };
    const std::array<Group, 3> groups = {{
        {QuickAction::paste, QuickActionSource::all, HotKey::normalizedHistoryItemHotKeys(history)},
        {QuickAction::paste, QuickActionSource::favorites, HotKey::normalizedFavoriteItemHotKeys(favorites)},
        {QuickAction::pin, QuickActionSource::all, std::vector<HotKey>(kLastPosition, HotKey::unset())},
    }};

    std::vector<QuickActionBinding> bindings;
    bindings.reserve(groups.size() * kLastPosition);
    int n = 0;
    for (const Group& group : groups) {
        for (std::int64_t index = 0; index < kLastPosition; ++index) {
            const HotKey key =
                static_cast<std::size_t>(index) < group.keys.size() ? group.keys[index] : HotKey::unset();
            bindings.push_back({migratedBindingID(++n), group.action, group.source, index + 1, key});
        }
    }
    return bindings;
}

JsonValue toJson(const QuickActionBinding& binding) {
    return JsonValue{
        {"id", binding.id.uuidString()}, {"action", toJson(binding.action)}, {"source", toJson(binding.source)},
        {"position", binding.position},  {"hotKey", toJson(binding.hotKey)},
    };
}

template <>
QuickActionBinding fromJson<QuickActionBinding>(const JsonValue& value) {
    if (!value.is_object()) {
        throw JsonDecodingError("QuickActionBinding: expected an object");
    }
    QuickActionBinding binding;
    binding.id = Json::readUuid(Json::requiredMember(value, "id"), "id");
    binding.action = fromJson<QuickAction>(Json::requiredMember(value, "action"));
    binding.source = fromJson<QuickActionSource>(Json::requiredMember(value, "source"));
    binding.position = Json::readInt64(Json::requiredMember(value, "position"), "position");
    if (binding.position < kFirstPosition || binding.position > kLastPosition) {
        throw JsonDecodingError(std::string(kPositionOutOfRange));
    }
    binding.hotKey = fromJson<HotKey>(Json::requiredMember(value, "hotKey"));
    return binding;
}

} // namespace tavrilune
