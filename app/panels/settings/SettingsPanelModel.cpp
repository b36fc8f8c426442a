#include "app/panels/settings/SettingsPanelModel.h"

#include <fmt/format.h>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/panels/settings/QuickActionRuleListModel.h"
#include "app/panels/settings/SettingsPanelModelSupport.h"
#include "app/platform/FileDialogs.h"
#include "app/platform/PlatformInfo.h"
#include "app/platform/UpdateControls.h"
#include "app/state/AppState.h"
#include "core/diagnostics/FeedbackMail.h"
#include "core/support/Text.h"

namespace tavrilune {

using SettingsPanelSupport::boolText;
using SettingsPanelSupport::settingIn;

SettingsPanelModel::SettingsPanelModel(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      dependencies_(std::move(dependencies)),
      appState_(dependencies_.appState),
      updates_(dependencies_.updates) {
    PlatformInfo& platform = *dependencies_.platform;
    versionLabel_ = QString::fromStdString(packagedVersionLabel(platform.version(), platform.build()));
    accessibilityGranted_ = platform.isAccessibilityTrusted();
    screenCaptureGranted_ = platform.isScreenCaptureGranted();

    connect(&appState_, &AppState::settingsChanged, this, &SettingsPanelModel::settingsChanged);
    connect(&appState_, &AppState::persistenceMessageChanged, this, &SettingsPanelModel::persistenceMessageChanged);
    connect(&appState_, &AppState::launchAtLoginStatusChanged, this, &SettingsPanelModel::launchAtLoginChanged);
    connect(&appState_, &AppState::launchAtLoginMessageChanged, this, &SettingsPanelModel::launchAtLoginChanged);
    connect(&updates_, &UpdateControls::stateChanged, this, &SettingsPanelModel::updatesChanged);
    connect(&appState_, &AppState::historyUsageChanged, this, &SettingsPanelModel::historyUsageChanged);
    connect(&appState_, &AppState::permissionMessageChanged, this, &SettingsPanelModel::permissionMessageChanged);

    quickActionRules_ = new QuickActionRuleListModel(this);
    quickActionRules_->update(quickActions_);
    connect(this, &SettingsPanelModel::hotKeyDraftsChanged, this, [this] {
        quickActionRules_->update(quickActions_);
        Q_EMIT hotKeyStateChanged();
    });
    connect(&appState_, &AppState::settingsChanged, this, &SettingsPanelModel::hotKeyStateChanged);
    connect(&appState_, &AppState::hotKeyMessageChanged, this, &SettingsPanelModel::hotKeyMessageChanged);
}

SettingsPanelModel::~SettingsPanelModel() {
    // An answer must not come for a model that is gone.
    for (const auto* dialog : {&folderDialog_, &clearHistoryQuestion_, &exportDialog_}) {
        if (*dialog) {
            (*dialog)->reject();
        }
    }
}

std::string SettingsPanelModel::packagedVersionLabel(std::string_view version, std::string_view build) {
    const std::string shortVersion = Text::trimmed(version);
    const std::string number = Text::trimmed(build);
    if (!shortVersion.empty() && !number.empty()) {
        return "v" + shortVersion + " (" + number + ")";
    }
    if (!shortVersion.empty()) {
        return "v" + shortVersion;
    }
    if (!number.empty()) {
        return "build " + number;
    }
    return "开发构建";
}

void SettingsPanelModel::log(DiagnosticLogLevel level, DiagnosticLogCategory category, std::string_view message) const {
    if (dependencies_.log) {
        dependencies_.log(level, category, message);
    }
}

const AppSettings& SettingsPanelModel::settings() const { return appState_.settings(); }

void SettingsPanelModel::updateSettings(const std::function<void(AppSettings&)>& change) {
    appState_.updateSettings(change);
}

// The readers and setters of the rows the pages show as they are stored.
#define TAVRILUNE_SETTINGS_PANEL_DEFINE_flag(property, setter, field)                                                  \
    bool SettingsPanelModel::property() const { return settingIn(settings(), field); }                                 \
    void SettingsPanelModel::setter(bool value) { writeSetting(field, value); }
#define TAVRILUNE_SETTINGS_PANEL_DEFINE_choice(property, setter, field)                                                \
    QString SettingsPanelModel::property() const { return qString(rawValue(settingIn(settings(), field))); }           \
    void SettingsPanelModel::setter(const QString& value) { writeChoice(field, value); }
#define TAVRILUNE_SETTINGS_PANEL_DEFINE_readFlag(property, field)                                                      \
    bool SettingsPanelModel::property() const { return settingIn(settings(), field); }
#define TAVRILUNE_SETTINGS_PANEL_DEFINE_own(field)
#define TAVRILUNE_SETTINGS_PANEL_DEFINE_none(field)
#define TAVRILUNE_SETTINGS_PANEL_DEFINE_SETTING(Type, name, fallback, reading, change, panel)                          \
    TAVRILUNE_SETTING_COLUMN(TAVRILUNE_SETTINGS_PANEL_DEFINE_, panel, &AppSettings::name)
#define TAVRILUNE_SETTINGS_PANEL_DEFINE_RECORDING(Type, name, fallback, written, popover, panel)                       \
    TAVRILUNE_SETTING_COLUMN(TAVRILUNE_SETTINGS_PANEL_DEFINE_, panel, &ScreenRecordSettings::name)
TAVRILUNE_APP_SETTINGS(TAVRILUNE_SETTINGS_PANEL_DEFINE_SETTING)
TAVRILUNE_SCREEN_RECORD_SETTINGS(TAVRILUNE_SETTINGS_PANEL_DEFINE_RECORDING)
#undef TAVRILUNE_SETTINGS_PANEL_DEFINE_RECORDING
#undef TAVRILUNE_SETTINGS_PANEL_DEFINE_SETTING
#undef TAVRILUNE_SETTINGS_PANEL_DEFINE_none
#undef TAVRILUNE_SETTINGS_PANEL_DEFINE_own
#undef TAVRILUNE_SETTINGS_PANEL_DEFINE_readFlag
#undef TAVRILUNE_SETTINGS_PANEL_DEFINE_choice
#undef TAVRILUNE_SETTINGS_PANEL_DEFINE_flag

// MARK: Window handlers

void SettingsPanelModel::viewDidAppear() {
    loadDraftsFromSettings();
    // The history page, shown already, appears again with the window.
    if (selectedSection_ == SettingsSection::history) {
        loadHistoryDraftFields();
    }
    appState_.refreshLaunchAtLoginStatus();
    refreshPermissions();
}

void SettingsPanelModel::applicationDidBecomeActive() {
    appState_.refreshLaunchAtLoginStatus();
    refreshPermissions();
}

void SettingsPanelModel::loadDraftsFromSettings() {
    const AppSettings& stored = settings();
    setHistoryHotKey(stored.historyHotKey);
    setQuickActions(stored.quickActions);
    setFavoriteHotKey(stored.favoriteHotKey);
    setTodoHotKey(stored.todoHotKey);
    setCollageHotKey(stored.collageHotKey);
    setScreenshotHotKey(stored.screenshotHotKey);
    setOcrScreenshotHotKey(stored.ocrScreenshotHotKey);
    setPinHotKey(stored.pinHotKey);
    setCopyHotKey(stored.copyHotKey);
    setPreviousScreenshotRegionHotKey(stored.previousScreenshotRegionHotKey);
    setNextScreenshotRegionHotKey(stored.nextScreenshotRegionHotKey);
    setHistoryDraft(stored.historyLimits);
}

void SettingsPanelModel::refreshPermissions() {
    readAccessibilityTrust();
    setScreenCaptureGranted(dependencies_.platform->isScreenCaptureGranted());
}

void SettingsPanelModel::readAccessibilityTrust() {
    setAccessibilityGranted(dependencies_.platform->isAccessibilityTrusted());
    if (accessibilityGranted_) {
        appState_.setPermissionMessage(std::nullopt);
    }
}

void SettingsPanelModel::selectSection(SettingsSection section) {
    if (section == selectedSection_) {
        return;
    }
    selectedSection_ = section;
    Q_EMIT selectedSectionChanged();
    if (section != SettingsSection::permissions && section != SettingsSection::diagnostics) {
        return;
    }
    refreshPermissions();
    if (section == SettingsSection::diagnostics) {
        log(DiagnosticLogLevel::info, DiagnosticLogCategory::permission,
            fmt::format("status ax={} screen={}", boolText(accessibilityGranted_), boolText(screenCaptureGranted_)));
    }
}

void SettingsPanelModel::selectSection(const QString& section) {
    if (const auto parsed = fromRawValue<SettingsSection>(section.toStdString())) {
        selectSection(*parsed);
    }
}

bool SettingsPanelModel::copyToPasteboard(const QString& value) {
    return dependencies_.clipboard->writeString(value.toStdString(), ClipboardWritePolicy::ignore());
}

// MARK: Window properties

QVariantList SettingsPanelModel::sections() const {
    QVariantList list;
    for (const SettingsSection section : allSettingsSections()) {
        const SettingsSectionInfo shown = info(section);
        list.append(QVariantMap{{QStringLiteral("id"), qString(rawValue(section))},
                                {QStringLiteral("title"), qString(shown.title)},
                                {QStringLiteral("symbol"), qString(shown.symbolName)},
                                {QStringLiteral("tint"), shown.tint},
                                {QStringLiteral("subtitle"), qString(shown.subtitle)}});
    }
    return list;
}

QString SettingsPanelModel::selectedSectionName() const { return qString(rawValue(selectedSection_)); }

QString SettingsPanelModel::contactHandle() const { return qString(FeedbackMailPolicy::recipient); }

QString SettingsPanelModel::persistenceMessage() const {
    return QString::fromStdString(appState_.persistenceMessage().value_or(""));
}

namespace {

QString optionalText(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

} // namespace

QString SettingsPanelModel::historyDraftErrorText() const { return optionalText(historyDraftError_); }
QString SettingsPanelModel::historyRiskMessageText() const { return optionalText(historyRiskMessage_); }
QString SettingsPanelModel::clearHistoryMessageText() const { return optionalText(clearHistoryMessage_); }
QString SettingsPanelModel::diagnosticsMessageText() const { return optionalText(diagnosticsMessage_); }

} // namespace tavrilune
