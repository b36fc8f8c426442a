#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/capture/scrolling/ScrollingCaptureAlignment.h"
#include "core/capture/scrolling/ScrollingCapturePixelBuffer.h"
#include "core/capture/scrolling/TranslationalRegistrar.h"

// The first judge of a new frame: registers horizontal bands of the last trusted frame and
// the new one separately and trusts a movement only when most bands agree, so a fixed
// header, a sidebar or a blinking caret cannot pull it off; the whole frame is registered
// only when the bands disagree. Stateless.
namespace tavrilune::ScrollingCaptureFrameAligner {

struct Band {
    std::int64_t firstRow = 0;
    std::int64_t rowCount = 0;

    friend bool operator==(const Band&, const Band&) = default;
};

// Five overlapping bands from the top row to the bottom row (a third of the height each,
// or 80 rows below 240), or one band when the frame is no taller than a band.
std::vector<Band> comparisonBands(std::int64_t width, std::int64_t height);

// The largest group of translations within 3 columns and 3 rows of one of them (the first
// such group wins a tie), when it has at least minimumCount members.
std::optional<std::vector<ScrollingCaptureTranslation>> bestConsensus(
    const std::vector<ScrollingCaptureTranslation>& translations, std::size_t minimumCount);

// The whole-frame translation, confirmed by three agreeing bands when it is fairly sure,
// or alone when it is very sure.
std::optional<ScrollingCaptureTranslation> resolveFallback(
    const std::vector<ScrollingCaptureTranslation>& bandTranslations,
    const std::optional<ScrollingCaptureTranslation>& fullFrame, double frameHeight);

// How next continues previous; none when registration reached no decision (never
// unmatched), so the caller can fall back to the row-feature search.
std::optional<ScrollingCaptureAlignment> alignment(const ScrollingCapturePixelBuffer& previous,
                                                   const ScrollingCapturePixelBuffer& next,
                                                   TranslationalRegistrar& registrar);

} // namespace tavrilune::ScrollingCaptureFrameAligner
