#include "core/capture/scrolling/ScrollingCaptureFrameBuffer.h"

#include <algorithm>

#include "core/capture/scrolling/ScrollingCaptureDiff.h"
#include "core/capture/scrolling/ScrollingCaptureOverlap.h"
#include "core/capture/scrolling/ScrollingCaptureStitcher.h"

namespace tavrilune {

namespace {

constexpr double kFooterMaximumFraction = 0.25;
constexpr double kFooterRowError = 2.5;
constexpr std::int64_t kFooterMinimumRows = 4;

ScrollingCapturePixelBuffer preview(const ScrollingCapturePixelBuffer& buffer) {
    return ScrollingCaptureOverlap::downsample(buffer, ScrollingCapturePolicy::featureDownsampleWidth);
}

// The canvas grows by the strip's rows in place: copying the whole canvas for every strip
// would make a long capture quadratic.
ScrollingCapturePixelBuffer appended(ScrollingCapturePixelBuffer canvas, const ScrollingCapturePixelBuffer& rows) {
    const std::int64_t width = canvas.width();
    const std::int64_t height = canvas.height() + rows.height();
    std::vector<std::uint8_t> bytes = std::move(canvas).releaseRgba();
    bytes.insert(bytes.end(), rows.rgba().begin(), rows.rgba().end());
    return ScrollingCapturePixelBuffer(width, height, std::move(bytes));
}

} // namespace

ScrollingCaptureFrameBuffer ScrollingCaptureFrameBuffer::armed(std::int64_t captureWidth, std::int64_t captureHeight) {
    ScrollingCaptureFrameBuffer buffer;
    buffer.running = true;
    buffer.captureWidth = captureWidth;
    buffer.captureHeight = captureHeight;
    return buffer;
}

void ScrollingCaptureFrameBuffer::takeFirst(ScrollingCapturePixelBuffer frame,
                                            ScrollingCapturePixelBuffer registration) {
    previewCanvas = preview(frame);
    trustedRegistration = std::move(registration);
    estimatedHeight = frame.height();
    trustedParts.clear();
    trustedParts.push_back(std::move(frame));
    stripCount = 1;
}

void ScrollingCaptureFrameBuffer::evaluateFooter(const ScrollingCaptureFrameRows& candidate,
                                                 const ScrollingCapturePixelBuffer& previousRegistration,
                                                 const ScrollingCapturePixelBuffer& registration) {
    if (didEvaluateFixedFooter) {
        // The footer always shows the latest frame's.
        if (fixedBottomRows > 0) {
            footerPart = candidate.bottomRows(fixedBottomRows);
            previewFooter = preview(*footerPart);
        }
        return;
    }
    didEvaluateFixedFooter = true;
    const std::int64_t count = ScrollingCaptureDiff::stationaryBottomRowCount(
        previousRegistration, registration, kFooterMaximumFraction, kFooterRowError, kFooterMinimumRows);
    if (count <= 0 || count >= candidate.height() || trustedParts.empty() || count >= trustedParts.front().height()) {
        return;
    }
    fixedBottomRows = count;
    ScrollingCapturePixelBuffer& first = trustedParts.front();
    first = ScrollingCaptureStitcher::extractTopRows(first, first.height() - count);
    footerPart = candidate.bottomRows(count);
    // The canvas held only the first frame, footer included; it is rebuilt this once.
    previewCanvas = preview(first);
    previewFooter = preview(*footerPart);
}

ScrollingCaptureFrameBuffer::CommitResult ScrollingCaptureFrameBuffer::commitDown(
    const ScrollingCaptureFrameRows& candidate, const ScrollingCapturePixelBuffer& previousRegistration,
    ScrollingCapturePixelBuffer registration, std::int64_t novelRows) {
    const std::int64_t remaining = maxHeight - estimatedHeight;
    if (remaining <= 0) {
        reachedLimit = true;
        truncated = true;
        return {false, true, false};
    }
    evaluateFooter(candidate, previousRegistration, registration);
    const std::int64_t usable = candidate.height() - fixedBottomRows;
    if (usable < novelRows) {
        return {false, false, true};
    }
    if (novelRows <= 0) {
        return {};
    }
    // At the row limit the strip keeps the rows that continue the trusted content, the first
    // of the new ones, as the stitcher keeps the top rows when it truncates.
    const std::int64_t take = std::min(remaining, novelRows);
    ScrollingCapturePixelBuffer strip = candidate.rows(usable - novelRows, take);
    ScrollingCapturePixelBuffer stripPreview = preview(strip);
    trustedRegistration = std::move(registration);
    trustedParts.push_back(std::move(strip));
    ++stripCount;
    estimatedHeight += take;
    if (previewCanvas && previewCanvas->width() == stripPreview.width()) {
        previewCanvas = appended(std::move(*previewCanvas), stripPreview);
    } else {
        previewCanvas = std::move(stripPreview);
    }
    if (reachedLimit || (stripCount < maxStrips && estimatedHeight < maxHeight)) {
        return {true, false, false};
    }
    reachedLimit = true;
    truncated = remaining < novelRows || stripCount >= maxStrips;
    return {true, true, false};
}

std::optional<ScrollingCapturePixelBuffer> ScrollingCaptureFrameBuffer::previewWithFooter() const {
    if (previewCanvas && previewFooter) {
        return ScrollingCaptureStitcher::concatenateVertical(*previewCanvas, *previewFooter, false);
    }
    return previewCanvas;
}

std::optional<bool> ScrollingCaptureFrameBuffer::setCoverageGap(bool open) {
    if (coverageGapActive == open) {
        return std::nullopt;
    }
    coverageGapActive = open;
    return open;
}

} // namespace tavrilune
