#include "core/recording/ScreenRecordAutoZoom.h"
#include "core/recording/ScreenRecordInputEvent.h"

#include <cmath>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

TEST(ScreenRecordAutoZoomTest, SensitivityReplacesOnlyTheTimingOfClustersAndShots) {
    using ScreenRecordAutoZoom::Tuning;
    EXPECT_EQ(Tuning(), Tuning::defaults());
    EXPECT_EQ(tuning(ScreenRecordAutoZoomSensitivity::standard), Tuning::defaults());

    Tuning low = Tuning::defaults();
    low.clusterGap = 3.0;
    low.hold = 2.0;
    low.minShotDuration = 2.0;
    low.connectGap = 1.8;
    EXPECT_EQ(tuning(ScreenRecordAutoZoomSensitivity::low), low);

    Tuning high = Tuning::defaults();
    high.clusterGap = 1.2;
    high.hold = 0.6;
    high.minShotDuration = 1.2;
    high.connectGap = 0.8;
    EXPECT_EQ(tuning(ScreenRecordAutoZoomSensitivity::high), high);
}

TEST(ScreenRecordInputEventTest, InsideSelectionIncludesAllEdgesAndRejectsNaN) {
    const struct {
        double x, y;
        bool inside;
    } cases[] = {
        {0, 0, true},
        {1, 1, true},
        {0.5, 1, true},
        {-0.001, 0.5, false},
        {0.5, 1.001, false},
        {std::nan(""), 0.5, false},
        {0.5, std::nan(""), false},
        {0, 1, true},
        {1, 0, true},
        {1.0001, 0.5, false},
    };
    for (const auto& c : cases) {
        ScreenRecordInputEvent event{0.5, ScreenRecordInputEventKind::keyDown, c.x, c.y};
        EXPECT_EQ(event.isInsideSelection(), c.inside) << c.x << "," << c.y;
        EXPECT_FALSE(event.button.has_value());
        EXPECT_EQ((ScreenRecordCursorSample{0, c.x, c.y}.isInsideSelection()), c.inside);
    }
}

TEST(ScreenRecordInputEventTest, ClickButtonIsStoredAsItsRawText) {
    EXPECT_EQ(Json::write(toJson(ScreenRecordClickButton::right)), R"("right")");
    EXPECT_EQ(fromJson<ScreenRecordClickButton>(Json::parse(R"("left")")), ScreenRecordClickButton::left);
    EXPECT_THROW(fromJson<ScreenRecordClickButton>(Json::parse(R"("middle")")), JsonDecodingError);
    EXPECT_THROW(fromJson<ScreenRecordClickButton>(Json::parse("0")), JsonDecodingError);
    for (const auto kind : allScreenRecordInputEventKinds) {
        EXPECT_EQ(fromRawValue<ScreenRecordInputEventKind>(rawValue(kind)), kind);
    }
    EXPECT_EQ(fromRawValue<ScreenRecordInputEventKind>("mousedown"), std::nullopt);
}

} // namespace
} // namespace tavrilune
