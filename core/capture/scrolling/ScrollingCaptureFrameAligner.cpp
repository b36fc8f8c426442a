#include "core/capture/scrolling/ScrollingCaptureFrameAligner.h"

#include <algorithm>
#include <cmath>

#include "core/capture/scrolling/ScrollingCapturePolicy.h"
#include "core/capture/scrolling/ScrollingCaptureRowFeatures.h"

namespace tavrilune {

namespace {

constexpr double kHorizontalTolerance = 3;
constexpr double kAgreementRadius = 3;
constexpr std::size_t kBandConsensus = 4;
constexpr std::size_t kFallbackConsensus = 3;
constexpr float kFallbackConfirmedConfidence = 0.8F;
constexpr float kFallbackAloneConfidence = 0.9F;

bool withinLimits(const ScrollingCaptureTranslation& t, double frameHeight) {
    return std::abs(t.x) <= kHorizontalTolerance &&
           std::abs(t.y) <= ScrollingCapturePolicy::maxNovelFraction * frameHeight;
}

std::optional<ScrollingCaptureTranslation> average(const std::vector<ScrollingCaptureTranslation>& translations) {
    if (translations.empty()) {
        return std::nullopt;
    }
    double x = 0;
    double y = 0;
    double confidence = 0;
    for (const ScrollingCaptureTranslation& t : translations) {
        x += t.x;
        y += t.y;
        confidence += t.confidence;
    }
    const auto count = static_cast<double>(translations.size());
    return ScrollingCaptureTranslation{x / count, y / count, static_cast<float>(confidence / count)};
}

// Below the smallest accepted step the frames show the same content, or one holds the other.
ScrollingCaptureAlignment stillAlignment(const ScrollingCapturePixelBuffer& previous,
                                         const ScrollingCapturePixelBuffer& next) {
    const auto before = ScrollingCaptureRowFeatures::make(previous, ScrollingCapturePolicy::featureBandCount);
    const auto after = ScrollingCaptureRowFeatures::make(next, ScrollingCapturePolicy::featureBandCount);
    const double error = before.meanError(after, 0, previous.height());
    return error <= ScrollingCapturePolicy::identicalRowFeatureError ? ScrollingCaptureAlignment::identical()
                                                                     : ScrollingCaptureAlignment::contained();
}

} // namespace

std::vector<ScrollingCaptureFrameAligner::Band> ScrollingCaptureFrameAligner::comparisonBands(std::int64_t width,
                                                                                              std::int64_t height) {
    if (width < 1 || height < 1) {
        return {};
    }
    const std::int64_t bandHeight = height >= 240 ? height / 3 : std::min<std::int64_t>(height, 80);
    const std::int64_t span = height - bandHeight;
    if (span < 1) {
        return {{0, bandHeight}};
    }
    std::vector<Band> bands{{0, bandHeight}};
    for (std::int64_t k = 1; k <= 4; ++k) {
        bands.push_back({static_cast<std::int64_t>(std::round(static_cast<double>(span * k) / 4.0)), bandHeight});
    }
    return bands;
}

std::optional<std::vector<ScrollingCaptureTranslation>> ScrollingCaptureFrameAligner::bestConsensus(
    const std::vector<ScrollingCaptureTranslation>& translations, std::size_t minimumCount) {
    std::vector<ScrollingCaptureTranslation> best;
    for (const ScrollingCaptureTranslation& centre : translations) {
        std::vector<ScrollingCaptureTranslation> group;
        for (const ScrollingCaptureTranslation& other : translations) {
            if (std::abs(other.y - centre.y) <= kAgreementRadius && std::abs(other.x - centre.x) <= kAgreementRadius) {
                group.push_back(other);
            }
        }
        if (group.size() > best.size()) {
            best = std::move(group);
        }
    }
    if (best.empty() || best.size() < minimumCount) {
        return std::nullopt;
    }
    return best;
}

std::optional<ScrollingCaptureTranslation> ScrollingCaptureFrameAligner::resolveFallback(
    const std::vector<ScrollingCaptureTranslation>& bandTranslations,
    const std::optional<ScrollingCaptureTranslation>& fullFrame, double frameHeight) {
    std::vector<ScrollingCaptureTranslation> kept;
    for (const ScrollingCaptureTranslation& t : bandTranslations) {
        if (withinLimits(t, frameHeight)) {
            kept.push_back(t);
        }
    }
    if (!fullFrame || !withinLimits(*fullFrame, frameHeight)) {
        return std::nullopt;
    }
    if (fullFrame->confidence >= kFallbackConfirmedConfidence) {
        const auto consensus = bestConsensus(kept, kFallbackConsensus);
        const auto mean = consensus ? average(*consensus) : std::nullopt;
        if (mean && std::abs(mean->y - fullFrame->y) <= kAgreementRadius) {
            return ScrollingCaptureTranslation{mean->x, mean->y, std::min(mean->confidence, fullFrame->confidence)};
        }
    }
    if (fullFrame->confidence >= kFallbackAloneConfidence) {
        return fullFrame;
    }
    return std::nullopt;
}

std::optional<ScrollingCaptureAlignment> ScrollingCaptureFrameAligner::alignment(
    const ScrollingCapturePixelBuffer& previous, const ScrollingCapturePixelBuffer& next,
    TranslationalRegistrar& registrar) {
    if (previous.width() != next.width() || previous.height() != next.height()) {
        return std::nullopt;
    }
    const std::int64_t height = previous.height();
    const auto frameHeight = static_cast<double>(height);

    std::vector<ScrollingCaptureTranslation> kept;
    for (const Band& band : comparisonBands(previous.width(), height)) {
        const auto translation =
            registrar.registerImages({&previous, band.firstRow, band.rowCount}, {&next, band.firstRow, band.rowCount});
        if (translation && withinLimits(*translation, frameHeight)) {
            kept.push_back(*translation);
        }
    }

    std::optional<ScrollingCaptureTranslation> movement;
    if (const auto consensus = bestConsensus(kept, kBandConsensus)) {
        movement = average(*consensus);
    } else {
        const auto whole =
            registrar.registerImages(ScrollingCaptureRows::all(previous), ScrollingCaptureRows::all(next));
        movement = resolveFallback(kept, whole, frameHeight);
    }
    if (!movement || !withinLimits(*movement, frameHeight)) {
        return std::nullopt;
    }

    const auto dy = static_cast<std::int64_t>(std::round(movement->y));
    const std::int64_t threshold = std::max<std::int64_t>(
        2, ScrollingCapturePolicy::ceilingOfShare(ScrollingCapturePolicy::minNovelFraction, height));
    if (dy >= threshold) {
        return ScrollingCaptureAlignment::extendDown(dy);
    }
    if (dy <= -threshold) {
        return ScrollingCaptureAlignment::extendUp(-dy);
    }
    return stillAlignment(previous, next);
}

} // namespace tavrilune
