#pragma once

#include <cstdint>
#include <optional>

#include "core/capture/scrolling/ScrollingCapturePixelBuffer.h"

namespace tavrilune {

// A run of whole rows of a buffer, read in place: registration compares horizontal bands
// of a frame without copying them out.
struct ScrollingCaptureRows {
    const ScrollingCapturePixelBuffer* buffer = nullptr;
    std::int64_t firstRow = 0;
    std::int64_t rowCount = 0;

    static ScrollingCaptureRows all(const ScrollingCapturePixelBuffer& buffer) { return {&buffer, 0, buffer.height()}; }
    std::int64_t width() const { return buffer->width(); }
    const std::uint8_t* row(std::int64_t y) const { return buffer->row(firstRow + y); }
};

// How far the content of one image moved against another.
struct ScrollingCaptureTranslation {
    // Columns; positive when the content moved left.
    double x = 0;
    // Rows; positive when the content moved up: the moving image's row r shows what the
    // reference's row r + y showed.
    double y = 0;
    // 0...1; how well the two images agree at that shift.
    float confidence = 0;

    friend bool operator==(const ScrollingCaptureTranslation&, const ScrollingCaptureTranslation&) = default;
};

// Measures a translation between two equally sized images. Answers none when it reaches no
// decision; a registrar that always answers none is valid, the row-feature search then
// decides alone. Called from the capture's sample queue, one frame at a time.
class TranslationalRegistrar {
public:
    virtual ~TranslationalRegistrar() = default;
    virtual std::optional<ScrollingCaptureTranslation> registerImages(const ScrollingCaptureRows& reference,
                                                                      const ScrollingCaptureRows& moving) = 0;
};

} // namespace tavrilune
