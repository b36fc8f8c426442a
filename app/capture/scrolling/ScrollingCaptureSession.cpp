#include "app/capture/scrolling/ScrollingCaptureSession.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

#include "app/state/DetachedAwait.h"
#include "core/capture/scrolling/ScrollingCaptureFrameBuffer.h"
#include "core/capture/scrolling/ScrollingCapturePolicy.h"
#include "core/recording/ScreenCaptureGeometry.h"
#include "core/support/CancellationError.h"

namespace tavrilune {

namespace {

constexpr const char* kSampleQueueLabel = "local.tavrilune.scrollingcapture.sample";
constexpr double kFrameInterval = 1.0 / ScrollingCapturePolicy::targetFPS;
// Frames alive at once: six waiting and one being placed.
constexpr int kFramePool = 7;
// Scale for a display the source does not list.
constexpr double kUnknownDisplayScale = 2;

namespace Policy = ScrollingCapturePolicy;

ScrollingCaptureFrameRows rowsOf(const RegionFrame& frame) {
    return ScrollingCaptureFrameRows::bgra(frame.bytes->data(), frame.stride, frame.width, frame.height);
}

struct StripReport {
    std::int64_t count = 0;
    std::int64_t height = 0;
    std::optional<ScrollingCapturePixelBuffer> preview;
};

// What one frame tells the main thread.
struct FrameReport {
    std::uint64_t generation = 0;
    std::int64_t stripCount = 0;
    std::int64_t estimatedHeight = 0;
    std::optional<StripReport> strip;
    std::optional<bool> gapOpened;
    bool limit = false;
};

struct CaptureSnapshot {
    std::vector<ScrollingCapturePixelBuffer> parts;
    std::int64_t stripCount = 0;
    bool truncated = false;
};

} // namespace

// The frame buffer and its lock. The frame path holds the lock from its re-check through
// registration and commit, so a stop never sees a half-applied commit.
struct GuardedFrameBuffer {
    mutable std::mutex mutex;
    ScrollingCaptureFrameBuffer fields;
};

struct ScrollingCaptureSession::State : std::enable_shared_from_this<State> {
    ScrollingCaptureServices services;
    std::weak_ptr<SerialQueue> sampleQueue;
    GuardedFrameBuffer buffer;

    // Main thread only.
    bool isRunning = false;
    std::int64_t stripCount = 0;
    std::int64_t estimatedOutputHeight = 0;
    std::optional<std::uint64_t> streamGeneration;
    ScreenshotRect selection{0, 0, 1, 1};
    Rect screenFrame;
    std::int64_t captureWidth = 2;
    std::int64_t captureHeight = 2;
    Callbacks callbacks;
    // Moves with every start and stop, so a start that resumes after a stop gives up.
    std::uint64_t requestGeneration = 0;

    static QCoro::Task<> start(std::shared_ptr<State> self, ScreenshotRect selection, Rect screenFrame,
                               std::uint32_t displayId, Callbacks callbacks);
    static QCoro::Task<std::optional<ScrollingCaptureStitchResult>> stop(std::shared_ptr<State> self, bool exportImage);

    CaptureSnapshot snapshotAndStop(bool exportImage);
    void acceptFrame(const RegionFrame& frame);
    void processLocked(const RegionFrame& frame, ScrollingCapturePixelBuffer registration, FrameReport& report);
    void publish(FrameReport report);
    void streamStopped(std::uint64_t generation, const std::string& reason);
};

QCoro::Task<> ScrollingCaptureSession::State::start(std::shared_ptr<State> self, ScreenshotRect selection,
                                                    Rect screenFrame, std::uint32_t displayId, Callbacks callbacks) {
    if (self->isRunning) {
        // stop() moves the generation before it first suspends; only a later stop or start
        // moves it again.
        auto stopping = stop(self, false);
        const std::uint64_t afterOwnStop = self->requestGeneration;
        co_await stopping;
        if (self->requestGeneration != afterOwnStop) {
            throw CancellationError();
        }
    }
    self->selection = selection.standardized();
    self->screenFrame = screenFrame.standardized();
    self->callbacks = std::move(callbacks);
    self->isRunning = true;
    self->stripCount = 0;
    self->estimatedOutputHeight = 0;

    RegionFrameSource& source = *self->services.source;
    const std::vector<RegionDisplay> displays = source.displays();
    if (displays.empty()) {
        self->isRunning = false;
        throw ScrollingCaptureSessionError::noDisplay();
    }
    const auto listed = std::find_if(displays.begin(), displays.end(),
                                     [&](const RegionDisplay& display) { return display.id == displayId; });
    const RegionDisplay& display = listed == displays.end() ? displays.front() : *listed;
    const double scale = listed == displays.end() ? kUnknownDisplayScale : listed->scale;
    self->captureWidth = ScreenCaptureGeometry::evenPixelSide(self->selection.width, scale);
    self->captureHeight = ScreenCaptureGeometry::evenPixelSide(self->selection.height, scale);
    {
        std::lock_guard lock(self->buffer.mutex);
        self->buffer.fields = ScrollingCaptureFrameBuffer::armed(self->captureWidth, self->captureHeight);
    }

    const ScreenshotRect& area = self->selection;
    // The stream reads as many pixels as it delivers: a side of an odd pixel count gives up its
    // last row or column. Scaled by one pixel, every row would blur by where it lies in the
    // frame, so no two frames would show a line alike, and on a page that repeats the blur,
    // not the content, would place them.
    const auto read = [scale](double points, std::int64_t pixels) {
        return std::min(std::max(points, 1.0), static_cast<double>(pixels) / scale);
    };
    RegionStreamRequest stream;
    stream.displayId = display.id;
    stream.sourceRect = Rect(area.minX() - self->screenFrame.minX(), self->screenFrame.maxY() - area.maxY(),
                             read(area.width, self->captureWidth), read(area.height, self->captureHeight));
    stream.captureWidth = self->captureWidth;
    stream.captureHeight = self->captureHeight;
    stream.minInterval = kFrameInterval;
    stream.poolSize = kFramePool;
    stream.queue = self->sampleQueue.lock();
    if (!stream.queue) {
        self->isRunning = false;
        throw CancellationError();
    }
    const std::weak_ptr<State> weak = self;
    auto onFrame = [weak](const RegionFrame& frame) {
        if (const auto state = weak.lock()) {
            state->acceptFrame(frame);
        }
    };
    auto started = source.start(std::move(stream), std::move(onFrame), [weak](std::string reason) {
        const auto state = weak.lock();
        if (!state) {
            return;
        }
        // The generation is read on the main thread, where it is kept.
        state->services.mainExecutor->post([weak, reason = std::move(reason)] {
            if (const auto current = weak.lock(); current && current->streamGeneration) {
                current->streamStopped(*current->streamGeneration, reason);
            }
        });
    });
    if (const auto* failure = std::get_if<std::string>(&started)) {
        {
            std::lock_guard lock(self->buffer.mutex);
            self->buffer.fields.running = false;
            self->buffer.fields.streamId.reset();
        }
        self->isRunning = false;
        throw ScrollingCaptureSessionError::streamStartFailed(*failure);
    }
    const std::uint64_t generation = std::get<RegionFrameSource::Started>(started).generation;
    self->streamGeneration = generation;
    std::lock_guard lock(self->buffer.mutex);
    self->buffer.fields.streamId = generation;
}

void ScrollingCaptureSession::State::streamStopped(std::uint64_t generation, const std::string& reason) {
    if (streamGeneration != generation || !isRunning) {
        return;
    }
    // The stream is gone; everything else stays until the owner stops the session.
    streamGeneration.reset();
    if (callbacks.onFailure) {
        callbacks.onFailure(ScrollingCaptureSessionError::streamStartFailed(reason));
    }
}

CaptureSnapshot ScrollingCaptureSession::State::snapshotAndStop(bool exportImage) {
    std::lock_guard lock(buffer.mutex);
    ScrollingCaptureFrameBuffer& taken = buffer.fields;
    CaptureSnapshot snapshot;
    if (exportImage) {
        // Handed over, not copied: the capture ends here, and a long one holds a hundred
        // megabytes or more that the main thread would copy under the frame path's lock.
        snapshot.parts = std::exchange(taken.trustedParts, {});
        if (taken.footerPart) {
            snapshot.parts.push_back(std::move(*taken.footerPart));
            taken.footerPart.reset();
        }
    } else {
        taken.giveParts();
    }
    snapshot.stripCount = taken.stripCount;
    snapshot.truncated = taken.truncated;
    taken.running = false;
    // The stream's frame held as the trusted one would keep the stream.
    taken.releaseTrustedFrame();
    return snapshot;
}

QCoro::Task<std::optional<ScrollingCaptureStitchResult>> ScrollingCaptureSession::State::stop(
    std::shared_ptr<State> self, bool exportImage) {
    ++self->requestGeneration;
    CaptureSnapshot snapshot = self->snapshotAndStop(exportImage);
    // Only this session's stream: a later session may share the source and run on.
    const std::optional<std::uint64_t> generation = std::exchange(self->streamGeneration, std::nullopt);
    const std::shared_ptr<RegionFrameSource> source = self->services.source;
    // Named locals: a lambda's captures would dangle across the suspension.
    std::function<bool()> join = [source, generation] {
        if (generation) {
            source->stop(*generation);
        }
        return true;
    };
    auto joining = awaitDetached<bool>(self->services.runDetached, self->services.mainExecutor, std::move(join));
    co_await joining;
    {
        std::lock_guard lock(self->buffer.mutex);
        self->buffer.fields.running = false;
        self->buffer.fields.streamId.reset();
    }
    self->isRunning = false;
    self->callbacks = {};
    if (!exportImage || snapshot.parts.empty()) {
        co_return std::nullopt;
    }
    std::function<ScrollingCaptureStitchResult()> assemble = [parts = std::move(snapshot.parts)]() mutable {
        return ScrollingCaptureStitcher::assembleTrustedParts(std::move(parts), Policy::maxOutputHeight);
    };
    auto assembling = awaitDetached<ScrollingCaptureStitchResult>(self->services.runDetached,
                                                                  self->services.mainExecutor, std::move(assemble));
    PersistenceResult<ScrollingCaptureStitchResult> assembled = co_await assembling;
    if (!assembled.succeeded()) {
        co_return std::nullopt;
    }
    ScrollingCaptureStitchResult result = std::move(assembled).value();
    result.truncated = result.truncated || snapshot.truncated;
    // The footer is a part of the image but not a strip.
    result.stripCountUsed = snapshot.stripCount;
    co_return result;
}

void ScrollingCaptureSession::State::acceptFrame(const RegionFrame& frame) {
    const double now = services.clock->monotonicSeconds();
    {
        std::lock_guard lock(buffer.mutex);
        const ScrollingCaptureFrameBuffer& taken = buffer.fields;
        const bool current = taken.running && taken.streamId == frame.generation;
        const bool tooSoon = taken.lastSampleTime >= 0 && now - taken.lastSampleTime < 0.75 * taken.minInterval;
        if (!current || tooSoon || frame.width != taken.captureWidth || frame.height != taken.captureHeight) {
            return;
        }
    }
    if (!frame.isWhole()) {
        return;
    }
    // Made before the lock is taken: a stop waits for the frame in progress, not this.
    ScrollingCapturePixelBuffer registration = rowsOf(frame).registration(Policy::featureDownsampleWidth);
    FrameReport report;
    {
        std::lock_guard lock(buffer.mutex);
        ScrollingCaptureFrameBuffer& taken = buffer.fields;
        if (!taken.running || taken.streamId != frame.generation) {
            return;
        }
        taken.lastSampleTime = now;
        processLocked(frame, std::move(registration), report);
        report.generation = frame.generation;
        report.stripCount = taken.stripCount;
        report.estimatedHeight = taken.estimatedHeight;
    }
    services.mainExecutor->post([weak = weak_from_this(), report = std::move(report)]() mutable {
        if (const auto state = weak.lock()) {
            state->publish(std::move(report));
        }
    });
}

void ScrollingCaptureSession::State::processLocked(const RegionFrame& frame, ScrollingCapturePixelBuffer registration,
                                                   FrameReport& report) {
    ScrollingCaptureFrameBuffer& taken = buffer.fields;
    const auto result = taken.take(rowsOf(frame), frame.bytes, std::move(registration), *services.registrar);
    if (!result.alignment) {
        report.strip = StripReport{1, taken.estimatedHeight, taken.previewCanvas};
        return;
    }
    // A frame that shows the rows last taken finished takes them again, wherever it lies.
    if (result.commit.committed) {
        report.strip = StripReport{taken.stripCount, taken.estimatedHeight, taken.previewWithFooter()};
    }
    report.gapOpened = taken.followGap(result);
    report.limit =
        result.alignment->kind() == ScrollingCaptureAlignment::Kind::extendDown && result.commit.limitReached;
}

void ScrollingCaptureSession::State::publish(FrameReport report) {
    if (streamGeneration != report.generation) {
        return;
    }
    stripCount = report.stripCount;
    estimatedOutputHeight = report.estimatedHeight;
    // A callback may stop the session; the next one is read afresh each time.
    if (report.strip && callbacks.onStrip) {
        callbacks.onStrip(report.strip->count, report.strip->height, std::move(report.strip->preview));
    }
    if (report.gapOpened && callbacks.onCoverageGapChanged) {
        callbacks.onCoverageGapChanged(*report.gapOpened);
    }
    if (report.limit && callbacks.onLimit) {
        callbacks.onLimit();
    }
}

ScrollingCaptureSession::ScrollingCaptureSession(ScrollingCaptureServices services)
    : state_(std::make_shared<State>()), sampleQueue_(std::make_shared<SerialQueue>(kSampleQueueLabel)) {
    state_->services = std::move(services);
    state_->sampleQueue = sampleQueue_;
}

ScrollingCaptureSession::ScrollingCaptureSession() = default;

ScrollingCaptureSession::~ScrollingCaptureSession() {
    if (!state_) {
        return;
    }
    if (state_->isRunning) {
        // Nothing may call back into an owner that is gone; the stream is joined off the
        // main thread.
        state_->callbacks = {};
        (void)state_->snapshotAndStop(false);
        // A stop under way has taken the generation and joins the stream itself.
        if (const auto generation = std::exchange(state_->streamGeneration, std::nullopt)) {
            state_->services.runDetached([source = state_->services.source, generation] { source->stop(*generation); });
        }
    }
}

QCoro::Task<> ScrollingCaptureSession::start(ScreenshotRect selection, Rect screenFrame, std::uint32_t displayId,
                                             Callbacks callbacks) {
    return State::start(state_, selection, screenFrame, displayId, std::move(callbacks));
}

QCoro::Task<std::optional<ScrollingCaptureStitchResult>> ScrollingCaptureSession::stop(bool exportImage) {
    return State::stop(state_, exportImage);
}

void ScrollingCaptureSession::cancel() {
    if (state_) {
        (void)State::stop(state_, false);
    }
}

bool ScrollingCaptureSession::hasCoverageGap() const {
    std::lock_guard lock(state_->buffer.mutex);
    return state_->buffer.fields.coverageGapActive;
}

bool ScrollingCaptureSession::isRunning() const { return state_ && state_->isRunning; }
std::int64_t ScrollingCaptureSession::stripCount() const { return state_ ? state_->stripCount : 0; }
std::int64_t ScrollingCaptureSession::estimatedOutputHeight() const {
    return state_ ? state_->estimatedOutputHeight : 0;
}

QImage ScrollingCaptureImageBridge::image(ScrollingCapturePixelBuffer buffer) {
    const auto width = static_cast<int>(buffer.width());
    const auto height = static_cast<int>(buffer.height());
    const auto bytesPerLine = static_cast<qsizetype>(buffer.bytesPerRow());
    auto bytes = std::make_unique<std::vector<std::uint8_t>>(std::move(buffer).releaseRgba());
    uchar* data = bytes->data();
    QImage image(
        data, width, height, bytesPerLine, QImage::Format_RGBA8888,
        [](void* owned) { std::unique_ptr<std::vector<std::uint8_t>>(static_cast<std::vector<std::uint8_t>*>(owned)); },
        bytes.get());
    if (!image.isNull()) {
        bytes.release();
    }
    return image;
}

} // namespace tavrilune
