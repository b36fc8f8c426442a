#include "app/capture/ScreenshotWindowCandidates.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

constexpr std::int32_t kOwnProcess = 4242;
// The captured screen: 1440 × 900 points at the origin; a second screen sits to its right.
const PanelScreenFrame kScreen{0, 0, 1440, 900};

OnScreenWindow window(std::int32_t process, PanelScreenFrame frame, bool ordinary = true) {
    return OnScreenWindow{1, process, ordinary, frame};
}

TEST(ScreenshotWindowCandidates, KeepsOrdinaryWindowsOfOthersThatShowEnoughOfThemselves) {
    struct Case {
        const char* what;
        OnScreenWindow window;
        std::optional<ScreenshotRect> candidate;
    };
    for (const Case& test : {
             Case{"our own window", window(kOwnProcess, {100, 100, 400, 300}), std::nullopt},
             Case{"an owner nobody could tell", window(0, {100, 100, 400, 300}), ScreenshotRect{100, 100, 400, 300}},
             Case{"a dock or a window kept above", window(7, {100, 100, 400, 300}, false), std::nullopt},
             Case{"39.9 points wide", window(7, {100, 100, 39.9, 500}), std::nullopt},
             Case{"40 × 40 fully on screen", window(7, {100, 100, 40, 40}), ScreenshotRect{100, 100, 40, 40}},
             Case{"100 × 15 on screen", window(7, {1340, 885, 100, 100}), std::nullopt},
             Case{"100 × 16 on screen, clipped", window(7, {1340, 884, 100, 100}), ScreenshotRect{1340, 884, 100, 16}},
             Case{"on the other screen", window(7, {1500, 100, 400, 300}), std::nullopt},
             Case{"touching the screen's edge only", window(7, {1440, 100, 400, 300}), std::nullopt},
         }) {
        SCOPED_TRACE(test.what);
        const auto candidates = collectWindowCandidates(std::vector{test.window}, kOwnProcess, kScreen);
        if (test.candidate) {
            ASSERT_EQ(candidates.size(), 1u);
            EXPECT_EQ(candidates[0], (ScreenshotWindowCandidate{*test.candidate, test.window.processIdentifier}));
        } else {
            EXPECT_TRUE(candidates.empty());
        }
    }
}

TEST(ScreenshotWindowCandidates, KeepTheListsFrontToBackOrderAndGiveNoneWithoutAList) {
    const std::vector<OnScreenWindow> windows{window(3, {0, 0, 500, 500}), window(kOwnProcess, {0, 0, 800, 800}),
                                              window(9, {200, 200, 500, 500})};
    const auto candidates = collectWindowCandidates(windows, kOwnProcess, kScreen);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].processID, 3);
    EXPECT_EQ(candidates[1].processID, 9);
    EXPECT_TRUE(collectWindowCandidates(std::nullopt, kOwnProcess, kScreen).empty());
}

} // namespace
} // namespace tavrilune
