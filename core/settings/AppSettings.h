#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/PickedColorFormat.h"
#include "core/capture/ScreenshotRegionMemory.h"
#include "core/capture/ScreenshotStyle.h"
#include "core/collage/CollageStyle.h"
#include "core/model/AppTheme.h"
#include "core/model/ClipboardHistoryLimits.h"
#include "core/model/HistoryLayout.h"
#include "core/model/HotKey.h"
#include "core/model/PanelPlacement.h"
#include "core/model/QuickAction.h"
#include "core/recording/ScreenRecordSettings.h"
#include "core/settings/AppSettingsTable.h"

namespace tavrilune {

// Every user preference in one value. The constructor is the only way to make one, so
// the rules that reconcile legacy arguments (two loose budget numbers, a light or dark
// appearance) apply wherever settings come from.
struct AppSettings {
    // What the constructor takes. The member defaults are the default settings record,
    // so `Arguments{}` with a few designated members changed reads like the call it is.
    struct Arguments {
        std::int64_t retentionDays = ClipboardHistoryLimits::defaultRetentionDays;
        std::int64_t maxImageBytes = ClipboardHistoryLimits::defaultImageBytes;
        // When given, wins over retentionDays and maxImageBytes.
        std::optional<ClipboardHistoryLimits> historyLimits;
#define TAVRILUNE_SETTINGS_ARGUMENT(Type, name, fallback, reading, change, panel) Type name = fallback;
        TAVRILUNE_APP_SETTINGS(TAVRILUNE_SETTINGS_ARGUMENT)
#undef TAVRILUNE_SETTINGS_ARGUMENT
        // When given, decides the theme whatever `theme` says.
        std::optional<AppAppearance> appearance;
    };

    ClipboardHistoryLimits historyLimits;
#define TAVRILUNE_SETTINGS_FIELD(Type, name, fallback, reading, change, panel) Type name;
    TAVRILUNE_APP_SETTINGS(TAVRILUNE_SETTINGS_FIELD)
#undef TAVRILUNE_SETTINGS_FIELD
    // A theme without an entry counts as 0, the theme's own translucency. Always empty
    // after construction; only the stored form and setSurfaceSolidity fill it.
    std::map<AppTheme, double> themeSurfaceSolidity;

    explicit AppSettings(Arguments arguments);

    // The settings of a first launch.
    static AppSettings defaults();

    std::int64_t retentionDays() const { return historyLimits.retentionDays; }
    void setRetentionDays(std::int64_t days) { historyLimits.retentionDays = days; }

    std::int64_t maxImageBytes() const { return historyLimits.maximumImageBytes; }
    // A negative size is stored as 0.
    void setMaxImageBytes(std::int64_t bytes);

    // The current theme's solidity in 0...1.
    double surfaceSolidity() const;
    // Clamped, and only for the current theme.
    void setSurfaceSolidity(double solidity);

    AppAppearance appearance() const { return tavrilune::appearance(theme); }
    // Light picks paper, dark picks ink.
    void setAppearance(AppAppearance appearance) { theme = themeForLegacyAppearance(appearance); }

    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

// Which groups of settings differ between two values, so the observer re-applies only
// what changed.
struct AppSettingsChange {
    bool hotKeysChanged = false;
    bool autoHideChanged = false;
    bool themeChanged = false;
    bool historyPanelStyleChanged = false;
    bool panelPlacementChanged = false;

    AppSettingsChange(bool hotKeysChanged, bool autoHideChanged, bool themeChanged, bool historyPanelStyleChanged);
    AppSettingsChange(const AppSettings& previous, const AppSettings& next);

    // The older name of themeChanged.
    bool appearanceChanged() const { return themeChanged; }
    void setAppearanceChanged(bool changed) { themeChanged = changed; }

    friend bool operator==(const AppSettingsChange&, const AppSettingsChange&) = default;
};

} // namespace tavrilune
