#include "core/capture/scrolling/ScrollingCaptureFrameBuffer.h"

#include <algorithm>

#include "core/capture/scrolling/ScrollingCaptureDiff.h"
#include "core/capture/scrolling/ScrollingCaptureFrameAligner.h"
#include "core/capture/scrolling/ScrollingCaptureFullRows.h"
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

ScrollingCapturePixelBuffer preview(const ScrollingCaptureRows& rows) {
    return ScrollingCaptureOverlap::downsample(rows, ScrollingCapturePolicy::featureDownsampleWidth);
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

// Shrinks the part to its top `rows` rows in place, keeping its room for the strips.
void keepTopRows(ScrollingCapturePixelBuffer& part, std::int64_t rows) {
    const std::int64_t width = part.width();
    std::vector<std::uint8_t> bytes = std::move(part).releaseRgba();
    bytes.resize(static_cast<std::size_t>(scrollingCaptureByteCount(width, rows)));
    part = ScrollingCapturePixelBuffer(width, rows, std::move(bytes));
}

} // namespace

ScrollingCaptureFrameBuffer ScrollingCaptureFrameBuffer::armed(std::int64_t captureWidth, std::int64_t captureHeight) {
    ScrollingCaptureFrameBuffer buffer;
    buffer.running = true;
    buffer.captureWidth = captureWidth;
    buffer.captureHeight = captureHeight;
    return buffer;
}

ScrollingCaptureFrameBuffer::FrameResult ScrollingCaptureFrameBuffer::take(
    std::shared_ptr<const ScrollingCapturePixelBuffer> frame, ScrollingCapturePixelBuffer registration,
    TranslationalRegistrar& registrar) {
    const ScrollingCaptureFrameRows rows(*frame);
    return take(rows, std::move(frame), std::move(registration), registrar);
}

ScrollingCaptureFrameBuffer::FrameResult ScrollingCaptureFrameBuffer::take(const ScrollingCaptureFrameRows& frame,
                                                                           std::shared_ptr<const void> owner,
                                                                           ScrollingCapturePixelBuffer registration,
                                                                           TranslationalRegistrar& registrar) {
    if (!trustedRegistration) {
        takeFirst(frame, std::move(registration));
        trust(frame, std::move(owner));
        return {std::nullopt, {true, false, false}};
    }
    using namespace ScrollingCapturePolicy;
    const ScrollingCapturePixelBuffer& trusted = *trustedRegistration;
    if (!trustedFeatures) {
        trustedFeatures = ScrollingCaptureRowFeatures::make(trusted, featureBandCount);
    }
    auto features = ScrollingCaptureRowFeatures::make(registration, featureBandCount);
    auto proposed = ScrollingCaptureFrameAligner::alignment(trusted, registration, registrar);
    if (!proposed && trusted.width() == registration.width() && trusted.height() >= 9 && registration.height() >= 9) {
        proposed = ScrollingCaptureOverlap::alignFeatures(*trustedFeatures, features, trusted.height(),
                                                          registration.height(), maxRowFeatureError, minNovelFraction,
                                                          maxNovelFraction, minPeakMargin, minOverlapFraction);
    }
    if (!proposed || trusted.height() != registration.height()) {
        return {ScrollingCaptureAlignment::unmatched(), {}};
    }
    const std::int64_t footer = footerRows(trusted, registration);
    const std::int64_t compared = registration.height() - footer;
    auto [placed, candidates] = ScrollingCaptureOverlap::confirm(*trustedFeatures, features, compared, *proposed);
    // Until the first commit has judged the footer, one may lie at the bottom that changed.
    const std::int64_t footerLimit = didEvaluateFixedFooter || footer > 0
                                         ? 0
                                         : ScrollingCapturePolicy::floorOfShare(kFooterMaximumFraction, compared);
    std::int64_t changedFooter = 0;
    std::int64_t staleRows = 0;
    std::optional<ScrollingCaptureRowGroups> groups;
    if (!candidates.empty() && !reachedLimit && trustedFrame) {
        if (!trustedGroups) {
            trustedGroups.emplace(*trustedFrame);
        }
        groups.emplace(frame, *trustedFrame, *trustedGroups);
        const ScrollingCaptureFullRows rows(*trustedFrame, *trustedGroups, frame, *groups, compared, footerLimit,
                                            didEvaluateFixedFooter ? lastStripRows : 0);
        if (const auto settled = ScrollingCaptureOverlap::settle(candidates, *proposed, rows, coverageGapActive)) {
            placed = settled->alignment;
            changedFooter = settled->footerRows;
            staleRows = settled->staleRows;
        }
    }
    // The rows last taken were read unfinished: they are taken again from this frame, with
    // what it shows below them.
    if (staleRows > 0) {
        const std::int64_t extra =
            placed.kind() == ScrollingCaptureAlignment::Kind::extendDown ? placed.novelRows() : 0;
        if (retakeLastStrip(frame, std::move(owner), registration, extra)) {
            trustedFeatures = std::move(features);
            trustedGroups = std::move(groups);
            return {placed, {true, false, false}};
        }
    }
    if (placed.kind() != ScrollingCaptureAlignment::Kind::extendDown) {
        return {placed, {}};
    }
    const CommitResult commit =
        commitDown(frame, trusted, std::move(registration), placed.novelRows(), std::move(owner), changedFooter);
    if (commit.committed) {
        trustedFeatures = std::move(features);
        trustedGroups = std::move(groups);
    }
    return {placed, commit};
}

void ScrollingCaptureFrameBuffer::trust(const ScrollingCaptureFrameRows& frame, std::shared_ptr<const void> owner) {
    // The groups were the last trusted frame's.
    trustedGroups.reset();
    if (owner) {
        trustedFrameOwner = std::move(owner);
        trustedFrame = frame;
        return;
    }
    auto copy = std::make_shared<const ScrollingCapturePixelBuffer>(frame.all());
    trustedFrame = ScrollingCaptureFrameRows(*copy);
    trustedFrameOwner = std::move(copy);
}

bool ScrollingCaptureFrameBuffer::retakeLastStrip(const ScrollingCaptureFrameRows& frame,
                                                  std::shared_ptr<const void> owner,
                                                  ScrollingCapturePixelBuffer registration, std::int64_t extraRows) {
    const std::int64_t usable = frame.height() - fixedBottomRows;
    const std::int64_t rows = lastStripRows + extraRows;
    if (lastStripRows < 1 || stripCount < 2 || rows > usable || reachedLimit ||
        estimatedHeight + extraRows >= maxHeight) {
        return false;
    }
    dropLastStrip();
    if (previewCanvas && previewCanvas->height() > lastStripPreviewRows) {
        previewCanvas =
            ScrollingCaptureStitcher::extractTopRows(*previewCanvas, previewCanvas->height() - lastStripPreviewRows);
    } else {
        previewCanvas.reset();
    }
    ScrollingCapturePixelBuffer stripPreview = preview(appendStrip(frame, usable - rows, rows));
    lastStripRows = rows;
    lastStripPreviewRows = stripPreview.height();
    estimatedHeight += extraRows;
    previewCanvas = previewCanvas && previewCanvas->width() == stripPreview.width()
                        ? appended(std::move(*previewCanvas), stripPreview)
                        : std::move(stripPreview);
    trustedRegistration = std::move(registration);
    trustedFeatures.reset();
    trust(frame, std::move(owner));
    return true;
}

ScrollingCaptureRows ScrollingCaptureFrameBuffer::appendStrip(const ScrollingCaptureFrameRows& frame,
                                                              std::int64_t first, std::int64_t count) {
    const std::int64_t rowBytes = frame.width() * 4;
    std::vector<std::uint8_t> bytes;
    if (!trustedParts.empty() && trustedParts.back().width() == frame.width() &&
        trustedParts.back().rgba().capacity() - trustedParts.back().rgba().size() >=
            static_cast<std::size_t>(count * rowBytes)) {
        bytes = std::move(trustedParts.back()).releaseRgba();
        trustedParts.pop_back();
    } else {
        bytes = scrollingCaptureTakeRoom(std::max(count * rowBytes, partBytes));
    }
    const auto top = static_cast<std::int64_t>(bytes.size()) / rowBytes;
    frame.appendRows(bytes, first, count);
    trustedParts.emplace_back(frame.width(), top + count, std::move(bytes));
    return {&trustedParts.back(), top, count};
}

void ScrollingCaptureFrameBuffer::dropLastStrip() {
    ScrollingCapturePixelBuffer& part = trustedParts.back();
    if (part.height() <= lastStripRows) {
        scrollingCaptureGiveRoom(std::move(part).releaseRgba());
        trustedParts.pop_back();
        return;
    }
    // The strip taken again goes where this one was.
    keepTopRows(part, part.height() - lastStripRows);
}

void ScrollingCaptureFrameBuffer::releaseTrustedFrame() {
    trustedFrame.reset();
    trustedGroups.reset();
    trustedFrameOwner.reset();
}

void ScrollingCaptureFrameBuffer::giveParts() {
    for (ScrollingCapturePixelBuffer& part : trustedParts) {
        scrollingCaptureGiveRoom(std::move(part).releaseRgba());
    }
    trustedParts.clear();
}

void ScrollingCaptureFrameBuffer::takeFirst(const ScrollingCaptureFrameRows& frame,
                                            ScrollingCapturePixelBuffer registration) {
    giveParts();
    // The strips follow the first frame in its part: the first of them, which the user waits
    // on as the capture starts, then land in memory the frame began to map, not in a new part.
    std::vector<std::uint8_t> bytes =
        scrollingCaptureTakeRoom(std::max(scrollingCaptureByteCount(frame.width(), frame.height()), partBytes));
    frame.appendRows(bytes, 0, frame.height());
    trustedParts.emplace_back(frame.width(), frame.height(), std::move(bytes));
    previewCanvas = preview(trustedParts.front());
    trustedRegistration = std::move(registration);
    trustedFeatures.reset();
    estimatedHeight = frame.height();
    stripCount = 1;
}

std::int64_t ScrollingCaptureFrameBuffer::footerRows(const ScrollingCapturePixelBuffer& previousRegistration,
                                                     const ScrollingCapturePixelBuffer& registration) const {
    if (didEvaluateFixedFooter) {
        return fixedBottomRows;
    }
    const std::int64_t count = ScrollingCaptureDiff::stationaryBottomRowCount(
        previousRegistration, registration, kFooterMaximumFraction, kFooterRowError, kFooterMinimumRows);
    const bool cut =
        count > 0 && count < registration.height() && !trustedParts.empty() && count < trustedParts.front().height();
    return cut ? count : 0;
}

void ScrollingCaptureFrameBuffer::evaluateFooter(const ScrollingCaptureFrameRows& candidate,
                                                 const ScrollingCapturePixelBuffer& previousRegistration,
                                                 const ScrollingCapturePixelBuffer& registration,
                                                 std::int64_t changedFooterRows) {
    if (didEvaluateFixedFooter) {
        // The footer always shows the latest frame's.
        if (fixedBottomRows > 0) {
            footerPart = candidate.bottomRows(fixedBottomRows);
            previewFooter = preview(*footerPart);
        }
        return;
    }
    const std::int64_t count = std::max(footerRows(previousRegistration, registration), changedFooterRows);
    didEvaluateFixedFooter = true;
    if (count <= 0 || count >= candidate.height()) {
        return;
    }
    fixedBottomRows = count;
    ScrollingCapturePixelBuffer& first = trustedParts.front();
    // The part holds the first frame alone yet; the strips go where its footer was.
    keepTopRows(first, first.height() - count);
    footerPart = candidate.bottomRows(count);
    // The canvas held only the first frame, footer included; it is rebuilt this once.
    previewCanvas = preview(first);
    previewFooter = preview(*footerPart);
}

ScrollingCaptureFrameBuffer::CommitResult ScrollingCaptureFrameBuffer::commitDown(
    const ScrollingCaptureFrameRows& candidate, const ScrollingCapturePixelBuffer& previousRegistration,
    ScrollingCapturePixelBuffer registration, std::int64_t novelRows, std::shared_ptr<const void> owner,
    std::int64_t changedFooterRows) {
    const std::int64_t remaining = maxHeight - estimatedHeight;
    if (remaining <= 0) {
        reachedLimit = true;
        truncated = true;
        return {false, true, false};
    }
    evaluateFooter(candidate, previousRegistration, registration, changedFooterRows);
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
    ScrollingCapturePixelBuffer stripPreview = preview(appendStrip(candidate, usable - novelRows, take));
    lastStripRows = take;
    lastStripPreviewRows = stripPreview.height();
    trustedRegistration = std::move(registration);
    trustedFeatures.reset();
    trust(candidate, std::move(owner));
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

std::optional<bool> ScrollingCaptureFrameBuffer::followGap(const FrameResult& result) {
    if (!result.alignment) {
        return std::nullopt;
    }
    switch (result.alignment->kind()) {
    case ScrollingCaptureAlignment::Kind::extendDown: return setCoverageGap(result.commit.coverageGap);
    // Above the trusted frame lies only what was taken: the view is back over it.
    case ScrollingCaptureAlignment::Kind::extendUp:
    case ScrollingCaptureAlignment::Kind::identical:
    case ScrollingCaptureAlignment::Kind::contained: return setCoverageGap(false);
    case ScrollingCaptureAlignment::Kind::unmatched: return setCoverageGap(true);
    }
    return std::nullopt;
}

} // namespace tavrilune
