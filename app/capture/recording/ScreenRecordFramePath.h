#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

#include "app/platform/RegionFrameSource.h"
#include "core/recording/ScreenRecordClickPulse.h"
#include "media/module/AudioCapture.h"

namespace tavrilune {

class Clock;
class ScreenRecordFrameSpool;
class ScreenRecordInputOverlay;
class ScreenRecordEncoder;

// What a recording's capture threads read of its session. Every field is read and written
// only under `lock`, which is held to copy or set fields and never while encoding or
// drawing.
struct ScreenRecordFrameBuffer {
    static constexpr double gifMaxEdge = 800;

    std::mutex lock;
    // Seconds since the start of the last kept frame; negative before the first.
    double lastAcceptedTime = -1;
    double startedAt = 0;
    // The recording's length: a frame read before its start or at its end or later shows
    // the screen outside it.
    double duration = std::numeric_limits<double>::infinity();
    double minInterval = 1.0 / 15;
    double selectionWidth = 1;
    double selectionHeight = 1;
    std::int64_t captureWidth = 2;
    std::int64_t captureHeight = 2;
    ScreenRecordAccent accent{1, 1, 1};
    bool running = false;
    // Frames of the running recording handed to a writer, and those the rate gate let
    // through that reached none (a writer's gate was full, or the frame was unreadable).
    // Frames the rate gate refused for coming early are neither: the next one takes their
    // place.
    std::int64_t framesKept = 0;
    std::int64_t framesRefused = 0;
    // The only stream whose frames are taken.
    std::optional<std::uint64_t> streamID;
    // Weak: a frame that comes while the session lets them go finds none and is dropped.
    std::weak_ptr<ScreenRecordInputOverlay> overlay;
    std::weak_ptr<ScreenRecordEncoder> encoder;
    std::weak_ptr<ScreenRecordFrameSpool> gifSpool;
};

// The way of a frame and of a sound fragment from the capture threads to the writer of a
// running recording.
namespace ScreenRecordFramePath {

// The rate gate: a running recording keeps a frame unless it comes sooner than three
// quarters of the interval after the last kept one. The kept frame's seconds since the
// start.
std::optional<double> markAcceptedFrame(ScreenRecordFrameBuffer& buffer, double now);

// On the sample queue: one frame of the armed stream to the encoder (a frame of the
// capture size as it is, the overlays drawn on the encoder's copy) or, copied, to the
// encoder or the spool; or dropped. A frame counts from the moment it was read from the
// screen when its source says so, else from now.
void acceptFrame(ScreenRecordFrameBuffer& buffer, const Clock& clock, const RegionFrame& frame);

// On the sound thread: a fragment to the encoder's track of its source. GIF recordings
// have no encoder in the buffer and take no sound.
void acceptAudio(ScreenRecordFrameBuffer& buffer, const AudioFragment& fragment, AudioSource source);

} // namespace ScreenRecordFramePath

} // namespace tavrilune
