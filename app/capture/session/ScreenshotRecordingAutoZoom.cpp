#include <algorithm>
#include <coroutine>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "app/capture/session/ScreenshotRecording.h"
#include "app/persistence/PersistenceFailureText.h"
#include "app/state/AppState.h"
#include "app/state/CancellationCheck.h"
#include "app/state/DetachedAwait.h"
#include "core/recording/ScreenRecordAutoZoom.h"

namespace tavrilune {

namespace fs = std::filesystem;

namespace {

constexpr const char* kIdentityLine = "正在合成画面";
constexpr const char* kFailedNotice = "自动运镜失败，已导出原始录屏。";

// The fields the plan lines share; the dry run has no output size.
std::string planLine(const ScreenRecordTelemetry& telemetry,
                     std::optional<std::pair<std::int64_t, std::int64_t>> output,
                     ScreenRecordAutoZoomIntensity intensity, ScreenRecordAutoZoomSensitivity sensitivity,
                     const ScreenRecordAutoZoomPlan& plan) {
    const auto clicks = std::count_if(telemetry.events.begin(), telemetry.events.end(), [](const auto& event) {
        return event.kind == ScreenRecordInputEventKind::mouseDown;
    });
    std::string line = fmt::format("record autoZoom duration={:.1f} size={}x{}", telemetry.duration,
                                   static_cast<std::int64_t>(telemetry.selectionWidth),
                                   static_cast<std::int64_t>(telemetry.selectionHeight));
    if (output) {
        line += fmt::format(" output={}x{}", output->first, output->second);
    }
    return line + fmt::format(" cursor={} clicks={} intensity={} sensitivity={} {}", telemetry.cursor.size(), clicks,
                              rawValue(intensity), rawValue(sensitivity), plan.summary());
}

ScreenRecordAutoZoomPlan planFor(const ScreenRecordTelemetry& telemetry, ScreenRecordAutoZoomIntensity intensity,
                                 std::int64_t framesPerSecond, ScreenRecordAutoZoomSensitivity sensitivity) {
    return ScreenRecordAutoZoom::plan(telemetry, intensity, framesPerSecond, tuning(sensitivity));
}

void removeFileQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

} // namespace

// The zoom render started as soon as a recording ends; the export takes its file over.
struct ScreenshotRecording::AutoZoomPrerender {
    std::shared_ptr<RecordingTask> task = std::make_shared<RecordingTask>();
    std::optional<PersistenceResult<fs::path>> result;
    std::vector<std::function<void()>> whenDone;

    void finish(PersistenceResult<fs::path> outcome) {
        result = std::move(outcome);
        for (auto& done : std::exchange(whenDone, {})) {
            done();
        }
    }
    void onDone(std::function<void()> done) {
        if (result) {
            done();
        } else {
            whenDone.push_back(std::move(done));
        }
    }
};

namespace {

// Waits for a prerender's file, or its error.
template <class Prerender>
class PrerenderAwaiter {
public:
    explicit PrerenderAwaiter(Prerender prerender) : prerender_(std::move(prerender)) {}
    bool await_ready() const noexcept { return prerender_->result.has_value(); }
    void await_suspend(std::coroutine_handle<> waiting) const {
        prerender_->onDone([waiting] { waiting.resume(); });
    }
    PersistenceResult<fs::path> await_resume() const { return *prerender_->result; }

private:
    Prerender prerender_;
};

} // namespace

const std::vector<std::string>& ScreenshotRecording::autoZoomWaitingLines() {
    static const std::vector<std::string> lines{
        "正在打磨你的大师运镜", "镜头师傅正在赶来，请稍等", "正在给每次点击安排特写",      "摄影指导已就位，马上开拍",
        "运镜正在排练推拉摇移", "正在把重点拍出电影感",     "导演喊了声“再来一条”，快好了"};
    return lines;
}

QCoro::Task<fs::path> ScreenshotRecording::applyAutoZoomIfNeeded(std::optional<ScreenRecordAutoZoomSource> source,
                                                                 fs::path url, QUuid sessionID,
                                                                 std::shared_ptr<RecordingTask> task) {
    if (!source) {
        co_return url;
    }
    QPointer<ScreenshotRecording> self(this);
    // A cancel does not interrupt the planning: its line is still written.
    std::function<ScreenRecordAutoZoomPlan()> planning = [source] {
        return planFor(source->telemetry, source->intensity, source->framesPerSecond, source->sensitivity);
    };
    auto planned = awaitDetached<ScreenRecordAutoZoomPlan>(deps_.runDetached, deps_.mainExecutor, std::move(planning));
    const PersistenceResult<ScreenRecordAutoZoomPlan> outcome = co_await planned;
    if (!self) {
        throw CancellationError();
    }
    const ScreenRecordAutoZoomPlan plan = outcome.value();
    log(DiagnosticLogLevel::info, planLine(source->telemetry, std::pair{source->outputWidth, source->outputHeight},
                                           source->intensity, source->sensitivity, plan));
    if (plan.isIdentity() && source->pulses.empty() && source->keys.empty()) {
        co_return url;
    }
    task->throwIfCancelled();
    if (!deps_.renderAutoZoom) {
        co_return url;
    }
    const fs::path folder = deps_.recordingTemporaryFolder ? deps_.recordingTemporaryFolder() : url.parent_path();
    const fs::path rendered =
        folder /
        ("Tavrilune-AutoZoom-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() + ".mp4");
    const std::vector<std::string>& lines = autoZoomWaitingLines();
    const std::string line = plan.isIdentity()
                                 ? kIdentityLine
                                 : lines[deps_.randomIndex ? deps_.randomIndex(lines.size()) % lines.size() : 0];
    host_->setStatusMessage(line + "…");
    const double started = deps_.clock ? deps_.clock->monotonicSeconds() : 0;

    std::function<void()> render = [render = deps_.renderAutoZoom, url, rendered, track = plan.track, source = *source,
                                    onProgress = progressReporter(line + "… ", sessionID), stop = task->stopToken()] {
        render(url, rendered, track, source, onProgress, stop);
    };
    auto rendering = awaitDetached<void>(deps_.runDetached, deps_.mainExecutor, std::move(render));
    const PersistenceResult<void> done = co_await rendering;
    if (!self) {
        throw CancellationError();
    }
    if (done.succeeded()) {
        const double seconds = deps_.clock ? deps_.clock->monotonicSeconds() - started : 0;
        log(DiagnosticLogLevel::info, fmt::format("record autoZoom rendered seconds={:.1f}", seconds));
        co_return rendered;
    }
    if (isCancellation(done.error())) {
        throw CancellationError();
    }
    log(DiagnosticLogLevel::error, "record autoZoom failed=" + diagnosticFailureText(done.error()));
    if (const auto appState = host_->appState()) {
        appState->setPermissionMessage(kFailedNotice);
    }
    co_return url;
}

void ScreenshotRecording::startAutoZoomPrerender(const QUuid& sessionID) {
    if (!pendingResult_ || !pendingResult_->mp4TempURL) {
        return;
    }
    // One already there is replaced, not cancelled.
    auto prerender = std::make_shared<AutoZoomPrerender>();
    autoZoomPrerender_ = prerender;
    (void)runAutoZoomPrerender(QPointer(this), std::move(prerender), pendingResult_->autoZoom,
                               *pendingResult_->mp4TempURL, sessionID);
}

QCoro::Task<> ScreenshotRecording::runAutoZoomPrerender(QPointer<ScreenshotRecording> self,
                                                        std::shared_ptr<AutoZoomPrerender> prerender,
                                                        std::optional<ScreenRecordAutoZoomSource> source, fs::path url,
                                                        QUuid sessionID) {
    try {
        if (!self) {
            throw CancellationError();
        }
        auto applying = self->applyAutoZoomIfNeeded(std::move(source), std::move(url), sessionID, prerender->task);
        fs::path file = co_await std::move(applying);
        prerender->finish(PersistenceResult<fs::path>::success(std::move(file)));
    } catch (...) {
        prerender->finish(PersistenceResult<fs::path>::failure(std::current_exception()));
    }
}

QCoro::Task<fs::path> ScreenshotRecording::finishAutoZoom(std::optional<ScreenRecordAutoZoomSource> source,
                                                          fs::path url, QUuid sessionID,
                                                          std::shared_ptr<RecordingTask> task) {
    if (std::shared_ptr<AutoZoomPrerender> prerender = std::exchange(autoZoomPrerender_, nullptr)) {
        // Cancelling the export cancels the render it waits for.
        task->setWake([prerender] { prerender->task->cancel(); });
        if (task->isCancelled()) {
            prerender->task->cancel();
        }
        awaitedPrerender_ = prerender;
        QPointer<ScreenshotRecording> self(this);
        PrerenderAwaiter waiting(prerender);
        const PersistenceResult<fs::path> file = co_await waiting;
        task->setWake({});
        // The end of the program stops the render, not the export: the recording goes as
        // it was taken.
        if (self && self->quitKeeping_ && !file.succeeded() && isCancellation(file.error()) && !task->isCancelled()) {
            co_return url;
        }
        co_return file.value();
    }
    auto applying = applyAutoZoomIfNeeded(std::move(source), std::move(url), sessionID, std::move(task));
    co_return co_await std::move(applying);
}

void ScreenshotRecording::cancelAutoZoomPrerender() {
    std::shared_ptr<AutoZoomPrerender> prerender = std::exchange(autoZoomPrerender_, nullptr);
    if (!prerender) {
        return;
    }
    prerender->task->cancel();
    const std::optional<fs::path> recording = pendingResult_ ? pendingResult_->mp4TempURL : std::nullopt;
    // A render that still finishes leaves a file of its own; the recording's MP4 stays.
    prerender->onDone([prerender, recording, runDetached = deps_.runDetached] {
        if (!prerender->result->succeeded()) {
            return;
        }
        const fs::path file = prerender->result->value();
        if (recording && file == *recording) {
            return;
        }
        runDetached([file] { removeFileQuietly(file); });
    });
}

void ScreenshotRecording::dropAutoZoomAtQuit() {
    if (pendingResult_) {
        pendingResult_->autoZoom.reset();
    }
    cancelAutoZoomPrerender();
    if (const std::shared_ptr<AutoZoomPrerender> awaited = awaitedPrerender_.lock()) {
        awaited->task->cancel();
    }
}

void ScreenshotRecording::logAutoZoomPlan(const std::optional<ScreenRecordTelemetry>& telemetry,
                                          const ScreenRecordSettings& settings) {
    if (!telemetry) {
        return;
    }
    deps_.runDetached([telemetry = *telemetry, settings, logSink = deps_.log] {
        const ScreenRecordAutoZoomPlan plan =
            planFor(telemetry, settings.autoZoomIntensity, settings.framesPerSecond, settings.autoZoomSensitivity);
        if (logSink) {
            logSink(DiagnosticLogLevel::info,
                    planLine(telemetry, std::nullopt, settings.autoZoomIntensity, settings.autoZoomSensitivity, plan));
        }
    });
}

} // namespace tavrilune
