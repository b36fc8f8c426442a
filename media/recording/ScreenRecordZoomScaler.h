#pragma once

#include <memory>
#include <stdexcept>

extern "C" {
struct AVFrame;
}

namespace tavrilune {

// Re-frames decoded video: a window of a source frame, with fractional edges, scaled
// onto a whole target frame. It works on the YUV planes as they are (the chroma with a
// window of its own), so a slow pan moves the picture by fractions of a pixel and no
// RGB conversion is needed. Lanczos (3 taps) when the window shrinks, bilinear when it
// is enlarged or kept. A window that reaches past the frame sees the frame's edge
// pixels repeated there.
class ScreenRecordZoomScaler {
public:
    // In the source's luma pixels, y down; may reach past the frame.
    struct Window {
        double left = 0;
        double top = 0;
        double width = 0;
        double height = 0;

        friend bool operator==(const Window&, const Window&) = default;
    };

    class ScaleError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    ScreenRecordZoomScaler();
    ~ScreenRecordZoomScaler();
    ScreenRecordZoomScaler(const ScreenRecordZoomScaler&) = delete;
    ScreenRecordZoomScaler& operator=(const ScreenRecordZoomScaler&) = delete;

    // Whether frames of this pixel format can be scaled: planar 8-bit YUV with at most
    // 2× chroma subsampling.
    static bool accepts(int pixelFormat);
    // Fills `target`, a writable limited-range YUV 4:2:0 frame with even sides, with
    // `window` of `source`, a frame in an accepted format. Throws ScaleError when the
    // scaler cannot be set up for them.
    void scale(const AVFrame& source, const Window& window, AVFrame& target);

private:
    struct Graph;
    struct Staging;

    std::unique_ptr<Graph> graph_;
    std::unique_ptr<Staging> staging_;
};

} // namespace tavrilune
