#include "media/recording/ScreenRecordOverlayLayer.h"

#include <array>

#include <gtest/gtest.h>

#include "media/ffmpeg/FFmpegPointers.h"
#include "media/ffmpeg/H264TrackWriter.h"

namespace tavrilune {
namespace {

constexpr int kSide = 8;

// A frame of one colour (BGRA) in limited-range BT.709 YUV 4:2:0.
FramePtr frameOf(std::array<std::uint8_t, 4> bgra) {
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kSide;
    frame->height = kSide;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < kSide * kSide; ++i) {
        pixels.insert(pixels.end(), bgra.begin(), bgra.end());
    }
    ScalerPtr scaler(sws_getContext(kSide, kSide, AV_PIX_FMT_BGRA, kSide, kSide, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr,
                                    nullptr, nullptr));
    useBT709(scaler.get());
    const std::uint8_t* const source[] = {pixels.data()};
    const int strides[] = {kSide * 4};
    sws_scale(scaler.get(), source, strides, 0, kSide, frame->data, frame->linesize);
    return frame;
}

std::array<int, 3> yuvAt(const AVFrame& frame, int x, int y) {
    return {frame.data[0][y * frame.linesize[0] + x], frame.data[1][y / 2 * frame.linesize[1] + x / 2],
            frame.data[2][y / 2 * frame.linesize[2] + x / 2]};
}

// Painting a colour over part of a frame gives, there, what the blended colour converts
// to; elsewhere the frame keeps its exact values.
TEST(ScreenRecordOverlayLayer, PaintedPixelsTakeTheBlendedColourAndTheRestStays) {
    const std::array<std::uint8_t, 4> base{40, 160, 200, 255}; // an orange
    struct Case {
        const char* name;
        std::array<std::uint8_t, 4> paint; // premultiplied
        std::array<std::uint8_t, 4> blended;
    };
    const Case cases[] = {
        {"opaque blue", {255, 0, 0, 255}, {255, 0, 0, 255}},
        {"white at half", {128, 128, 128, 128}, {148, 208, 228, 255}},
        {"black at a quarter", {0, 0, 0, 64}, {30, 120, 150, 255}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const FramePtr frame = frameOf(base);
        const FramePtr untouched = frameOf(base);
        const FramePtr expected = frameOf(entry.blended);
        ScreenRecordOverlayLayer layer(kSide, kSide);
        // The upper-left 4 × 4 pixels: two whole chroma samples each way.
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                std::copy(entry.paint.begin(), entry.paint.end(), layer.bytes() + y * layer.bytesPerRow() + x * 4);
            }
        }
        layer.composite(*frame);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(yuvAt(*frame, 1, 1)[channel], yuvAt(*expected, 1, 1)[channel], 1) << channel;
            EXPECT_EQ(yuvAt(*frame, 6, 6)[channel], yuvAt(*untouched, 6, 6)[channel]) << channel;
        }
        // The layer is clear again: a second composite changes nothing.
        const std::array<int, 3> once = yuvAt(*frame, 1, 1);
        layer.composite(*frame);
        EXPECT_EQ(yuvAt(*frame, 1, 1), once);
    }
}

} // namespace
} // namespace tavrilune
