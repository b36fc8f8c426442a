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

bool sameHotKeys(const AppSettings& a, const AppSettings& b) {
    return a.historyHotKey == b.historyHotKey && a.favoriteHotKey == b.favoriteHotKey && a.todoHotKey == b.todoHotKey &&
           a.collageHotKey == b.collageHotKey && a.screenshotHotKey == b.screenshotHotKey &&
           a.ocrScreenshotHotKey == b.ocrScreenshotHotKey && a.pinHotKey == b.pinHotKey &&
           a.copyHotKey == b.copyHotKey && a.previousScreenshotRegionHotKey == b.previousScreenshotRegionHotKey &&
           a.nextScreenshotRegionHotKey == b.nextScreenshotRegionHotKey && a.quickActions == b.quickActions;
}

} // namespace

AppSettings::AppSettings(Arguments arguments)
    : historyLimits(limitsFromArguments(arguments)),
      isMonitoringPaused(arguments.isMonitoringPaused),
      autoHidePanels(arguments.autoHidePanels),
      historyHotKey(arguments.historyHotKey),
      quickActions(std::move(arguments.quickActions)),
      favoriteHotKey(arguments.favoriteHotKey),
      todoHotKey(arguments.todoHotKey),
      collageHotKey(arguments.collageHotKey),
      screenshotHotKey(arguments.screenshotHotKey),
      ocrScreenshotHotKey(arguments.ocrScreenshotHotKey),
      pinHotKey(arguments.pinHotKey),
      copyHotKey(arguments.copyHotKey),
      previousScreenshotRegionHotKey(arguments.previousScreenshotRegionHotKey),
      nextScreenshotRegionHotKey(arguments.nextScreenshotRegionHotKey),
      recentScreenshotRegions(std::move(arguments.recentScreenshotRegions)),
      rememberScreenshotScreen(arguments.rememberScreenshotScreen),
      pickedColorFormat(arguments.pickedColorFormat),
      favoriteCollageTemplateIDs(std::move(arguments.favoriteCollageTemplateIDs)),
      collageStyle(std::move(arguments.collageStyle)),
      collageExportScale(arguments.collageExportScale),
      lastCollageTemplateID(std::move(arguments.lastCollageTemplateID)),
      screenshotStyle(std::move(arguments.screenshotStyle)),
      screenRecordSettings(std::move(arguments.screenRecordSettings)),
      theme(arguments.appearance ? themeForLegacyAppearance(*arguments.appearance) : arguments.theme),
      historyPanelStyle(arguments.historyPanelStyle),
      historyPanelPlacement(arguments.historyPanelPlacement),
      todoPanelPlacement(arguments.todoPanelPlacement) {}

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

AppSettingsChange::AppSettingsChange(const AppSettings& previous, const AppSettings& next)
    : hotKeysChanged(!sameHotKeys(previous, next)),
      autoHideChanged(previous.autoHidePanels != next.autoHidePanels),
      // Only the solidity the current theme shows matters to what is drawn.
      themeChanged(previous.theme != next.theme || previous.surfaceSolidity() != next.surfaceSolidity()),
      historyPanelStyleChanged(previous.historyPanelStyle != next.historyPanelStyle),
      panelPlacementChanged(previous.historyPanelPlacement != next.historyPanelPlacement ||
                            previous.todoPanelPlacement != next.todoPanelPlacement) {}

} // namespace tavrilune
