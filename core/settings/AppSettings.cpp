#include "core/settings/AppSettings.h"

#include <algorithm>
#include <utility>

#include "core/model/ThemeSurfaceOpacity.h"

namespace tavrilune {
namespace {

// Settings from before the budget existed carry only two loose numbers; the image size
// is taken as given here because the budget is validated where it is applied.
ClipboardHistoryLimits limitsFromArguments(const AppSettings::Arguments& arguments) {
    if (arguments.historyLimits) {
        return *arguments.historyLimits;
    }
    ClipboardHistoryLimits limits = ClipboardHistoryLimits::defaults();
    limits.retentionDays = std::clamp(arguments.retentionDays, ClipboardHistoryLimits::minimumRetentionDays,
                                      ClipboardHistoryLimits::maximumRetentionDays);
    limits.maximumImageBytes = arguments.maxImageBytes;
    return limits;
}

bool* flagOf(AppSettingsChange& change, SettingChange group) {
    switch (group) {
    case SettingChange::none: return nullptr;
    case SettingChange::hotKeys: return &change.hotKeysChanged;
    case SettingChange::autoHide: return &change.autoHideChanged;
    case SettingChange::theme: return &change.themeChanged;
    case SettingChange::historyPanelStyle: return &change.historyPanelStyleChanged;
    case SettingChange::panelPlacement: return &change.panelPlacementChanged;
    }
    return nullptr;
}

} // namespace

AppSettings::AppSettings(Arguments arguments)
    : historyLimits(limitsFromArguments(arguments))
#define TAVRILUNE_SETTINGS_TAKE(Type, name, fallback, reading, change, panel) , name(std::move(arguments.name))
          TAVRILUNE_APP_SETTINGS(TAVRILUNE_SETTINGS_TAKE)
#undef TAVRILUNE_SETTINGS_TAKE
{
    if (arguments.appearance) {
        theme = themeForLegacyAppearance(*arguments.appearance);
    }
}

AppSettings AppSettings::defaults() { return AppSettings(Arguments{}); }

void AppSettings::setMaxImageBytes(std::int64_t bytes) {
    historyLimits.maximumImageBytes = std::max<std::int64_t>(bytes, 0);
}

double AppSettings::surfaceSolidity() const {
    const auto found = themeSurfaceSolidity.find(theme);
    return ThemeSurfaceOpacity::clamped(found == themeSurfaceSolidity.end() ? 0.0 : found->second);
}

void AppSettings::setSurfaceSolidity(double solidity) {
    themeSurfaceSolidity[theme] = ThemeSurfaceOpacity::clamped(solidity);
}

AppSettingsChange::AppSettingsChange(bool hotKeysChanged, bool autoHideChanged, bool themeChanged,
                                     bool historyPanelStyleChanged)
    : hotKeysChanged(hotKeysChanged),
      autoHideChanged(autoHideChanged),
      themeChanged(themeChanged),
      historyPanelStyleChanged(historyPanelStyleChanged) {}

AppSettingsChange::AppSettingsChange(const AppSettings& previous, const AppSettings& next) {
    // Each row's difference sets its group's flag; rows of no group are not compared.
#define TAVRILUNE_SETTINGS_NOTE(Type, name, fallback, reading, change, panel)                                          \
    if (bool* flag = flagOf(*this, SettingChange::change); flag != nullptr && previous.name != next.name) {            \
        *flag = true;                                                                                                  \
    }
    TAVRILUNE_APP_SETTINGS(TAVRILUNE_SETTINGS_NOTE)
#undef TAVRILUNE_SETTINGS_NOTE
    // Only the solidity the current theme shows matters to what is drawn.
    if (previous.surfaceSolidity() != next.surfaceSolidity()) {
        themeChanged = true;
    }
}

} // namespace tavrilune
