#include "media/recording/ScreenRecordZoomScaler.h"

#include <gtest/gtest.h>

#include "media/ffmpeg/FFmpegPointers.h"

namespace tavrilune {
namespace {

using Window = ScreenRecordZoomScaler::Window;

constexpr int kFrameWidth = 64;
constexpr int kFrameHeight = 48;
constexpr int kBorder = 8;
constexpr int kBright = 200;
constexpr int kDim = 50;

FramePtr yuvFrame(int width, int height) {
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    frame->color_range = AVCOL_RANGE_MPEG;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    return frame;
}

// Dim grey inside a bright frame 8 px wide, so that mirrored and repeated edges differ.
FramePtr framedPicture() {
    FramePtr frame = yuvFrame(kFrameWidth, kFrameHeight);
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            const bool border = x < kBorder || y < kBorder || x >= kFrameWidth - kBorder || y >= kFrameHeight - kBorder;
            frame->data[0][y * frame->linesize[0] + x] = static_cast<std::uint8_t>(border ? kBright : kDim);
        }
    }
    for (int plane = 1; plane < 3; ++plane) {
        for (int y = 0; y < kFrameHeight / 2; ++y) {
            std::fill_n(frame->data[plane] + y * frame->linesize[plane], kFrameWidth / 2, std::uint8_t{128});
        }
    }
    return frame;
}

int lumaAt(const AVFrame& frame, int x, int y) { return frame.data[0][y * frame.linesize[0] + x]; }

// Half the window beyond an edge, unscaled: a pixel 22 px past the edge shows the edge
// pixel (bright); a mirror would show the dim inside.
TEST(ScreenRecordZoomScaler, AWindowPastAnEdgeRepeatsTheEdgePixels) {
    const FramePtr source = framedPicture();
    struct Case {
        const char* edge;
        Window window;
        int beyondX; // a pixel 22 px past the edge
        int beyondY;
        int insideX; // one of the dim inside
        int insideY;
    };
    const Case cases[] = {
        {"left", {-32, 0, kFrameWidth, kFrameHeight}, 10, 24, 52, 24},
        {"top", {0, -24, kFrameWidth, kFrameHeight}, 32, 2, 32, 44},
        {"right", {32, 0, kFrameWidth, kFrameHeight}, 54, 24, 2, 24},
        {"bottom", {0, 24, kFrameWidth, kFrameHeight}, 32, 46, 32, 2},
    };
    ScreenRecordZoomScaler scaler;
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.edge);
        const FramePtr target = yuvFrame(kFrameWidth, kFrameHeight);
        scaler.scale(*source, entry.window, *target);
        EXPECT_NEAR(lumaAt(*target, entry.beyondX, entry.beyondY), kBright, 3);
        EXPECT_NEAR(lumaAt(*target, entry.insideX, entry.insideY), kDim, 3);
    }
    // Wholly beyond, however far: only the edge.
    const FramePtr target = yuvFrame(kFrameWidth, kFrameHeight);
    scaler.scale(*source, {5000, 0, kFrameWidth, kFrameHeight}, *target);
    EXPECT_NEAR(lumaAt(*target, 32, 24), kBright, 3);
}

TEST(ScreenRecordZoomScaler, CopiesAnUnzoomedFrameExactlyWhereverItsPlanesLie) {
    const FramePtr source = framedPicture();
    // The same picture one byte into its buffers, as no decoder aligns it.
    std::vector<std::uint8_t> bytes[3];
    FramePtr shifted(av_frame_alloc());
    av_frame_copy_props(shifted.get(), source.get());
    shifted->format = source->format;
    shifted->width = kFrameWidth;
    shifted->height = kFrameHeight;
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? kFrameHeight : kFrameHeight / 2;
        const int stride = source->linesize[plane] + 1;
        bytes[plane].resize(static_cast<std::size_t>(stride) * rows + 1);
        for (int y = 0; y < rows; ++y) {
            std::copy_n(source->data[plane] + y * source->linesize[plane], source->linesize[plane],
                        bytes[plane].data() + 1 + y * stride);
        }
        shifted->data[plane] = bytes[plane].data() + 1;
        shifted->linesize[plane] = stride;
    }

    ScreenRecordZoomScaler scaler;
    for (const AVFrame* frame : {source.get(), shifted.get()}) {
        const FramePtr target = yuvFrame(kFrameWidth, kFrameHeight);
        scaler.scale(*frame, {0, 0, kFrameWidth, kFrameHeight}, *target);
        for (int y = 0; y < kFrameHeight; ++y) {
            for (int x = 0; x < kFrameWidth; ++x) {
                ASSERT_EQ(lumaAt(*target, x, y), lumaAt(*source, x, y)) << x << ", " << y;
            }
        }
    }
}

} // namespace
} // namespace tavrilune
