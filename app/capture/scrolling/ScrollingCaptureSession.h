#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <QCoro/QCoroTask>
#include <QImage>

#include "app/platform/RegionFrameSource.h"
#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/capture/scrolling/ScrollingCapturePixelBuffer.h"
#include "core/capture/scrolling/ScrollingCaptureStitcher.h"
#include "core/capture/scrolling/TranslationalRegistrar.h"
#include "core/support/Clock.h"
#include "core/support/Geometry.h"
#include "core/support/MainExecutor.h"
#include "core/support/SerialQueue.h"

namespace tavrilune {

// Why a scrolling capture could not run.
class ScrollingCaptureSessionError : public std::runtime_error {
public:
    enum class Case { streamStartFailed, noDisplay };

    static ScrollingCaptureSessionError streamStartFailed(const std::string& message) {
        return ScrollingCaptureSessionError(Case::streamStartFailed, message);
    }
    static ScrollingCaptureSessionError noDisplay() {
        return ScrollingCaptureSessionError(Case::noDisplay, "无法定位用于长截图的显示器。");
    }

    Case errorCase() const { return case_; }
    // What the user reads.
    std::string description() const { return what(); }

private:
    ScrollingCaptureSessionError(Case errorCase, const std::string& message)
        : std::runtime_error(message), case_(errorCase) {}

    Case case_;
};

// What a session needs of the rest of the program.
struct ScrollingCaptureServices {
    std::shared_ptr<RegionFrameSource> source;
    std::shared_ptr<TranslationalRegistrar> registrar;
    std::shared_ptr<MainExecutor> mainExecutor;
    // Its monotonic time paces the frames.
    std::shared_ptr<Clock> clock;
    // Runs blocking work (joining the stream, joining the image) off the main thread.
    std::function<void(std::function<void()>)> runDetached;
};

// Records one selected region while the user scrolls the window under it and turns what
// scrolls into view into one tall image. Every frame is placed against the last trusted
// one on the sample queue, under the frame buffer's lock; new rows at the bottom become a
// strip, a footer that stays put is held apart and shown once at the end. Progress comes
// back on the main thread, one report a frame, in frame order. Main thread, except the
// frame path.
class ScrollingCaptureSession {
public:
    // Strips so far (the first frame counts), estimated rows, and a preview at most 96
    // pixels wide of all trusted parts with the footer below them.
    using StripHandler = std::function<void(std::int64_t count, std::int64_t height,
                                            std::optional<ScrollingCapturePixelBuffer> preview)>;
    using GapHandler = std::function<void(bool opened)>;
    using LimitHandler = std::function<void()>;
    using FailureHandler = std::function<void(const ScrollingCaptureSessionError&)>;

    struct Callbacks {
        StripHandler onStrip;
        GapHandler onCoverageGapChanged;
        LimitHandler onLimit;
        FailureHandler onFailure;
    };

    explicit ScrollingCaptureSession(ScrollingCaptureServices services);
    virtual ~ScrollingCaptureSession();
    ScrollingCaptureSession(const ScrollingCaptureSession&) = delete;
    ScrollingCaptureSession& operator=(const ScrollingCaptureSession&) = delete;

    // Streams `selection` (global points, any sign of size) of the screen `screenFrame` shown
    // by display `displayId`. Returns once the stream runs; throws ScrollingCaptureSessionError
    // when it cannot start, and CancellationError when stop() or cancel() came first.
    QCoro::Task<> start(ScreenshotRect selection, Rect screenFrame, std::uint32_t displayId, Callbacks callbacks);
    // Stops and joins the stream; with exportImage the trusted parts joined into one image,
    // none when there is nothing to join. No callback runs once it has returned.
    QCoro::Task<std::optional<ScrollingCaptureStitchResult>> stop(bool exportImage);
    // Stops without a result; returns at once.
    virtual void cancel();

    bool hasCoverageGap() const;
    bool isRunning() const;
    std::int64_t stripCount() const;
    std::int64_t estimatedOutputHeight() const;
    // The queue frames are processed on.
    const std::shared_ptr<SerialQueue>& sampleQueue() const { return sampleQueue_; }

    struct State;

protected:
    // For doubles that stand in for a session: it has no stream and never runs.
    ScrollingCaptureSession();

private:
    std::shared_ptr<State> state_;
    // Owned here, so that it is never released on its own worker thread.
    std::shared_ptr<SerialQueue> sampleQueue_;
};

// Long images as Qt images.
namespace ScrollingCaptureImageBridge {

// The buffer's bytes as an RGBA image, without a copy: the image owns them.
QImage image(ScrollingCapturePixelBuffer buffer);

} // namespace ScrollingCaptureImageBridge

} // namespace tavrilune
