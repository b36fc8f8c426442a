#include "core/model/ClotheslinePolicy.h"

#include <optional>

#include <gtest/gtest.h>

#include "tests/core/model/ModelTestSupport.h"

namespace tavrilune {
namespace {

using ClotheslineClickPolicy::Press;
using ClotheslineDropPolicy::EndReason;
using ClotheslineDropPolicy::Outcome;

using testing::kNaN;

Uuid recordNumber(std::uint8_t n) {
    Uuid id;
    id.bytes[15] = n;
    return id;
}

TEST(ClotheslinePolicyTests, EffectiveIntervalIsNeverShorterThanHalfASecond) {
    EXPECT_EQ(ClotheslineClickPolicy::effectiveInterval(0.25), 0.5);
    EXPECT_EQ(ClotheslineClickPolicy::effectiveInterval(0.5), 0.5);
    EXPECT_EQ(ClotheslineClickPolicy::effectiveInterval(0.8), 0.8);
    EXPECT_EQ(ClotheslineClickPolicy::effectiveInterval(-1), 0.5);
    EXPECT_EQ(ClotheslineClickPolicy::effectiveInterval(kNaN), 0.5);
}

TEST(ClotheslinePolicyTests, DoubleClick) {
    const Uuid a = recordNumber(1);
    const Uuid b = recordNumber(2);
    const Press first{10, 100, 100, a};
    struct Case {
        const char* name;
        std::optional<Press> previous;
        Press current;
        int clickCount;
        double interval;
        bool doubleClick;
    };
    const Case cases[] = {
        {"system count without a previous press", std::nullopt, {10, 100, 100, a}, 2, 0.25, true},
        {"system count on another record", first, {99, 900, 900, b}, 3, 0.25, true},
        {"single press without a previous one", std::nullopt, {10, 100, 100, a}, 1, 0.25, false},
        {"short system interval raised", first, {10.4, 103, 100, a}, 1, 0.25, true},
        {"beyond the raised interval", first, {10.6, 103, 100, a}, 1, 0.25, false},
        {"long system interval kept", first, {10.6, 103, 100, a}, 1, 0.8, true},
        {"exactly the interval", first, {10.5, 100, 100, a}, 1, 0.25, true},
        {"exactly 6 points apart", first, {10.1, 106, 100, a}, 1, 0.5, true},
        {"6.01 points apart", first, {10.1, 100, 106.01, a}, 1, 0.5, false},
        {"diagonal within 6 points", first, {10.1, 104, 104, a}, 1, 0.5, true},
        {"different record, same place and time", first, {10, 100, 100, b}, 1, 0.5, false},
        {"earlier than the previous press", first, {9.9, 100, 100, a}, 1, 0.5, false},
        {"NaN time", first, {kNaN, 100, 100, a}, 1, 0.5, false},
        {"NaN location", first, {10.1, kNaN, 100, a}, 1, 0.5, false},
        {"NaN interval means the minimum", first, {10.4, 100, 100, a}, 1, kNaN, true},
        {"NaN interval still bounds the time", first, {11, 100, 100, a}, 1, kNaN, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClotheslineClickPolicy::isDoubleClick(c.previous, c.current, c.clickCount, c.interval), c.doubleClick)
            << c.name;
    }
}

TEST(ClotheslinePolicyTests, DropOutcome) {
    struct Case {
        bool accepted;
        double distance;
        EndReason reason;
        Outcome outcome;
    };
    const Case cases[] = {
        {true, 0, EndReason::cancelledByUser, Outcome::acceptedNatively},
        {true, 500, EndReason::rejectedByTarget, Outcome::acceptedNatively},
        {false, 0, EndReason::cancelledByUser, Outcome::cancelled},
        {false, 500, EndReason::cancelledByUser, Outcome::cancelled},
        {false, 5.9, EndReason::rejectedByTarget, Outcome::cancelled},
        {false, 6, EndReason::rejectedByTarget, Outcome::needsSynthesizedPaste},
        {false, 500, EndReason::rejectedByTarget, Outcome::needsSynthesizedPaste},
        // Without a known drop point nothing is pasted.
        {false, kNaN, EndReason::rejectedByTarget, Outcome::cancelled},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClotheslineDropPolicy::outcome(c.accepted, c.distance, c.reason), c.outcome)
            << c.accepted << " " << c.distance << " " << rawValue(c.reason);
    }
}

TEST(ClotheslinePolicyTests, RawValuesAndWindowListY) {
    EXPECT_EQ(allClotheslineDropOutcomes(),
              (std::array{Outcome::acceptedNatively, Outcome::needsSynthesizedPaste, Outcome::cancelled}));
    for (Outcome outcome : allClotheslineDropOutcomes()) {
        EXPECT_EQ(fromRawValue<Outcome>(rawValue(outcome)), outcome);
    }
    EXPECT_EQ(rawValue(Outcome::needsSynthesizedPaste), "needsSynthesizedPaste");
    EXPECT_EQ(allClotheslineDropEndReasons(), (std::array{EndReason::cancelledByUser, EndReason::rejectedByTarget}));
    EXPECT_EQ(fromRawValue<EndReason>("rejectedByTarget"), EndReason::rejectedByTarget);
    EXPECT_EQ(fromRawValue<EndReason>("RejectedByTarget"), std::nullopt);

    EXPECT_EQ(ClotheslineDropPolicy::quartzY(0, 900), 900);
    EXPECT_EQ(ClotheslineDropPolicy::quartzY(900, 900), 0);
    EXPECT_EQ(ClotheslineDropPolicy::quartzY(-200, 900), 1100);
}

} // namespace
} // namespace tavrilune
