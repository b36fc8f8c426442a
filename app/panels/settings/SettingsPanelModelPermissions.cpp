#include <fmt/format.h>

#include "app/panels/settings/SettingsPanelModel.h"
#include "app/panels/settings/SettingsPanelModelSupport.h"
#include "app/platform/PlatformInfo.h"
#include "app/state/AppState.h"

namespace tavrilune {

using SettingsPanelSupport::boolText;

namespace {

void logRefresh(const SettingsPanelModel& model) {
    model.log(DiagnosticLogLevel::info, DiagnosticLogCategory::permission,
              fmt::format("refresh ax={} screen={}", boolText(model.accessibilityGranted()),
                          boolText(model.screenCaptureGranted())));
}

} // namespace

void SettingsPanelModel::refreshAccessibility() {
    readAccessibilityTrust();
    logRefresh(*this);
}

void SettingsPanelModel::refreshScreenCapture() {
    setScreenCaptureGranted(dependencies_.platform->isScreenCaptureGranted());
    logRefresh(*this);
}

QString SettingsPanelModel::accessibilityDescription() const {
    return QString::fromStdString(
        appState_.permissionMessage().value_or("用于自动粘贴和录屏按键显示；未授权时仍会复制到剪贴板。"));
}

} // namespace tavrilune
