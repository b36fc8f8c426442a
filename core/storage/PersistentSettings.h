#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/AppSettings.h"
#include "core/storage/PersistentDatabaseError.h"
#include "core/support/Json.h"

namespace tavrilune {

// The one stored form of the settings: the payload of the SQLite settings row and the
// "settings" object of the older JSON database. Beside the current fields it keeps five
// legacy ones (the two loose budget numbers, the per-position paste keys of the whole
// history and of the favourites, and the light or dark appearance) so that older
// versions can still read what this one writes; they are always written, derived from
// the current values, and read only when the field they stand for is missing.
struct PersistentSettings {
    static constexpr std::int64_t currentSchemaVersion = 1;

    std::int64_t schemaVersion = currentSchemaVersion;
    ClipboardHistoryLimits historyLimits;
    std::int64_t retentionDays = 0;
    std::int64_t maxImageBytes = 0;
    std::vector<HotKey> historyItemHotKeys;
    std::vector<HotKey> favoriteItemHotKeys;
#define TAVRILUNE_STORED_SETTING(Type, name, fallback, reading, change, panel) Type name = fallback;
    TAVRILUNE_APP_SETTINGS(TAVRILUNE_STORED_SETTING)
#undef TAVRILUNE_STORED_SETTING
    // Keyed by theme raw value. A map read from disk is kept as read, unknown keys and
    // out-of-range values included, so that writing it back loses nothing.
    std::map<std::string, double> themeSurfaceSolidity;
    AppAppearance appearance = AppAppearance::dark;

    // The stored form of the default settings.
    PersistentSettings();
    explicit PersistentSettings(const AppSettings& settings);

    // The settings this form stands for: the legacy fields play no part, solidity entries
    // that name no theme are dropped and the others clamped.
    AppSettings domainSettings() const;

    // The canonical JSON text of toJson.
    std::string encode() const;
    // Throws JsonDecodingError for text that is not a readable payload and
    // PersistentDatabaseError for a payload of a newer schema.
    static PersistentSettings decode(std::string_view bytes);

    friend bool operator==(const PersistentSettings&, const PersistentSettings&) = default;
};

// Writes all 34 fields exactly as they are.
JsonValue toJson(const PersistentSettings& settings);
// Missing and null keys take their defaults, legacy keys stand in for missing current
// ones, and a few keys whose damage costs only a preference fall back instead of
// failing; everything else that is damaged fails the read.
template <>
PersistentSettings fromJson<PersistentSettings>(const JsonValue& value);

} // namespace tavrilune
