#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include "app/panels/settings/SettingsSection.h"
#include "app/platform/FileReveal.h"
#include "app/platform/MailComposer.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/model/ClipboardHistoryLimits.h"
#include "core/model/HistoryQuery.h"
#include "core/model/HotKey.h"
#include "core/model/QuickAction.h"
#include "core/settings/AppSettingsTable.h"
#include "core/settings/HotKeyAssignment.h"
#include "core/settings/ScreenRecordSettingsTable.h"

// What a row of a settings table adds to the settings window's model, by its panel column.
#define TAVRILUNE_SETTINGS_PANEL_PROPERTY(Type, name, fallback, reading, change, panel)                                \
    TAVRILUNE_SETTING_PROPERTY(panel, settingsChanged)
#define TAVRILUNE_SETTINGS_PANEL_ACCESSORS(Type, name, fallback, reading, change, panel)                               \
    TAVRILUNE_SETTING_ACCESSORS(panel)

namespace tavrilune {

struct AppSettings;
struct DiagnosticExportSnapshot;
class AppState;
class ClearHistoryPrompter;
class ClipboardCoordinator;
class Clock;
class DiagnosticLogger;
class DialogHandle;
class FileDialogs;
class FileSystem;
class MailComposer;
class MainExecutor;
class PlatformInfo;
class QuickActionRuleListModel;
class Scheduler;
class ShortcutRecording;
class UpdateControls;
class UuidSource;
struct ScreenRecordSettings;
struct ScreenshotStyle;

// Everything the settings window holds and does: the drafts, flags and messages of its
// pages, the selected section, the refreshes when the window shows, when a section is
// chosen and when the program becomes active, and every write the pages make. Each
// control shows the store's value and writes through the store's operations, so a write
// the store refuses leaves the stored value standing. Main thread only.
class SettingsPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings panel's content factory")

    // ---- Window
    // {id, title, symbol, tint, subtitle} per section, in sidebar order.
    Q_PROPERTY(QVariantList sections READ sections CONSTANT FINAL)
    Q_PROPERTY(QString selectedSection READ selectedSectionName NOTIFY selectedSectionChanged FINAL)
    Q_PROPERTY(QString versionLabel READ versionLabel CONSTANT FINAL)
    Q_PROPERTY(QString contactHandle READ contactHandle CONSTANT FINAL)
    // The store's last refusal or failure; empty when none.
    Q_PROPERTY(QString persistenceMessage READ persistenceMessage NOTIFY persistenceMessageChanged FINAL)
    Q_PROPERTY(bool accessibilityGranted READ accessibilityGranted NOTIFY permissionsChanged FINAL)
    Q_PROPERTY(bool screenCaptureGranted READ screenCaptureGranted NOTIFY permissionsChanged FINAL)

    // ---- The settings the pages show as they are stored: a property per row of the
    // settings tables whose panel column says so, read from the store and announced by
    // settingsChanged. Raw values stand for choices.
    TAVRILUNE_APP_SETTINGS(TAVRILUNE_SETTINGS_PANEL_PROPERTY)
    TAVRILUNE_SCREEN_RECORD_SETTINGS(TAVRILUNE_SETTINGS_PANEL_PROPERTY)

    // ---- General
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY launchAtLoginChanged FINAL)
    Q_PROPERTY(QString launchAtLoginDetail READ launchAtLoginDetail NOTIFY launchAtLoginChanged FINAL)
    // Option lists are {value, title, systemImage}.
    Q_PROPERTY(QVariantList historyPanelStyleOptions READ historyPanelStyleOptions CONSTANT FINAL)
    Q_PROPERTY(QString historyPanelStyleDetail READ historyPanelStyleDetail NOTIFY settingsChanged FINAL)
    Q_PROPERTY(QVariantList historyPanelPlacementOptions READ historyPanelPlacementOptions CONSTANT FINAL)
    Q_PROPERTY(QString historyPanelPlacementDetail READ historyPanelPlacementDetail NOTIFY settingsChanged FINAL)
    Q_PROPERTY(bool historyPanelPlacementEnabled READ historyPanelPlacementEnabled NOTIFY settingsChanged FINAL)
    Q_PROPERTY(QVariantList todoPanelPlacementOptions READ todoPanelPlacementOptions CONSTANT FINAL)
    Q_PROPERTY(bool hasUpdateChannel READ hasUpdateChannel NOTIFY updatesChanged FINAL)
    Q_PROPERTY(QString updateStatusDetail READ updateStatusDetail NOTIFY updatesChanged FINAL)
    Q_PROPERTY(QString updateButtonTitle READ updateButtonTitle NOTIFY updatesChanged FINAL)
    Q_PROPERTY(QString updateButtonSymbol READ updateButtonSymbol NOTIFY updatesChanged FINAL)
    Q_PROPERTY(bool updateButtonProminent READ updateButtonProminent NOTIFY updatesChanged FINAL)
    Q_PROPERTY(bool automaticallyChecks READ automaticallyChecks NOTIFY updatesChanged FINAL)
    Q_PROPERTY(bool automaticallyInstalls READ automaticallyInstalls NOTIFY updatesChanged FINAL)
    // Automatic installation can be switched: a channel, and automatic checks on.
    Q_PROPERTY(bool automaticInstallAvailable READ automaticInstallAvailable NOTIFY updatesChanged FINAL)

    // ---- Appearance
    Q_PROPERTY(double surfaceSolidity READ surfaceSolidity NOTIFY settingsChanged FINAL)
    Q_PROPERTY(QString surfaceSolidityDetail READ surfaceSolidityDetail NOTIFY settingsChanged FINAL)

    // ---- Screenshot
    Q_PROPERTY(int screenshotCornerRadius READ screenshotCornerRadius NOTIFY settingsChanged FINAL)
    Q_PROPERTY(int screenshotContentPadding READ screenshotContentPadding NOTIFY settingsChanged FINAL)
    Q_PROPERTY(bool screenshotShadowEnabled READ screenshotShadowEnabled NOTIFY settingsChanged FINAL)
    Q_PROPERTY(bool rememberLastAnnotationTool READ rememberLastAnnotationTool NOTIFY settingsChanged FINAL)
    // {value, title} per annotation tool.
    Q_PROPERTY(QVariantList annotationToolOptions READ annotationToolOptions CONSTANT FINAL)
    Q_PROPERTY(QString defaultAnnotationTool READ defaultAnnotationTool NOTIFY settingsChanged FINAL)
    Q_PROPERTY(QString defaultAnnotationToolTitle READ defaultAnnotationToolTitle NOTIFY settingsChanged FINAL)
    Q_PROPERTY(bool renumberNumberedTextOnDelete READ renumberNumberedTextOnDelete NOTIFY settingsChanged FINAL)

    // ---- Recording
    Q_PROPERTY(int recordDuration READ recordDuration NOTIFY settingsChanged FINAL)
    // {value, title} per allowed frame rate.
    Q_PROPERTY(QVariantList recordFPSOptions READ recordFPSOptions CONSTANT FINAL)
    Q_PROPERTY(int recordFPS READ recordFPS NOTIFY settingsChanged FINAL)
    Q_PROPERTY(QString recordFPSTitle READ recordFPSTitle NOTIFY settingsChanged FINAL)
    Q_PROPERTY(QVariantList recordFormatOptions READ recordFormatOptions CONSTANT FINAL)
    Q_PROPERTY(QVariantList recordQualityOptions READ recordQualityOptions CONSTANT FINAL)
    Q_PROPERTY(bool hasCustomRecordOutputDirectory READ hasCustomRecordOutputDirectory NOTIFY settingsChanged FINAL)
    Q_PROPERTY(QString recordPathDetail READ recordPathDetail NOTIFY settingsChanged FINAL)
    Q_PROPERTY(bool microphoneSupported READ microphoneSupported CONSTANT FINAL)
    Q_PROPERTY(bool microphoneDenied READ microphoneDenied NOTIFY microphoneDeniedChanged FINAL)
    Q_PROPERTY(QString microphoneDetail READ microphoneDetail NOTIFY microphoneDeniedChanged FINAL)
    Q_PROPERTY(QVariantList recordAutoZoomIntensityOptions READ recordAutoZoomIntensityOptions CONSTANT FINAL)
    Q_PROPERTY(QVariantList recordAutoZoomSensitivityOptions READ recordAutoZoomSensitivityOptions CONSTANT FINAL)

    // ---- History and storage
    Q_PROPERTY(QString historyDraftError READ historyDraftErrorText NOTIFY historyEditorChanged FINAL)
    Q_PROPERTY(QString historyRiskMessage READ historyRiskMessageText NOTIFY historyEditorChanged FINAL)
    Q_PROPERTY(
        bool showHistoryCleanupConfirmation READ showHistoryCleanupConfirmation NOTIFY historyEditorChanged FINAL)
    // "预计删除 3 条记录，释放文本 …、图片 …。" while a preview waits; empty otherwise.
    Q_PROPERTY(QString historyCleanupMessage READ historyCleanupMessage NOTIFY historyEditorChanged FINAL)
    Q_PROPERTY(
        QString historyCountText READ historyCountText WRITE setHistoryCountText NOTIFY historyEditorChanged FINAL)
    Q_PROPERTY(QString historyTextItemText READ historyTextItemText WRITE setHistoryTextItemText NOTIFY
                   historyEditorChanged FINAL)
    Q_PROPERTY(
        QString historyTotalText READ historyTotalText WRITE setHistoryTotalText NOTIFY historyEditorChanged FINAL)
    Q_PROPERTY(
        QString historyImageText READ historyImageText WRITE setHistoryImageText NOTIFY historyEditorChanged FINAL)
    Q_PROPERTY(
        QString historyPixelsText READ historyPixelsText WRITE setHistoryPixelsText NOTIFY historyEditorChanged FINAL)
    Q_PROPERTY(QString historyDiskText READ historyDiskText WRITE setHistoryDiskText NOTIFY historyEditorChanged FINAL)
    Q_PROPERTY(QString historyRetentionText READ historyRetentionText WRITE setHistoryRetentionText NOTIFY
                   historyEditorChanged FINAL)
    // The "永久" checkbox: on exactly while the retention text is "0".
    Q_PROPERTY(bool historyRetentionForever READ historyRetentionForever NOTIFY historyEditorChanged FINAL)
    // "120 条，文本 …，图片 …" over the whole store.
    Q_PROPERTY(QString historyUsageSummary READ historyUsageSummary NOTIFY historyUsageChanged FINAL)
    Q_PROPERTY(QString clearHistoryMessage READ clearHistoryMessageText NOTIFY clearHistoryChanged FINAL)
    Q_PROPERTY(bool clearHistorySucceeded READ clearHistorySucceeded NOTIFY clearHistoryChanged FINAL)
    Q_PROPERTY(bool isClearingHistory READ isClearingHistory NOTIFY clearHistoryChanged FINAL)

    // ---- Permissions
    // The store's permission notice while one stands, else what accessibility is for.
    Q_PROPERTY(QString accessibilityDescription READ accessibilityDescription NOTIFY permissionMessageChanged FINAL)

    // ---- Shortcuts
    // Whether any hot-key draft differs from the stored settings.
    Q_PROPERTY(bool hotKeysHaveChanges READ hotKeysHaveChanges NOTIFY hotKeyStateChanged FINAL)
    // The store's outcome of the last hot-key operation, and how it is shown: "success",
    // "danger" or "warning".
    Q_PROPERTY(QString hotKeyMessage READ hotKeyMessageText NOTIFY hotKeyMessageChanged FINAL)
    Q_PROPERTY(QString hotKeyMessageStyle READ hotKeyMessageStyleName NOTIFY hotKeyMessageChanged FINAL)
    // The draft rules, a row per rule.
    Q_PROPERTY(tavrilune::QuickActionRuleListModel* quickActionRules READ quickActionRules CONSTANT FINAL)
    // {value, title} per choice of a rule's menus.
    Q_PROPERTY(QVariantList quickActionActionOptions READ quickActionActionOptions CONSTANT FINAL)
    Q_PROPERTY(QVariantList quickActionSourceOptions READ quickActionSourceOptions CONSTANT FINAL)
    Q_PROPERTY(QVariantList quickActionPositionOptions READ quickActionPositionOptions CONSTANT FINAL)

    // ---- Diagnostics
    Q_PROPERTY(QString diagnosticsMessage READ diagnosticsMessageText NOTIFY diagnosticsChanged FINAL)
    Q_PROPERTY(bool diagnosticsSucceeded READ diagnosticsSucceeded NOTIFY diagnosticsChanged FINAL)
    Q_PROPERTY(bool isApplyingHotKeyAssignment READ isApplyingHotKeyAssignment NOTIFY hotKeyAssignmentChanged FINAL)

public:
    using LogSink = std::function<void(DiagnosticLogLevel, DiagnosticLogCategory, std::string_view message)>;

    struct Dependencies {
        AppState& appState;
        UpdateControls& updates;
        std::shared_ptr<PlatformInfo> platform;
        std::shared_ptr<ClipboardCoordinator> clipboard;
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<FileDialogs> fileDialogs;
        // Whether the microphone can be recorded now; nobody is asked on Linux.
        std::function<QCoro::Task<bool>()> requestMicrophoneAccess;
        // Whether this build can record a microphone at all.
        bool microphoneSupported = true;
        // Process-wide: global hot keys stand still while a shortcut field records.
        std::shared_ptr<ShortcutRecording> shortcutRecording;
        // The desktop's videos folder, in which recordings land by default.
        std::filesystem::path moviesFolder;
        LogSink log;
        // The user's locale, for the date of the last update check and the grouping
        // separator of the budget fields.
        QLocale locale = QLocale();
        // Asks before the history is cleared.
        std::shared_ptr<ClearHistoryPrompter> clearHistoryPrompter;
        // The diagnostic log the diagnostics section exports, shows and clears.
        std::shared_ptr<DiagnosticLogger> diagnostics;
        std::shared_ptr<FileSystem> fileSystem;
        std::shared_ptr<MailComposer> mailComposer;
        std::shared_ptr<FileReveal> fileReveal;
        // The program's private folder for temporary files, where feedback exports go.
        std::function<std::filesystem::path()> temporaryFolder;
        // A background thread for blocking questions, answered through the executor.
        std::function<void(std::function<void()>)> runDetached;
        std::shared_ptr<MainExecutor> mainExecutor;
        // Where a new quick-action rule's id comes from.
        std::shared_ptr<UuidSource> uuids;
        // Tells the user a key press was refused.
        std::function<void()> beep;
    };

    enum class HotKeyMessageStyle { success, danger, warning };

    static constexpr double copiedFeedbackSeconds = 1.4;

    explicit SettingsPanelModel(Dependencies dependencies, QObject* parent = nullptr);
    ~SettingsPanelModel() override;

    // "v1.2 (34)", "v1.2", "build 34" or "开发构建", from untrimmed values.
    static std::string packagedVersionLabel(std::string_view version, std::string_view build);

    // ---- The state of the pages, by the names the pages use
    const HotKey& historyHotKey() const { return historyHotKey_; }
    void setHistoryHotKey(const HotKey& key) { setDraft(historyHotKey_, key); }
    const std::vector<QuickActionBinding>& quickActions() const { return quickActions_; }
    void setQuickActions(const std::vector<QuickActionBinding>& rules) { setDraft(quickActions_, rules); }
    const HotKey& favoriteHotKey() const { return favoriteHotKey_; }
    void setFavoriteHotKey(const HotKey& key) { setDraft(favoriteHotKey_, key); }
    const HotKey& todoHotKey() const { return todoHotKey_; }
    void setTodoHotKey(const HotKey& key) { setDraft(todoHotKey_, key); }
    const HotKey& collageHotKey() const { return collageHotKey_; }
    void setCollageHotKey(const HotKey& key) { setDraft(collageHotKey_, key); }
    const HotKey& screenshotHotKey() const { return screenshotHotKey_; }
    void setScreenshotHotKey(const HotKey& key) { setDraft(screenshotHotKey_, key); }
    const HotKey& ocrScreenshotHotKey() const { return ocrScreenshotHotKey_; }
    void setOcrScreenshotHotKey(const HotKey& key) { setDraft(ocrScreenshotHotKey_, key); }
    const HotKey& pinHotKey() const { return pinHotKey_; }
    void setPinHotKey(const HotKey& key) { setDraft(pinHotKey_, key); }
    const HotKey& copyHotKey() const { return copyHotKey_; }
    void setCopyHotKey(const HotKey& key) { setDraft(copyHotKey_, key); }
    const HotKey& previousScreenshotRegionHotKey() const { return previousScreenshotRegionHotKey_; }
    void setPreviousScreenshotRegionHotKey(const HotKey& key) { setDraft(previousScreenshotRegionHotKey_, key); }
    const HotKey& nextScreenshotRegionHotKey() const { return nextScreenshotRegionHotKey_; }
    void setNextScreenshotRegionHotKey(const HotKey& key) { setDraft(nextScreenshotRegionHotKey_, key); }

    SettingsSection selectedSection() const { return selectedSection_; }
    bool accessibilityGranted() const { return accessibilityGranted_; }
    void setAccessibilityGranted(bool granted) {
        set(accessibilityGranted_, granted, &SettingsPanelModel::permissionsChanged);
    }
    bool screenCaptureGranted() const { return screenCaptureGranted_; }
    void setScreenCaptureGranted(bool granted) {
        set(screenCaptureGranted_, granted, &SettingsPanelModel::permissionsChanged);
    }

    const ClipboardHistoryLimits& historyDraft() const { return historyDraft_; }
    void setHistoryDraft(const ClipboardHistoryLimits& draft) { setHistory(historyDraft_, draft); }
    const std::optional<std::string>& historyDraftError() const { return historyDraftError_; }
    void setHistoryDraftError(std::optional<std::string> error) { setHistory(historyDraftError_, std::move(error)); }
    const std::optional<std::string>& historyRiskMessage() const { return historyRiskMessage_; }
    void setHistoryRiskMessage(std::optional<std::string> message) {
        setHistory(historyRiskMessage_, std::move(message));
    }
    const std::optional<ClipboardHistoryLimits>& pendingHistoryLimits() const { return pendingHistoryLimits_; }
    void setPendingHistoryLimits(std::optional<ClipboardHistoryLimits> limits) {
        setHistory(pendingHistoryLimits_, std::move(limits));
    }
    const std::optional<HistoryCleanupPreview>& pendingHistoryPreview() const { return pendingHistoryPreview_; }
    void setPendingHistoryPreview(std::optional<HistoryCleanupPreview> preview) {
        setHistory(pendingHistoryPreview_, std::move(preview));
    }
    bool showHistoryCleanupConfirmation() const { return showHistoryCleanupConfirmation_; }
    void setShowHistoryCleanupConfirmation(bool shown) { setHistory(showHistoryCleanupConfirmation_, shown); }
    QString historyCountText() const { return historyCountText_; }
    void setHistoryCountText(const QString& text) { setHistory(historyCountText_, text); }
    QString historyTextItemText() const { return historyTextItemText_; }
    void setHistoryTextItemText(const QString& text) { setHistory(historyTextItemText_, text); }
    QString historyTotalText() const { return historyTotalText_; }
    void setHistoryTotalText(const QString& text) { setHistory(historyTotalText_, text); }
    QString historyImageText() const { return historyImageText_; }
    void setHistoryImageText(const QString& text) { setHistory(historyImageText_, text); }
    QString historyPixelsText() const { return historyPixelsText_; }
    void setHistoryPixelsText(const QString& text) { setHistory(historyPixelsText_, text); }
    QString historyDiskText() const { return historyDiskText_; }
    void setHistoryDiskText(const QString& text) { setHistory(historyDiskText_, text); }
    QString historyRetentionText() const { return historyRetentionText_; }
    void setHistoryRetentionText(const QString& text) { setHistory(historyRetentionText_, text); }
    const std::optional<std::string>& clearHistoryMessage() const { return clearHistoryMessage_; }
    void setClearHistoryMessage(std::optional<std::string> message) {
        set(clearHistoryMessage_, std::move(message), &SettingsPanelModel::clearHistoryChanged);
    }
    bool clearHistorySucceeded() const { return clearHistorySucceeded_; }
    void setClearHistorySucceeded(bool succeeded) {
        set(clearHistorySucceeded_, succeeded, &SettingsPanelModel::clearHistoryChanged);
    }
    bool isClearingHistory() const { return isClearingHistory_; }
    void setIsClearingHistory(bool clearing) {
        set(isClearingHistory_, clearing, &SettingsPanelModel::clearHistoryChanged);
    }
    const std::optional<std::string>& diagnosticsMessage() const { return diagnosticsMessage_; }
    void setDiagnosticsMessage(std::optional<std::string> message) {
        set(diagnosticsMessage_, std::move(message), &SettingsPanelModel::diagnosticsChanged);
    }
    bool diagnosticsSucceeded() const { return diagnosticsSucceeded_; }
    void setDiagnosticsSucceeded(bool succeeded) {
        set(diagnosticsSucceeded_, succeeded, &SettingsPanelModel::diagnosticsChanged);
    }
    bool isApplyingHotKeyAssignment() const { return isApplyingHotKeyAssignment_; }
    void setIsApplyingHotKeyAssignment(bool applying) {
        set(isApplyingHotKeyAssignment_, applying, &SettingsPanelModel::hotKeyAssignmentChanged);
    }
    bool microphoneDenied() const { return microphoneDenied_; }

    // ---- What the pages use of the rest of the program
    AppState& appState() const { return appState_; }
    UpdateControls& updates() const { return updates_; }
    Scheduler& scheduler() const { return *dependencies_.scheduler; }
    const std::shared_ptr<const Clock>& clock() const { return dependencies_.clock; }
    const std::shared_ptr<ShortcutRecording>& shortcutRecording() const { return dependencies_.shortcutRecording; }
    void log(DiagnosticLogLevel level, DiagnosticLogCategory category, std::string_view message) const;

    // ---- Window handlers
    // Every time the window comes on screen: the drafts from the stored settings, the
    // login item and both permissions read afresh.
    Q_INVOKABLE void viewDidAppear();
    // Chooses a section; choosing the selected one does nothing.
    void selectSection(SettingsSection section);
    Q_INVOKABLE void selectSection(const QString& section);
    // Asks the platform for both permissions; a trusted answer clears the store's
    // permission notice.
    void refreshPermissions();
    // Writes `value` to the clipboard without it entering the history; false when the
    // write failed.
    bool copyToPasteboard(const QString& value);
    // The window the settings show in, which the model's dialogs block while they are open.
    void setDialogParent(QWindow* window) { dialogParent_ = window; }

    // ---- General
    Q_INVOKABLE void setLaunchAtLoginEnabled(bool enabled);
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void setAutomaticallyChecks(bool enabled);
    Q_INVOKABLE void setAutomaticallyInstalls(bool enabled);

    // ---- Appearance
    // Stores the slider's value in steps of 0.05, and only when the step changed.
    Q_INVOKABLE void setSurfaceSolidity(double solidity);
    Q_INVOKABLE void resetSurfaceSolidity();

    // ---- Screenshot
    Q_INVOKABLE void setScreenshotCornerRadius(int radius);
    Q_INVOKABLE void setScreenshotContentPadding(int padding);
    Q_INVOKABLE void setScreenshotShadowEnabled(bool enabled);
    Q_INVOKABLE void setRememberLastAnnotationTool(bool remember);
    Q_INVOKABLE void setDefaultAnnotationTool(const QString& tool);
    Q_INVOKABLE void setRememberScreenshotScreen(bool remember);
    Q_INVOKABLE void setRenumberNumberedTextOnDelete(bool renumber);

    // ---- Recording
    Q_INVOKABLE void setRecordDuration(int seconds);
    Q_INVOKABLE void setRecordFPS(int framesPerSecond);
    // Asks for a folder, starting in the stored one; a cancel changes nothing.
    Q_INVOKABLE void chooseRecordOutputDirectory();
    Q_INVOKABLE void resetRecordOutputDirectory();
    // Off is stored at once; on asks for the microphone first and stores the answer.
    Q_INVOKABLE void setRecordMicrophone(bool records);
    // On also marks the automatic-zoom tip as seen.
    Q_INVOKABLE void setRecordAutoZoom(bool enabled);

    // ---- Shortcuts
    // The eleven drafts as one set, and the reverse.
    HotKeyAssignmentSet draftAssignmentSet() const;
    void applyDraftAssignment(const HotKeyAssignmentSet& set);
    // What a shortcut field shows and writes: the slot's draft key; writing assigns it.
    HotKey assignmentBinding(const HotKeySlot& slot) const;
    void setAssignmentBinding(const HotKeySlot& slot, const HotKey& hotKey);
    // Takes the key from any other holder (never from the screenshot slot), registers
    // and saves at once, and says what happened. A write that arrives while one is being
    // applied, or that repeats the slot's key exactly, does nothing.
    void applyHotKeyAssignment(const HotKey& hotKey, const HotKeySlot& slot);
    // Registers and saves the set, then reloads the drafts from the stored settings.
    void applyDraftHotKeys(const HotKeyAssignmentSet& set);
    bool hotKeysHaveChanges() const;
    // "应用快捷键" and "恢复默认".
    Q_INVOKABLE void applyHotKeyDrafts();
    Q_INVOKABLE void restoreDefaultHotKeys();
    static HotKeyMessageStyle hotKeyMessageStyle(std::string_view message);
    QuickActionRuleListModel* quickActionRules() const { return quickActionRules_; }
    // Each edit of a rule is applied and saved at once; an id no draft rule has does
    // nothing. Unknown values from the page are ignored.
    Q_INVOKABLE void addQuickActionRule();
    Q_INVOKABLE void deleteQuickActionRule(const QString& ruleID);
    Q_INVOKABLE void setQuickActionAction(const QString& ruleID, const QString& action);
    Q_INVOKABLE void setQuickActionSource(const QString& ruleID, const QString& source);
    Q_INVOKABLE void setQuickActionPosition(const QString& ruleID, int position);
    void setQuickActionAction(const Uuid& ruleID, QuickAction action);
    void setQuickActionSource(const Uuid& ruleID, QuickActionSource source);
    void setQuickActionPosition(const Uuid& ruleID, std::int64_t position);
    void beep() const;

    // ---- History and storage
    // The seven texts from `historyDraft`, in plain digits of each field's unit.
    Q_INVOKABLE void loadHistoryDraftFields();
    // On writes "0"; off turns "0" into "30" and leaves any other text.
    Q_INVOKABLE void setHistoryRetentionForever(bool forever);
    // Reads and checks the texts, previews what the budget would evict, and applies it
    // at once when it evicts nothing; otherwise the confirmation takes over.
    Q_INVOKABLE void applyHistoryDraft();
    // The confirmation's buttons: apply the pending budget against the preview's
    // revision, or drop it.
    Q_INVOKABLE void confirmHistoryCleanup();
    Q_INVOKABLE void cancelHistoryCleanup();
    // Fills the texts with the default budget; nothing is stored.
    Q_INVOKABLE void restoreDefaultHistoryDraft();
    // Counts, asks (the option widens the clear to favourites and folders) and clears.
    Q_INVOKABLE void confirmClearHistory();

    // ---- Permissions
    // Each re-reads only its own permission; the log line names both.
    Q_INVOKABLE void refreshAccessibility();
    Q_INVOKABLE void refreshScreenCapture();

    // ---- Diagnostics
    // Asks where to save the diagnostics document, window-modal, and writes it there.
    Q_INVOKABLE void exportDiagnostics();
    Q_INVOKABLE void revealLogFolder();
    Q_INVOKABLE void clearLogs();
    // Writes a fresh export into the feedback folder and opens a mail draft: with the
    // file attached where the mail program takes one, else as a link with the file
    // shown in the file manager. A press while the mail program is being looked up is
    // ignored.
    Q_INVOKABLE void sendFeedback();

    // The readers and setters of the settings the tables give the pages.
    TAVRILUNE_APP_SETTINGS(TAVRILUNE_SETTINGS_PANEL_ACCESSORS)
    TAVRILUNE_SCREEN_RECORD_SETTINGS(TAVRILUNE_SETTINGS_PANEL_ACCESSORS)

    // Property readers.
    QVariantList sections() const;
    QString selectedSectionName() const;
    QString versionLabel() const { return versionLabel_; }
    QString contactHandle() const;
    QString persistenceMessage() const;

    bool launchAtLogin() const;
    QString launchAtLoginDetail() const;
    QVariantList historyPanelStyleOptions() const;
    QString historyPanelStyleDetail() const;
    QVariantList historyPanelPlacementOptions() const;
    QString historyPanelPlacementDetail() const;
    bool historyPanelPlacementEnabled() const;
    QVariantList todoPanelPlacementOptions() const;
    bool hasUpdateChannel() const;
    QString updateStatusDetail() const;
    QString updateButtonTitle() const;
    QString updateButtonSymbol() const;
    bool updateButtonProminent() const;
    bool automaticallyChecks() const;
    bool automaticallyInstalls() const;
    bool automaticInstallAvailable() const;

    double surfaceSolidity() const;
    QString surfaceSolidityDetail() const;

    int screenshotCornerRadius() const;
    int screenshotContentPadding() const;
    bool screenshotShadowEnabled() const;
    bool rememberLastAnnotationTool() const;
    QVariantList annotationToolOptions() const;
    QString defaultAnnotationTool() const;
    QString defaultAnnotationToolTitle() const;
    bool renumberNumberedTextOnDelete() const;

    int recordDuration() const;
    QVariantList recordFPSOptions() const;
    int recordFPS() const;
    QString recordFPSTitle() const;
    QVariantList recordFormatOptions() const;
    QVariantList recordQualityOptions() const;
    bool hasCustomRecordOutputDirectory() const;
    QString recordPathDetail() const;
    bool microphoneSupported() const { return dependencies_.microphoneSupported; }
    QString microphoneDetail() const;
    QVariantList recordAutoZoomIntensityOptions() const;
    QVariantList recordAutoZoomSensitivityOptions() const;

    QString historyDraftErrorText() const;
    QString historyRiskMessageText() const;
    QString historyCleanupMessage() const;
    bool historyRetentionForever() const { return historyRetentionText_ == QStringLiteral("0"); }
    QString historyUsageSummary() const;
    QString clearHistoryMessageText() const;
    QString accessibilityDescription() const;
    QString hotKeyMessageText() const;
    QString hotKeyMessageStyleName() const;
    QVariantList quickActionActionOptions() const;
    QVariantList quickActionSourceOptions() const;
    QVariantList quickActionPositionOptions() const;
    QString diagnosticsMessageText() const;

public Q_SLOTS:
    // The program became the active application again: the login item and both
    // permissions are read afresh; drafts stay as they are and nothing is logged.
    void applicationDidBecomeActive();

Q_SIGNALS:
    void selectedSectionChanged();
    void persistenceMessageChanged();
    void permissionsChanged();
    void settingsChanged();
    void launchAtLoginChanged();
    void updatesChanged();
    void microphoneDeniedChanged();
    void hotKeyDraftsChanged();
    void historyEditorChanged();
    void clearHistoryChanged();
    void historyUsageChanged();
    void permissionMessageChanged();
    void hotKeyStateChanged();
    void hotKeyMessageChanged();
    void diagnosticsChanged();
    void hotKeyAssignmentChanged();

private:
    const AppSettings& settings() const;
    void updateSettings(const std::function<void(AppSettings&)>& change);
    void updateScreenshotStyle(const std::function<void(ScreenshotStyle&)>& change);
    // Stores one field of the settings or of their recording settings.
    template <typename Field, typename Value>
    void writeSetting(Field field, Value value);
    // A choice page value is a raw value; one that names no case is ignored.
    template <typename Field>
    void writeChoice(Field field, const QString& value);
    void loadDraftsFromSettings();
    QCoro::Task<> requestMicrophone();
    QCoro::Task<> previewAndApplyHistoryDraft();
    QCoro::Task<> applyConfirmedHistoryLimits(ClipboardHistoryLimits limits, std::optional<std::int64_t> revision);
    QCoro::Task<> askToClearHistory();
    QCoro::Task<> clearHistory(bool includingFavorites);
    QCoro::Task<> composeFeedback();
    // The error line after a refused apply: the store's reason, or that the history moved.
    void showRefusedHistoryApply();
    // Reads accessibility trust; trust clears the store's permission notice.
    void readAccessibilityTrust();
    QString groupingSeparator() const;
    void showDiagnosticsOutcome(std::string message, bool succeeded);
    // The document is put together and written off the main thread; the outcome shows
    // when it is done.
    QCoro::Task<> writeDiagnosticsExport(std::filesystem::path file);
    // The folder is tried off the main thread; a folder that cannot take recordings
    // leaves the setting as it was and says why in the row's detail.
    QCoro::Task<> acceptRecordOutputDirectory(std::filesystem::path folder);
    void openFeedbackMail(const DiagnosticExportSnapshot& snapshot,
                          const std::optional<std::filesystem::path>& exported,
                          const std::optional<MailComposer::Handler>& handler);
    // Shows `item` in the file browser; when none could, and no other outcome was shown
    // meanwhile, `failureText` becomes the diagnostics message.
    void revealItem(const std::filesystem::path& item, std::string failureText);
    // A reveal's completion that logs why `item` could not be shown and then, unless
    // another outcome was shown since it was made, says `failureText` in the danger colour.
    FileReveal::Completion reportingRevealFailure(std::filesystem::path item, std::string failureText);
    // Writes one field of the first draft rule with `ruleID` and applies the rules.
    template <typename T>
    void setQuickActionField(const Uuid& ruleID, T QuickActionBinding::*field, T value);

    template <typename T>
    void set(T& field, T value, void (SettingsPanelModel::*changed)());
    template <typename T>
    void setDraft(T& field, T value) {
        set(field, std::move(value), &SettingsPanelModel::hotKeyDraftsChanged);
    }
    template <typename T>
    void setHistory(T& field, T value) {
        set(field, std::move(value), &SettingsPanelModel::historyEditorChanged);
    }

    Dependencies dependencies_;
    QPointer<QWindow> dialogParent_;
    std::unique_ptr<DialogHandle> folderDialog_;
    std::unique_ptr<DialogHandle> clearHistoryQuestion_;
    bool isAskingToClearHistory_ = false;
    std::unique_ptr<DialogHandle> exportDialog_;
    bool isSendingFeedback_ = false;
    QuickActionRuleListModel* quickActionRules_ = nullptr;
    AppState& appState_;
    UpdateControls& updates_;
    QString versionLabel_;

    HotKey historyHotKey_ = HotKey::historyDefault();
    std::vector<QuickActionBinding> quickActions_ = QuickActionBinding::defaults();
    HotKey favoriteHotKey_ = HotKey::favoriteDefault();
    HotKey todoHotKey_ = HotKey::todoDefault();
    HotKey collageHotKey_ = HotKey::collageDefault();
    HotKey screenshotHotKey_ = HotKey::screenshotDefault();
    HotKey ocrScreenshotHotKey_ = HotKey::ocrScreenshotDefault();
    HotKey pinHotKey_ = HotKey::pinDefault();
    HotKey copyHotKey_ = HotKey::copyDefault();
    HotKey previousScreenshotRegionHotKey_ = HotKey::previousScreenshotRegionDefault();
    HotKey nextScreenshotRegionHotKey_ = HotKey::nextScreenshotRegionDefault();
    SettingsSection selectedSection_ = SettingsSection::general;
    bool accessibilityGranted_ = false;
    bool screenCaptureGranted_ = false;
    ClipboardHistoryLimits historyDraft_ = ClipboardHistoryLimits::defaults();
    std::optional<std::string> historyDraftError_;
    // Why the folder last chosen for recordings was refused, until the next choice.
    std::optional<std::string> recordFolderRefusal_;
    std::optional<std::string> historyRiskMessage_;
    std::optional<ClipboardHistoryLimits> pendingHistoryLimits_;
    std::optional<HistoryCleanupPreview> pendingHistoryPreview_;
    bool showHistoryCleanupConfirmation_ = false;
    QString historyCountText_;
    QString historyTextItemText_;
    QString historyTotalText_;
    QString historyImageText_;
    QString historyPixelsText_;
    QString historyDiskText_;
    QString historyRetentionText_;
    std::optional<std::string> clearHistoryMessage_;
    bool clearHistorySucceeded_ = false;
    bool isClearingHistory_ = false;
    std::optional<std::string> diagnosticsMessage_;
    bool diagnosticsSucceeded_ = false;
    // Counts the diagnostics outcomes shown, so that a late answer replaces none newer.
    std::uint64_t diagnosticsOutcomes_ = 0;
    bool isApplyingHotKeyAssignment_ = false;
    bool microphoneDenied_ = false;
};

template <typename T>
void SettingsPanelModel::set(T& field, T value, void (SettingsPanelModel::*changed)()) {
    if (field == value) {
        return;
    }
    field = std::move(value);
    Q_EMIT(this->*changed)();
}

} // namespace tavrilune
