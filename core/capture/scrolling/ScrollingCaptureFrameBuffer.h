#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/capture/scrolling/ScrollingCaptureAlignment.h"
#include "core/capture/scrolling/ScrollingCaptureFrameRows.h"
#include "core/capture/scrolling/ScrollingCaptureFullRows.h"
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
    // The last trusted frame whole, as the screen showed it, and what keeps its bytes alive:
    // the next frame's rows are compared with its rows, not with the parts taken, which hold
    // a row that does not scroll (a view's border) only where it was taken.
    std::shared_ptr<const void> trustedFrameOwner;
    std::optional<ScrollingCaptureFrameRows> trustedFrame;
    // Its rows' groups, kept from the frame's own placement; none until a frame needs them.
    std::optional<ScrollingCaptureRowGroups> trustedGroups;
    std::int64_t stripCount = 0;
    // The first frame's height plus every strip's rows.
    std::int64_t estimatedHeight = 0;
    std::int64_t maxStrips = ScrollingCapturePolicy::maxStrips;
    std::int64_t maxHeight = ScrollingCapturePolicy::maxOutputHeight;
    // The first frame, then the strips one after another, as many in a part as its room
    // takes: a strip copied into fresh memory costs more than the copy, so a part's room is
    // taken once, from what an earlier capture gave back or else fresh in huge pages where
    // the kernel gives them, and the strips fill it. The first part is the first frame's, the
    // strips after it.
    std::vector<ScrollingCapturePixelBuffer> trustedParts;
    // The room of a part, in bytes; the first frame's part is as large as the frame at least.
    std::int64_t partBytes = std::int64_t{32} << 20;
    bool didEvaluateFixedFooter = false;
    std::int64_t fixedBottomRows = 0;
    std::optional<ScrollingCapturePixelBuffer> footerPart;
    std::optional<ScrollingCapturePixelBuffer> previewCanvas;
    // The rows the last strip took, and its rows in the preview: a later frame may show them
    // finished where the trusted frame was read before its program had drawn them all.
    std::int64_t lastStripRows = 0;
    std::int64_t lastStripPreviewRows = 0;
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
    // continues it downwards. `owner` keeps the bytes that `frame` reads alive: the buffer
    // holds it while the frame is the trusted one. `registration` is the frame's narrow
    // buffer.
    FrameResult take(const ScrollingCaptureFrameRows& frame, std::shared_ptr<const void> owner,
                     ScrollingCapturePixelBuffer registration, TranslationalRegistrar& registrar);
    // The same for a frame held whole.
    FrameResult take(std::shared_ptr<const ScrollingCapturePixelBuffer> frame, ScrollingCapturePixelBuffer registration,
                     TranslationalRegistrar& registrar);

    // Takes the first frame as the first trusted part, with room for the strips that follow
    // (`take` keeps it whole as well).
    void takeFirst(const ScrollingCaptureFrameRows& frame, ScrollingCapturePixelBuffer registration);
    // Appends the candidate's novelRows new bottom rows above the footer (at the row limit
    // only the first of them), judging the footer at the first commit, and makes the
    // candidate the trusted frame (kept alive by `owner`, or a copy without one). The
    // previous registration may be the trusted one itself: it is read before it is replaced.
    // A footer that changed between the frames, found where the full rows placed the frame,
    // counts at the first commit as one that stayed (changedFooterRows; 0 for none).
    CommitResult commitDown(const ScrollingCaptureFrameRows& candidate,
                            const ScrollingCapturePixelBuffer& previousRegistration,
                            ScrollingCapturePixelBuffer registration, std::int64_t novelRows,
                            std::shared_ptr<const void> owner = nullptr, std::int64_t changedFooterRows = 0);
    // Lets go of the trusted frame's bytes (a stream's frame held past its end keeps the
    // stream): a stopped capture places no more frames.
    void releaseTrustedFrame();
    // Gives the parts' room to the next capture (see scrollingCaptureGiveRoom): a capture
    // that ends without its picture holds them no longer.
    void giveParts();
    // The canvas preview with the footer's below it.
    std::optional<ScrollingCapturePixelBuffer> previewWithFooter() const;
    // Sets the gap state; the change, or none when it stayed.
    std::optional<bool> setCoverageGap(bool open);
    // Sets the gap state as a frame's placement says: a frame placed nowhere opens it, one
    // that shares rows with the trusted frame closes it, one that took rows past what the
    // frame shows opens it. The change, or none when it stayed.
    std::optional<bool> followGap(const FrameResult& result);

private:
    // Makes the frame the trusted one, kept alive by `owner`, or by a copy without one.
    void trust(const ScrollingCaptureFrameRows& frame, std::shared_ptr<const void> owner);
    // Appends rows first … first + count − 1 of the frame as a strip to the last part, or to a
    // new part where it lacks the room; the strip's rows, read in place.
    ScrollingCaptureRows appendStrip(const ScrollingCaptureFrameRows& frame, std::int64_t first, std::int64_t count);
    // Takes the last strip's rows off the parts, keeping the room they took.
    void dropLastStrip();
    // Takes the last strip again from a frame that shows its rows finished, with the
    // extraRows rows that the frame shows below them, and makes it the trusted frame. False
    // where that cannot be done (no strip yet, too few rows, a limit in the way).
    bool retakeLastStrip(const ScrollingCaptureFrameRows& frame, std::shared_ptr<const void> owner,
                         ScrollingCapturePixelBuffer registration, std::int64_t extraRows);
    // The fixed footer's rows: the one found, or before the first commit the one it would cut.
    std::int64_t footerRows(const ScrollingCapturePixelBuffer& previousRegistration,
                            const ScrollingCapturePixelBuffer& registration) const;
    void evaluateFooter(const ScrollingCaptureFrameRows& candidate,
                        const ScrollingCapturePixelBuffer& previousRegistration,
                        const ScrollingCapturePixelBuffer& registration, std::int64_t changedFooterRows);
};

} // namespace tavrilune
