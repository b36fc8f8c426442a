#include "app/capture/detection/ScreenshotUIElementDetector.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/capture/detection/AccessibilityUIElementDetection.h"
#include "app/platform/fake/FakeAccessibilityTree.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/ManualExecutor.h"

namespace tavrilune {
namespace {

namespace Detector = ScreenshotUIElementDetector;

constexpr std::int32_t kProcess = 501;
const ScreenshotRect kScreen{0, 0, 1440, 900};
const ScreenshotRect kWindow{100, 100, 800, 600};
const ScreenshotRect kButton{150, 150, 80, 30};
const Point kOnButton{160, 160};

// An application with one window holding a group, and a button in the group.
class DetectorTest : public ::testing::Test {
protected:
    DetectorTest() : tree(clock) {
        tree.applications[kProcess] = "app";
        tree.add("app", "AXApplication", std::nullopt, std::nullopt);
        tree.add("window", "AXWindow", kWindow, "app");
        tree.add("group", "AXGroup", ScreenshotRect{120, 120, 400, 300}, "window");
        tree.add("button", "AXButton", kButton, "group");
    }

    std::optional<ScreenshotRect> detect(Point point, const ScreenshotRect& window = kWindow,
                                         const ScreenshotRect& screen = kScreen) {
        return Detector::detect(tree, clock, point, kProcess, kScreen.maxY(), window, screen);
    }

    ManualClock clock;
    FakeAccessibilityTree tree;
};

TEST_F(DetectorTest, GivesNothingWithoutTrustOrArea) {
    struct Case {
        const char* what;
        bool trusted;
        ScreenshotRect window;
        ScreenshotRect screen;
    };
    for (const Case& test : {
             Case{"no trust", false, kWindow, kScreen},
             Case{"a window without width", true, ScreenshotRect{100, 100, 0, 600}, kScreen},
             Case{"a screen of unknown height", true, kWindow, ScreenshotRect{0, 0, 1440, std::nan("")}},
         }) {
        SCOPED_TRACE(test.what);
        tree.trusted = test.trusted;
        EXPECT_EQ(detect(kOnButton, test.window, test.screen), std::nullopt);
        EXPECT_EQ(tree.callCount("elementAt"), 0);
    }
}

TEST_F(DetectorTest, AsksEachHitTestOnceAndDescendsOnlyWhenTheAncestorsHoldNoneWorthTaking) {
    FakeAccessibilityTree::Node& web = tree.add("web", "AXWebArea", ScreenshotRect{550, 150, 300, 400}, "window");
    web.hidesChildrenFromHitTest = true;
    tree.add("link", "AXLink", ScreenshotRect{580, 240, 60, 20}, "web");

    // Found among the ancestors without a descent.
    EXPECT_EQ(detect(kOnButton), kButton);
    EXPECT_EQ(tree.callCount("elementAt"), 1);
    EXPECT_EQ(tree.callCount("children"), 0);

    // Found only by the descent from the web area the hit test stopped at.
    EXPECT_EQ(detect({600, 250}), (ScreenshotRect{580, 240, 60, 20}));
    EXPECT_EQ(tree.callCount("elementAt"), 2);

    // A hit test that finds nothing is not asked again.
    tree.hitTestAnswers = {std::nullopt, "button"};
    EXPECT_EQ(detect(kOnButton), std::nullopt);
    EXPECT_EQ(tree.callCount("elementAt"), 3);
}

TEST_F(DetectorTest, DescendsFromAWebAreaToItsFirstPreferredElement) {
    FakeAccessibilityTree::Node& web = tree.add("web", "AXWebArea", ScreenshotRect{550, 150, 300, 400}, "window");
    web.hidesChildrenFromHitTest = true;
    tree.add("text", "AXStaticText", ScreenshotRect{560, 160, 200, 20}, "web");
    tree.add("section", "AXGroup", ScreenshotRect{560, 200, 280, 100}, "web");
    tree.add("label", "AXStaticText", ScreenshotRect{570, 210, 100, 20}, "section");
    tree.add("link", "AXLink", ScreenshotRect{580, 240, 60, 20}, "section");

    EXPECT_EQ(detect({600, 250}), (ScreenshotRect{580, 240, 60, 20}));
}

TEST_F(DetectorTest, RootsTheDescentWithoutASizeOrPointerTest) {
    // Too low to be a candidate itself, and only a thin strip holds the pointer.
    FakeAccessibilityTree::Node& strip = tree.add("strip", "AXGroup", ScreenshotRect{200, 450, 300, 5}, "window");
    strip.hidesChildrenFromHitTest = true;
    tree.add("link", "AXLink", ScreenshotRect{240, 445, 30, 12}, "strip");

    EXPECT_EQ(detect({250, 452}), (ScreenshotRect{240, 445, 30, 12}));
}

TEST_F(DetectorTest, ReadsChildrenPageByPageUntilAPageHoldsOneUnderThePointer) {
    // Only row 25 lies under the pointer: the first page of 24 yields nothing, the
    // second finds it, and no page after that is read.
    for (const int rows : {30, 60}) {
        SCOPED_TRACE(rows);
        const std::string list = "list" + std::to_string(rows);
        tree.add(list, "AXList", ScreenshotRect{550, 110, 200, 580}, "window").hidesChildrenFromHitTest = true;
        for (int index = 0; index < rows; ++index) {
            tree.add(list + "row" + std::to_string(index), "AXRow", ScreenshotRect{550, 680.0 - index * 9, 200, 9},
                     list);
        }
        const ScreenshotRect row25{550, 680.0 - 25 * 9, 200, 9};
        tree.calls.clear();

        EXPECT_EQ(detect({600, row25.midY()}), row25);
        EXPECT_EQ(tree.callCount("children"), 2);
        tree.node("window").children.pop_back();
    }
}

TEST_F(DetectorTest, StopsOnTheBudgetWithTheBestCandidateSoFar) {
    // The label is hit; its button would win, but there is no time left to reach it.
    const ScreenshotRect label{155, 155, 40, 20};
    tree.add("label", "AXStaticText", label, "button");
    tree.hitTestAnswers = {"label"};
    tree.latency = 0.03;
    const double start = clock.monotonicSeconds();

    EXPECT_EQ(detect(kOnButton), label);
    // The trust check, then the 120 ms budget and at most one call beyond it.
    EXPECT_LE(clock.monotonicSeconds() - start, 0.03 + 0.12 + 0.03 + 1e-9);
}

TEST_F(DetectorTest, GivesNothingWhenFindingTheApplicationSpentTheBudget) {
    tree.onCall = [this](const std::string& operation) {
        if (operation == "application") {
            clock.advance(0.12);
        }
    };

    EXPECT_EQ(detect(kOnButton), std::nullopt);
    EXPECT_EQ(tree.callCount("elementAt"), 0);
}

TEST_F(DetectorTest, TakesAnAncestorOnlyWhenItIsBigEnoughUnderThePointerAndSmallerThanTheWindow) {
    struct Case {
        const char* what;
        std::string role;
        ScreenshotRect frame;
        Point point;
        std::optional<ScreenshotRect> found;
    };
    for (const Case& test : {
             Case{"a plain button", "AXButton", {300, 300, 40, 20}, {310, 310}, ScreenshotRect{300, 300, 40, 20}},
             Case{"clipped by the window",
                  "AXButton",
                  {850, 300, 100, 20},
                  {860, 310},
                  ScreenshotRect{850, 300, 50, 20}},
             Case{"5 points high", "AXButton", {300, 300, 40, 5}, {310, 302}, std::nullopt},
             Case{"covering 95 % of the window", "AXButton", {100, 100, 800, 570}, {310, 310}, std::nullopt},
             Case{"not under the pointer", "AXButton", {300, 300, 40, 20}, {340, 310}, std::nullopt},
             Case{"3 points left inside the window", "AXButton", {897, 300, 40, 20}, {898, 310}, std::nullopt},
             Case{"without a role", "", {300, 300, 40, 20}, {310, 310}, std::nullopt},
             Case{"ignored", "AXMenuBar", {300, 300, 40, 20}, {310, 310}, std::nullopt},
         }) {
        SCOPED_TRACE(test.what);
        tree.add("probe", test.role, test.frame, "window").hidesChildrenFromHitTest = true;
        tree.hitTestAnswers = {"probe", "probe"};
        EXPECT_EQ(detect(test.point), test.found);
        tree.node("window").children.pop_back();
    }
}

TEST(AccessibilityUIElementDetection, DetectsOnAWorkerAndAnswersOnTheMainExecutor) {
    ManualClock clock;
    auto tree = std::make_shared<FakeAccessibilityTree>(clock);
    tree->applications[kProcess] = "app";
    tree->add("app", "AXApplication", std::nullopt, std::nullopt);
    tree->add("button", "AXButton", kButton, "app");
    auto executor = std::make_shared<ManualExecutor>();
    std::vector<std::function<void()>> workerJobs;
    AccessibilityUIElementDetection detection(tree, std::shared_ptr<const Clock>(tree, &clock), executor,
                                              [&](std::function<void()> job) { workerJobs.push_back(std::move(job)); });

    std::optional<std::optional<ScreenshotRect>> answer;
    detection.detect(UIElementDetectionRequest{kOnButton, kProcess, 900, kWindow, kScreen},
                     [&](std::optional<ScreenshotRect> element) { answer = element; });
    EXPECT_TRUE(tree->calls.empty());
    ASSERT_EQ(workerJobs.size(), 1u);

    workerJobs.front()();
    EXPECT_FALSE(answer);
    executor->drain();
    EXPECT_EQ(answer, std::optional(std::optional(kButton)));
}

} // namespace
} // namespace tavrilune
