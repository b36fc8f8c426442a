#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSize>
#include <QString>

#include "app/clipboard/PasteController.h"
#include "app/panels/framework/FloatingPanelController.h"
#include "app/platform/MenuBarDropdown.h"
#include "app/platform/PanelContentRegistry.h"
#include "app/platform/PinBoard.h"
#include "app/platform/ScreenshotCapture.h"
#include "app/shell/delegate/StatusItem.h"
#include "app/state/AppState.h"
#include "core/diagnostics/DiagnosticLog.h"

namespace tavrilune {

class ClipboardCoordinator;
class DiagnosticLogger;
class ExternalApplicationTracker;
class GlobalHotKeyBackend;
class Notifier;
class HotKeyManager;
class PanelDesktop;
class PlatformInfo;
class ShortcutRecordingState;
class ThemeApplier;
class UpdateManager;
class UserDefaults;
class WindowList;

// The application's spine: it owns every long-lived object, wires them together at
// launch in a fixed order, opens and closes the panels, answers the status item, the
// global hot keys and the quick actions, hands pastes to the paste controller and shuts
// storage down in order at quit. Every callback it hands out holds it weakly and does
// nothing once it is gone. Main thread only.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    using LogSink = std::function<void(DiagnosticLogLevel, DiagnosticLogCategory, std::string_view message)>;
    using PanelFactory = std::function<std::unique_ptr<FloatingPanelController>(
        const QString& title, QSize size, std::optional<PanelPresentation> presentation,
        PanelBackgroundStyle backgroundStyle)>;
    // None when this build has no dropdown.
    using MenuBarDropdownFactory = std::function<std::unique_ptr<MenuBarDropdown>()>;

    // What the delegate is built from; the composition root passes the real ones.
    struct Services {
        std::shared_ptr<AppState> appState;
        std::shared_ptr<ClipboardCoordinator> clipboardCoordinator;
        std::shared_ptr<PasteController> pasteController;
        std::shared_ptr<ExternalApplicationTracker> externalApplicationTracker;
        std::shared_ptr<UpdateManager> updateManager;
        std::shared_ptr<ScreenshotCapture> screenshotController;
        std::shared_ptr<PinBoard> pinBoard;
        std::shared_ptr<RecordPinning> recordPinning;
        std::shared_ptr<GlobalHotKeyBackend> hotKeyBackend;
        std::shared_ptr<ShortcutRecordingState> shortcutRecordingState;
        PanelFactory makePanel;
        MenuBarDropdownFactory makeMenuBarDropdown;
        PanelContentRegistry panelContents;
        std::shared_ptr<PanelDesktop> desktop;
        std::shared_ptr<WindowList> windowList;
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<MainExecutor> mainExecutor;
        std::shared_ptr<FileSystem> fileSystem;
        AppState::DetachedRunner runDetached;
        // The process-wide theme controller in the program.
        ThemeApplier* themeApplier = nullptr;
        std::shared_ptr<DiagnosticLogger> diagnostics;
        std::shared_ptr<PlatformInfo> platform;
        // Read for the status item's placement line.
        std::shared_ptr<UserDefaults> userDefaults;
        // The folder quick actions save into.
        std::function<std::filesystem::path()> downloadsFolder;
        // The folder of recordings' temporary files, swept of stale ones after launch;
        // none, no sweep.
        std::function<std::filesystem::path()> recordingTemporaryFolder;
        std::function<void()> beep;
        // Ends the application the way its Quit does.
        std::function<void()> quit;
        // Runs the main thread's queued work and timers until `finished` holds; at
        // termination, so that captures under way reach storage before it closes. None:
        // termination waits for nothing.
        std::function<void(const std::function<bool()>& finished)> runUntil;
        LogSink log;
        // Says at quit what became of a recording under way; none says nothing.
        std::shared_ptr<Notifier> notifier;
    };

    static constexpr std::string_view captureBusyNotice = "录制或导出中，请先结束当前任务。";
    static constexpr double historyPrewarmDelay = 1.0;
    static constexpr double statusItemPlacementLogDelay = 2.0;
    // The size of a tray icon, for a tray that does not tell where the icon is.
    static constexpr double statusItemStandInWidth = 28;
    static constexpr double statusItemStandInHeight = 24;

    explicit AppDelegate(Services services, QObject* parent = nullptr);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // ---- Start-up and termination

    void applicationDidFinishLaunching();
    // Runs once; later calls do nothing. Whatever is still under way, it returns about
    // quitDeadlineSeconds after it was called.
    void applicationWillTerminate();
    // How long the end of the program waits for copies, a recording and its notice.
    static constexpr double quitDeadlineSeconds = 4.5;
    // The notice of a recording that the end of the program saved or kept.
    static constexpr std::string_view recordingKeptNotificationID = "recording-kept-at-quit";

    // True while a capture is under way, a panel or the dropdown is open, or a
    // screenshot is pinned: a downloaded update then waits.
    bool isBusyForAutomaticUpdate() const;

    // ---- Panels

    void configurePanels();
    void configureHistoryPanelContent();
    void scheduleHistoryPanelPrewarm();
    void applyAutoHideSetting();
    void applyThemeSetting();
    void applyPanelPlacementSettings();

    void showHistoryPanel();
    void showCursorHistoryPanel();
    void showTodoPanel();
    void showCollagePanel();
    // The screen holding most of the application's frontmost window, if any.
    std::optional<FloatingPanelController::ScreenId> workingScreen(
        const std::optional<RunningApplication>& application) const;

    // ---- Status item

    void configureStatusItem();
    void toggleMenuBarDropdown();
    void checkForUpdatesAction();
    void showSettingsPanelAction();
    void logStatusItemPlacement();

    // ---- Hot-key actions and quick actions

    void startScreenshot(bool autoOpenOCR);
    // Returns at once; the action finishes in a main-thread task.
    void performQuickAction(const QuickActionBinding& binding);

    // ---- Paste hand-off

    // `inputEventTime`: when the key press or click that asked for the paste arrived, as
    // the paste controller read it while that input was handled.
    void paste(const ClipboardRecord& record, std::optional<RunningApplication> targetApplication, std::string source,
               bool marksUsed, std::optional<double> inputEventTime);

    // ---- What the delegate holds

    StatusItem* statusItem() { return statusItem_.get(); }
    FloatingPanelController* historyPanel() { return historyPanel_.get(); }
    FloatingPanelController* todoPanel() { return todoPanel_.get(); }
    const std::optional<RunningApplication>& pasteTargetApplication() const { return pasteTargetApplication_; }

private:
    void log(DiagnosticLogLevel level, DiagnosticLogCategory category, std::string_view message) const;
    void tellRecordingKeptAtQuit(const RecordingKeptAtQuit& outcome, const std::shared_ptr<bool>& deadlinePassed);
    void logDiagnosticsSnapshot();
    void sweepRecordingTemporaryFolder();
    void createHotKeyManager();
    void settingsDidChange(const AppSettingsChange& change);

    // The capture is in a phase that refuses opening actions (recording itself is not).
    bool isCaptureBusy() const;
    // True, with the notice published, when the capture refuses an opening action.
    bool refuseWhileCaptureBusy();
    static bool isOpen(const FloatingPanelController* panel);
    bool isMenuBarDropdownOpen() const;

    PanelPresentation historyPanelPresentation() const;
    PanelPresentation todoPanelPresentation() const;
    // Stores a presentation that differs and re-frames the panel when it is on screen.
    static void applyPresentation(FloatingPanelController& panel, const PanelPresentation& presentation);
    HistoryPanelCallbacks historyPanelCallbacks(const std::string& sourcePrefix);
    void installMenuBarDropdownContent();
    void prewarmHistoryPanel();
    void hideMenuBarDropdown();
    // Closes an open dropdown (true); otherwise remembers the application in front as the
    // paste target and moves an unpinned todo panel out of the way of the dropdown about
    // to open (false).
    bool closeMenuBarDropdownOrMakeWayForIt();
    // Where the status item is on the desktop, as near as the tray lets us know.
    PanelScreenFrame statusItemFrame() const;
    void hidePanel(FloatingPanelController* panel, std::string_view reason);
    void showSettingsPanel();

    std::optional<RunningApplication> resolvePasteTarget();
    void pasteDidFinish(const ClipboardRecord& record, bool marksUsed, const PasteController::Result& result);

    QCoro::Task<> runQuickAction(QuickActionBinding binding, std::optional<RunningApplication> target,
                                 std::optional<double> inputEventTime);
    // The key press or click being handled now, if any.
    std::optional<double> currentInputEventTime();
    void failQuickAction(const std::string& notice);

    Services services_;

    // In the order of the application delegate's fields.
    std::unique_ptr<StatusItem> statusItem_;
    std::shared_ptr<AppState> appState_;
    std::shared_ptr<ClipboardCoordinator> clipboardCoordinator_;
    // Shared so that the shortcut recorder's callback can hold it weakly.
    std::shared_ptr<HotKeyManager> hotKeyManager_;
    std::unique_ptr<FloatingPanelController> historyPanel_;
    std::unique_ptr<FloatingPanelController> todoPanel_;
    std::unique_ptr<FloatingPanelController> settingsPanel_;
    std::unique_ptr<FloatingPanelController> collagePanel_;
    std::unique_ptr<MenuBarDropdown> menuBarDropdown_;
    std::shared_ptr<UpdateManager> updateManager_;
    std::optional<RunningApplication> pasteTargetApplication_;
    std::shared_ptr<ExternalApplicationTracker> externalApplicationTracker_;
    std::shared_ptr<ScreenshotCapture> screenshotController_;

    // The clothesline layout's published hit regions, while that layout is installed.
    std::unique_ptr<ClotheslineHitRegionStore> hitRegionStore_;
    std::vector<std::unique_ptr<ScheduledTask>> delayedWork_;
    bool hasTerminated_ = false;
};

} // namespace tavrilune
