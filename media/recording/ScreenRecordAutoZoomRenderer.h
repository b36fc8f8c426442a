#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

#include "core/recording/ScreenRecordAutoZoomSource.h"
#include "core/recording/ScreenRecordCameraTrack.h"
#include "core/recording/ScreenRecordOverlayDrawing.h"
#include "core/support/FileSystem.h"

// Re-encodes a finished MP4 recording along a camera track: every frame is cropped to
// what the camera sees and scaled to the output size, the click rings and key chips are
// drawn again where the camera puts them, and all sound is mixed into one stereo track.
namespace tavrilune::ScreenRecordAutoZoomRenderer {

class RenderError : public std::runtime_error {
public:
    enum class Case { readerFailed, writerFailed, noVideoTrack };

    static RenderError readerFailed(const std::string& message);
    static RenderError writerFailed(const std::string& message);
    static RenderError noVideoTrack();

    Case errorCase() const { return case_; }
    std::string description() const { return what(); }

private:
    RenderError(Case errorCase, const std::string& description);
    Case case_;
};

// The click rings and key chips alive on one output frame.
struct Overlays {
    // Points; with the frame's size they give the drawing's scale.
    double selectionWidth = 0;
    double selectionHeight = 0;
    std::vector<ScreenRecordClickPulseLogic::ActivePulse> pulses;
    // The newest ScreenRecordKeyChip::maxVisible, oldest first.
    std::vector<ScreenRecordKeyHUDLogic::VisibleChip> chips;
    ScreenRecordAccent accent;
    // Where a pulse's position (selection points, top-left origin) lands in the zoomed
    // picture, in the same units.
    ScreenRecordOverlayDrawing::PulsePosition pulsePosition;
};

// Paints `overlays` as the live frames are painted, onto a transparent layer the size of
// an output frame (premultiplied BGRA bytes in memory order, rows `bytesPerRow` apart)
// that is then laid over the frame. Runs on the rendering thread.
using DrawOverlays =
    std::function<void(std::uint8_t* bgra, int width, int height, int bytesPerRow, const Overlays& overlays)>;
// The share of the recording rendered so far, 0...1: after every frame and once at the
// end. Runs on the rendering thread.
using Progress = std::function<void(double fraction)>;

// How the output's video is encoded.
struct VideoSettings {
    int width = 2;
    int height = 2;
    int framesPerSecond = 1;
    std::int64_t bitrate = 0;

    friend bool operator==(const VideoSettings&, const VideoSettings&) = default;
};

// The source's output size made even (at least 2), its frame rate (at least 1) and the
// average bit rate of its quality for them.
VideoSettings videoSettings(const ScreenRecordAutoZoomSource& source);

// Renders `input` into a new MP4 at `output` (mode 0600; a file already there is
// replaced), each frame at its own presentation time through `track.sample`, with the
// source's pulses and chips painted by `drawOverlays` (none when it is empty). Blocks
// until the file is complete: run it on a worker. Throws RenderError, or
// CancellationError once `stop` is requested (checked before every frame); after any
// throw no file is left at `output`. The input is only read.
void render(const std::filesystem::path& input, const std::filesystem::path& output,
            const ScreenRecordCameraTrack& track, const ScreenRecordAutoZoomSource& source,
            const DrawOverlays& drawOverlays, const Progress& onProgress, std::stop_token stop, FileSystem& files);

} // namespace tavrilune::ScreenRecordAutoZoomRenderer
