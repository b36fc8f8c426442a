#pragma once

#include <cstdint>
#include <vector>

extern "C" {
struct AVFrame;
}

namespace tavrilune {

// A transparent layer the size of a video frame for painting overlays on: premultiplied
// BGRA bytes in memory order. Laying it over a YUV 4:2:0 frame (BT.709, limited range)
// gives the colours that painting over the frame converted to RGB would give, but only
// the painted pixels change: the rest of the frame is never converted and keeps its
// exact values.
class ScreenRecordOverlayLayer {
public:
    // Even sides, as 4:2:0 frames have.
    ScreenRecordOverlayLayer(int width, int height);

    std::uint8_t* bytes() { return bytes_.data(); }
    int width() const { return width_; }
    int height() const { return height_; }
    int bytesPerRow() const { return width_ * 4; }

    // Blends what was painted over `frame` (of the layer's size, writable) and clears
    // the layer for the next frame.
    void composite(AVFrame& frame);

private:
    bool rowIsClear(int y) const;
    bool blockIsClear(int x, int y) const;

    int width_;
    int height_;
    std::vector<std::uint8_t> bytes_;
};

} // namespace tavrilune
