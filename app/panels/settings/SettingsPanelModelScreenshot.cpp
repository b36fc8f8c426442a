#include <cmath>

#include "app/panels/settings/SettingsPanelModel.h"
#include "app/panels/settings/SettingsPanelModelSupport.h"
#include "app/state/AppState.h"
#include "core/capture/ScreenshotStyle.h"

namespace tavrilune {

using SettingsPanelSupport::option;

void SettingsPanelModel::updateScreenshotStyle(const std::function<void(ScreenshotStyle&)>& change) {
    updateSettings([&change](AppSettings& settings) { change(settings.screenshotStyle); });
}

int SettingsPanelModel::screenshotCornerRadius() const {
    return static_cast<int>(std::lround(settings().screenshotStyle.cornerRadius));
}

void SettingsPanelModel::setScreenshotCornerRadius(int radius) {
    const double clamped = ScreenshotStyle::cornerRadiusRange.clamp(radius);
    updateScreenshotStyle([clamped](ScreenshotStyle& style) { style.cornerRadius = clamped; });
}

int SettingsPanelModel::screenshotContentPadding() const {
    return static_cast<int>(std::lround(settings().screenshotStyle.contentPadding));
}

void SettingsPanelModel::setScreenshotContentPadding(int padding) {
    const double clamped = ScreenshotStyle::contentPaddingRange.clamp(padding);
    updateScreenshotStyle([clamped](ScreenshotStyle& style) { style.contentPadding = clamped; });
}

bool SettingsPanelModel::screenshotShadowEnabled() const { return settings().screenshotStyle.shadowEnabled; }

void SettingsPanelModel::setScreenshotShadowEnabled(bool enabled) {
    updateScreenshotStyle([enabled](ScreenshotStyle& style) { style.shadowEnabled = enabled; });
}

bool SettingsPanelModel::rememberLastAnnotationTool() const {
    return settings().screenshotStyle.rememberLastAnnotationTool;
}

void SettingsPanelModel::setRememberLastAnnotationTool(bool remember) {
    updateScreenshotStyle([remember](ScreenshotStyle& style) { style.rememberLastAnnotationTool = remember; });
}

QVariantList SettingsPanelModel::annotationToolOptions() const {
    QVariantList options;
    for (const ScreenshotAnnotationKind kind : allScreenshotAnnotationKinds()) {
        options.append(option(rawValue(kind), displayName(kind)));
    }
    return options;
}

QString SettingsPanelModel::defaultAnnotationTool() const {
    return qString(rawValue(settings().screenshotStyle.defaultAnnotationTool));
}

QString SettingsPanelModel::defaultAnnotationToolTitle() const {
    return qString(displayName(settings().screenshotStyle.defaultAnnotationTool));
}

void SettingsPanelModel::setDefaultAnnotationTool(const QString& tool) {
    const auto parsed = fromRawValue<ScreenshotAnnotationKind>(tool.toStdString());
    if (!parsed) {
        return;
    }
    updateScreenshotStyle([tool = *parsed](ScreenshotStyle& style) { style.defaultAnnotationTool = tool; });
}

void SettingsPanelModel::setRememberScreenshotScreen(bool remember) { appState_.setRememberScreenshotScreen(remember); }

bool SettingsPanelModel::renumberNumberedTextOnDelete() const {
    return settings().screenshotStyle.renumberNumberedTextOnDelete;
}

void SettingsPanelModel::setRenumberNumberedTextOnDelete(bool renumber) {
    updateScreenshotStyle([renumber](ScreenshotStyle& style) { style.renumberNumberedTextOnDelete = renumber; });
}

} // namespace tavrilune
