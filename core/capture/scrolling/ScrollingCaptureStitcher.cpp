#include "core/capture/scrolling/ScrollingCaptureStitcher.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/capture/scrolling/ScrollingCaptureOverlap.h"
#include "core/capture/scrolling/ScrollingCapturePolicy.h"
#include "core/capture/scrolling/ScrollingCapturePrecondition.h"
#include "core/capture/scrolling/ScrollingCaptureRowFeatures.h"
#include "core/support/SaturatingMath.h"

namespace tavrilune {

namespace {

using ScrollingCapturePrecondition::require;
using Alignment = ScrollingCaptureAlignment;
using Buffer = ScrollingCapturePixelBuffer;

// Alignment needs this many rows on both sides.
constexpr std::int64_t kFewestAlignableRows = 9;

Buffer copyRows(const Buffer& buffer, std::int64_t first, std::int64_t count) {
    require(count >= 1 && first >= 0 && first <= buffer.height() - count, "row range inside the buffer");
    const std::uint8_t* begin = buffer.row(first);
    return Buffer(buffer.width(), count, std::vector<std::uint8_t>(begin, begin + count * buffer.bytesPerRow()));
}

void appendRows(std::vector<std::uint8_t>& bytes, const Buffer& source, std::int64_t first, std::int64_t count) {
    require(count >= 0 && first >= 0 && first <= source.height() - count, "row range inside the buffer");
    if (count == 0) {
        return;
    }
    const std::uint8_t* begin = source.row(first);
    bytes.insert(bytes.end(), begin, begin + count * source.bytesPerRow());
}

void requireSameWidths(const std::vector<Buffer>& buffers) {
    if (buffers.empty()) {
        throw ScrollingCaptureStitchError::emptyInput();
    }
    const bool sameWidths = std::all_of(buffers.begin(), buffers.end(),
                                        [&](const Buffer& b) { return b.width() == buffers.front().width(); });
    if (!sameWidths) {
        throw ScrollingCaptureStitchError::widthMismatch();
    }
}

ScrollingCaptureRowFeatures featuresOf(const Buffer& buffer) {
    return ScrollingCaptureRowFeatures::make(buffer, ScrollingCapturePolicy::featureBandCount);
}

Alignment alignFrame(const ScrollingCaptureRowFeatures& reference, const ScrollingCaptureRowFeatures& frame) {
    using namespace ScrollingCapturePolicy;
    return ScrollingCaptureOverlap::alignFeatures(reference, frame, reference.height, frame.height, maxRowFeatureError,
                                                  minNovelFraction, maxNovelFraction, minPeakMargin,
                                                  minOverlapFraction);
}

// Joins whole frames by position. The canvas holds rows 0 ... height − 1; the previous frame
// is kept with the canvas row of its top row, which is negative for a frame that could not
// be added above a full canvas. A frame is placed against its reference (the previous frame,
// or else the whole canvas at row 0), so its rows have canvas positions too: the rows that
// lie past either end of the canvas are the new ones, and a frame inside it adds nothing,
// however much the rows at the canvas's ends look like its own.
class FrameStitcher {
public:
    FrameStitcher(const Buffer& first, std::int64_t limit)
        : limit_(limit),
          canvas_(first.height() > limit ? ScrollingCaptureStitcher::extractTopRows(first, limit) : first),
          previous_(&first),
          previousFeatures_(featuresOf(first)),
          truncated_(first.height() > limit) {}

    void add(const Buffer& frame) {
        auto features = featuresOf(frame);
        const auto placement = place(features);
        if (!placement) {
            ++skipped_;
            return;
        }
        switch (placement->alignment.kind()) {
        case Alignment::Kind::extendDown:
            extendDown(frame, std::move(features), placement->frameTop(frame, true));
            return;
        case Alignment::Kind::extendUp: extendUp(frame, std::move(features), placement->frameTop(frame, false)); return;
        case Alignment::Kind::identical:
        case Alignment::Kind::contained:
        case Alignment::Kind::unmatched:
            // Keeping the reference lets slow scrolling add up until it moves a whole step.
            ++skipped_;
            return;
        }
    }

    ScrollingCaptureStitchResult result() && {
        return ScrollingCaptureStitchResult{
            .image = std::move(canvas_), .truncated = truncated_, .stripCountUsed = used_, .stripsSkipped = skipped_};
    }

private:
    struct Placement {
        Alignment alignment;
        std::int64_t referenceTop;
        std::int64_t referenceHeight;

        std::int64_t frameTop(const Buffer& frame, bool down) const {
            const std::int64_t rows = alignment.novelRows();
            return down ? referenceTop + referenceHeight + rows - frame.height() : referenceTop - rows;
        }
    };

    std::optional<Placement> place(const ScrollingCaptureRowFeatures& frame) const {
        if (frame.height < kFewestAlignableRows) {
            return std::nullopt;
        }
        if (previous_->height() >= kFewestAlignableRows) {
            const Alignment alignment = alignFrame(previousFeatures_, frame);
            if (alignment != Alignment::unmatched()) {
                return Placement{alignment, previousTop_, previous_->height()};
            }
        }
        if (canvas_.height() >= kFewestAlignableRows) {
            return Placement{alignFrame(featuresOf(canvas_), frame), 0, canvas_.height()};
        }
        return std::nullopt;
    }

    void makePrevious(const Buffer& frame, ScrollingCaptureRowFeatures features, std::int64_t top) {
        previous_ = &frame;
        previousFeatures_ = std::move(features);
        previousTop_ = top;
    }

    void extendDown(const Buffer& frame, ScrollingCaptureRowFeatures features, std::int64_t top) {
        const std::int64_t canvasHeight = canvas_.height();
        const std::int64_t newRows = top + frame.height() - canvasHeight;
        if (newRows < 1) {
            ++skipped_;
            makePrevious(frame, std::move(features), top);
            return;
        }
        if (top > canvasHeight) {
            // Rows between the canvas and the frame were never seen; joining would hide the gap.
            ++skipped_;
            return;
        }
        const std::int64_t firstNew = frame.height() - newRows;
        if (canvasHeight + newRows <= limit_) {
            growCanvas(frame, firstNew, newRows, false);
            ++used_;
            makePrevious(frame, std::move(features), top);
            return;
        }
        truncated_ = true;
        const std::int64_t room = limit_ - canvasHeight;
        if (room >= 1) {
            growCanvas(frame, firstNew, std::min(newRows, room), false);
            ++used_;
        }
    }

    void extendUp(const Buffer& frame, ScrollingCaptureRowFeatures features, std::int64_t top) {
        const std::int64_t newRows = -top;
        if (newRows < 1) {
            ++skipped_;
            makePrevious(frame, std::move(features), top);
            return;
        }
        if (newRows > frame.height()) {
            ++skipped_;
            return;
        }
        if (canvas_.height() + newRows <= limit_) {
            growCanvas(frame, 0, newRows, true);
            ++used_;
            makePrevious(frame, std::move(features), 0);
            return;
        }
        truncated_ = true;
        ++skipped_;
        makePrevious(frame, std::move(features), top);
    }

    // Rows added above the canvas move every canvas row down; the previous frame is always
    // replaced right after, so no kept row needs shifting here.
    void growCanvas(const Buffer& frame, std::int64_t first, std::int64_t count, bool above) {
        const std::int64_t width = canvas_.width();
        const std::int64_t height = canvas_.height() + count;
        auto bytes = std::move(canvas_).releaseRgba();
        if (above) {
            const std::uint8_t* begin = frame.row(first);
            bytes.insert(bytes.begin(), begin, begin + count * frame.bytesPerRow());
        } else {
            appendRows(bytes, frame, first, count);
        }
        canvas_ = Buffer(width, height, std::move(bytes));
    }

    std::int64_t limit_;
    Buffer canvas_;
    const Buffer* previous_;
    ScrollingCaptureRowFeatures previousFeatures_;
    std::int64_t previousTop_ = 0;
    bool truncated_;
    std::int64_t used_ = 1;
    std::int64_t skipped_ = 0;
};

} // namespace

Buffer ScrollingCaptureStitcher::extractRows(const Buffer& buffer, std::int64_t startRow, std::int64_t rowCount) {
    require(rowCount >= 1, "at least one row");
    const std::int64_t start = std::clamp<std::int64_t>(startRow, 0, buffer.height() - 1);
    return copyRows(buffer, start, std::min(buffer.height() - start, rowCount));
}

Buffer ScrollingCaptureStitcher::extractTopRows(const Buffer& buffer, std::int64_t rowCount) {
    return copyRows(buffer, 0, std::clamp<std::int64_t>(rowCount, 0, buffer.height()));
}

Buffer ScrollingCaptureStitcher::extractBottomRows(const Buffer& buffer, std::int64_t rowCount) {
    const std::int64_t count = std::clamp<std::int64_t>(rowCount, 0, buffer.height());
    return copyRows(buffer, buffer.height() - count, count);
}

Buffer ScrollingCaptureStitcher::cropHeight(const Buffer& buffer, std::int64_t maxHeight) {
    return extractTopRows(buffer, std::min(maxHeight, buffer.height()));
}

Buffer ScrollingCaptureStitcher::canvasTail(const Buffer& buffer, std::int64_t height) {
    if (height < buffer.height()) {
        return extractBottomRows(buffer, height);
    }
    return buffer;
}

Buffer ScrollingCaptureStitcher::concatenateVertical(const Buffer& top, const Buffer& bottom, bool /*feather*/) {
    require(top.width() == bottom.width(), "stacked buffers have one width");
    const std::int64_t height = SaturatingMath::add(top.height(), bottom.height());
    std::vector<std::uint8_t> bytes;
    scrollingCaptureReserve(bytes, scrollingCaptureByteCount(top.width(), height));
    appendRows(bytes, top, 0, top.height());
    appendRows(bytes, bottom, 0, bottom.height());
    return Buffer(top.width(), height, std::move(bytes));
}

ScrollingCaptureStitchResult ScrollingCaptureStitcher::assembleTrustedParts(std::vector<Buffer> parts,
                                                                            std::int64_t maxOutputHeight) {
    require(maxOutputHeight >= 1, "a height limit of at least one row");
    requireSameWidths(parts);
    std::int64_t total = 0;
    for (const Buffer& part : parts) {
        total = SaturatingMath::add(total, part.height());
    }
    const std::int64_t width = parts.front().width();
    const std::int64_t outputHeight = std::min(maxOutputHeight, total);
    std::vector<std::uint8_t> bytes;
    scrollingCaptureReserve(bytes, scrollingCaptureByteCount(width, outputHeight));
    std::int64_t remaining = outputHeight;
    std::int64_t used = 0;
    for (Buffer& part : parts) {
        if (remaining < 1) {
            break;
        }
        const std::int64_t rows = std::min(part.height(), remaining);
        appendRows(bytes, part, 0, rows);
        remaining -= rows;
        ++used;
        // Each part goes once copied, so memory does not hold the whole input to the end; the
        // next capture writes its strips into the room.
        scrollingCaptureGiveRoom(std::move(part).releaseRgba());
    }
    return ScrollingCaptureStitchResult{.image = Buffer(width, outputHeight, std::move(bytes)),
                                        .truncated = maxOutputHeight < total,
                                        .stripCountUsed = used,
                                        .stripsSkipped = 0};
}

ScrollingCaptureStitchResult ScrollingCaptureStitcher::stitchVertical(const std::vector<Buffer>& frames,
                                                                      std::int64_t maxOutputHeight) {
    require(maxOutputHeight >= 1, "a height limit of at least one row");
    requireSameWidths(frames);
    FrameStitcher stitcher(frames.front(), maxOutputHeight);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        stitcher.add(frames[i]);
    }
    return std::move(stitcher).result();
}

} // namespace tavrilune
