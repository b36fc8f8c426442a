#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/support/Geometry.h"

namespace tavrilune {

class SerialQueue;

// One display a region can be streamed from.
struct RegionDisplay {
    // Its place in the screen list plus one; the first is the primary screen.
    std::uint32_t id = 0;
    // The display's rectangle in device pixels on the root (y down).
    Rect devicePixels;
    // Device pixels per point.
    double scale = 1;
    // The display in the desktop space, in points.
    Rect frame;

    friend bool operator==(const RegionDisplay&, const RegionDisplay&) = default;
};

// The bytes of a frame, held by the frame: memory of their own, or memory of the
// source's that it takes back only when the last frame holding it has gone.
class FrameBytes {
public:
    FrameBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    virtual ~FrameBytes() = default;
    FrameBytes(const FrameBytes&) = delete;
    FrameBytes& operator=(const FrameBytes&) = delete;

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

    // Bytes of their own.
    static std::shared_ptr<const FrameBytes> of(std::vector<std::uint8_t> bytes);

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

inline std::shared_ptr<const FrameBytes> FrameBytes::of(std::vector<std::uint8_t> bytes) {
    struct Owned final : FrameBytes {
        // A vector keeps its buffer when it is moved.
        explicit Owned(std::vector<std::uint8_t> owned)
            : FrameBytes(owned.data(), owned.size()), bytes(std::move(owned)) {}
        std::vector<std::uint8_t> bytes;
    };
    return std::make_shared<Owned>(std::move(bytes));
}

// One frame of a stream: BGRA bytes, rows top to bottom at `stride` bytes.
struct RegionFrame {
    std::shared_ptr<const FrameBytes> bytes;
    std::int64_t stride = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    // Which start of the source produced it; frames of an earlier start are stale.
    std::uint64_t generation = 0;
    // When it was read, in seconds on a monotonic clock.
    double timestamp = 0;
    // Whether the fourth byte is alpha; otherwise it is 255, or anything at all for a
    // stream that did not ask for opaque frames.
    bool hasAlpha = false;

    // Whether the bytes hold every row the size and stride promise.
    bool isWhole() const {
        if (!bytes || width < 1 || height < 1 || stride < width * 4) {
            return false;
        }
        return static_cast<std::int64_t>(bytes->size()) >= stride * (height - 1) + width * 4;
    }
};

struct RegionStreamRequest {
    // A display of displays(); an unknown id streams the first display.
    std::uint32_t displayId = 0;
    // Points from the display's top-left corner, y down; a negative side extends the other
    // way.
    Rect sourceRect;
    // Frames are scaled to this size (area averaging).
    std::int64_t captureWidth = 2;
    std::int64_t captureHeight = 2;
    // Seconds from one frame to the next, 1/60 at the least.
    double minInterval = 1.0 / 30;
    // Whether the pointer is drawn into the frames.
    bool showsCursor = false;
    // Whether the fourth byte of every pixel must read 255. A consumer that never reads
    // it (a video encoder) leaves it as the screen gave it and spares every frame a pass.
    bool opaque = true;
    // Frames alive at once (waiting on the queue or being used); further frames are dropped
    // where they are read.
    int poolSize = 3;
    // Where frames are delivered, one job a frame; its name is the stream's thread name.
    std::shared_ptr<SerialQueue> queue;
    // Called once, on the stream's own thread, when everything a frame passes through is
    // made and has been used: from then on each frame is read when it is due. It comes
    // before the first frame; a stream that ends sooner calls `onStopped` instead.
    std::function<void()> onWarm;
};

// Streams a rectangle of one display as frames of a fixed size. Frames arrive on the
// request's queue; `onStopped` reports, on another thread, a stream that ended on its own.
class RegionFrameSource {
public:
    using FrameHandler = std::function<void(const RegionFrame&)>;
    // The reason, as the user reads it.
    using StopHandler = std::function<void(std::string)>;

    struct Started {
        std::uint64_t generation = 0;
    };

    virtual ~RegionFrameSource() = default;

    // Main thread.
    virtual std::vector<RegionDisplay> displays() = 0;
    // The top-level windows that are viewable now (mapped, with every ancestor mapped),
    // or the reason the window system cannot say. Blocks on the window system, so
    // callers run it off the main thread; any thread.
    virtual std::variant<std::vector<std::uint32_t>, std::string> viewableWindows() = 0;
    // Starts a stream, replacing any running one; the generation it stamps on its frames, or
    // the reason it could not start. Main thread.
    virtual std::variant<Started, std::string> start(RegionStreamRequest request, FrameHandler onFrame,
                                                     StopHandler onStopped) = 0;
    // Stops the stream and waits for it: no handler is called once this returns. Blocks, so
    // callers run it off the main thread; harmless when nothing runs.
    virtual void stop() = 0;
    // The same for the stream started as `generation` only: a later one runs on.
    virtual void stop(std::uint64_t generation) = 0;
    // Whether the frames show this program's own windows too.
    virtual bool excludesOwnWindows() const = 0;
};

} // namespace tavrilune
