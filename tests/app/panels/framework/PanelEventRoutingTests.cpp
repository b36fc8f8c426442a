#include "app/panels/framework/PanelEventRouting.h"

#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/panels/framework/PanelVisibilityState.h"

namespace tavrilune {
namespace {

using ::testing::ElementsAre;

struct Window {
    int tag = 0;
};

using Panel = PanelEventRouting::PanelWindow<Window>;

TEST(PanelEventRoutingTest, AcceptsOnlyEventsOfItsOwnFreeWindow) {
    const Window panel{1};
    const Window other{2};
    // Equal contents, different window: identity decides.
    const Window twin{1};
    struct Case {
        const char* name;
        const Window* eventWindow;
        Panel window;
        const Window* modal;
        bool expected;
    };
    const Case cases[] = {
        {"own visible window", &panel, {&panel, true, false}, nullptr, true},
        {"no window", &panel, {nullptr, true, false}, nullptr, false},
        {"hidden window", &panel, {&panel, false, false}, nullptr, false},
        {"event without window", nullptr, {&panel, true, false}, nullptr, false},
        {"another panel's event", &other, {&panel, true, false}, nullptr, false},
        {"an equal but different window", &twin, {&panel, true, false}, nullptr, false},
        {"sheet attached", &panel, {&panel, true, true}, nullptr, false},
        {"another window is modal", &panel, {&panel, true, false}, &other, false},
        {"the panel is the modal window", &panel, {&panel, true, false}, &panel, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PanelEventRouting::accepts(c.eventWindow, c.window, c.modal), c.expected) << c.name;
    }
}

TEST(PanelEventRoutingTest, TextInputAnywhereAboveTheHitItem) {
    struct Node {
        const Node* parent;
        bool isTextInput;
    };
    const Node root{nullptr, false};
    const Node field{&root, true};
    const Node fieldEditor{&field, false};
    const Node button{&root, false};
    const auto parentOf = [](const Node* node) { return node->parent; };
    const auto isText = [](const Node* node) { return node->isTextInput; };

    EXPECT_TRUE(PanelEventRouting::isOverTextInput(&field, parentOf, isText));
    EXPECT_TRUE(PanelEventRouting::isOverTextInput(&fieldEditor, parentOf, isText));
    EXPECT_FALSE(PanelEventRouting::isOverTextInput(&button, parentOf, isText));
    EXPECT_FALSE(PanelEventRouting::isOverTextInput<Node>(nullptr, parentOf, isText));
}

TEST(PanelEventRoutingTest, KeyMonitorHandsOnlyItsWindowsKeysToThePanel) {
    const Window panel{1};
    const Window other{2};
    std::vector<std::uint32_t> seen;
    PanelKeyMonitor<Window> monitor([&seen](const KeyEvent& event) {
        seen.push_back(event.keyCode);
        return event.keyCode == 53;
    });
    const Panel visible{&panel, true, false};
    const KeyEvent escape{53, 0, "\x1b", false};
    const KeyEvent letter{40, 0, "k", false};

    EXPECT_TRUE(monitor.keyDown(escape, &panel, visible, true, nullptr));
    EXPECT_FALSE(monitor.keyDown(letter, &panel, visible, true, nullptr)) << "unhandled keys go on";
    EXPECT_FALSE(monitor.keyDown(escape, &other, visible, true, nullptr));
    EXPECT_FALSE(monitor.keyDown(escape, &panel, visible, false, nullptr)) << "not the key window";
    EXPECT_FALSE(monitor.keyDown(escape, &panel, Panel{}, true, nullptr)) << "no window";
    EXPECT_THAT(seen, ElementsAre(53u, 40u));

    monitor.setOnKeyDown({});
    EXPECT_FALSE(monitor.keyDown(escape, &panel, visible, true, nullptr));
}

TEST(PanelVisibilityStateTest, StartsHiddenAndSignalsOnlyChanges) {
    PanelVisibilityState state;
    std::vector<bool> changes;
    QObject::connect(&state, &PanelVisibilityState::isVisibleChanged, [&changes](bool v) { changes.push_back(v); });
    EXPECT_FALSE(state.isVisible());
    state.setVisible(true);
    state.setVisible(true);
    state.setVisible(false);
    EXPECT_THAT(changes, ElementsAre(true, false));
}

} // namespace
} // namespace tavrilune
