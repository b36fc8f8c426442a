#include <cmath>

#include <QDateTime>
#include <fmt/format.h>

#include "app/panels/settings/SettingsPanelModel.h"
#include "app/panels/settings/SettingsPanelModelSupport.h"
#include "app/platform/UpdateControls.h"
#include "app/state/AppState.h"
#include "core/model/LaunchAtLoginStatus.h"

namespace tavrilune {

using SettingsPanelSupport::boolText;
using SettingsPanelSupport::option;

namespace {

std::string_view styleDetail(HistoryPanelStyle style) {
    switch (style) {
    case HistoryPanelStyle::cards: return "横向滚动的卡片列表。";
    case HistoryPanelStyle::clothesline: return "透明背景，复制项像相片一样挂在绳子上，可以拖到其他应用里粘贴。";
    case HistoryPanelStyle::cursor: break;
    }
    return "在鼠标指针旁弹出紧凑面板，可直接输入搜索，Tab 切换分类，方向键选择、回车粘贴。";
}

} // namespace

// MARK: Basics

bool SettingsPanelModel::launchAtLogin() const { return isSwitchOn(appState_.launchAtLoginStatus()); }

QString SettingsPanelModel::launchAtLoginDetail() const {
    if (const auto& message = appState_.launchAtLoginMessage()) {
        return QString::fromStdString(*message);
    }
    if (appState_.launchAtLoginStatus() == LaunchAtLoginStatus::requiresApproval) {
        return QStringLiteral("等待 macOS 在“登录项”中批准。");
    }
    return {};
}

void SettingsPanelModel::setLaunchAtLoginEnabled(bool enabled) { appState_.setLaunchAtLoginEnabled(enabled); }

// MARK: Panel layout

QVariantList SettingsPanelModel::historyPanelStyleOptions() const {
    return {option("cards", "标准卡片栏"), option("clothesline", "晾衣架"), option("cursor", "跟随光标")};
}

QString SettingsPanelModel::historyPanelStyleDetail() const {
    return qString(styleDetail(settings().historyPanelStyle));
}

QVariantList SettingsPanelModel::historyPanelPlacementOptions() const {
    return {option("bottom", "底部", "rectangle.bottomthird.inset.filled"),
            option("top", "顶部", "rectangle.topthird.inset.filled")};
}

QString SettingsPanelModel::historyPanelPlacementDetail() const {
    return historyPanelPlacementEnabled() ? QStringLiteral("贴靠在屏幕的底部或顶部边缘。")
                                          : QStringLiteral("跟随光标时面板出现在指针旁，不贴靠屏幕边缘。");
}

bool SettingsPanelModel::historyPanelPlacementEnabled() const {
    return settings().historyPanelStyle != HistoryPanelStyle::cursor;
}

QVariantList SettingsPanelModel::todoPanelPlacementOptions() const {
    // Left first, as the edges lie on screen.
    return {option("left", "左侧", "rectangle.leftthird.inset.filled"),
            option("right", "右侧", "rectangle.rightthird.inset.filled")};
}

// MARK: Updates

bool SettingsPanelModel::hasUpdateChannel() const { return updates_.updaterController() != nullptr; }

QString SettingsPanelModel::updateStatusDetail() const {
    if (!hasUpdateChannel()) {
        return qString(UpdateControls::noUpdateChannelMessage);
    }
    if (const auto& pending = updates_.pendingInstallVersion()) {
        return QString::fromStdString("v" + *pending +
                                      " 已下载。点击「立即安装」马上更新，或在面板和贴图都关闭后自动安装。");
    }
    if (const auto& downloading = updates_.downloadingVersion()) {
        return QString::fromStdString("正在后台下载 v" + *downloading + "，完成后会自动安装。");
    }
    if (const auto& available = updates_.availableVersion()) {
        return QString::fromStdString("发现新版本 v" + *available + "，点击「检查更新」查看并安装。");
    }
    const auto lastCheck = updates_.lastCheckDate();
    if (!lastCheck) {
        return QStringLiteral("还没有检查过更新。");
    }
    const auto milliseconds = static_cast<qint64>(std::llround(lastCheck->secondsSince1970 * 1000));
    return QStringLiteral("上次检查：") +
           dependencies_.locale.toString(QDateTime::fromMSecsSinceEpoch(milliseconds), QLocale::ShortFormat);
}

QString SettingsPanelModel::updateButtonTitle() const {
    return updates_.pendingInstallVersion() ? QStringLiteral("立即安装") : QStringLiteral("检查更新");
}

QString SettingsPanelModel::updateButtonSymbol() const {
    return updates_.pendingInstallVersion() ? QStringLiteral("square.and.arrow.down")
                                            : QStringLiteral("arrow.clockwise");
}

bool SettingsPanelModel::updateButtonProminent() const {
    return updates_.availableVersion().has_value() || updates_.pendingInstallVersion().has_value();
}

bool SettingsPanelModel::automaticallyChecks() const { return updates_.automaticallyChecks(); }

bool SettingsPanelModel::automaticallyInstalls() const { return updates_.automaticallyInstalls(); }

bool SettingsPanelModel::automaticInstallAvailable() const { return hasUpdateChannel() && automaticallyChecks(); }

void SettingsPanelModel::checkForUpdates() { updates_.checkForUpdates(); }

void SettingsPanelModel::setAutomaticallyChecks(bool enabled) {
    Updater* updater = updates_.updaterController();
    if (updater == nullptr) {
        return;
    }
    updater->setAutomaticallyChecksForUpdates(enabled);
    updates_.refreshState();
    log(DiagnosticLogLevel::info, DiagnosticLogCategory::update, fmt::format("autoCheck={}", boolText(enabled)));
    if (enabled) {
        updates_.requestNotificationAuthorization();
    }
}

void SettingsPanelModel::setAutomaticallyInstalls(bool enabled) {
    Updater* updater = updates_.updaterController();
    if (updater == nullptr) {
        return;
    }
    updater->setAutomaticallyDownloadsUpdates(enabled);
    updates_.refreshState();
    log(DiagnosticLogLevel::info, DiagnosticLogCategory::update, fmt::format("autoInstall={}", boolText(enabled)));
    if (!enabled) {
        return;
    }
    updates_.requestNotificationAuthorization();
    if (updater->automaticallyChecksForUpdates() && !updater->sessionInProgress()) {
        updater->checkInBackground();
    }
}

} // namespace tavrilune
