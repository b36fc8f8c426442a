#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/support/RawValue.h"
#include "core/support/Uuid.h"

// How the clothesline reads presses and finished drags on its cards.
namespace tavrilune {

namespace ClotheslineClickPolicy {

// One press on a card: the event's timestamp in seconds and its screen location.
struct Press {
    double time = 0;
    double x = 0;
    double y = 0;
    Uuid recordID;

    friend bool operator==(const Press&, const Press&) = default;
};

// Points two presses may lie apart and still form a double click.
inline constexpr double maximumDistance = 6;
// The shortest double-click interval the clothesline allows, in seconds; cards are
// large targets, so a very short system interval is too strict for them.
inline constexpr double minimumInterval = 0.5;

// The system's double-click interval, raised to minimumInterval when shorter (or not
// a number).
double effectiveInterval(double systemInterval);

// Whether `current` completes a double click: the system's own count says so, or it
// hits the same record as `previous` within the effective interval (inclusive) and
// within maximumDistance (inclusive). A press earlier than the previous one never does.
bool isDoubleClick(const std::optional<Press>& previous, const Press& current, int systemClickCount, double interval);

} // namespace ClotheslineClickPolicy

namespace ClotheslineDropPolicy {

// Points the pointer must travel with the button down before a card lifts.
inline constexpr double dragThreshold = 6;
// A drop closer than this to the lift point counts as no drop.
inline constexpr double cancelDistance = 6;

enum class Outcome { acceptedNatively, needsSynthesizedPaste, cancelled };
enum class EndReason { cancelledByUser, rejectedByTarget };

// What to do once a drag ends: nothing more when the target took the data itself or the
// drag was abandoned; otherwise paste the record into the application under the drop.
Outcome outcome(bool operationAccepted, double dropDistance, EndReason reason);

// A y measured up from the bottom of the primary screen as measured down from its top,
// the orientation of the window list's bounds.
double quartzY(double appKitY, double primaryScreenHeight);

} // namespace ClotheslineDropPolicy

std::string_view rawValue(ClotheslineDropPolicy::Outcome outcome);
template <>
std::optional<ClotheslineDropPolicy::Outcome> fromRawValue<ClotheslineDropPolicy::Outcome>(std::string_view raw);
const std::array<ClotheslineDropPolicy::Outcome, 3>& allClotheslineDropOutcomes();

std::string_view rawValue(ClotheslineDropPolicy::EndReason reason);
template <>
std::optional<ClotheslineDropPolicy::EndReason> fromRawValue<ClotheslineDropPolicy::EndReason>(std::string_view raw);
const std::array<ClotheslineDropPolicy::EndReason, 2>& allClotheslineDropEndReasons();

} // namespace tavrilune
