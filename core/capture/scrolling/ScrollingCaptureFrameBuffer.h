#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/capture/scrolling/ScrollingCaptureAlignment.h"
#include "core/capture/scrolling/ScrollingCaptureFrameRows.h"
#include "core/capture/scrolling/ScrollingCapturePixelBuffer.h"
#include "core/capture/scrolling/ScrollingCapturePolicy.h"
#include "core/capture/scrolling/ScrollingCaptureRowFeatures.h"
#include "core/capture/scrolling/TranslationalRegistrar.h"

namespace tavrilune {

// What a scrolling capture has taken so far: the trusted parts top to bottom, a fixed footer
// held apart, a narrow running preview, the counts and the limits. A plain value; the
// session guards it with one lock shared by its frame path and its main-thread side.
struct ScrollingCaptureFrameBuffer {
    bool running = false;
    // Frames of any other stream are dropped.
    std::optional<std::uint64_t> streamId;
    std::int64_t captureWidth = 2;
    std::int64_t captureHeight = 2;
    double minInterval = 1.0 / ScrollingCapturePolicy::targetFPS;
    // Monotonic seconds of the last accepted frame; negative for none.
    double lastSampleTime = -1;
    // The narrow registration buffer of the last trusted frame: the next frame's reference.
    std::optional<ScrollingCapturePixelBuffer> trustedRegistration;
    // Its row features, kept from the frame's own placement; none until a frame needs them.
    std::optional<ScrollingCaptureRowFeatures> trustedFeatures;
    std::int64_t stripCount = 0;
    // The first frame's height plus every strip's rows.
    std::int64_t estimatedHeight = 0;
    std::int64_t maxStrips = ScrollingCapturePolicy::maxStrips;
    std::int64_t maxHeight = ScrollingCapturePolicy::maxOutputHeight;
    std::vector<ScrollingCapturePixelBuffer> trustedParts;
    bool didEvaluateFixedFooter = false;
    std::int64_t fixedBottomRows = 0;
    std::optional<ScrollingCapturePixelBuffer> footerPart;
    std::optional<ScrollingCapturePixelBuffer> previewCanvas;
    std::optional<ScrollingCapturePixelBuffer> previewFooter;
    bool reachedLimit = false;
    // Content was lost to a limit.
    bool truncated = false;
    bool coverageGapActive = false;

    struct CommitResult {
        bool committed = false;
        // Reached by this commit, or before it.
        bool limitReached = false;
        // The new rows reach into the footer or past the frame.
        bool coverageGap = false;

        friend bool operator==(const CommitResult&, const CommitResult&) = default;
    };

    // What taking one frame did.
    struct FrameResult {
        // How the frame sits on the last trusted one; none for the first frame, taken whole.
        std::optional<ScrollingCaptureAlignment> alignment;
        // What committing an extension downwards did.
        CommitResult commit;

        friend bool operator==(const FrameResult&, const FrameResult&) = default;
    };

    static ScrollingCaptureFrameBuffer armed(std::int64_t captureWidth, std::int64_t captureHeight);

    // Takes a frame of the capture: the first whole; a later one placed on the last trusted
    // frame (by registration, by the row-feature search where registration reaches no
    // decision, and either checked over every row above the footer) and committed when it
    // continues it downwards. `registration` is the frame's narrow buffer.
    FrameResult take(const ScrollingCaptureFrameRows& frame, ScrollingCapturePixelBuffer registration,
                     TranslationalRegistrar& registrar);

    // Takes the first frame as the first trusted part.
    void takeFirst(ScrollingCapturePixelBuffer frame, ScrollingCapturePixelBuffer registration);
    // Appends the candidate's novelRows new bottom rows above the footer (at the row limit
    // only the first of them), judging the footer at the first commit. The previous
    // registration may be the trusted one itself: it is read before it is replaced.
    CommitResult commitDown(const ScrollingCaptureFrameRows& candidate,
                            const ScrollingCapturePixelBuffer& previousRegistration,
                            ScrollingCapturePixelBuffer registration, std::int64_t novelRows);
    // The canvas preview with the footer's below it.
    std::optional<ScrollingCapturePixelBuffer> previewWithFooter() const;
    // Sets the gap state; the change, or none when it stayed.
    std::optional<bool> setCoverageGap(bool open);

private:
    // The trusted frame's rows above its footer, top to bottom, where the parts still hold
    // them (null above the first part).
    std::vector<const std::uint8_t*> trustedRows(std::int64_t frameRows) const;
    // The fixed footer's rows: the one found, or before the first commit the one it would cut.
    std::int64_t footerRows(const ScrollingCapturePixelBuffer& previousRegistration,
                            const ScrollingCapturePixelBuffer& registration) const;
    void evaluateFooter(const ScrollingCaptureFrameRows& candidate,
                        const ScrollingCapturePixelBuffer& previousRegistration,
                        const ScrollingCapturePixelBuffer& registration);
};

} // namespace tavrilune
