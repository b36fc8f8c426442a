#include "core/storage/PersistentSettings.h"

#include <set>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "core/model/ThemeSurfaceOpacity.h"

namespace tavrilune {
namespace {

constexpr std::int64_t kLegacyPositions = 5;
constexpr std::string_view kDuplicateQuickActionID = "快速操作 ID 重复";

std::vector<HotKey> pasteHotKeys(QuickActionSource source, const std::vector<QuickActionBinding>& bindings) {
    std::vector<HotKey> keys;
    for (std::int64_t position = 1; position <= kLegacyPositions; ++position) {
        keys.push_back(QuickActionBinding::pasteHotKey(source, position, bindings));
    }
    return keys;
}

template <typename T>
JsonValue arrayJson(const std::vector<T>& values) {
    JsonValue array = JsonValue::array();
    for (const T& value : values) {
        array.push_back(toJson(value));
    }
    return array;
}

const JsonValue& requireArray(const JsonValue& value, std::string_view key) {
    if (!value.is_array()) {
        throw JsonDecodingError(fmt::format("{}: expected an array", key));
    }
    return value;
}

// Typed lookups in the payload object; a missing or null key gives the fallback.
class Reader {
public:
    explicit Reader(const JsonValue& object) : object_(object) {}

    const JsonValue* find(std::string_view key) const { return Json::member(object_, key); }

    template <typename T>
    T value(std::string_view key, T fallback) const {
        const JsonValue* found = find(key);
        return found ? fromJson<T>(*found) : std::move(fallback);
    }

    bool flag(std::string_view key, bool fallback) const {
        const JsonValue* found = find(key);
        return found ? Json::readBool(*found, key) : fallback;
    }

    std::int64_t integer(std::string_view key, std::int64_t fallback) const {
        const JsonValue* found = find(key);
        return found ? Json::readInt64(*found, key) : fallback;
    }

    std::string string(std::string_view key, std::string fallback) const {
        const JsonValue* found = find(key);
        return found ? Json::readString(*found, key) : std::move(fallback);
    }

    std::vector<std::string> strings(std::string_view key, std::vector<std::string> fallback) const {
        const JsonValue* found = find(key);
        if (!found) {
            return fallback;
        }
        std::vector<std::string> values;
        for (const JsonValue& element : requireArray(*found, key)) {
            values.push_back(Json::readString(element, key));
        }
        return values;
    }

    // A strict key: a damaged value fails the read.
    template <typename T>
    T strict(std::string_view key, T fallback) const {
        if constexpr (std::is_same_v<T, bool>) {
            return flag(key, fallback);
        } else if constexpr (std::is_same_v<T, std::string>) {
            return string(key, std::move(fallback));
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
            return strings(key, std::move(fallback));
        } else {
            return value(key, std::move(fallback));
        }
    }

    template <typename T>
    std::optional<std::vector<T>> list(std::string_view key) const {
        const JsonValue* found = find(key);
        if (!found) {
            return std::nullopt;
        }
        std::vector<T> values;
        for (const JsonValue& element : requireArray(*found, key)) {
            values.push_back(fromJson<T>(element));
        }
        return values;
    }

    // A damaged value of a tolerant key costs only that preference, never the settings.
    template <typename Enum>
    std::optional<Enum> tolerantRaw(std::string_view key) const {
        const JsonValue* found = find(key);
        if (!found || !found->is_string()) {
            return std::nullopt;
        }
        return fromRawValue<Enum>(found->get<std::string>());
    }

    std::optional<ClipboardHistoryLimits> tolerantLimits() const {
        const JsonValue* found = find("historyLimits");
        if (!found) {
            return std::nullopt;
        }
        try {
            return fromJson<ClipboardHistoryLimits>(*found);
        } catch (const JsonDecodingError&) {
            return std::nullopt;
        } catch (const JsonValue::exception&) {
            return std::nullopt;
        }
    }

    std::map<std::string, double> tolerantSolidity() const {
        const JsonValue* found = find("themeSurfaceSolidity");
        if (!found || !found->is_object()) {
            return {};
        }
        std::map<std::string, double> solidity;
        try {
            for (const auto& [key, element] : found->items()) {
                solidity.emplace(key, Json::readDouble(element, "themeSurfaceSolidity"));
            }
        } catch (const JsonDecodingError&) {
            return {};
        }
        return solidity;
    }

private:
    const JsonValue& object_;
};

ClipboardHistoryLimits chosenLimits(const Reader& reader, const ClipboardHistoryLimits& fallback) {
    const ClipboardHistoryLimits chosen = reader.tolerantLimits().value_or(fallback);
    try {
        return chosen.validated();
    } catch (const ClipboardHistoryLimitsError&) {
        return fallback;
    }
}

void rejectDuplicateIDs(const std::vector<QuickActionBinding>& bindings) {
    std::set<Uuid> seen;
    for (const QuickActionBinding& binding : bindings) {
        if (!seen.insert(binding.id).second) {
            throw JsonDecodingError(std::string(kDuplicateQuickActionID));
        }
    }
}

// The first-launch value of every row.
const AppSettings::Arguments& settingDefaults() {
    static const AppSettings::Arguments defaults;
    return defaults;
}

// The stored theme, read where the table puts it: a theme that cannot be read falls back
// to the one the old-format appearance stands for.
void readOwn(const Reader& reader, PersistentSettings& form, AppTheme PersistentSettings::* /*theme*/) {
    // The appearance is strict although only a fallback: an unknown one is damage.
    std::optional<AppAppearance> legacyAppearance;
    if (const JsonValue* found = reader.find("appearance")) {
        legacyAppearance = fromJson<AppAppearance>(*found);
    }
    form.theme = reader.tolerantRaw<AppTheme>("theme").value_or(
        legacyAppearance ? themeForLegacyAppearance(*legacyAppearance) : settingDefaults().theme);
}

template <SettingReading reading, typename T>
void readRow(const Reader& reader, PersistentSettings& form, std::string_view key, T PersistentSettings::*member,
             const T& fallback) {
    if constexpr (reading == SettingReading::strict) {
        form.*member = reader.strict(key, fallback);
    } else if constexpr (reading == SettingReading::tolerant) {
        form.*member = reader.tolerantRaw<T>(key).value_or(fallback);
    } else if constexpr (reading == SettingReading::own) {
        readOwn(reader, form, member);
    }
    // Early rows were read by the opening steps.
}

PersistentSettings read(const JsonValue& value) {
    const Reader reader(value);
    const AppSettings::Arguments& defaults = settingDefaults();
    PersistentSettings form;

    form.schemaVersion = reader.integer("schemaVersion", PersistentSettings::currentSchemaVersion);
    if (form.schemaVersion > PersistentSettings::currentSchemaVersion) {
        throw PersistentDatabaseError::unsupportedSchemaVersion(form.schemaVersion);
    }

    // The opening steps read the early rows among the old-format keys older versions wrote
    // beside them, in the order they always were, so that the first damaged key is still
    // the one reported.
#define TAVRILUNE_READ_EARLY(name) form.name = reader.strict(#name, defaults.name)
    const std::int64_t legacyRetentionDays = reader.integer("retentionDays", defaults.retentionDays);
    TAVRILUNE_READ_EARLY(isMonitoringPaused);
    TAVRILUNE_READ_EARLY(autoHidePanels);
    const std::int64_t legacyImageBytes = reader.integer("maxImageBytes", defaults.maxImageBytes);
    // Settings from before the budget existed kept only the two loose numbers.
    const ClipboardHistoryLimits fallback = ClipboardHistoryLimits::legacy(legacyRetentionDays, legacyImageBytes);
    form.historyLimits = chosenLimits(reader, fallback);
    form.retentionDays = form.historyLimits.retentionDays;
    form.maxImageBytes = form.historyLimits.maximumImageBytes;

    TAVRILUNE_READ_EARLY(historyHotKey);
    form.historyItemHotKeys = HotKey::normalizedHistoryItemHotKeys(
        reader.list<HotKey>("historyItemHotKeys").value_or(HotKey::historyItemDefaults()));
    TAVRILUNE_READ_EARLY(favoriteHotKey);
    form.favoriteItemHotKeys = HotKey::normalizedFavoriteItemHotKeys(
        reader.list<HotKey>("favoriteItemHotKeys").value_or(HotKey::favoriteItemDefaults()));
#undef TAVRILUNE_READ_EARLY
    std::optional<std::vector<QuickActionBinding>> quickActions = reader.list<QuickActionBinding>("quickActions");
    form.quickActions = quickActions ? std::move(*quickActions)
                                     : QuickActionBinding::migrating(form.historyItemHotKeys, form.favoriteItemHotKeys);
    rejectDuplicateIDs(form.quickActions);

#define TAVRILUNE_READ_ROW(Type, name, fallback, reading, change, panel)                                               \
    readRow<SettingReading::reading>(reader, form, #name, &PersistentSettings::name, defaults.name);
    TAVRILUNE_APP_SETTINGS(TAVRILUNE_READ_ROW)
#undef TAVRILUNE_READ_ROW

    form.themeSurfaceSolidity = reader.tolerantSolidity();
    form.appearance = appearance(form.theme);
    return form;
}

// A row's value as written: as it is, never derived again or clamped.
template <typename T>
JsonValue storedJson(const T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        JsonValue array = JsonValue::array();
        for (const std::string& element : value) {
            array.push_back(element);
        }
        return array;
    } else if constexpr (requires { value.begin(); }) {
        return arrayJson(value);
    } else {
        return toJson(value);
    }
}

} // namespace

PersistentSettings::PersistentSettings() : PersistentSettings(AppSettings::defaults()) {}

PersistentSettings::PersistentSettings(const AppSettings& settings)
    : schemaVersion(currentSchemaVersion),
      historyLimits(settings.historyLimits),
      retentionDays(settings.historyLimits.retentionDays),
      maxImageBytes(settings.historyLimits.maximumImageBytes),
      historyItemHotKeys(pasteHotKeys(QuickActionSource::all, settings.quickActions)),
      favoriteItemHotKeys(pasteHotKeys(QuickActionSource::favorites, settings.quickActions))
#define TAVRILUNE_STORE_ROW(Type, name, fallback, reading, change, panel) , name(settings.name)
          TAVRILUNE_APP_SETTINGS(TAVRILUNE_STORE_ROW)
#undef TAVRILUNE_STORE_ROW
      ,
      appearance(tavrilune::appearance(settings.theme)) {
    for (const auto& [entryTheme, solidity] : settings.themeSurfaceSolidity) {
        themeSurfaceSolidity.emplace(rawValue(entryTheme), ThemeSurfaceOpacity::clamped(solidity));
    }
}

AppSettings PersistentSettings::domainSettings() const {
    AppSettings::Arguments arguments;
    arguments.retentionDays = retentionDays;
    arguments.maxImageBytes = maxImageBytes;
    arguments.historyLimits = historyLimits;
#define TAVRILUNE_DOMAIN_ROW(Type, name, fallback, reading, change, panel) arguments.name = name;
    TAVRILUNE_APP_SETTINGS(TAVRILUNE_DOMAIN_ROW)
#undef TAVRILUNE_DOMAIN_ROW
    arguments.appearance = std::nullopt;
    AppSettings settings(std::move(arguments));

    // Keys are matched exactly: a differently cased theme name is someone else's data.
    for (const auto& [key, solidity] : themeSurfaceSolidity) {
        if (const std::optional<AppTheme> entryTheme = fromRawValue<AppTheme>(key)) {
            settings.themeSurfaceSolidity[*entryTheme] = ThemeSurfaceOpacity::clamped(solidity);
        }
    }
    return settings;
}

std::string PersistentSettings::encode() const { return Json::write(toJson(*this)); }

PersistentSettings PersistentSettings::decode(std::string_view bytes) {
    return fromJson<PersistentSettings>(Json::parse(bytes));
}

JsonValue toJson(const PersistentSettings& settings) {
    JsonValue solidity = JsonValue::object();
    for (const auto& [key, value] : settings.themeSurfaceSolidity) {
        solidity[key] = value;
    }

    JsonValue object = JsonValue::object();
    object["schemaVersion"] = settings.schemaVersion;
    object["historyLimits"] = toJson(settings.historyLimits);
    object["retentionDays"] = settings.retentionDays;
    object["maxImageBytes"] = settings.maxImageBytes;
    object["historyItemHotKeys"] = arrayJson(settings.historyItemHotKeys);
    object["favoriteItemHotKeys"] = arrayJson(settings.favoriteItemHotKeys);
#define TAVRILUNE_WRITE_ROW(Type, name, fallback, reading, change, panel) object[#name] = storedJson(settings.name);
    TAVRILUNE_APP_SETTINGS(TAVRILUNE_WRITE_ROW)
#undef TAVRILUNE_WRITE_ROW
    object["themeSurfaceSolidity"] = std::move(solidity);
    object["appearance"] = toJson(settings.appearance);
    return object;
}

template <>
PersistentSettings fromJson<PersistentSettings>(const JsonValue& value) {
    try {
        return read(value);
    } catch (const JsonValue::exception& error) {
        // A nested reader that let the JSON library's own error escape still read
        // damaged data; callers only expect the decoding error.
        throw JsonDecodingError(fmt::format("settings: {}", error.what()));
    }
}

} // namespace tavrilune
