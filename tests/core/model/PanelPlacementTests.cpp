#include "core/model/PanelPlacement.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/model/ModelTestSupport.h"

namespace tavrilune {
namespace {

using testing::kNaN;

std::string describeFrame(const std::optional<PanelScreenFrame>& frame) {
    if (!frame) {
        return "nothing";
    }
    return "(" + std::to_string(frame->x) + ", " + std::to_string(frame->y) + ", " + std::to_string(frame->width) +
           ", " + std::to_string(frame->height) + ")";
}

void expectFrameNear(const PanelScreenFrame& got, const PanelScreenFrame& expected, const std::string& name) {
    EXPECT_DOUBLE_EQ(got.x, expected.x) << name;
    EXPECT_DOUBLE_EQ(got.y, expected.y) << name;
    EXPECT_DOUBLE_EQ(got.width, expected.width) << name;
    EXPECT_DOUBLE_EQ(got.height, expected.height) << name;
}

TEST(PanelPlacementTests, EdgesAndPlacementsAreStoredByCaseSensitiveRawValue) {
    for (PanelEdge edge : allPanelEdges()) {
        EXPECT_EQ(fromJson<PanelEdge>(toJson(edge)), edge);
    }
    EXPECT_EQ(Json::write(toJson(PanelEdge::left)), "\"left\"");
    EXPECT_EQ(allPanelEdges(), (std::array{PanelEdge::bottom, PanelEdge::top, PanelEdge::right, PanelEdge::left}));

    EXPECT_EQ(allHistoryPanelPlacements(), (std::array{HistoryPanelPlacement::bottom, HistoryPanelPlacement::top}));
    EXPECT_EQ(edge(HistoryPanelPlacement::bottom), PanelEdge::bottom);
    EXPECT_EQ(edge(HistoryPanelPlacement::top), PanelEdge::top);
    EXPECT_EQ(fromJson<HistoryPanelPlacement>(JsonValue("top")), HistoryPanelPlacement::top);

    EXPECT_EQ(allTodoPanelPlacements(), (std::array{TodoPanelPlacement::right, TodoPanelPlacement::left}));
    EXPECT_EQ(edge(TodoPanelPlacement::right), PanelEdge::right);
    EXPECT_EQ(edge(TodoPanelPlacement::left), PanelEdge::left);
    EXPECT_EQ(fromJson<TodoPanelPlacement>(JsonValue("left")), TodoPanelPlacement::left);

    // A history drawer cannot sit at the side, nor a todo drawer at the bottom.
    EXPECT_EQ(fromRawValue<HistoryPanelPlacement>("left"), std::nullopt);
    EXPECT_EQ(fromRawValue<TodoPanelPlacement>("bottom"), std::nullopt);
    EXPECT_EQ(fromRawValue<PanelEdge>("Bottom"), std::nullopt);
    EXPECT_THROW(fromJson<PanelEdge>(JsonValue("middle")), JsonDecodingError);
    EXPECT_THROW(fromJson<HistoryPanelPlacement>(JsonValue("right")), JsonDecodingError);
    EXPECT_THROW(fromJson<TodoPanelPlacement>(JsonValue(1)), JsonDecodingError);
}

TEST(PanelPlacementTests, PresentationJsonFormKeepsItsKeyOrderRoundTripsAndRequiresEveryKey) {
    const PanelPresentation presentation = PanelPresentation::todoDefault().placed(PanelEdge::left);
    EXPECT_EQ(Json::write(toJson(presentation)),
              R"({"edge":"left","visibleFraction":0.34,"minimumLength":380,"maximumLength":560})");
    EXPECT_EQ(fromJson<PanelPresentation>(Json::parse(Json::write(toJson(presentation)))), presentation);

    const char* damaged[] = {
        R"({"visibleFraction":0.34,"minimumLength":380,"maximumLength":560})",
        R"({"edge":"left","minimumLength":380,"maximumLength":560})",
        R"({"edge":"left","visibleFraction":0.34,"maximumLength":560})",
        R"({"edge":"left","visibleFraction":0.34,"minimumLength":380})",
        R"({"edge":"side","visibleFraction":0.34,"minimumLength":380,"maximumLength":560})",
        R"({"edge":"left","visibleFraction":"0.34","minimumLength":380,"maximumLength":560})",
        R"({"edge":"left","visibleFraction":null,"minimumLength":380,"maximumLength":560})",
        R"(["left",0.34,380,560])",
    };
    for (const char* text : damaged) {
        EXPECT_THROW(fromJson<PanelPresentation>(Json::parse(text)), JsonDecodingError) << text;
    }
}

TEST(PanelPlacementTests, PlacedReplacesOnlyTheEdge) {
    const PanelPresentation clothesline = PanelPresentation::historyClothesline();
    const PanelPresentation top = clothesline.placed(PanelEdge::top);
    EXPECT_EQ(top, (PanelPresentation{PanelEdge::top, 0.3, 280, 340}));
    EXPECT_NE(top, clothesline);
    EXPECT_EQ(top.placed(PanelEdge::bottom), clothesline);
}

TEST(PanelPlacementTests, DrawerFrameOnEachEdge) {
    struct Case {
        const char* name;
        PanelPresentation presentation;
        PanelScreenFrame screen;
        PanelScreenFrame expected;
    };
    const PanelPresentation history = PanelPresentation::historyDefault();
    const PanelPresentation clothesline = PanelPresentation::historyClothesline();
    const PanelPresentation todo = PanelPresentation::todoDefault();
    const PanelScreenFrame laptop{0, 25, 1440, 875};
    // A second screen left of and below the main one: negative origin.
    const PanelScreenFrame side{-1280, -300, 1280, 1000};
    const Case cases[] = {
        {"cards at bottom", history, laptop, {0, 25, 1440, 245}},
        {"cards at top", history.placed(PanelEdge::top), laptop, {0, 655, 1440, 245}},
        {"cards at right", history.placed(PanelEdge::right), laptop, {1195, 25, 245, 875}},
        {"cards at left", history.placed(PanelEdge::left), laptop, {0, 25, 245, 875}},
        {"cards on a side screen", history.placed(PanelEdge::top), side, {-1280, 455, 1280, 245}},
        {"clothesline raised to minimum", clothesline, {0, 0, 1280, 800}, {0, 0, 1280, 280}},
        {"clothesline capped at maximum", clothesline, {0, 0, 1920, 1200}, {0, 0, 1920, 340}},
        {"clothesline in between", clothesline, {0, 0, 1600, 1000}, {0, 0, 1600, 300}},
        {"clothesline at top in between", clothesline.placed(PanelEdge::top), {0, 0, 1600, 1000}, {0, 700, 1600, 300}},
        {"todo raised to minimum", todo, {0, 0, 1000, 700}, {620, 0, 380, 700}},
        {"todo capped at maximum", todo, {0, 0, 2000, 700}, {1440, 0, 560, 700}},
        {"todo at left", todo.placed(PanelEdge::left), {0, 0, 2000, 700}, {0, 0, 560, 700}},
        {"todo in between", todo, {0, 0, 1500, 700}, {990, 0, 510, 700}},
        {"todo on a side screen", todo, side, {-435.2, -300, 435.2, 1000}},
        {"crossed bounds give the minimum", {PanelEdge::bottom, 0.5, 300, 200}, {0, 0, 1000, 100}, {0, 0, 1000, 300}},
        {"crossed bounds on a tall screen", {PanelEdge::right, 0.9, 300, 200}, {0, 0, 3000, 900}, {2700, 0, 300, 900}},
        // Not clipped: a top drawer taller than its screen reaches below the screen.
        {"longer than the screen", history.placed(PanelEdge::top), {0, 0, 800, 200}, {0, -45, 800, 245}},
        {"NaN fraction gives the minimum", {PanelEdge::bottom, kNaN, 280, 340}, laptop, {0, 25, 1440, 280}},
    };
    for (const auto& c : cases) {
        expectFrameNear(c.presentation.frame(c.screen), c.expected, c.name);
    }
}

TEST(PanelPlacementTests, ScreenFrameEdgesAreHalfOpen) {
    const PanelScreenFrame frame{100, 50, 200, 100};
    EXPECT_EQ(frame.maxX(), 300);
    EXPECT_EQ(frame.maxY(), 150);
    EXPECT_TRUE(frame.contains({100, 50}));
    EXPECT_TRUE(frame.contains({299.5, 149.5}));
    EXPECT_FALSE(frame.contains({300, 50}));
    EXPECT_FALSE(frame.contains({100, 150}));
    EXPECT_FALSE(frame.contains({99.99, 60}));
    EXPECT_FALSE(frame.contains({kNaN, 60}));

    const PanelScreenFrame right{300, 50, 100, 100};
    const PanelScreenFrame above{100, 150, 200, 40};
    EXPECT_FALSE(frame.intersects(right));
    EXPECT_FALSE(frame.intersects(above));
    EXPECT_EQ(frame.intersectionArea(right), 0);
    EXPECT_EQ(frame.intersectionArea(above), 0);
    // Far apart on both axes: both overlaps are negative, yet the area is 0, not positive.
    EXPECT_EQ(frame.intersectionArea({1000, 1000, 10, 10}), 0);

    const PanelScreenFrame overlapping{250, 100, 100, 100};
    EXPECT_TRUE(frame.intersects(overlapping));
    EXPECT_TRUE(overlapping.intersects(frame));
    EXPECT_EQ(frame.intersectionArea(overlapping), 50 * 50);
    EXPECT_EQ(frame.offsetBy(-100, 25), (PanelScreenFrame{0, 75, 200, 100}));
}

TEST(PanelPlacementTests, ScreenChoice) {
    const PanelScreenFrame main{0, 0, 1440, 900};
    const PanelScreenFrame right{1440, 0, 1920, 1080};
    const PanelScreenFrame leftBelow{-1280, -600, 1280, 800};
    const std::vector<PanelScreenFrame> screens{main, right, leftBelow};
    const PanelScreenFrame fallback{5, 5, 50, 50};
    const PanelPoint nowhere{5000, 5000};
    const std::optional<PanelScreenFrame> none;

    struct Case {
        const char* name;
        std::optional<PanelScreenFrame> preferred;
        PanelPoint mouse;
        std::vector<PanelScreenFrame> screens;
        std::optional<PanelScreenFrame> current;
        std::optional<PanelScreenFrame> fallback;
        std::optional<PanelScreenFrame> expected;
    };
    const Case cases[] = {
        {"pointer on main", none, {700, 400}, screens, none, none, main},
        {"pointer on right", none, {2000, 1000}, screens, none, none, right},
        {"pointer on left below", none, {-10, -590}, screens, none, none, leftBelow},
        {"pointer on the seam belongs to the right screen", none, {1440, 10}, screens, none, none, right},
        {"pointer on a top edge belongs to no screen", none, {100, 900}, screens, none, fallback, fallback},
        {"pointer nowhere, nothing else", none, nowhere, screens, none, none, main},
        {"pointer nowhere, current panel on right", none, nowhere, screens, PanelScreenFrame{1500, 0, 800, 245},
         fallback, right},
        {"pointer nowhere, current panel off every screen", none, nowhere, screens, PanelScreenFrame{9000, 0, 10, 10},
         fallback, fallback},
        {"pointer nowhere, fallback", none, nowhere, screens, none, fallback, fallback},
        {"preferred window mostly on right",
         PanelScreenFrame{1340, 100, 334, 100},
         {700, 400},
         screens,
         none,
         none,
         right},
        {"preferred window mostly on main",
         PanelScreenFrame{1340, 100, 142, 100},
         {2000, 100},
         screens,
         none,
         none,
         main},
        {"preferred window split evenly goes to the first listed",
         PanelScreenFrame{1340, 100, 200, 100},
         {2000, 100},
         screens,
         none,
         none,
         main},
        {"preferred window only touching a screen falls through",
         PanelScreenFrame{1440, 1080, 100, 100},
         {-10, -10},
         screens,
         none,
         none,
         leftBelow},
        {"preferred window off screen falls through to the pointer",
         PanelScreenFrame{9000, 9000, 100, 100},
         {2000, 100},
         screens,
         none,
         none,
         right},
        {"preferred window wins over the pointer and the panel",
         PanelScreenFrame{-500, -500, 100, 100},
         {700, 400},
         screens,
         PanelScreenFrame{1500, 0, 10, 10},
         fallback,
         leftBelow},
        {"no screens, fallback",
         PanelScreenFrame{0, 0, 10, 10},
         {0, 0},
         {},
         PanelScreenFrame{0, 0, 10, 10},
         fallback,
         fallback},
        {"no screens, nothing", none, {0, 0}, {}, none, none, none},
    };
    for (const auto& c : cases) {
        const auto got = DrawerScreenSelection::visibleFrame(c.preferred, c.mouse, c.screens, c.current, c.fallback);
        EXPECT_EQ(got, c.expected) << c.name << ": got " << describeFrame(got);
    }
}

TEST(PanelPlacementTests, HiddenFrameLiesJustPastItsEdge) {
    const PanelScreenFrame target{100, 200, 300, 50};
    EXPECT_EQ(DrawerAnimationPolicy::hiddenFrame(PanelEdge::bottom, target), (PanelScreenFrame{100, 150, 300, 50}));
    EXPECT_EQ(DrawerAnimationPolicy::hiddenFrame(PanelEdge::top, target), (PanelScreenFrame{100, 250, 300, 50}));
    EXPECT_EQ(DrawerAnimationPolicy::hiddenFrame(PanelEdge::right, target), (PanelScreenFrame{400, 200, 300, 50}));
    EXPECT_EQ(DrawerAnimationPolicy::hiddenFrame(PanelEdge::left, target), (PanelScreenFrame{-200, 200, 300, 50}));
}

TEST(PanelPlacementTests, OffscreenSlideOnlyWhenNoScreenLiesBeyondTheEdge) {
    const PanelScreenFrame main{0, 0, 1440, 900};
    const PanelScreenFrame below{0, -1080, 1920, 1080};
    const PanelScreenFrame belowDiagonal{1440, -1080, 1920, 1080};
    const PanelScreenFrame beside{1440, 0, 1920, 1080};
    const PanelScreenFrame above{200, 900, 1280, 800};
    const PanelScreenFrame leftSide{-1280, 100, 1280, 800};
    const PanelScreenFrame bottomDrawer = PanelPresentation::historyDefault().frame(main);
    const PanelScreenFrame topDrawer = PanelPresentation::historyDefault().placed(PanelEdge::top).frame(main);
    const PanelScreenFrame rightDrawer = PanelPresentation::todoDefault().frame(main);
    const PanelScreenFrame leftDrawer = PanelPresentation::todoDefault().placed(PanelEdge::left).frame(main);

    struct Case {
        const char* name;
        PanelEdge edge;
        PanelScreenFrame target;
        std::vector<PanelScreenFrame> screens;
        bool slides;
    };
    const Case cases[] = {
        {"bottom, single screen", PanelEdge::bottom, bottomDrawer, {main}, true},
        {"bottom, screen below", PanelEdge::bottom, bottomDrawer, {main, below}, false},
        {"bottom, screen beside", PanelEdge::bottom, bottomDrawer, {main, beside}, true},
        {"bottom, screen only touching at a corner", PanelEdge::bottom, bottomDrawer, {main, belowDiagonal}, true},
        {"top, screen above", PanelEdge::top, topDrawer, {main, above}, false},
        {"top, screen below", PanelEdge::top, topDrawer, {main, below}, true},
        {"right, screen beside", PanelEdge::right, rightDrawer, {main, beside}, false},
        {"right, screen at the left", PanelEdge::right, rightDrawer, {main, leftSide}, true},
        {"left, screen at the left", PanelEdge::left, leftDrawer, {leftSide, main}, false},
        {"left, screen beside", PanelEdge::left, leftDrawer, {main, beside}, true},
        {"no screens", PanelEdge::bottom, bottomDrawer, {}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DrawerAnimationPolicy::canUseOffscreenSlide(c.edge, c.target, c.screens), c.slides) << c.name;
    }
}

TEST(PanelPlacementTests, ShowThrottle) {
    struct Step {
        double now;
        bool isVisible;
        bool shown;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"first request while visible", {{100, true, true}}},
        {"0.2 s apart while visible", {{0, false, true}, {0.2, true, false}}},
        {"exactly the interval apart", {{0, false, true}, {0.3, true, true}}},
        {"any request while hidden", {{0, false, true}, {0.01, false, true}, {0.02, false, true}}},
        {"refused requests restart the wait",
         {{0, false, true},
          {0.2, true, false},
          {0.4, true, false},
          {0.6, true, false},
          {0.8, true, false},
          {1.2, true, true}}},
        {"clock moved back", {{10, false, true}, {9, true, false}, {9.5, true, true}}},
        {"clock moved back while hidden", {{10, false, true}, {9, false, true}}},
        {"NaN time refused, then recovers", {{0, false, true}, {kNaN, true, false}, {1, true, false}, {2, true, true}}},
        {"NaN time while hidden is honoured", {{kNaN, false, true}, {5, true, false}, {6, true, true}}},
    };
    for (const auto& c : cases) {
        PanelShowPolicy policy(0.3);
        EXPECT_EQ(policy.lastShowAt, std::nullopt) << c.name;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            EXPECT_EQ(policy.shouldShow(Date{step.now}, step.isVisible), step.shown) << c.name << ", step " << i;
        }
    }
}

TEST(PanelPlacementTests, ShowThrottleRecordsEveryRequest) {
    PanelShowPolicy policy(0.3);
    EXPECT_EQ(policy, PanelShowPolicy(0.3));
    EXPECT_FALSE(policy == PanelShowPolicy(0.5));
    policy.shouldShow(Date{10}, false);
    EXPECT_EQ(policy.lastShowAt, Date{10});
    EXPECT_FALSE(policy.shouldShow(Date{10.1}, true));
    EXPECT_EQ(policy.lastShowAt, Date{10.1});
    EXPECT_NE(policy, PanelShowPolicy(0.3));
}

TEST(PanelPlacementTests, PinPolicy) {
    EXPECT_TRUE(PanelPinPolicy::effectiveAutoHide(true, false));
    EXPECT_FALSE(PanelPinPolicy::effectiveAutoHide(true, true));
    EXPECT_FALSE(PanelPinPolicy::effectiveAutoHide(false, false));
    EXPECT_FALSE(PanelPinPolicy::effectiveAutoHide(false, true));

    const PanelScreenFrame panel{0, 0, 1440, 245};
    const PanelPoint outside{700, 500};
    const PanelPoint inside{700, 100};
    struct Case {
        const char* name;
        bool autoHide, pinned, animatingHide, suspended;
        PanelPoint mouse;
        bool allows, hidesOnResignKey;
    };
    const Case cases[] = {
        {"enabled, pointer away", true, false, false, false, outside, true, true},
        {"enabled, pointer over the panel", true, false, false, false, inside, true, false},
        {"enabled, pointer on the panel's top border", true, false, false, false, {700, 245}, true, true},
        {"disabled", false, false, false, false, outside, false, false},
        {"pinned", true, true, false, false, outside, false, false},
        {"already hiding", true, false, true, false, outside, false, false},
        {"suspended", true, false, false, true, outside, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PanelPinPolicy::allowsAutomaticHide(c.autoHide, c.pinned, c.animatingHide, c.suspended), c.allows)
            << c.name;
        EXPECT_EQ(
            PanelPinPolicy::shouldHideOnResignKey(c.autoHide, c.pinned, c.animatingHide, c.suspended, c.mouse, panel),
            c.hidesOnResignKey)
            << c.name;
    }
}

TEST(PanelPlacementTests, ShortcutTogglesVisibility) {
    EXPECT_EQ(PanelShortcutTogglePolicy::action(true), PanelShortcutToggleAction::hide);
    EXPECT_EQ(PanelShortcutTogglePolicy::action(false), PanelShortcutToggleAction::show);
}

} // namespace
} // namespace tavrilune
