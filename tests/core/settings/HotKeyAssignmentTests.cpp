#include "core/settings/HotKeyAssignment.h"

#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

constexpr std::uint32_t kCommand = HotKey::commandFlag;
constexpr std::uint32_t kOption = HotKey::optionFlag;

HotKeyAssignmentSet defaultSet() { return HotKeyAssignmentSet::from(AppSettings::defaults()); }

HotKeySlot quickAction(const HotKeyAssignmentSet& set, std::size_t index) {
    return HotKeySlot::quickAction(set.quickActions.at(index).id);
}

TEST(HotKeyAssignmentTests, SetComesFromTheSettingsSlotBySlot) {
    AppSettings settings = AppSettings::defaults();
    settings.favoriteHotKey = HotKey{3, kCommand};
    settings.nextScreenshotRegionHotKey = HotKey{48, 0};
    const HotKeyAssignmentSet set = HotKeyAssignmentSet::from(settings);
    EXPECT_EQ(set.history, HotKey::historyDefault());
    EXPECT_EQ(set.screenshot, HotKey::screenshotDefault());
    EXPECT_EQ(set.nextScreenshotRegion, (HotKey{48, 0}));
    EXPECT_EQ(set.favorite, (HotKey{3, kCommand}));
    EXPECT_EQ(set.quickActions, settings.quickActions);
}

TEST(HotKeyAssignmentTests, SlotsRunFromTheCaptureKeysThroughTheQuickActionsToTheFavourite) {
    const HotKeyAssignmentSet set = defaultSet();
    const std::vector<HotKeySlot> slots = set.allSlots();
    ASSERT_EQ(slots.size(), 9u + 15u + 1u);
    const std::vector<HotKeySlot> fixed{HotKeySlot::screenshot(),
                                        HotKeySlot::ocrScreenshot(),
                                        HotKeySlot::history(),
                                        HotKeySlot::todo(),
                                        HotKeySlot::collage(),
                                        HotKeySlot::pin(),
                                        HotKeySlot::copy(),
                                        HotKeySlot::previousScreenshotRegion(),
                                        HotKeySlot::nextScreenshotRegion()};
    EXPECT_EQ(std::vector<HotKeySlot>(slots.begin(), slots.begin() + 9), fixed);
    EXPECT_EQ(slots[9], quickAction(set, 0));
    EXPECT_EQ(slots[23], quickAction(set, 14));
    EXPECT_EQ(slots.back(), HotKeySlot::favorite());
}

TEST(HotKeyAssignmentTests, UnknownQuickActionReadsUnsetHasTheGenericTitleAndIgnoresWrites) {
    HotKeyAssignmentSet set = defaultSet();
    const HotKeySlot unknown = HotKeySlot::quickAction(*Uuid::fromString("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_EQ(set.hotKey(unknown), HotKey::unset());
    EXPECT_EQ(set.settingsTitle(unknown), "快速操作");
    set.set(HotKey{9, kCommand}, unknown);
    EXPECT_EQ(set, defaultSet());

    EXPECT_EQ(set.settingsTitle(quickAction(set, 0)), "粘贴 · 全部 · 第 1 项");
    EXPECT_EQ(set.settingsTitle(HotKeySlot::pin()), "贴图");
    EXPECT_EQ(set.hotKey(quickAction(set, 1)), (HotKey{19, kCommand}));
}

TEST(HotKeyAssignmentTests, ClearingStoresUnsetEvenInTheScreenshotSlot) {
    const HotKeyAssignmentSet set = defaultSet();
    const HotKeyAssignResult result =
        HotKeyAssignmentPolicy::assign(HotKey{HotKey::unsetKeyCode, kCommand}, HotKeySlot::screenshot(), set);
    HotKeyAssignmentSet expected = set;
    expected.screenshot = HotKey::unset();
    EXPECT_EQ(result, (HotKeyAssignResult{expected, {}, false, std::nullopt}));
}

TEST(HotKeyAssignmentTests, TakingTheScreenshotKeyIsRefusedWhateverItsExtraBits) {
    const HotKeyAssignmentSet set = defaultSet();
    // The stored screenshot key is option+S with the extra bit 0x800.
    for (const HotKeySlot& target : {HotKeySlot::history(), quickAction(set, 2), HotKeySlot::favorite()}) {
        const HotKeyAssignResult result = HotKeyAssignmentPolicy::assign(HotKey{1, kOption}, target, set);
        EXPECT_EQ(result, (HotKeyAssignResult{set, {}, true, HotKeySlot::screenshot()}));
    }
}

TEST(HotKeyAssignmentTests, ScreenshotSlotTakesAKeyFromEveryOtherHolder) {
    HotKeyAssignmentSet set = defaultSet();
    set.quickActions[12].hotKey = HotKey{31, kOption};
    const HotKeyAssignResult result =
        HotKeyAssignmentPolicy::assign(HotKey{31, kOption}, HotKeySlot::screenshot(), set);

    HotKeyAssignmentSet expected = set;
    expected.screenshot = HotKey{31, kOption};
    expected.ocrScreenshot = HotKey::unset();
    expected.quickActions[12].hotKey = HotKey::unset();
    EXPECT_EQ(result,
              (HotKeyAssignResult{expected, {HotKeySlot::ocrScreenshot(), quickAction(set, 12)}, false, std::nullopt}));
}

TEST(HotKeyAssignmentTests, AcceptedKeyKeepsItsBitsAndClearsOtherHoldersInSlotOrder) {
    HotKeyAssignmentSet set = defaultSet();
    set.quickActions[10].hotKey = HotKey{35, kCommand};
    const HotKey combination{35, kCommand | 0x800};
    const HotKeyAssignResult result = HotKeyAssignmentPolicy::assign(combination, HotKeySlot::history(), set);

    HotKeyAssignmentSet expected = set;
    expected.history = combination;
    expected.pin = HotKey::unset();
    expected.quickActions[10].hotKey = HotKey::unset();
    EXPECT_EQ(result, (HotKeyAssignResult{expected, {HotKeySlot::pin(), quickAction(set, 10)}, false, std::nullopt}));
}

TEST(HotKeyAssignmentTests, AssigningASlotItsOwnKeyChangesNothing) {
    const HotKeyAssignmentSet set = defaultSet();
    for (const HotKeySlot& slot : {HotKeySlot::history(), HotKeySlot::screenshot(), quickAction(set, 0)}) {
        const HotKeyAssignResult result = HotKeyAssignmentPolicy::assign(set.hotKey(slot), slot, set);
        EXPECT_EQ(result, (HotKeyAssignResult{set, {}, false, std::nullopt}));
    }
}

TEST(HotKeyAssignmentTests, SanitizingDefaultsClearsNothing) {
    const HotKeyAssignmentPolicy::SanitizedAssignment result = HotKeyAssignmentPolicy::sanitizeLoaded(defaultSet());
    EXPECT_EQ(result.set, defaultSet());
    EXPECT_TRUE(result.cleared.empty());
}

TEST(HotKeyAssignmentTests, SanitizingKeepsTheEarliestHolderAndClearsTheRestInOrder) {
    HotKeyAssignmentSet set = defaultSet();
    // All share the screenshot key under the modifier mask; only history's bits are equal.
    set.favorite = HotKey{1, kOption};
    set.history = HotKey{1, kOption | 0x800};
    set.pin = HotKey{1, kOption | 0x100};
    // Two bindings with one key.
    set.quickActions[3].hotKey = HotKey{40, kCommand};
    set.quickActions[7].hotKey = HotKey{40, kCommand};

    const HotKeyAssignmentPolicy::SanitizedAssignment result = HotKeyAssignmentPolicy::sanitizeLoaded(set);

    HotKeyAssignmentSet expected = set;
    expected.history = HotKey::unset();
    expected.pin = HotKey::unset();
    expected.quickActions[7].hotKey = HotKey::unset();
    expected.favorite = HotKey::unset();
    EXPECT_EQ(result.set, expected);
    EXPECT_EQ(result.cleared, (std::vector<HotKeySlot>{HotKeySlot::history(), HotKeySlot::pin(), quickAction(set, 7),
                                                       HotKeySlot::favorite()}));
}

TEST(HotKeyAssignmentTests, SanitizingClearsTheFavouriteBehindAQuickAction) {
    HotKeyAssignmentSet set = defaultSet();
    set.quickActions[14].hotKey = set.favorite;
    const HotKeyAssignmentPolicy::SanitizedAssignment result = HotKeyAssignmentPolicy::sanitizeLoaded(set);
    EXPECT_EQ(result.set.quickActions[14].hotKey, HotKey::favoriteDefault());
    EXPECT_EQ(result.set.favorite, HotKey::unset());
    EXPECT_EQ(result.cleared, (std::vector<HotKeySlot>{HotKeySlot::favorite()}));
}

} // namespace
} // namespace tavrilune
