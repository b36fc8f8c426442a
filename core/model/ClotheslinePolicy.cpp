#include "core/model/ClotheslinePolicy.h"

#include <cmath>

namespace tavrilune {

namespace ClotheslineClickPolicy {

double effectiveInterval(double systemInterval) {
    return systemInterval > minimumInterval ? systemInterval : minimumInterval;
}

bool isDoubleClick(const std::optional<Press>& previous, const Press& current, int systemClickCount,
                   double interval) {
    if (systemClickCount > 1) return true;
    if (!previous) return false;
    if (previous->recordID != current.recordID) return false;
    const double elapsed = current.time - previous->time;
    if (!(elapsed >= 0)) return false;
    if (elapsed > effectiveInterval(interval)) return false;
    return std::hypot(current.x - previous->x, current.y - previous->y) <= maximumDistance;
}

} // namespace ClotheslineClickPolicy

namespace ClotheslineDropPolicy {

Outcome outcome(bool operationAccepted, double dropDistance, EndReason reason) {
    if (operationAccepted) return Outcome::acceptedNatively;
    if (reason == EndReason::cancelledByUser) return Outcome::cancelled;
    // An unknown distance is no evidence of a real drop; pasting blind would type into
    // whatever happens to be under the pointer.
    if (!(dropDistance >= cancelDistance)) return Outcome::cancelled;
    return Outcome::needsSynthesizedPaste;
}

double quartzY(double appKitY, double primaryScreenHeight) { return primaryScreenHeight - appKitY; }

} // namespace ClotheslineDropPolicy

std::string_view rawValue(ClotheslineDropPolicy::Outcome outcome) {
    using enum ClotheslineDropPolicy::Outcome;
    switch (outcome) {
    case acceptedNatively: return "acceptedNatively";
    case needsSynthesizedPaste: return "needsSynthesizedPaste";
    case cancelled: return "cancelled";
    }
    return "cancelled";
}

template <>
std::optional<ClotheslineDropPolicy::Outcome> fromRawValue<ClotheslineDropPolicy::Outcome>(std::string_view raw) {
    for (auto outcome : allClotheslineDropOutcomes()) {
        if (rawValue(outcome) == raw) return outcome;
    }
    return std::nullopt;
}

const std::array<ClotheslineDropPolicy::Outcome, 3>& allClotheslineDropOutcomes() {
    using enum ClotheslineDropPolicy::Outcome;
    static constexpr std::array<ClotheslineDropPolicy::Outcome, 3> outcomes{acceptedNatively,
                                                                            needsSynthesizedPaste, cancelled};
    return outcomes;
}

std::string_view rawValue(ClotheslineDropPolicy::EndReason reason) {
    using enum ClotheslineDropPolicy::EndReason;
    switch (reason) {
    case cancelledByUser: return "cancelledByUser";
    case rejectedByTarget: return "rejectedByTarget";
    }
    return "cancelledByUser";
}

template <>
std::optional<ClotheslineDropPolicy::EndReason> fromRawValue<ClotheslineDropPolicy::EndReason>(
    std::string_view raw) {
    for (auto reason : allClotheslineDropEndReasons()) {
        if (rawValue(reason) == raw) return reason;
    }
    return std::nullopt;
}

const std::array<ClotheslineDropPolicy::EndReason, 2>& allClotheslineDropEndReasons() {
    using enum ClotheslineDropPolicy::EndReason;
    static constexpr std::array<ClotheslineDropPolicy::EndReason, 2> reasons{cancelledByUser, rejectedByTarget};
    return reasons;
}

} // namespace tavrilune
