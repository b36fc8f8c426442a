#pragma once

#include "core/settings/SettingColumns.h"

// Every setting the settings constructor takes as itself, declared once, in the order of
// the fields of AppSettings:
//
//   X(type, name, default, reading, change, panel)
//
// - `name` is at once the field, the constructor argument and the stored key;
// - `default` is the value of a first launch;
// - `reading` is what a damaged stored value costs: `strict` fails the read, `tolerant`
//   falls back to the default; `early` rows are read by the opening steps, among the
//   old-format keys older versions wrote beside them (strict, but for the quick actions,
//   which old paste keys stand in for), and an `own` row has a reading step of its own at
//   its place;
// - `change` is the AppSettingsChange flag a difference sets (`hotKeys`, `autoHide`,
//   `theme`, `historyPanelStyle`, `panelPlacement`), or `none`;
// - `panel` is how the settings window shows the value (see SettingColumns.h); the hot
//   keys are `none`, since the window edits drafts of them that it applies together.
//
// AppSettings, its constructor, the stored form's reading and writing, the change record
// and the settings window's plain properties and setters all expand this list, so a row
// added here is stored, read back, announced and shown without another edit but the page's
// QML. The budget and the per-theme solidity stand outside it: the first is built from two
// old-format arguments and the second is never a constructor argument.
#define TAVRILUNE_APP_SETTINGS(X)                                                                                      \
    X(bool, isMonitoringPaused, false, early, none, flag(isMonitoringPaused, setMonitoringPaused))                     \
    X(bool, autoHidePanels, true, early, autoHide, flag(autoHidePanels, setAutoHidePanels))                            \
    X(HotKey, historyHotKey, HotKey::historyDefault(), early, hotKeys, none)                                           \
    X(std::vector<QuickActionBinding>, quickActions, QuickActionBinding::defaults(), early, hotKeys, none)             \
    X(HotKey, favoriteHotKey, HotKey::favoriteDefault(), early, hotKeys, none)                                         \
    X(HotKey, todoHotKey, HotKey::todoDefault(), strict, hotKeys, none)                                                \
    X(HotKey, collageHotKey, HotKey::collageDefault(), strict, hotKeys, none)                                          \
    X(HotKey, screenshotHotKey, HotKey::screenshotDefault(), strict, hotKeys, none)                                    \
    X(HotKey, ocrScreenshotHotKey, HotKey::ocrScreenshotDefault(), strict, hotKeys, none)                              \
    X(HotKey, pinHotKey, HotKey::pinDefault(), strict, hotKeys, none)                                                  \
    X(HotKey, copyHotKey, HotKey::copyDefault(), strict, hotKeys, none)                                                \
    X(HotKey, previousScreenshotRegionHotKey, HotKey::previousScreenshotRegionDefault(), strict, hotKeys, none)        \
    X(HotKey, nextScreenshotRegionHotKey, HotKey::nextScreenshotRegionDefault(), strict, hotKeys, none)                \
    X(ScreenshotRegionMemory, recentScreenshotRegions, ScreenshotRegionMemory::empty(), strict, none, none)            \
    X(bool, rememberScreenshotScreen, false, strict, none, readFlag(rememberScreenshotScreen))                         \
    X(PickedColorFormat, pickedColorFormat, PickedColorFormat::hex, strict, none, none)                                \
    X(std::vector<std::string>, favoriteCollageTemplateIDs, {}, strict, none, none)                                    \
    X(CollageStyle, collageStyle, CollageStyle::defaults(), strict, none, none)                                        \
    X(CollageExportScale, collageExportScale, CollageExportScale::x2, strict, none, none)                              \
    X(std::string, lastCollageTemplateID, CollageTemplateCatalog::defaultTemplate().id, strict, none, none)            \
    X(ScreenshotStyle, screenshotStyle, ScreenshotStyle::defaults(), strict, none, none)                               \
    X(ScreenRecordSettings, screenRecordSettings, ScreenRecordSettings::defaults(), strict, none, none)                \
    X(AppTheme, theme, AppTheme::ink, own, theme, choice(theme, setTheme))                                             \
    X(HistoryPanelStyle, historyPanelStyle, HistoryPanelStyle::cards, tolerant, historyPanelStyle,                     \
      choice(historyPanelStyle, setHistoryPanelStyle))                                                                 \
    X(HistoryPanelPlacement, historyPanelPlacement, HistoryPanelPlacement::bottom, tolerant, panelPlacement,           \
      choice(historyPanelPlacement, setHistoryPanelPlacement))                                                         \
    X(TodoPanelPlacement, todoPanelPlacement, TodoPanelPlacement::right, tolerant, panelPlacement,                     \
      choice(todoPanelPlacement, setTodoPanelPlacement))

namespace tavrilune {

// The `reading` column.
enum class SettingReading { strict, tolerant, early, own };

// The `change` column.
enum class SettingChange { none, hotKeys, autoHide, theme, historyPanelStyle, panelPlacement };

} // namespace tavrilune
