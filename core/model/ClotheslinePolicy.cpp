#include "core/model/ClotheslinePolicy.h"

#include <cmath>

namespace tavrilune {

namespace ClotheslineClickPolicy {

double effectiveInterval(double systemInterval) {
    return systemInterval > minimumInterval ? systemInterval : minimumInterval;
}

bool isDoubleClick(const std::optional<Press>& previous, const Press& current, int systemClickCount, double interval) {
    if (systemClickCount > 1) {
        return true;
    }
    if (!previous) {
        return false;
    }
    if (previous->recordID != current.recordID) {
        return false;
    }
    const double elapsed = current.time - previous->time;
    if (!(elapsed >= 0)) {
        return false;
    }
    if (elapsed > effectiveInterval(interval)) {
        return false;
    }
    return std::hypot(current.x - previous->x, current.y - previous->y) <= maximumDistance;
}

} // namespace ClotheslineClickPolicy

namespace ClotheslineDropPolicy {

Outcome outcome(bool operationAccepted, double dropDistance, EndReason reason) {
    if (operationAccepted) {
        return Outcome::acceptedNatively;
    }
    if (reason == EndReason::cancelledByUser) {
        return Outcome::cancelled;
    }
    // An unknown distance is no evidence of a real drop; pasting blind would type into
    // whatever happens to be under the pointer.
    if (!(dropDistance >= cancelDistance)) {
        return Outcome::cancelled;
    }
    return Outcome::needsSynthesizedPaste;
}

double quartzY(double appKitY, double primaryScreenHeight) { return primaryScreenHeight - appKitY; }

} // namespace ClotheslineDropPolicy

namespace {

constexpr RawValueTable<ClotheslineDropPolicy::Outcome, 3> kOutcomeRawValues{{
    {ClotheslineDropPolicy::Outcome::acceptedNatively, "acceptedNatively"},
    {ClotheslineDropPolicy::Outcome::needsSynthesizedPaste, "needsSynthesizedPaste"},
    {ClotheslineDropPolicy::Outcome::cancelled, "cancelled"},
}};
constexpr RawValueTable<ClotheslineDropPolicy::EndReason, 2> kEndReasonRawValues{{
    {ClotheslineDropPolicy::EndReason::cancelledByUser, "cancelledByUser"},
    {ClotheslineDropPolicy::EndReason::rejectedByTarget, "rejectedByTarget"},
}};

} // namespace

std::string_view rawValue(ClotheslineDropPolicy::Outcome outcome) { return rawValueIn(kOutcomeRawValues, outcome); }

template <>
std::optional<ClotheslineDropPolicy::Outcome> fromRawValue<ClotheslineDropPolicy::Outcome>(std::string_view raw) {
    return caseWithRawValue(kOutcomeRawValues, raw);
}

const std::array<ClotheslineDropPolicy::Outcome, 3>& allClotheslineDropOutcomes() {
    static constexpr std::array<ClotheslineDropPolicy::Outcome, 3> outcomes = casesIn(kOutcomeRawValues);
    return outcomes;
}

std::string_view rawValue(ClotheslineDropPolicy::EndReason reason) { return rawValueIn(kEndReasonRawValues, reason); }

template <>
std::optional<ClotheslineDropPolicy::EndReason> fromRawValue<ClotheslineDropPolicy::EndReason>(std::string_view raw) {
    return caseWithRawValue(kEndReasonRawValues, raw);
}

const std::array<ClotheslineDropPolicy::EndReason, 2>& allClotheslineDropEndReasons() {
    static constexpr std::array<ClotheslineDropPolicy::EndReason, 2> reasons = casesIn(kEndReasonRawValues);
    return reasons;
}

} // namespace tavrilune
