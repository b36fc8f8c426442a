#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/clipboard/ExternalApplicationTracker.h"
#include "app/clipboard/PasteController.h"
#include "app/diagnostics/DiagnosticLogger.h"
#include "app/platform/NoUpdater.h"
#include "app/platform/WindowList.h"
#include "app/platform/fake/FakeGlobalHotKeyBackend.h"
#include "app/platform/fake/FakeKeySynthesizer.h"
#include "app/platform/fake/FakeLoginItemService.h"
#include "app/platform/fake/FakeNotifier.h"
#include "app/platform/fake/FakePanelWindowSystem.h"
#include "app/platform/fake/FakePlatformInfo.h"
#include "app/platform/fake/FakeRecordPinning.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "app/platform/fake/FakeUpdatePrompter.h"
#include "app/platform/fake/FakeUpdater.h"
#include "app/platform/fake/FakeUserDefaults.h"
#include "app/platform/fake/FakeWindowList.h"
#include "app/platform/fake/FakeWindowServer.h"
#include "app/platform/fake/ManualScheduler.h"
#include "app/shell/HotKeyManager.h"
#include "app/shell/ShortcutRecordingState.h"
#include "app/shell/UpdateManager.h"
#include "app/shell/delegate/AppDelegate.h"
#include "core/clipboard/fake/FakePasteboard.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/ManualExecutor.h"
#include "tests/app/panels/framework/PanelTestSupport.h"
#include "tests/app/shell/delegate/FakePinBoard.h"
#include "tests/app/shell/delegate/FakeScreenshotCapture.h"
#include "tests/app/state/StoreSettling.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune::testing {

// A dropdown that records what the shell asks of it; shows and hides take effect at once.
class FakeMenuBarDropdown final : public MenuBarDropdown {
public:
    bool visible = false;
    bool animatingHide = false;
    // "show", "showAtCursor", "hide" and "theme <name>", in order.
    std::vector<std::string> calls;
    MenuBarDropdownCallbacks callbacks;
    std::optional<PanelScreenFrame> statusItemFrame;

    bool isVisible() const override { return visible; }
    bool isAnimatingHide() const override { return animatingHide; }
    void show(std::optional<PanelScreenFrame> frame) override {
        visible = true;
        statusItemFrame = frame;
        calls.emplace_back("show");
    }
    void showAtCursor(PanelPoint) override {
        visible = true;
        calls.emplace_back("showAtCursor");
    }
    void hide(bool) override {
        visible = false;
        calls.emplace_back("hide");
    }
    void applyTheme(AppTheme theme) override { calls.push_back("theme " + std::string(rawValue(theme))); }
    void setContent(MenuBarDropdownCallbacks newCallbacks) override { callbacks = std::move(newCallbacks); }
};

struct DelegateLogLine {
    DiagnosticLogLevel level;
    DiagnosticLogCategory category;
    std::string message;
};

inline RunningApplication editorApplication() {
    return RunningApplication{7, 4242, std::string("org.example.Editor"), std::string("编辑器")};
}

// The application delegate over the real store (on a temporary support folder), the real
// clipboard coordinator, paste controller and update manager, with every operating-system
// port replaced by a double. Time moves only with the scheduler; storage completions
// arrive when the fixture settles.
class DelegateTest : public ::testing::Test {
protected:
    DelegateTest();
    ~DelegateTest() override;

    // Builds the delegate; `updater` replaces the build's missing update channel.
    void makeDelegate(std::shared_ptr<Updater> updater = std::make_shared<NoUpdater>());
    void launch(std::shared_ptr<Updater> updater = std::make_shared<NoUpdater>()) {
        makeDelegate(std::move(updater));
        delegate->applicationDidFinishLaunching();
        settle();
    }

    // Quits (once) and lets go of the delegate and its store, so that a test can launch
    // again on the same support folder.
    void shutDown();

    // Runs queued storage jobs, their completions and background work until nothing is left.
    void settle();
    // Another application copies `text`, and the poll takes it into the history.
    void copyText(const std::string& text);
    // Another application copies `image` as a PNG, and the poll takes it into the
    // history. Gives the PNG.
    QByteArray copyImage(const QImage& image);

    // The messages of the delegate's own lines in `category`.
    std::vector<std::string> messages(DiagnosticLogCategory category) const;
    // Completes every panel animation under way, then gives the hide lines the panels
    // wrote so far, as "<title> <reason>".
    std::vector<std::string> hides();
    test::FakePanelWindow& window(const std::string& title) { return *windows_.at(title); }
    bool isShown(const std::string& title) { return window(title).shown; }

    // Removed after everything else the fixture holds.
    tavrilune::testing::TemporaryFolder temporaryFolder;
    std::filesystem::path folder;
    std::filesystem::path support;
    std::filesystem::path downloads;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Date::fromSecondsSince1970(1'700'000'000));
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<PosixFileSystem> files = std::make_shared<PosixFileSystem>();
    std::shared_ptr<FakePasteboard> board = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeWindowServer> windowServer = std::make_shared<FakeWindowServer>();
    std::shared_ptr<FakeKeySynthesizer> keys = std::make_shared<FakeKeySynthesizer>();
    std::shared_ptr<FakeScreenshotCapture> capture = std::make_shared<FakeScreenshotCapture>();
    std::shared_ptr<FakePinBoard> pinBoard = std::make_shared<FakePinBoard>();
    std::shared_ptr<FakeRecordPinning> pinning = std::make_shared<FakeRecordPinning>();
    // What the delegate is given: the fakes above unless a test sets others before it
    // makes the delegate.
    std::shared_ptr<PinBoard> pinBoardService = pinBoard;
    std::shared_ptr<RecordPinning> recordPinningService = pinning;
    std::shared_ptr<FakeGlobalHotKeyBackend> hotKeys = std::make_shared<FakeGlobalHotKeyBackend>();
    std::shared_ptr<ShortcutRecordingState> recording = std::make_shared<ShortcutRecordingState>(clock);
    std::shared_ptr<test::FakePanelDesktop> desktop = std::make_shared<test::FakePanelDesktop>();
    std::shared_ptr<FakeWindowList> windowList = std::make_shared<FakeWindowList>();
    std::shared_ptr<FakeUserDefaults> defaults = std::make_shared<FakeUserDefaults>();
    std::shared_ptr<FakeUpdatePrompter> prompter = std::make_shared<FakeUpdatePrompter>();
    std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
    test::RecordingThemeApplier themes;
    test::ManualTimers timers;
    // Called whenever the delegate builds the history panel's content.
    std::function<void(HistoryPanelStyle, const HistoryPanelCallbacks&)> onHistoryContent;

    std::shared_ptr<AppState> state;
    std::shared_ptr<ClipboardCoordinator> coordinator;
    std::shared_ptr<UpdateManager> updates;
    FakeMenuBarDropdown* dropdown = nullptr;
    std::unique_ptr<AppDelegate> delegate;

    std::vector<DelegateLogLine> log;
    std::vector<std::string> panelLog;
    // The paste controller's trace lines.
    std::vector<std::string> pasteLog;
    // The clipboard coordinator's lines.
    std::vector<std::string> clipboardLog;
    std::vector<std::function<void()>> detached;
    int beeps = 0;
    int quits = 0;
    // Runs in each turn of the termination's wait, as answers coming in would.
    std::function<void()> whileQuitting;

private:
    std::map<std::string, test::FakePanelWindow*> windows_;
    std::shared_ptr<DiagnosticLogger> diagnostics_;
};

} // namespace tavrilune::testing
