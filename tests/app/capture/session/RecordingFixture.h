#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWindow>

#include "app/capture/session/RecordingChrome.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/platform/fake/FakeFileReveal.h"
#include "app/platform/fake/FakeInputEventMonitor.h"
#include "core/support/CancellationError.h"
#include "tests/app/capture/session/CaptureSessionFixture.h"

namespace tavrilune::testing {

// What the controller asked of its recording sessions, and the answer the test gives.
struct RecordSessionScript {
    struct Start {
        ScreenshotRect selection;
        Rect screenFrame;
        std::uint32_t displayID = 0;
        std::vector<std::uint32_t> excludedWindowIDs;
        ScreenRecordSettings settings;
        ScreenRecordAccent accent;
        ScreenRecordSession::ProgressHandler onProgress;
    };
    std::vector<Start> starts;
    // What the controller gave the latest session to report a silent sound source.
    ScreenRecordSession::AudioUnavailableHandler audioUnavailable;
    int stops = 0;
    int cancels = 0;
    // Whether the next start is held, and whether a held start was let go.
    bool holding = false;
    bool released = false;
    // Where a cancel is written down as "record.cancel", when set.
    CallLog calls;
    std::coroutine_handle<> held;
    std::optional<ScreenRecordSession::Result> result;
    std::exception_ptr error;

    // Ends the running start with a result or an error.
    void finish(ScreenRecordSession::Result value) {
        result = std::move(value);
        resume();
    }
    void fail(std::exception_ptr failure) {
        error = std::move(failure);
        resume();
    }
    void resume() {
        if (auto waiting = std::exchange(held, {})) {
            waiting.resume();
        }
    }
};

// A session that records nothing: its start waits until the script answers; a cancel
// ends it with a cancellation on a later turn, as the real one does.
class ScriptedRecordSession final : public ScreenRecordSession {
public:
    ScriptedRecordSession(std::shared_ptr<RecordSessionScript> script, std::shared_ptr<MainExecutor> executor)
        : script_(std::move(script)), executor_(std::move(executor)) {}

    QCoro::Task<Result> start(ScreenshotRect selection, Rect screenFrame, std::uint32_t displayID,
                              std::vector<std::uint32_t> excludedWindowIDs, ScreenRecordSettings settings,
                              std::shared_ptr<ScreenRecordInputOverlay>, ScreenRecordAccent accent,
                              ProgressHandler onProgress) override {
        script_->starts.push_back(
            {selection, screenFrame, displayID, std::move(excludedWindowIDs), settings, accent, std::move(onProgress)});
        return run(script_);
    }
    void setAudioUnavailableHandler(AudioUnavailableHandler handler) override {
        script_->audioUnavailable = std::move(handler);
    }
    void holdStart() override { script_->holding = true; }
    void releaseStart() override {
        script_->released = script_->holding;
        if (script_->calls) {
            script_->calls->push_back("record.release");
        }
    }
    void stopAndExport() override { ++script_->stops; }
    void cancel() override {
        ++script_->cancels;
        if (script_->calls) {
            script_->calls->push_back("record.cancel");
        }
        executor_->post([script = script_] { script->fail(std::make_exception_ptr(CancellationError())); });
    }

private:
    struct Hold {
        std::shared_ptr<RecordSessionScript> script;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) const { script->held = waiting; }
        void await_resume() const noexcept {}
    };

    static QCoro::Task<Result> run(std::shared_ptr<RecordSessionScript> script) {
        Hold hold{script};
        co_await hold;
        if (auto error = std::exchange(script->error, nullptr)) {
            std::rethrow_exception(error);
        }
        co_return *std::exchange(script->result, std::nullopt);
    }

    std::shared_ptr<RecordSessionScript> script_;
    std::shared_ptr<MainExecutor> executor_;
};

// Chrome windows that never show; the calls, frames and what the HUD read at its start
// are kept, and the latest window of each kind while its owner keeps it.
class FakeRecordingChrome final : public RecordingChrome {
public:
    explicit FakeRecordingChrome(CallLog calls) : calls_(std::move(calls)) {}

    QPointer<QWindow> hud;
    QPointer<QWindow> preview;
    QPointer<QWindow> frame;
    QPointer<QWindow> countdown;
    QPointer<QWindow> settings;
    std::function<std::string()> hudStatus;
    std::vector<ScreenshotRect> hudFrames;
    std::vector<std::string> hudStatusAtShow;
    std::vector<ScreenshotRect> ringFrames;
    std::vector<std::pair<ScreenshotRect, int>> countdowns;

    std::unique_ptr<QWindow> showRecordHUD(const ScreenshotRect& frame) override {
        calls_->push_back("chrome.hud");
        hudFrames.push_back(frame);
        hudStatusAtShow.push_back(hudStatus ? hudStatus() : "");
        return made(hud, "hud");
    }
    std::unique_ptr<QWindow> showScrollingHUD(const ScreenshotRect& frame) override {
        calls_->push_back("chrome.scrollingHud");
        hudFrames.push_back(frame);
        return made(hud, "hud");
    }
    std::unique_ptr<QWindow> showScrollPreview(const ScreenshotRect& frame) override {
        calls_->push_back("chrome.preview");
        previewFrames.push_back(frame);
        return made(preview, "preview");
    }
    std::unique_ptr<QObject> hostScrollPreview(QWindow&) override {
        calls_->push_back("chrome.previewContent");
        return std::make_unique<QObject>();
    }
    std::vector<ScreenshotRect> previewFrames;
    std::unique_ptr<QWindow> showRegionFrame(const ScreenshotRect& rect) override {
        calls_->push_back("chrome.frame");
        ringFrames.push_back(rect);
        return made(frame, "frame");
    }
    std::unique_ptr<QWindow> showCountdown(std::unique_ptr<QWindow> window, const ScreenshotRect& frame,
                                           int value) override {
        calls_->push_back("chrome.countdown=" + std::to_string(value));
        countdowns.emplace_back(frame, value);
        return window ? std::move(window) : made(countdown, "countdown");
    }
    // Nothing of the fakes runs a handler: they go at once.
    void takeDown(std::unique_ptr<QWindow> window) override { window.reset(); }
    void sync() override { calls_->push_back("chrome.sync"); }
    std::unique_ptr<QWindow> showRecordSettings(const ScreenshotRect& frame, QWindow*) override {
        calls_->push_back("chrome.settings");
        settingsFrames.push_back(frame);
        auto window = made(settings, "settings");
        window->setGeometry(QtDesktopSpace::windowSystemRect({frame.x, frame.y, frame.width, frame.height}));
        return window;
    }
    // The content is 400 points high, with 60 more for the zoom tip.
    double recordSettingsContentHeight(double) override { return contentHeight ? contentHeight() : 400; }

    std::vector<ScreenshotRect> settingsFrames;
    std::function<double()> contentHeight;

private:
    std::unique_ptr<QWindow> made(QPointer<QWindow>& kind, std::string name) {
        auto window = std::make_unique<ChromeWindow>(calls_, std::move(name));
        kind = window.get();
        return window;
    }

    CallLog calls_;
};

// Renders by writing a small file, after a progress of 42.7 %, unless told to fail; a
// render asked to stop throws as the real one does and leaves nothing.
struct FakeZoomRenderer {
    struct Call {
        std::filesystem::path input;
        std::filesystem::path output;
        std::size_t keyframes = 0;
    };
    std::vector<Call> calls;
    std::exception_ptr failure;

    void render(const std::filesystem::path& input, const std::filesystem::path& output,
                const ScreenRecordCameraTrack& track, const ScreenRecordAutoZoomSource&,
                const std::function<void(double)>& onProgress, const std::stop_token& stop) {
        calls.push_back({input, output, track.keyframes.size()});
        if (stop.stop_requested()) {
            throw CancellationError();
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
        onProgress(0.427);
        PosixFileSystem().writeAtomically(output, "zoomed", 0600);
        onProgress(1.0);
    }
};

// A capture session that can record: a scripted session, chrome that is never shown, a
// file browser that remembers, and Movies in a temporary home.
struct Recorder : Session {
    Recorder() {
        auto deps = dependencies();
        deps.recordOverlay = overlay;
        deps.recordingChrome = chrome;
        deps.makeRecordSession = [this]() -> std::unique_ptr<ScreenRecordSession> {
            ++sessionsMade;
            return std::make_unique<ScriptedRecordSession>(script, executor);
        };
        deps.fileReveal = reveal;
        deps.moviesFolder = [this] { return home.path() / "Videos"; };
        deps.requestMicrophoneAccess = [this] { return answerMicrophone(microphone); };
        deps.renderAutoZoom =
            [renderer = renderer](const std::filesystem::path& input, const std::filesystem::path& output,
                                  const ScreenRecordCameraTrack& track, const ScreenRecordAutoZoomSource& source,
                                  const std::function<void(double)>& onProgress, std::stop_token stop) {
                renderer->render(input, output, track, source, onProgress, stop);
            };
        deps.randomIndex = [](std::size_t) { return std::size_t{2}; };
        deps.recordingTemporaryFolder = [this] { return home.path() / "tmp"; };
        controller = std::make_unique<ScreenshotCaptureController>(std::move(deps));
        controller->attach({}, [this] { ++permissionCalls; });
        chrome->hudStatus = [this] { return controller->recording()->hudStatus(); };
        chrome->contentHeight = [this] { return controller->showsAutoZoomTip() ? 460.5 : 400.0; };
    }
    // A recording still running ends, so that no wait is left behind.
    ~Recorder() {
        controller->cancel();
        settle();
    }

    // Annotating a region of the first screen with the draft given, recording started.
    void record(ScreenRecordSettings draft, ScreenshotRect region = {100, 100, 400, 300}) {
        annotate(region);
        controller->recording()->setDraft(std::move(draft));
        controller->beginRecordingFromPopover();
    }

    // A temporary MP4 of the recording, with a few bytes in it.
    std::filesystem::path temporaryMP4(const std::string& name = "Tavrilune-Record-1.mp4") {
        const std::filesystem::path path = home.path() / "tmp" / name;
        std::filesystem::create_directories(path.parent_path());
        posix->writeAtomically(path, "movie", 0600);
        return path;
    }

    static ScreenRecordSettings settings(bool countdown = false, bool ask = false) {
        ScreenRecordSettings value;
        value.countdownEnabled = countdown;
        value.askOutputPathEveryTime = ask;
        return value;
    }

    // The sound server's answer to the microphone question, given when the test says.
    struct MicrophoneQuestion {
        std::coroutine_handle<> held;
        bool answer = false;
        int asked = 0;
        void reply(bool yes) {
            answer = yes;
            if (auto waiting = std::exchange(held, {})) {
                waiting.resume();
            }
        }
    };
    static QCoro::Task<bool> answerMicrophone(std::shared_ptr<MicrophoneQuestion> question) {
        struct Hold {
            std::shared_ptr<MicrophoneQuestion> question;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> waiting) const { question->held = waiting; }
            void await_resume() const noexcept {}
        };
        ++question->asked;
        Hold hold{question};
        co_await hold;
        co_return question->answer;
    }

    std::shared_ptr<MicrophoneQuestion> microphone = std::make_shared<MicrophoneQuestion>();
    std::shared_ptr<FakeZoomRenderer> renderer = std::make_shared<FakeZoomRenderer>();
    TemporaryFolder home;
    std::shared_ptr<FakeInputEventMonitor> input = std::make_shared<FakeInputEventMonitor>();
    std::shared_ptr<ScreenRecordInputOverlay> overlay = std::make_shared<ScreenRecordInputOverlay>(
        input, std::make_shared<ManualClock>(), std::make_shared<SequentialUuidSource>());
    std::shared_ptr<FakeRecordingChrome> chrome = std::make_shared<FakeRecordingChrome>(calls);
    std::shared_ptr<RecordSessionScript> script = std::make_shared<RecordSessionScript>();
    std::shared_ptr<FakeFileReveal> reveal = std::make_shared<FakeFileReveal>();
    int sessionsMade = 0;
};

} // namespace tavrilune::testing
