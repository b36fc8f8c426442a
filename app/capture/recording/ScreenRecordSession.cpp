#include "app/capture/recording/ScreenRecordSession.h"

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <set>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "app/capture/recording/ScreenRecordAudioSourceCapture.h"
#include "app/capture/recording/ScreenRecordCapturePlan.h"
#include "app/capture/recording/ScreenRecordFramePath.h"
#include "app/capture/recording/ScreenRecordFrameSpool.h"
#include "app/capture/recording/ScreenRecordInputOverlay.h"
#include "app/capture/recording/ScreenRecordMicrophoneCapture.h"
#include "app/capture/recording/ScreenRecordTelemetryRecorder.h"
#include "app/persistence/PersistenceFailureText.h"
#include "app/platform/RegionFrameSource.h"
#include "app/platform/Scheduler.h"
#include "app/state/CancellationCheck.h"
#include "app/state/DetachedAwait.h"
#include "core/recording/ScreenCaptureGeometry.h"
#include "core/recording/ScreenRecordTemporaryFolder.h"
#include "core/support/CancellationError.h"
#include "core/support/Clock.h"
#include "core/support/FileSystem.h"
#include "core/support/SerialQueue.h"
#include "core/support/Uuid.h"
#include "media/module/AudioCapture.h"
#include "media/module/MediaModuleLoader.h"
#include "media/module/ScreenRecordEncoder.h"

namespace tavrilune {

namespace fs = std::filesystem;

using SessionError = ScreenRecordSession::SessionError;
using Result = ScreenRecordSession::Result;

namespace {

constexpr const char* kSampleQueueLabel = "local.tavrilune.screenrecord.sample";
constexpr const char* kAudioQueueLabel = "local.tavrilune.screenrecord.audio";
constexpr const char* kStillStopping = "上一段录屏仍在结束，请稍后重试。";
constexpr const char* kStillRunning = "上一段录屏仍未结束，请稍后重试。";
constexpr const char* kSystemAudioUnavailable = "record system audio unavailable; recording without it";
constexpr const char* kMicrophoneUnavailable = "record microphone unavailable; recording without it";
constexpr const char* kSystemAudioLost = "record system audio lost; recording goes on without it";
constexpr const char* kMicrophoneLost = "record microphone lost; recording goes on without it";
// Frames of the stream alive at once: one on the sample queue and two in the encoder's gate.
constexpr int kFramePool = 3;
// The scale of a display the stream does not list.
constexpr double kUnlistedDisplayScale = 2;
constexpr double kProgressInterval = 0.05;
constexpr double kShortestDeadline = 0.1;
constexpr double kMinimumUsableLength = 0.5;
constexpr double kUsableShare = 0.8;
constexpr ScreenRecordAccent kWhite{1, 1, 1};

using EncoderSource = ScreenRecordEncoder::AudioSource;
using WindowsAnswer = std::variant<std::vector<std::uint32_t>, std::string>;

// Where a started recording waits for its end: resumed once, with a result or an error.
struct ResultSlot {
    std::coroutine_handle<> waiting;
    std::optional<Result> result;
    std::exception_ptr error;
};

// What a start waits for before the recording's clock starts: the stream warm, each sound
// source open. Every arrival comes on the main thread; the start resumes with the last. The
// count lives apart from the awaiter, which this compiler may copy into the coroutine.
class Arrivals {
public:
    // Marks one more arrival to wait for; only the first call of what it returns counts.
    std::function<void()> expect() {
        ++count_->outstanding;
        return [weak = std::weak_ptr(count_), arrived = std::make_shared<bool>(false)] {
            if (std::exchange(*arrived, true)) {
                return;
            }
            if (const auto count = weak.lock(); count && --count->outstanding == 0) {
                if (const auto waiting = std::exchange(count->waiting, {})) {
                    waiting.resume();
                }
            }
        };
    }

    bool await_ready() const noexcept { return count_->outstanding == 0; }
    void await_suspend(std::coroutine_handle<> waiting) { count_->waiting = waiting; }
    void await_resume() const noexcept {}

private:
    struct Count {
        int outstanding = 0;
        std::coroutine_handle<> waiting;
    };
    std::shared_ptr<Count> count_ = std::make_shared<Count>();
};

// What became of a recording's frames by its stop.
struct FrameTally {
    double seconds = 0;
    // The frame times from the start to the stop, at the recording's rate.
    std::int64_t expected = 0;
    std::int64_t kept = 0;
    std::int64_t refused = 0;
};

// Waits for a writer's finish, whose completion comes on the writer's own queue.
template <typename T, typename Writer>
PersistenceAwaiter<T> awaitFinish(std::shared_ptr<Writer> writer, std::shared_ptr<MainExecutor> executor) {
    return awaitPersistence<T>([writer, executor](PersistenceCompletion<T> done) {
        writer->finish([executor, done](std::optional<T> value, std::exception_ptr error) {
            executor->post([done, value, error] {
                done(error ? PersistenceResult<T>::failure(error) : PersistenceResult<T>::success(*value));
            });
        });
    });
}

void detach(QCoro::Task<> task) {
    // A QCoro task runs on by itself once its handle is let go.
    (void)task;
}

} // namespace

// ---------------------------------------------------------------------------------------
// SessionError

SessionError::SessionError(Case errorCase, const std::string& description, std::string recoveryPath)
    : std::runtime_error(description), case_(errorCase), recoveryPath_(std::move(recoveryPath)) {}

SessionError SessionError::streamStartFailed(const std::string& message) {
    return SessionError(Case::streamStartFailed, message);
}

SessionError SessionError::streamEndedEarly(const std::string& message, const std::string& recoveryPath) {
    SessionError error(Case::streamEndedEarly, "录屏流提前中断：" + message + "。临时文件已保留在 " + recoveryPath,
                       recoveryPath);
    error.streamMessage_ = message;
    return error;
}

SessionError SessionError::writerStopped(const std::string& reason, const std::string& recoveryPath) {
    // The reason is a sentence; the message goes on after it.
    constexpr std::string_view fullStop = "。";
    std::string clause = reason;
    if (clause.ends_with(fullStop)) {
        clause.resize(clause.size() - fullStop.size());
    }
    const std::string description = recoveryPath.empty()
                                        ? clause + "，录屏已提前停止，已录下的部分无法写成可播放的文件。"
                                        : clause + "，录屏已提前停止。已录下的部分保留在 " + recoveryPath;
    SessionError error(Case::writerStopped, description, recoveryPath);
    error.streamMessage_ = reason;
    return error;
}

SessionError SessionError::keptAt(const std::string& path) const {
    switch (case_) {
    case Case::streamEndedEarly: return streamEndedEarly(streamMessage_, path);
    case Case::writerStopped: return writerStopped(streamMessage_, path);
    default: return *this;
    }
}

SessionError SessionError::noDisplay() { return SessionError(Case::noDisplay, "无法定位用于录制的显示器。"); }

SessionError SessionError::noFrames() { return SessionError(Case::noFrames, "录制未捕获到画面。"); }

// ---------------------------------------------------------------------------------------
// State

struct ScreenRecordSession::State : std::enable_shared_from_this<State> {
    // The arguments of one start.
    struct StartRequest {
        ScreenshotRect selection;
        Rect screenFrame;
        std::uint32_t displayID = 0;
        std::vector<std::uint32_t> excludedWindowIDs;
        ScreenRecordSettings settings;
        std::shared_ptr<ScreenRecordInputOverlay> overlay;
        ScreenRecordAccent accent;
        ProgressHandler onProgress;
    };

    State(ScreenRecordServices services, std::weak_ptr<SerialQueue> sampleQueue)
        : services(std::move(services)),
          sampleQueue(std::move(sampleQueue)),
          liveEncoder(std::make_shared<ScreenRecordEncoder>(*this->services.files)),
          microphone(this->services.audio),
          systemAudio(this->services.audio, AudioSource::system, kAudioQueueLabel),
          telemetryRecorder(this->services.input, this->services.scheduler, this->services.clock) {}

    ScreenRecordServices services;
    std::weak_ptr<SerialQueue> sampleQueue;
    std::shared_ptr<ScreenRecordFrameBuffer> buffer = std::make_shared<ScreenRecordFrameBuffer>();
    std::shared_ptr<ScreenRecordEncoder> liveEncoder;
    ScreenRecordMicrophoneCapture microphone;
    ScreenRecordAudioSourceCapture systemAudio;
    ScreenRecordTelemetryRecorder telemetryRecorder;

    // Main thread only.
    double elapsed = 0;
    double remaining = 0;
    bool isRunning = false;
    ScreenRecordSessionState state = ScreenRecordSessionState::idle;
    // The generation of the running stream; cleared when it stops or fails.
    std::optional<std::uint64_t> stream;
    // The stream started for this recording and not yet joined, a failed one too.
    std::optional<std::uint64_t> streamOpened;
    ScreenRecordSettings settings;
    ScreenshotRect selection{0, 0, 1, 1};
    std::shared_ptr<ScreenRecordInputOverlay> overlay;
    double startedAt = 0;
    double minFrameInterval = 1.0 / 15;
    ScreenRecordFileFormat exportFormat = ScreenRecordFileFormat::mp4;
    bool autoZoomActive = false;
    ScreenCaptureGeometry::PixelSize autoZoomOutputSize{2, 2};
    std::int64_t autoZoomCaptureFPS = 15;
    ScreenRecordAccent accent = kWhite;
    std::set<EncoderSource> audioSources;
    ScreenRecordSession::AudioUnavailableHandler onAudioUnavailable;
    std::shared_ptr<ResultSlot> continuation;
    ProgressHandler onProgress;
    std::unique_ptr<ScheduledTask> durationTask;
    std::unique_ptr<ScheduledTask> progressTask;
    bool finished = false;
    bool isStopping = false;
    // A stop asked for while start still prepared: true to export, false to cancel.
    std::optional<bool> pendingStopExport;
    // Renewed by every start, so that the timers of an earlier recording stop themselves.
    std::uint64_t sessionID = 0;
    std::optional<fs::path> tempMP4URL;
    std::shared_ptr<ScreenRecordFrameSpool> gifSpool;
    std::optional<double> sessionDeadline;
    std::optional<std::string> streamFailedMessage;
    // Set by holdStart(); a held start waits at `heldStart` for releaseStart().
    bool startHeld = false;
    std::coroutine_handle<> heldStart;
    // Why the writer took no more frames before the stop, when it stopped on its own.
    std::optional<std::string> writerStoppedMessage;
    // The frames a GIF spool had written when it stopped on its own.
    std::int64_t spoolFramesWritten = 0;
    FrameTally tally;

    static QCoro::Task<Result> start(std::shared_ptr<State> self, StartRequest request);
    static QCoro::Task<> stopInternal(std::shared_ptr<State> self, bool exportResult,
                                      std::optional<std::uint64_t> expectedSessionID);

    // Start's steps.
    bool isPreparing() const { return isRunning && !continuation && state == ScreenRecordSessionState::preparing; }
    void prepare(StartRequest& request);
    void checkCurrent(std::uint64_t id) const;
    void checkPreparation(std::uint64_t id);
    void abortPreparation(ScreenRecordSessionState outcome);
    [[noreturn]] void failPreparation(std::exception_ptr error);
    void checkChromeWindows(const std::vector<std::uint32_t>& excluded, const std::vector<std::uint32_t>& viewable);
    static QCoro::Task<> addSourceIfItAnswers(std::shared_ptr<State> self, EncoderSource source);
    static QCoro::Task<> prepareDestination(std::shared_ptr<State> self, ScreenRecordCapturePlan plan);
    void startStream(const StartRequest& request, const RegionDisplay& display, const ScreenRecordCapturePlan& plan,
                     Arrivals& arrivals);
    void startAudio(Arrivals& arrivals);
    void beginRecording(const ScreenRecordCapturePlan& plan);
    void wakeHeldStart();
    void writerStopped(std::uint64_t id, std::string reason, std::int64_t spooled);
    void installContinuation(std::shared_ptr<ResultSlot> slot);
    void startDurationAndProgress(double duration, std::uint64_t id);
    void reportProgress(double elapsedSeconds, double remainingSeconds);

    // The stop's steps.
    static QCoro::Task<> exportGIF(std::shared_ptr<State> self, ScreenRecordTelemetry telemetry, double minimum);
    static QCoro::Task<> exportMP4(std::shared_ptr<State> self, ScreenRecordTelemetry telemetry, double minimum);
    static QCoro::Task<fs::path> mergedAudioTracks(std::shared_ptr<State> self, fs::path url);
    static QCoro::Task<> joinStream(std::shared_ptr<State> self, std::uint64_t generation);
    std::optional<ScreenRecordAutoZoomSource> makeAutoZoomSource(const ScreenRecordTelemetry& telemetry,
                                                                 double videoZeroUptime);
    void cancelInFlightStop();
    void cancelSpool();
    void stopStreamLater(std::uint64_t generation);
    void removeLater(fs::path path);
    double recordedSeconds() const;
    void finishWith(std::exception_ptr error);
    void finishWith(Result result);
    void resume(std::exception_ptr error, std::optional<Result> result, ScreenRecordSessionState outcome);

    void clearBuffer();
    void disarmBuffer();
    FrameTally tallyFrames() const;
    void logFrameTally(std::int64_t written) const;
    void failBecauseTheWriterStopped(const std::string& kept);
    void log(DiagnosticLogLevel level, const std::string& message) const;
    // Logs that `source` records nothing, or from now on nothing more when it was `lost`
    // mid-way, and tells the session's owner.
    void audioSourceUnavailable(EncoderSource source, bool lost = false) const;
};

namespace {

// Suspends a started recording until the stop sequence resumes it.
class ResultAwaiter {
public:
    explicit ResultAwaiter(std::shared_ptr<ScreenRecordSession::State> state)
        : state_(std::move(state)), slot_(std::make_shared<ResultSlot>()) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        slot_->waiting = waiting;
        state_->installContinuation(slot_);
    }
    Result await_resume() {
        if (slot_->error) {
            std::rethrow_exception(slot_->error);
        }
        return std::move(*slot_->result);
    }

private:
    std::shared_ptr<ScreenRecordSession::State> state_;
    std::shared_ptr<ResultSlot> slot_;
};

// Suspends a held start until releaseStart() or a stop wakes it.
class ReleaseAwaiter {
public:
    explicit ReleaseAwaiter(ScreenRecordSession::State& state) : state_(state) {}

    bool await_ready() const noexcept { return !state_.startHeld || state_.pendingStopExport.has_value(); }
    void await_suspend(std::coroutine_handle<> waiting) { state_.heldStart = waiting; }
    void await_resume() const noexcept {}

private:
    ScreenRecordSession::State& state_;
};

} // namespace

void ScreenRecordSession::State::audioSourceUnavailable(EncoderSource source, bool lost) const {
    const bool isSystem = source == EncoderSource::system;
    if (lost) {
        log(DiagnosticLogLevel::warn, isSystem ? kSystemAudioLost : kMicrophoneLost);
    } else {
        log(DiagnosticLogLevel::warn, isSystem ? kSystemAudioUnavailable : kMicrophoneUnavailable);
    }
    if (onAudioUnavailable) {
        onAudioUnavailable(isSystem ? AudioSource::system : AudioSource::microphone);
    }
}

void ScreenRecordSession::State::log(DiagnosticLogLevel level, const std::string& message) const {
    if (services.log) {
        services.log(level, message);
    }
}

void ScreenRecordSession::State::clearBuffer() {
    std::lock_guard guard(buffer->lock);
    buffer->lastAcceptedTime = -1;
    buffer->framesKept = 0;
    buffer->framesRefused = 0;
    buffer->running = false;
    buffer->streamID.reset();
    buffer->overlay.reset();
    buffer->encoder.reset();
    buffer->gifSpool.reset();
}

void ScreenRecordSession::State::disarmBuffer() {
    std::lock_guard guard(buffer->lock);
    buffer->running = false;
    buffer->streamID.reset();
    buffer->overlay.reset();
    buffer->encoder.reset();
    buffer->gifSpool.reset();
}

FrameTally ScreenRecordSession::State::tallyFrames() const {
    FrameTally frames;
    frames.seconds = recordedSeconds();
    // A frame is due at every multiple of the interval before the stop; the epsilon keeps
    // a stop that falls on one from counting the frame due there.
    frames.expected = static_cast<std::int64_t>(std::ceil(frames.seconds * double(autoZoomCaptureFPS) - 1e-6));
    std::lock_guard guard(buffer->lock);
    frames.kept = buffer->framesKept;
    frames.refused = buffer->framesRefused;
    return frames;
}

// The frames missing from what the writer wrote, counted by where they were lost: never
// read from the screen in time, refused on the way to the writer, or lost in it.
void ScreenRecordSession::State::logFrameTally(std::int64_t written) const {
    const std::int64_t missing = std::max<std::int64_t>(tally.expected - written, 0);
    if (missing == 0) {
        log(DiagnosticLogLevel::info, "record frames dropped=0");
        return;
    }
    const std::int64_t unwritten = std::clamp<std::int64_t>(tally.kept - written, 0, missing);
    const std::int64_t refused = std::min(tally.refused, missing - unwritten);
    // What no later stage lost was never read from the screen in time.
    const std::int64_t unread = missing - unwritten - refused;
    log(DiagnosticLogLevel::info,
        fmt::format("record frames dropped={} unread={} refused={} unwritten={}", missing, unread, refused, unwritten));
}

// ---------------------------------------------------------------------------------------
// Start

QCoro::Task<Result> ScreenRecordSession::State::start(std::shared_ptr<State> self, StartRequest request) {
    if (self->isStopping) {
        throw SessionError::streamStartFailed(kStillStopping);
    }
    // A second start would otherwise cancel the first one's preparation and race it.
    if (self->isPreparing()) {
        throw SessionError::streamStartFailed(kStillRunning);
    }
    if (self->isRunning || self->continuation) {
        auto stopping = stopInternal(self, false, std::nullopt);
        co_await stopping;
        if (self->isStopping || self->continuation) {
            throw SessionError::streamStartFailed(kStillRunning);
        }
    }
    self->prepare(request);
    const std::uint64_t id = self->sessionID;
    self->checkPreparation(id);

    std::function<WindowsAnswer()> listWindows = [source = self->services.source] { return source->viewableWindows(); };
    // Named awaiters throughout: temporaries inside a co_await expression are not safe
    // with this compiler.
    auto listing =
        awaitDetached<WindowsAnswer>(self->services.runDetached, self->services.mainExecutor, std::move(listWindows));
    PersistenceResult<WindowsAnswer> content = co_await listing;
    self->checkCurrent(id);
    if (!content.succeeded() || std::holds_alternative<std::string>(content.value())) {
        self->isRunning = false;
        self->state = ScreenRecordSessionState::failed;
        throw SessionError::streamStartFailed(content.succeeded() ? std::get<std::string>(content.value())
                                                                  : describeFailure(content.error()));
    }
    const std::vector<std::uint32_t> viewable = std::get<std::vector<std::uint32_t>>(std::move(content).value());
    self->checkPreparation(id);

    const std::vector<RegionDisplay> displays = self->services.source->displays();
    if (displays.empty()) {
        self->isRunning = false;
        self->state = ScreenRecordSessionState::failed;
        throw SessionError::noDisplay();
    }
    const auto listed = std::find_if(displays.begin(), displays.end(),
                                     [&](const RegionDisplay& display) { return display.id == request.displayID; });
    const RegionDisplay& display = listed == displays.end() ? displays.front() : *listed;
    self->checkChromeWindows(request.excludedWindowIDs, viewable);

    const double scale = listed == displays.end() ? kUnlistedDisplayScale : listed->scale;
    const ScreenRecordCapturePlan plan =
        ScreenRecordCapturePlan::make(self->settings, self->selection.width, self->selection.height, scale);
    self->minFrameInterval = plan.minFrameInterval;
    self->autoZoomOutputSize = plan.output;
    self->autoZoomCaptureFPS = plan.framesPerSecond;

    self->audioSources.clear();
    const bool isMP4 = self->exportFormat == ScreenRecordFileFormat::mp4;
    // System sound first: a source that does not answer gets no track in the encoder.
    if (isMP4 && self->settings.recordSystemAudio) {
        auto probing = addSourceIfItAnswers(self, EncoderSource::system);
        co_await probing;
        self->checkCurrent(id);
    }
    if (isMP4 && self->settings.recordMicrophone) {
        auto probing = addSourceIfItAnswers(self, EncoderSource::microphone);
        co_await probing;
        self->checkCurrent(id);
    }
    auto destination = prepareDestination(self, plan);
    co_await destination;
    self->checkCurrent(id);
    self->checkPreparation(id);

    // The stream and the sound run, and the encoder is warm, before the recording's clock
    // starts: its first frame is read when it is due, and the sound starts with it.
    Arrivals arrivals;
    self->startStream(request, display, plan, arrivals);
    self->startAudio(arrivals);
    co_await arrivals;
    self->checkCurrent(id);
    self->checkPreparation(id);
    if (self->streamFailedMessage) {
        self->failPreparation(std::make_exception_ptr(SessionError::streamStartFailed(*self->streamFailedMessage)));
    }
    ReleaseAwaiter release(*self);
    co_await release;
    self->startHeld = false;
    self->checkCurrent(id);
    self->checkPreparation(id);

    self->beginRecording(plan);
    ResultAwaiter ending(self);
    co_return co_await ending;
}

void ScreenRecordSession::State::prepare(StartRequest& request) {
    selection = request.selection.standardized();
    settings = request.settings;
    overlay = std::move(request.overlay);
    onProgress = std::move(request.onProgress);
    exportFormat = settings.exportFormat;
    minFrameInterval = 1.0 / static_cast<double>(std::max<std::int64_t>(settings.framesPerSecond, 1));
    remaining = settings.durationSeconds;
    elapsed = 0;
    finished = false;
    isStopping = false;
    pendingStopExport.reset();
    ++sessionID;
    isRunning = true;
    state = ScreenRecordSessionState::preparing;
    tempMP4URL.reset();
    gifSpool.reset();
    streamFailedMessage.reset();
    writerStoppedMessage.reset();
    spoolFramesWritten = 0;
    tally = {};
    sessionDeadline.reset();
    clearBuffer();
    accent = request.accent;
    autoZoomActive = exportFormat == ScreenRecordFileFormat::mp4 && settings.autoZoomEnabled;
    std::lock_guard guard(buffer->lock);
    buffer->accent = accent;
}

void ScreenRecordSession::State::checkCurrent(std::uint64_t id) const {
    // Only another start renews the identity; it is refused while this one prepares, so
    // this is a guard against a change of that rule.
    if (sessionID != id) {
        throw CancellationError();
    }
}

void ScreenRecordSession::State::checkPreparation(std::uint64_t id) {
    checkCurrent(id);
    // A pending export lets preparation go on: the recording starts and stops at once.
    if (pendingStopExport == false) {
        abortPreparation(ScreenRecordSessionState::cancelled);
        throw CancellationError();
    }
}

void ScreenRecordSession::State::abortPreparation(ScreenRecordSessionState outcome) {
    liveEncoder->cancel();
    cancelSpool();
    microphone.stop();
    systemAudio.stop();
    stream.reset();
    if (const auto opened = std::exchange(streamOpened, std::nullopt)) {
        stopStreamLater(*opened);
    }
    startHeld = false;
    isRunning = false;
    state = outcome;
}

void ScreenRecordSession::State::failPreparation(std::exception_ptr error) {
    abortPreparation(isCancellation(error) ? ScreenRecordSessionState::cancelled : ScreenRecordSessionState::failed);
    std::rethrow_exception(error);
}

void ScreenRecordSession::State::checkChromeWindows(const std::vector<std::uint32_t>& excluded,
                                                    const std::vector<std::uint32_t>& viewable) {
    const std::set<std::uint32_t> expected(excluded.begin(), excluded.end());
    const auto found = static_cast<std::size_t>(std::count_if(expected.begin(), expected.end(), [&](std::uint32_t id) {
        return std::find(viewable.begin(), viewable.end(), id) != viewable.end();
    }));
    // Root reads cannot leave a window out: the chrome stays off the region by its
    // placement, and a missing one is only reported.
    if (found != expected.size()) {
        log(DiagnosticLogLevel::warn,
            fmt::format("record chrome windows missing expected={} found={}; excluding app", expected.size(), found));
    }
}

QCoro::Task<> ScreenRecordSession::State::addSourceIfItAnswers(std::shared_ptr<State> self, EncoderSource source) {
    // The coroutine holds the state, and so the microphone, while the probe runs.
    std::function<bool()> probe = [audio = self->services.audio] { return audio->prepare(AudioSource::system); };
    if (source == EncoderSource::microphone) {
        probe = [microphone = &self->microphone] { return microphone->prepare(); };
    }
    auto probing = awaitDetached<bool>(self->services.runDetached, self->services.mainExecutor, std::move(probe));
    PersistenceResult<bool> answer = co_await probing;
    if (answer.succeeded() && answer.value()) {
        self->audioSources.insert(source);
        co_return;
    }
    self->audioSourceUnavailable(source);
}

QCoro::Task<> ScreenRecordSession::State::prepareDestination(std::shared_ptr<State> self,
                                                             ScreenRecordCapturePlan plan) {
    const fs::path folder = self->services.temporaryFolder();
    FileSystem& files = *self->services.files;
    // A writer that stops on its own (a full disk) ends the recording at once; reported on
    // the writer's queue.
    const auto onStopped = [weak = self->weak_from_this(), executor = self->services.mainExecutor,
                            id = self->sessionID](std::string reason, std::optional<std::int64_t> spooled) {
        executor->post([weak, id, reason = std::move(reason), spooled] {
            if (const auto self = weak.lock()) {
                self->writerStopped(id, reason, spooled.value_or(0));
            }
        });
    };
    if (self->exportFormat == ScreenRecordFileFormat::gif) {
        self->tempMP4URL.reset();
        try {
            ScreenRecordTemporaryFolder::prepare(files, folder);
            self->gifSpool = std::make_shared<ScreenRecordFrameSpool>(
                files, *self->services.uuids, folder,
                [onStopped](std::string reason, std::int64_t written) { onStopped(std::move(reason), written); });
        } catch (...) {
            self->failPreparation(std::current_exception());
        }
        co_return;
    }
    const fs::path url = folder / ("Tavrilune-Record-" + self->services.uuids->next().uuidString() + ".mp4");
    self->tempMP4URL = url;
    // x264's set-up takes a while: the encoder starts off the main thread.
    std::function<bool()> startEncoder = [encoder = self->liveEncoder, files = self->services.files, folder, url, plan,
                                          fps = self->settings.framesPerSecond, sources = self->audioSources,
                                          onStopped] {
        ScreenRecordTemporaryFolder::prepare(*files, folder);
        encoder->start(static_cast<int>(plan.capture.width), static_cast<int>(plan.capture.height),
                       static_cast<int>(fps), plan.bitrate, url, sources,
                       [onStopped](std::string reason) { onStopped(std::move(reason), std::nullopt); });
        return true;
    };
    auto starting =
        awaitDetached<bool>(self->services.runDetached, self->services.mainExecutor, std::move(startEncoder));
    PersistenceResult<bool> started = co_await starting;
    if (!started.succeeded()) {
        self->tempMP4URL.reset();
        // The encoder may have created the file before it failed.
        self->failPreparation(started.error());
    }
}

void ScreenRecordSession::State::startStream(const StartRequest& request, const RegionDisplay& display,
                                             const ScreenRecordCapturePlan& plan, Arrivals& arrivals) {
    const Rect area(selection.minX(), selection.minY(), selection.width, selection.height);
    const Rect fromTop = ScreenCaptureGeometry::sourceRect(area, request.screenFrame.standardized());
    RegionStreamRequest stream;
    stream.displayId = display.id;
    stream.sourceRect =
        Rect(fromTop.minX(), fromTop.minY(), std::max(selection.width, 1.0), std::max(selection.height, 1.0));
    stream.captureWidth = plan.capture.width;
    stream.captureHeight = plan.capture.height;
    stream.minInterval = plan.minFrameInterval;
    stream.showsCursor = settings.showsCursor;
    // The video encoder never reads alpha; GIF frames are images that do.
    stream.opaque = exportFormat == ScreenRecordFileFormat::gif;
    stream.poolSize = kFramePool;
    stream.queue = sampleQueue.lock();
    if (!stream.queue) {
        failPreparation(std::make_exception_ptr(CancellationError()));
    }
    // Either ends the wait of the start: a stream that stops before it is warm fails it.
    const std::function<void()> streamArrived = arrivals.expect();
    stream.onWarm = [executor = services.mainExecutor, streamArrived] { executor->post(streamArrived); };
    auto onFrame = [buffer = buffer, clock = services.clock](const RegionFrame& frame) {
        ScreenRecordFramePath::acceptFrame(*buffer, *clock, frame);
    };
    // Reported on the grab thread; the session is looked at on the main thread only.
    auto onStopped = [weak = weak_from_this(), executor = services.mainExecutor, id = sessionID,
                      streamArrived](std::string reason) {
        executor->post([weak, id, reason = std::move(reason), streamArrived] {
            const auto self = weak.lock();
            if (self && self->sessionID == id && self->stream && self->isRunning && !self->finished) {
                self->streamFailedMessage = reason;
                self->stream.reset();
            }
            streamArrived();
        });
    };
    auto started = services.source->start(std::move(stream), std::move(onFrame), std::move(onStopped));
    if (const auto* failure = std::get_if<std::string>(&started)) {
        failPreparation(std::make_exception_ptr(SessionError::streamStartFailed(*failure)));
    }
    this->stream = std::get<RegionFrameSource::Started>(started).generation;
    streamOpened = this->stream;
}

void ScreenRecordSession::State::startAudio(Arrivals& arrivals) {
    for (const EncoderSource source : audioSources) {
        const bool isSystem = source == EncoderSource::system;
        const AudioSource kind = isSystem ? AudioSource::system : AudioSource::microphone;
        ScreenRecordAudioSourceCapture& capture = isSystem ? systemAudio : microphone;
        // Fragments before the recording's clock starts find the buffer unarmed; the
        // encoder cuts the first one taken at the first frame's time.
        capture.start(
            [buffer = buffer, kind](const AudioFragment& fragment) {
                ScreenRecordFramePath::acceptAudio(*buffer, fragment, kind);
            },
            [executor = services.mainExecutor, weak = weak_from_this(), arrived = arrivals.expect(),
             source](bool opened) {
                executor->post([weak, arrived, opened, source] {
                    if (const auto self = weak.lock(); self && !opened) {
                        self->audioSourceUnavailable(source);
                    }
                    arrived();
                });
            },
            [executor = services.mainExecutor, weak = weak_from_this(), id = sessionID, source] {
                executor->post([weak, id, source] {
                    const auto self = weak.lock();
                    if (self && self->sessionID == id && !self->finished) {
                        self->audioSourceUnavailable(source, true);
                    }
                });
            });
    }
}

void ScreenRecordSession::State::beginRecording(const ScreenRecordCapturePlan& plan) {
    startedAt = services.clock->monotonicSeconds();
    state = ScreenRecordSessionState::recording;
    // Armed at once: a frame read from the start on is the recording's first, whatever
    // the main thread does next.
    {
        std::lock_guard guard(buffer->lock);
        buffer->startedAt = startedAt;
        buffer->duration = std::max(settings.durationSeconds, kShortestDeadline);
        buffer->minInterval = minFrameInterval;
        buffer->selectionWidth = selection.width;
        buffer->selectionHeight = selection.height;
        buffer->captureWidth = plan.capture.width;
        buffer->captureHeight = plan.capture.height;
        // With automatic zoom the zoom render draws the overlays, not the capture.
        buffer->overlay = autoZoomActive ? std::shared_ptr<ScreenRecordInputOverlay>() : overlay;
        buffer->encoder = exportFormat == ScreenRecordFileFormat::gif ? nullptr : liveEncoder;
        buffer->gifSpool = gifSpool;
        buffer->streamID = stream;
        buffer->lastAcceptedTime = -1;
        buffer->framesKept = 0;
        buffer->framesRefused = 0;
        buffer->running = true;
    }
    telemetryRecorder.start(selection, startedAt);
    log(DiagnosticLogLevel::info,
        fmt::format("record audio system={} microphone={}", audioSources.contains(EncoderSource::system),
                    audioSources.contains(EncoderSource::microphone)));
    if (overlay) {
        overlay->start(selection, settings.showClickEffects, settings.showKeyHUD, autoZoomActive);
    }
    startDurationAndProgress(settings.durationSeconds, sessionID);
}

void ScreenRecordSession::State::wakeHeldStart() {
    if (const auto waiting = std::exchange(heldStart, {})) {
        services.mainExecutor->post([waiting] { waiting.resume(); });
    }
}

void ScreenRecordSession::State::writerStopped(std::uint64_t id, std::string reason, std::int64_t spooled) {
    if (sessionID != id || finished || writerStoppedMessage) {
        return;
    }
    writerStoppedMessage = std::move(reason);
    spoolFramesWritten = spooled;
    detach(stopInternal(shared_from_this(), true, id));
}

void ScreenRecordSession::State::failBecauseTheWriterStopped(const std::string& kept) {
    log(DiagnosticLogLevel::warn, fmt::format("record writer stopped seconds={:.2f} kept={} reason={}", tally.seconds,
                                              !kept.empty(), *writerStoppedMessage));
    finishWith(std::make_exception_ptr(SessionError::writerStopped(*writerStoppedMessage, kept)));
}

void ScreenRecordSession::State::installContinuation(std::shared_ptr<ResultSlot> slot) {
    continuation = std::move(slot);
    if (!pendingStopExport) {
        return;
    }
    // Asked for while start still prepared: carried out now that the recording runs.
    const bool exportResult = *std::exchange(pendingStopExport, std::nullopt);
    services.mainExecutor->post([weak = weak_from_this(), exportResult] {
        if (const auto self = weak.lock()) {
            detach(stopInternal(self, exportResult, std::nullopt));
        }
    });
}

void ScreenRecordSession::State::reportProgress(double elapsedSeconds, double remainingSeconds) {
    elapsed = elapsedSeconds;
    remaining = remainingSeconds;
    if (onProgress) {
        onProgress(elapsedSeconds, remainingSeconds);
    }
}

void ScreenRecordSession::State::startDurationAndProgress(double duration, std::uint64_t id) {
    durationTask.reset();
    progressTask.reset();
    const double wait = std::max(duration, kShortestDeadline);
    // The recording's length counts from its start, as its frames' times do.
    const double deadline = startedAt + wait;
    sessionDeadline = deadline;
    const std::weak_ptr<State> weak = weak_from_this();
    progressTask = services.scheduler->scheduleRepeating(kProgressInterval, 0, [weak, id, duration, deadline] {
        const auto self = weak.lock();
        if (!self || !self->isRunning || self->sessionID != id) {
            return;
        }
        const double now = self->services.clock->monotonicSeconds();
        const double t = now - self->startedAt;
        self->reportProgress(std::min(duration, t), std::max(duration - t, 0.0));
        if (now >= deadline) {
            self->reportProgress(duration, 0);
            detach(stopInternal(self, true, id));
        }
    });
    durationTask = services.scheduler->schedule(wait, [weak, id, duration] {
        const auto self = weak.lock();
        if (!self || !self->isRunning || self->sessionID != id) {
            return;
        }
        self->reportProgress(duration, 0);
        detach(stopInternal(self, true, id));
    });
}

// ---------------------------------------------------------------------------------------
// Stop

QCoro::Task<> ScreenRecordSession::State::stopInternal(std::shared_ptr<State> self, bool exportResult,
                                                       std::optional<std::uint64_t> expectedSessionID) {
    if (expectedSessionID && *expectedSessionID != self->sessionID) {
        co_return;
    }
    if (!self->isRunning && !self->continuation) {
        co_return;
    }
    if (!self->continuation) {
        self->pendingStopExport = exportResult;
        self->wakeHeldStart();
        co_return;
    }
    if (self->finished) {
        co_return;
    }
    if (self->isStopping) {
        if (!exportResult) {
            self->cancelInFlightStop();
        }
        co_return;
    }
    self->isStopping = true;
    self->state = ScreenRecordSessionState::stopping;
    self->isRunning = false;
    self->disarmBuffer();
    self->tally = self->tallyFrames();
    self->microphone.stop();
    self->systemAudio.stop();
    self->durationTask.reset();
    self->progressTask.reset();
    if (self->overlay) {
        self->overlay->stop();
    }
    ScreenRecordTelemetry telemetry = self->telemetryRecorder.finish(self->recordedSeconds());
    const std::optional<std::uint64_t> opened = std::exchange(self->streamOpened, std::nullopt);
    self->stream.reset();
    if (!exportResult) {
        self->liveEncoder->cancel();
        self->cancelSpool();
        self->finishWith(std::make_exception_ptr(CancellationError()));
        if (opened) {
            self->stopStreamLater(*opened);
        }
        co_return;
    }
    if (opened) {
        auto joining = joinStream(self, *opened);
        co_await joining;
    }
    const double minimum = std::max(kUsableShare * self->recordedSeconds(), kMinimumUsableLength);
    if (self->finished) {
        // Cancelled while the stream was joined: the encoder and spool went with it.
        co_return;
    }
    self->state = ScreenRecordSessionState::exporting;
    auto exporting = self->exportFormat == ScreenRecordFileFormat::gif ? exportGIF(self, std::move(telemetry), minimum)
                                                                       : exportMP4(self, std::move(telemetry), minimum);
    co_await exporting;
}

double ScreenRecordSession::State::recordedSeconds() const {
    return std::min(std::max(services.clock->monotonicSeconds() - startedAt, 0.0), settings.durationSeconds);
}

QCoro::Task<> ScreenRecordSession::State::joinStream(std::shared_ptr<State> self, std::uint64_t generation) {
    std::function<bool()> join = [source = self->services.source, generation] {
        source->stop(generation);
        return true;
    };
    auto joining = awaitDetached<bool>(self->services.runDetached, self->services.mainExecutor, std::move(join));
    co_await joining;
}

QCoro::Task<> ScreenRecordSession::State::exportGIF(std::shared_ptr<State> self, ScreenRecordTelemetry telemetry,
                                                    double minimum) {
    self->liveEncoder->cancel();
    const std::shared_ptr<ScreenRecordFrameSpool> spool = self->gifSpool;
    if (!spool) {
        self->finishWith(std::make_exception_ptr(SessionError::noFrames()));
        co_return;
    }
    auto finishing = awaitFinish<ScreenRecordFrameSpoolResult>(spool, self->services.mainExecutor);
    PersistenceResult<ScreenRecordFrameSpoolResult> spooled = co_await finishing;
    if (self->gifSpool == spool) {
        self->gifSpool.reset();
    }
    if (self->finished) {
        co_return;
    }
    if (self->writerStoppedMessage) {
        // The frames spooled before the disk filled stay for the user.
        self->logFrameTally(self->spoolFramesWritten);
        const bool keeps = self->spoolFramesWritten > 0;
        if (!keeps) {
            spool->cancel();
        }
        self->failBecauseTheWriterStopped(keeps ? spool->directory().string() : std::string());
        co_return;
    }
    if (!spooled.succeeded()) {
        spool->cancel();
        self->finishWith(spooled.error());
        co_return;
    }
    ScreenRecordFrameSpoolResult result = std::move(spooled).value();
    self->logFrameTally(static_cast<std::int64_t>(result.frames.size()));
    double usable = 0;
    if (!result.frames.empty()) {
        usable = std::max(result.frames.back().presentationTime - result.frames.front().presentationTime, 0.0);
    }
    if (self->streamFailedMessage && usable < minimum) {
        self->finishWith(std::make_exception_ptr(
            SessionError::streamEndedEarly(*self->streamFailedMessage, result.directory.string())));
        co_return;
    }
    self->finishWith(Result{std::nullopt, std::move(result), std::move(telemetry), std::nullopt});
}

QCoro::Task<> ScreenRecordSession::State::exportMP4(std::shared_ptr<State> self, ScreenRecordTelemetry telemetry,
                                                    double minimum) {
    const std::shared_ptr<ScreenRecordEncoder> encoder = self->liveEncoder;
    auto finishing = awaitFinish<ScreenRecordEncoder::Output>(encoder, self->services.mainExecutor);
    PersistenceResult<ScreenRecordEncoder::Output> written = co_await finishing;
    if (!written.succeeded()) {
        encoder->cancel();
        if (self->writerStoppedMessage && !self->finished) {
            // Not even the space set aside was enough to end the file.
            self->failBecauseTheWriterStopped({});
            co_return;
        }
        self->finishWith(written.error());
        co_return;
    }
    const ScreenRecordEncoder::Output output = std::move(written).value();
    // A cancel came while the encoder finished: nobody will ever ask for this file. Checked
    // before anything else, so that no early return below can leave it behind.
    if (self->finished) {
        self->removeLater(output.url);
        co_return;
    }
    self->logFrameTally(output.framesWritten);
    if (self->writerStoppedMessage) {
        // What was recorded is kept as a finished recording is: its sound mixed when the
        // disk has room for the mix, else with its tracks apart and the mixdown's line.
        auto mixing = mergedAudioTracks(self, output.url);
        const fs::path kept = co_await mixing;
        if (self->finished) {
            self->removeLater(kept);
            co_return;
        }
        self->failBecauseTheWriterStopped(kept.string());
        co_return;
    }
    if (self->streamFailedMessage && output.duration < minimum) {
        self->finishWith(
            std::make_exception_ptr(SessionError::streamEndedEarly(*self->streamFailedMessage, output.url.string())));
        co_return;
    }
    const ScreenRecordTelemetry retimed = telemetry.retimed(output.startOffset, output.duration);
    auto mixing = mergedAudioTracks(self, output.url);
    const fs::path url = co_await mixing;
    if (self->finished) {
        self->removeLater(url);
        co_return;
    }
    self->finishWith(
        Result{url, std::nullopt, retimed, self->makeAutoZoomSource(retimed, self->startedAt + output.startOffset)});
}

QCoro::Task<fs::path> ScreenRecordSession::State::mergedAudioTracks(std::shared_ptr<State> self, fs::path url) {
    if (self->audioSources.size() < 2) {
        co_return url;
    }
    std::function<fs::path()> mix = [url, files = self->services.files, uuids = self->services.uuids] {
        return mediaModule().mergingAudioTracks(url, *files, *uuids);
    };
    auto mixingDown = awaitDetached<fs::path>(self->services.runDetached, self->services.mainExecutor, std::move(mix));
    PersistenceResult<fs::path> mixed = co_await mixingDown;
    if (!mixed.succeeded()) {
        // The recording keeps its separate tracks.
        self->log(DiagnosticLogLevel::error, "record audio mixdown failed=" + diagnosticFailureText(mixed.error()));
        co_return url;
    }
    co_return std::move(mixed).value();
}

std::optional<ScreenRecordAutoZoomSource> ScreenRecordSession::State::makeAutoZoomSource(
    const ScreenRecordTelemetry& telemetry, double videoZeroUptime) {
    if (!autoZoomActive) {
        return std::nullopt;
    }
    ScreenRecordAutoZoomSource source;
    if (overlay) {
        source.pulses = overlay->pulseHistory();
        source.keys = overlay->keyHistory();
        overlay->clearHistories();
    }
    for (ScreenRecordClickPulse& pulse : source.pulses) {
        pulse.startedAt -= videoZeroUptime;
    }
    for (ScreenRecordKeyChip& key : source.keys) {
        key.startedAt -= videoZeroUptime;
    }
    source.telemetry = telemetry;
    source.intensity = settings.autoZoomIntensity;
    source.sensitivity = settings.autoZoomSensitivity;
    source.framesPerSecond = autoZoomCaptureFPS;
    source.quality = settings.quality;
    source.outputWidth = autoZoomOutputSize.width;
    source.outputHeight = autoZoomOutputSize.height;
    source.accent = accent;
    return source;
}

void ScreenRecordSession::State::cancelInFlightStop() {
    durationTask.reset();
    progressTask.reset();
    isRunning = false;
    disarmBuffer();
    if (overlay) {
        overlay->stop();
    }
    telemetryRecorder.stop();
    const std::optional<std::uint64_t> opened = std::exchange(streamOpened, std::nullopt);
    stream.reset();
    // The export that is still running finds `finished` set and removes what it made.
    liveEncoder->cancel();
    cancelSpool();
    finishWith(std::make_exception_ptr(CancellationError()));
    if (opened) {
        stopStreamLater(*opened);
    }
}

void ScreenRecordSession::State::cancelSpool() {
    if (const auto spool = std::exchange(gifSpool, nullptr)) {
        spool->cancel();
    }
}

void ScreenRecordSession::State::stopStreamLater(std::uint64_t generation) {
    // Only this recording's stream: a new start may have replaced it by the time this runs.
    services.runDetached([source = services.source, generation] { source->stop(generation); });
}

void ScreenRecordSession::State::removeLater(fs::path path) {
    services.runDetached([files = services.files, path = std::move(path)] {
        try {
            files->remove(path);
        } catch (const FileSystemError&) {
            // Left in the temporary folder, which is swept of old entries.
        }
    });
}

void ScreenRecordSession::State::finishWith(std::exception_ptr error) {
    const bool cancelled = isCancellation(error);
    resume(std::move(error), std::nullopt,
           cancelled ? ScreenRecordSessionState::cancelled : ScreenRecordSessionState::failed);
}

void ScreenRecordSession::State::finishWith(Result result) {
    resume(nullptr, std::move(result), ScreenRecordSessionState::finished);
}

void ScreenRecordSession::State::resume(std::exception_ptr error, std::optional<Result> result,
                                        ScreenRecordSessionState outcome) {
    if (finished) {
        return;
    }
    finished = true;
    isStopping = false;
    isRunning = false;
    state = outcome;
    disarmBuffer();
    const std::shared_ptr<ResultSlot> slot = std::exchange(continuation, nullptr);
    if (!slot) {
        return;
    }
    slot->error = std::move(error);
    slot->result = std::move(result);
    // Resumed on a later turn, never inside the stop that delivers it.
    services.mainExecutor->post([slot] {
        if (const auto waiting = std::exchange(slot->waiting, {})) {
            waiting.resume();
        }
    });
}

// ---------------------------------------------------------------------------------------
// ScreenRecordSession

ScreenRecordSession::ScreenRecordSession() = default;

ScreenRecordSession::ScreenRecordSession(ScreenRecordServices services)
    : sampleQueue_(std::make_shared<SerialQueue>(kSampleQueueLabel)) {
    state_ = std::make_shared<State>(std::move(services), sampleQueue_);
}

void ScreenRecordSession::setAudioUnavailableHandler(AudioUnavailableHandler handler) {
    if (state_) {
        state_->onAudioUnavailable = std::move(handler);
    }
}

ScreenRecordSession::~ScreenRecordSession() {
    if (state_) {
        detach(State::stopInternal(state_, false, std::nullopt));
    }
}

QCoro::Task<Result> ScreenRecordSession::start(ScreenshotRect selection, Rect screenFrame, std::uint32_t displayID,
                                               std::vector<std::uint32_t> excludedWindowIDs,
                                               ScreenRecordSettings settings,
                                               std::shared_ptr<ScreenRecordInputOverlay> overlay,
                                               ScreenRecordAccent accent, ProgressHandler onProgress) {
    return State::start(state_,
                        State::StartRequest{selection, screenFrame, displayID, std::move(excludedWindowIDs),
                                            std::move(settings), std::move(overlay), accent, std::move(onProgress)});
}

void ScreenRecordSession::holdStart() {
    if (state_) {
        state_->startHeld = true;
    }
}

void ScreenRecordSession::releaseStart() {
    if (state_) {
        state_->startHeld = false;
        state_->wakeHeldStart();
    }
}

void ScreenRecordSession::stopAndExport() {
    if (state_) {
        detach(State::stopInternal(state_, true, std::nullopt));
    }
}

void ScreenRecordSession::cancel() {
    if (state_) {
        detach(State::stopInternal(state_, false, std::nullopt));
    }
}

ScreenRecordSessionState ScreenRecordSession::state() const {
    return state_ ? state_->state : ScreenRecordSessionState::idle;
}

double ScreenRecordSession::elapsed() const { return state_ ? state_->elapsed : 0; }

double ScreenRecordSession::remaining() const { return state_ ? state_->remaining : 0; }

bool ScreenRecordSession::isRunning() const { return state_ && state_->isRunning; }

} // namespace tavrilune
