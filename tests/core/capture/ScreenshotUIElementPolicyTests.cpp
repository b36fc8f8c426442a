#include "core/capture/ScreenshotUIElementPolicy.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

namespace Policy = ScreenshotUIElementPolicy;
using Policy::Candidate;
using Element = ScreenshotUIElementDescent::Element<int>;

Candidate candidate(std::string role, double x = 0) { return Candidate{ScreenshotRect{x, 0, 10, 10}, std::move(role)}; }

TEST(ScreenshotUIElementPolicy, PicksPreferredThenPlainThenContainerThenFirst) {
    const struct {
        std::vector<std::string> roles;
        std::optional<std::size_t> expected;
    } cases[] = {
        {{"AXGroup", "AXButton"}, 1},
        {{"AXStaticText", "AXGroup"}, 1},
        {{"AXStaticText", "AXStaticText"}, 0},
        {{"AXGroup", "AXUnknownRole"}, 1},
        {{"AXGroup", ""}, 1},
        {{"AXToolbar", "AXStaticText", "AXCell", "AXTextArea"}, 2},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.roles));
        std::vector<Candidate> candidates;
        for (std::size_t i = 0; i < c.roles.size(); ++i) {
            candidates.push_back(candidate(c.roles[i], static_cast<double>(i)));
        }
        const auto picked = Policy::pickBestCandidate(candidates);
        if (!c.expected) {
            EXPECT_FALSE(picked);
            continue;
        }
        EXPECT_EQ(picked, candidates[*c.expected].rect);
    }
}

TEST(ScreenshotUIElementPolicy, RoleSetsAreExactAndTheToolbarIsNoDescentRoot) {
    EXPECT_TRUE(Policy::isPreferredRole("AXCell"));
    EXPECT_FALSE(Policy::isPreferredRole("axbutton"));
    EXPECT_TRUE(Policy::isContainerRole("AXToolbar"));
    EXPECT_FALSE(Policy::shouldDescend("AXToolbar"));
    EXPECT_TRUE(Policy::shouldDescend("AXColumn"));
    EXPECT_TRUE(Policy::isIgnoredRole("AXDockItem"));
    EXPECT_TRUE(Policy::isLeafTextRole("AXStaticText"));
    EXPECT_FALSE(Policy::isLeafTextRole(""));
}

TEST(ScreenshotUIElementPolicy, LimitsHoldAtTheirBoundaries) {
    std::vector<Candidate> list(31, candidate("AXButton"));
    list = Policy::appendingCandidate(std::move(list), candidate("AXLink"));
    ASSERT_EQ(list.size(), 32u);
    EXPECT_EQ(list.back().role, "AXLink");
    list = Policy::appendingCandidate(std::move(list), candidate("AXTab"));
    EXPECT_EQ(list.size(), 32u);
    EXPECT_EQ(list.back().role, "AXLink");

    const ScreenshotRect window{0, 0, 100, 100};
    EXPECT_TRUE(Policy::isWindowSized({0, 0, 92, 100}, window));
    EXPECT_FALSE(Policy::isWindowSized({0, 0, 91, 100}, window));
    EXPECT_TRUE(Policy::isWindowSized({0, 0, 1, 1}, {0, 0, 0, 100}));
    EXPECT_TRUE(Policy::isWindowSized({0, 0, -92, 100}, window));

    EXPECT_TRUE(Policy::hasRemainingBudget(119'999'999));
    EXPECT_FALSE(Policy::hasRemainingBudget(120'000'000));
}

TEST(ScreenshotAXHostProcess, HostIsTheAppBundleBeforeTheFrameworksFolder) {
    using ScreenshotAXHostProcess::hostBundlePath;
    EXPECT_EQ(hostBundlePath("/Applications/Editor.app/Contents/Frameworks/Editor Helper.app"),
              "/Applications/Editor.app");
    EXPECT_EQ(hostBundlePath("/Applications/Editor.app/Contents/MacOS/Editor"), std::nullopt);
    EXPECT_EQ(hostBundlePath("/opt/tools/Contents/Frameworks/x"), std::nullopt);
}

// A fake accessibility tree: children by parent id, every element 20 × 20 at the
// pointer unless placed elsewhere, inside a 1000 × 1000 window.
struct FakeTree {
    std::map<int, std::vector<Element>> children;
    std::vector<int> asked;
    int budgetCalls = 0;
    int budgetLimit = 1'000'000;
    // Children made up for elements without listed ones, each with a new id.
    int generatedChildren = 0;
    int nextGeneratedID = 10'000;

    static Element at(int id, std::string role) { return Element{id, std::move(role), ScreenshotRect{0, 0, 20, 20}}; }

    std::vector<Candidate> collect(const Element& root) {
        return ScreenshotUIElementDescent::collect(
            root.id, root.role, root.rect, 5.0, 5.0, ScreenshotRect{0, 0, 1000, 1000},
            [this] { return ++budgetCalls <= budgetLimit; },
            [this](int id) {
                asked.push_back(id);
                const auto found = children.find(id);
                if (found != children.end()) {
                    return found->second;
                }
                std::vector<Element> made;
                for (int i = 0; i < generatedChildren; ++i) {
                    made.push_back(at(nextGeneratedID++, "AXGroup"));
                }
                return made;
            });
    }
};

TEST(ScreenshotUIElementDescent, RootOffThePointerVisitsOnlyItself) {
    FakeTree tree;
    tree.children[1] = {FakeTree::at(2, "AXButton")};
    const auto found = tree.collect(Element{1, "AXGroup", ScreenshotRect{100, 100, 20, 20}});
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(tree.asked.empty());
}

TEST(ScreenshotUIElementDescent, PreferredElementsAreNotSearchedButContainersAre) {
    FakeTree tree;
    tree.children[1] = {FakeTree::at(2, "AXButton"), FakeTree::at(3, "AXGroup")};
    tree.children[2] = {FakeTree::at(20, "AXImage")};
    tree.children[3] = {FakeTree::at(30, "AXStaticText"), Element{31, "AXLink", {500, 500, 20, 20}},
                        Element{32, "AXCell", {0, 0, 5.5, 20}}, FakeTree::at(33, "AXWindow")};
    const auto found = tree.collect(FakeTree::at(1, "AXGroup"));

    EXPECT_EQ(tree.asked, (std::vector<int>{1, 3, 30, 33}));
    std::vector<std::string> roles;
    for (const Candidate& c : found) {
        roles.push_back(c.role);
    }
    // The link is off the pointer, the cell too narrow, the window role ignored.
    EXPECT_EQ(roles, (std::vector<std::string>{"AXGroup", "AXButton", "AXGroup", "AXStaticText"}));
}

TEST(ScreenshotUIElementDescent, WindowSizedRootIsNoCandidateButIsDescended) {
    FakeTree tree;
    tree.children[1] = {FakeTree::at(2, "AXButton")};
    const auto found = tree.collect(Element{1, "AXWebArea", ScreenshotRect{0, 0, 1000, 1000}});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].role, "AXButton");
}

TEST(ScreenshotUIElementDescent, DepthTenIsACandidateButNotDescended) {
    FakeTree tree;
    for (int id = 0; id < 11; ++id) {
        tree.children[id] = {FakeTree::at(id + 1, "AXGroup")};
    }
    const auto found = tree.collect(FakeTree::at(0, "AXGroup"));
    EXPECT_EQ(found.size(), 11u); // depths 0 to 10
    EXPECT_EQ(tree.asked.size(), 10u);
    EXPECT_EQ(tree.asked.back(), 9);
}

TEST(ScreenshotUIElementDescent, CapsChildrenNodesAndCandidates) {
    FakeTree tree;
    for (int id = 100; id < 130; ++id) {
        tree.children[1].push_back(FakeTree::at(id, "AXButton"));
    }
    EXPECT_EQ(tree.collect(FakeTree::at(1, "AXGroup")).size(), 25u); // the root and 24 children

    // Every group holds 24 more groups: the walk goes down to depth 10, then along the
    // siblings there, and stops at 32 visits, every one of them a candidate.
    FakeTree endless;
    endless.generatedChildren = 24;
    EXPECT_EQ(endless.collect(FakeTree::at(0, "AXGroup")).size(), 32u);
    EXPECT_EQ(endless.asked.size(), 10u);
}

TEST(ScreenshotUIElementDescent, StopsWhenTheBudgetRunsOut) {
    FakeTree tree;
    for (int id = 100; id < 110; ++id) {
        tree.children[1].push_back(FakeTree::at(id, "AXButton"));
    }
    tree.budgetLimit = 0;
    EXPECT_TRUE(tree.collect(FakeTree::at(1, "AXGroup")).empty());

    // The root takes two answers and each child three (its visit, its descent check and
    // the check after it): the sixth admits the second child, whose descent check fails.
    tree.budgetCalls = 0;
    tree.budgetLimit = 6;
    EXPECT_EQ(tree.collect(FakeTree::at(1, "AXGroup")).size(), 3u);
}

} // namespace
} // namespace tavrilune
