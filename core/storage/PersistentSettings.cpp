#include "core/storage/PersistentSettings.h"

#include <set>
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

    std::vector<std::string> strings(std::string_view key) const {
        std::vector<std::string> values;
        if (const JsonValue* found = find(key)) {
            for (const JsonValue& element : requireArray(*found, key)) {
                values.push_back(Json::readString(element, key));
            }
        }
        return values;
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

PersistentSettings read(const JsonValue& value) {
    const Reader reader(value);
    PersistentSettings form;

    form.schemaVersion = reader.integer("schemaVersion", PersistentSettings::currentSchemaVersion);
    if (form.schemaVersion > PersistentSettings::currentSchemaVersion) {
        throw PersistentDatabaseError::unsupportedSchemaVersion(form.schemaVersion);
    }

    const std::int64_t legacyRetentionDays =
        reader.integer("retentionDays", ClipboardHistoryLimits::defaultRetentionDays);
    form.isMonitoringPaused = reader.flag("isMonitoringPaused", false);
    form.autoHidePanels = reader.flag("autoHidePanels", true);
    const std::int64_t legacyImageBytes = reader.integer("maxImageBytes", ClipboardHistoryLimits::defaultImageBytes);
    // Settings from before the budget existed kept only the two loose numbers.
    const ClipboardHistoryLimits fallback = ClipboardHistoryLimits::legacy(legacyRetentionDays, legacyImageBytes);
    form.historyLimits = chosenLimits(reader, fallback);
    form.retentionDays = form.historyLimits.retentionDays;
    form.maxImageBytes = form.historyLimits.maximumImageBytes;

    form.historyHotKey = reader.value("historyHotKey", HotKey::historyDefault());
    form.historyItemHotKeys = HotKey::normalizedHistoryItemHotKeys(
        reader.list<HotKey>("historyItemHotKeys").value_or(HotKey::historyItemDefaults()));
    form.favoriteHotKey = reader.value("favoriteHotKey", HotKey::favoriteDefault());
    form.favoriteItemHotKeys = HotKey::normalizedFavoriteItemHotKeys(
        reader.list<HotKey>("favoriteItemHotKeys").value_or(HotKey::favoriteItemDefaults()));
    std::optional<std::vector<QuickActionBinding>> quickActions = reader.list<QuickActionBinding>("quickActions");
    form.quickActions = quickActions ? std::move(*quickActions)
                                     : QuickActionBinding::migrating(form.historyItemHotKeys, form.favoriteItemHotKeys);
    rejectDuplicateIDs(form.quickActions);

    form.todoHotKey = reader.value("todoHotKey", HotKey::todoDefault());
    form.collageHotKey = reader.value("collageHotKey", HotKey::collageDefault());
    form.screenshotHotKey = reader.value("screenshotHotKey", HotKey::screenshotDefault());
    form.ocrScreenshotHotKey = reader.value("ocrScreenshotHotKey", HotKey::ocrScreenshotDefault());
    form.pinHotKey = reader.value("pinHotKey", HotKey::pinDefault());
    form.copyHotKey = reader.value("copyHotKey", HotKey::copyDefault());
    form.previousScreenshotRegionHotKey =
        reader.value("previousScreenshotRegionHotKey", HotKey::previousScreenshotRegionDefault());
    form.nextScreenshotRegionHotKey = reader.value("nextScreenshotRegionHotKey", HotKey::nextScreenshotRegionDefault());

    form.recentScreenshotRegions = reader.value("recentScreenshotRegions", ScreenshotRegionMemory::empty());
    form.rememberScreenshotScreen = reader.flag("rememberScreenshotScreen", false);
    form.pickedColorFormat = reader.value("pickedColorFormat", PickedColorFormat::hex);
    form.favoriteCollageTemplateIDs = reader.strings("favoriteCollageTemplateIDs");
    form.collageStyle = reader.value("collageStyle", CollageStyle::defaults());
    form.collageExportScale = reader.value("collageExportScale", CollageExportScale::x2);
    form.lastCollageTemplateID = reader.string("lastCollageTemplateID", CollageTemplateCatalog::defaultTemplate().id);
    form.screenshotStyle = reader.value("screenshotStyle", ScreenshotStyle::defaults());
    form.screenRecordSettings = reader.value("screenRecordSettings", ScreenRecordSettings::defaults());

    // The appearance is strict although only a fallback: an unknown one is damage.
    std::optional<AppAppearance> legacyAppearance;
    if (const JsonValue* found = reader.find("appearance")) {
        legacyAppearance = fromJson<AppAppearance>(*found);
    }
    form.theme = reader.tolerantRaw<AppTheme>("theme").value_or(
        legacyAppearance ? themeForLegacyAppearance(*legacyAppearance) : AppTheme::ink);
    form.historyPanelStyle =
        reader.tolerantRaw<HistoryPanelStyle>("historyPanelStyle").value_or(HistoryPanelStyle::cards);
    form.historyPanelPlacement =
        reader.tolerantRaw<HistoryPanelPlacement>("historyPanelPlacement").value_or(HistoryPanelPlacement::bottom);
    form.todoPanelPlacement =
        reader.tolerantRaw<TodoPanelPlacement>("todoPanelPlacement").value_or(TodoPanelPlacement::right);
    form.themeSurfaceSolidity = reader.tolerantSolidity();
    form.appearance = appearance(form.theme);
    return form;
}

} // namespace

PersistentSettings::PersistentSettings() : PersistentSettings(AppSettings::defaults()) {}

PersistentSettings::PersistentSettings(const AppSettings& settings)
    : schemaVersion(currentSchemaVersion),
      historyLimits(settings.historyLimits),
      retentionDays(settings.historyLimits.retentionDays),
      isMonitoringPaused(settings.isMonitoringPaused),
      autoHidePanels(settings.autoHidePanels),
      maxImageBytes(settings.historyLimits.maximumImageBytes),
      historyHotKey(settings.historyHotKey),
      quickActions(settings.quickActions),
      historyItemHotKeys(pasteHotKeys(QuickActionSource::all, settings.quickActions)),
      favoriteHotKey(settings.favoriteHotKey),
      favoriteItemHotKeys(pasteHotKeys(QuickActionSource::favorites, settings.quickActions)),
      todoHotKey(settings.todoHotKey),
      collageHotKey(settings.collageHotKey),
      screenshotHotKey(settings.screenshotHotKey),
      ocrScreenshotHotKey(settings.ocrScreenshotHotKey),
      pinHotKey(settings.pinHotKey),
      copyHotKey(settings.copyHotKey),
      previousScreenshotRegionHotKey(settings.previousScreenshotRegionHotKey),
      nextScreenshotRegionHotKey(settings.nextScreenshotRegionHotKey),
      recentScreenshotRegions(settings.recentScreenshotRegions),
      rememberScreenshotScreen(settings.rememberScreenshotScreen),
      pickedColorFormat(settings.pickedColorFormat),
      favoriteCollageTemplateIDs(settings.favoriteCollageTemplateIDs),
      collageStyle(settings.collageStyle),
      collageExportScale(settings.collageExportScale),
      lastCollageTemplateID(settings.lastCollageTemplateID),
      screenshotStyle(settings.screenshotStyle),
      screenRecordSettings(settings.screenRecordSettings),
      theme(settings.theme),
      historyPanelStyle(settings.historyPanelStyle),
      historyPanelPlacement(settings.historyPanelPlacement),
      todoPanelPlacement(settings.todoPanelPlacement),
      appearance(tavrilune::appearance(settings.theme)) {
    for (const auto& [entryTheme, solidity] : settings.themeSurfaceSolidity) {
        themeSurfaceSolidity.emplace(rawValue(entryTheme), ThemeSurfaceOpacity::clamped(solidity));
    }
}

AppSettings PersistentSettings::domainSettings() const {
    AppSettings::Arguments arguments;
    arguments.retentionDays = retentionDays;
    arguments.isMonitoringPaused = isMonitoringPaused;
    arguments.autoHidePanels = autoHidePanels;
    arguments.maxImageBytes = maxImageBytes;
    arguments.historyLimits = historyLimits;
    arguments.historyHotKey = historyHotKey;
    arguments.quickActions = quickActions;
    arguments.favoriteHotKey = favoriteHotKey;
    arguments.todoHotKey = todoHotKey;
    arguments.collageHotKey = collageHotKey;
    arguments.screenshotHotKey = screenshotHotKey;
    arguments.ocrScreenshotHotKey = ocrScreenshotHotKey;
    arguments.pinHotKey = pinHotKey;
    arguments.copyHotKey = copyHotKey;
    arguments.previousScreenshotRegionHotKey = previousScreenshotRegionHotKey;
    arguments.nextScreenshotRegionHotKey = nextScreenshotRegionHotKey;
    arguments.recentScreenshotRegions = recentScreenshotRegions;
    arguments.rememberScreenshotScreen = rememberScreenshotScreen;
    arguments.pickedColorFormat = pickedColorFormat;
    arguments.favoriteCollageTemplateIDs = favoriteCollageTemplateIDs;
    arguments.collageStyle = collageStyle;
    arguments.collageExportScale = collageExportScale;
    arguments.lastCollageTemplateID = lastCollageTemplateID;
    arguments.screenshotStyle = screenshotStyle;
    arguments.screenRecordSettings = screenRecordSettings;
    arguments.theme = theme;
    arguments.historyPanelStyle = historyPanelStyle;
    arguments.historyPanelPlacement = historyPanelPlacement;
    arguments.todoPanelPlacement = todoPanelPlacement;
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

    JsonValue templateIDs = JsonValue::array();
    for (const std::string& id : settings.favoriteCollageTemplateIDs) {
        templateIDs.push_back(id);
    }

    JsonValue object = JsonValue::object();
    object["schemaVersion"] = settings.schemaVersion;
    object["historyLimits"] = toJson(settings.historyLimits);
    object["retentionDays"] = settings.retentionDays;
    object["isMonitoringPaused"] = settings.isMonitoringPaused;
    object["autoHidePanels"] = settings.autoHidePanels;
    object["maxImageBytes"] = settings.maxImageBytes;
    object["historyHotKey"] = toJson(settings.historyHotKey);
    object["quickActions"] = arrayJson(settings.quickActions);
    object["historyItemHotKeys"] = arrayJson(settings.historyItemHotKeys);
    object["favoriteHotKey"] = toJson(settings.favoriteHotKey);
    object["favoriteItemHotKeys"] = arrayJson(settings.favoriteItemHotKeys);
    object["todoHotKey"] = toJson(settings.todoHotKey);
    object["collageHotKey"] = toJson(settings.collageHotKey);
    object["screenshotHotKey"] = toJson(settings.screenshotHotKey);
    object["ocrScreenshotHotKey"] = toJson(settings.ocrScreenshotHotKey);
    object["pinHotKey"] = toJson(settings.pinHotKey);
    object["copyHotKey"] = toJson(settings.copyHotKey);
    object["previousScreenshotRegionHotKey"] = toJson(settings.previousScreenshotRegionHotKey);
    object["nextScreenshotRegionHotKey"] = toJson(settings.nextScreenshotRegionHotKey);
    object["recentScreenshotRegions"] = toJson(settings.recentScreenshotRegions);
    object["rememberScreenshotScreen"] = settings.rememberScreenshotScreen;
    object["pickedColorFormat"] = toJson(settings.pickedColorFormat);
    object["favoriteCollageTemplateIDs"] = std::move(templateIDs);
    object["collageStyle"] = toJson(settings.collageStyle);
    object["collageExportScale"] = toJson(settings.collageExportScale);
    object["lastCollageTemplateID"] = settings.lastCollageTemplateID;
    object["screenshotStyle"] = toJson(settings.screenshotStyle);
    object["screenRecordSettings"] = toJson(settings.screenRecordSettings);
    object["theme"] = toJson(settings.theme);
    object["historyPanelStyle"] = toJson(settings.historyPanelStyle);
    object["historyPanelPlacement"] = toJson(settings.historyPanelPlacement);
    object["todoPanelPlacement"] = toJson(settings.todoPanelPlacement);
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
