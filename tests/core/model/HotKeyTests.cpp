#include "core/model/HotKey.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

constexpr std::uint32_t kCapsLock = 0x10000;
constexpr HotKey optionVStored{9, 0x80800};
constexpr HotKey optionVPlain{9, 0x80000};

TEST(HotKeyTest, EqualityIsUnmaskedButConflictIsMasked) {
    EXPECT_NE(optionVStored, optionVPlain);
    EXPECT_TRUE(optionVStored.conflicts(optionVPlain));
    EXPECT_TRUE(optionVPlain.conflicts(optionVStored));
    EXPECT_FALSE(HotKeyConflictPolicy::areDistinct({optionVStored, optionVPlain}));
    EXPECT_TRUE(optionVStored.conflicts(optionVStored));
    EXPECT_FALSE(HotKey::unset().conflicts(HotKey::unset()));
    EXPECT_FALSE(HotKey::unset().conflicts(HotKey{HotKey::unsetKeyCode, 0x80000}));
    EXPECT_FALSE(HotKey::collageDefault().conflicts(HotKey::pinDefault()));
    EXPECT_FALSE(optionVStored.conflicts(HotKey{9, 0x80000 | HotKey::shiftFlag}));
}

TEST(HotKeyTest, MatchesMasksBothSides) {
    struct Case {
        const char* name;
        HotKey hotKey;
        std::uint16_t keyCode;
        std::uint64_t eventFlags;
        bool expected;
    };
    const Case cases[] = {
        {"option with caps lock", HotKey::historyDefault(), 9, 0x80000 | kCapsLock, true},
        {"option, caps lock and shift", HotKey::historyDefault(), 9, 0x80000 | kCapsLock | 0x20000, false},
        {"stored bit absent from event", HotKey::historyDefault(), 9, 0x80000, true},
        {"event bits beyond 32", HotKey::historyDefault(), 9, 0x80000 | (std::uint64_t{1} << 40), true},
        {"other key", HotKey::historyDefault(), 8, 0x80000, false},
        {"no modifier wanted, function bit held", HotKey::previousScreenshotRegionDefault(), 43, 0x800000, true},
        {"no modifier wanted, command held", HotKey::previousScreenshotRegionDefault(), 43, 0x100000, false},
        {"key code 0xFFFF is an ordinary key", HotKey{0xFFFF, 0}, 0xFFFF, 0, true},
        {"unset never matches its own code", HotKey::unset(), 0xFFFF, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.hotKey.matches(c.keyCode, c.eventFlags), c.expected) << c.name;
    }
}

TEST(HotKeyTest, AssignmentAndFunctionKeys) {
    EXPECT_FALSE(HotKey::unset().isAssigned());
    EXPECT_FALSE((HotKey{HotKey::unsetKeyCode, 0x100000}).isAssigned());
    EXPECT_TRUE((HotKey{0, 0}).isAssigned());
    EXPECT_EQ(HotKey::historyDefault().normalizedModifierFlags(), 0x80000u);
    EXPECT_EQ(HotKey::functionKeyCodes().front(), 122u);
    EXPECT_EQ(HotKey::functionKeyCodes().back(), 90u);
    EXPECT_TRUE(HotKey::isFunctionKey(64));
    EXPECT_FALSE(HotKey::isFunctionKey(9));
}

TEST(HotKeyTest, DefaultsAreDistinct) {
    EXPECT_TRUE(HotKeyConflictPolicy::areDistinct(
        {HotKey::historyDefault(), HotKey::todoDefault(), HotKey::collageDefault(), HotKey::screenshotDefault(),
         HotKey::ocrScreenshotDefault(), HotKey::pinDefault(), HotKey::copyDefault(), HotKey::favoriteDefault(),
         HotKey::previousScreenshotRegionDefault(), HotKey::nextScreenshotRegionDefault()}));
    EXPECT_TRUE(HotKeyConflictPolicy::areDistinct({HotKey::unset(), HotKey::unset()}));
    EXPECT_TRUE(HotKeyConflictPolicy::areDistinct({}));
    EXPECT_FALSE(HotKeyConflictPolicy::areDistinct({HotKey::copyDefault(), HotKey::unset(), HotKey{8, 0x100800}}));
}

TEST(HotKeyTest, LegacyItemKeysNormaliseToFive) {
    const HotKey a{0, 0x20000};
    const HotKey b{1, 0x20000};
    const auto defaults = HotKey::historyItemDefaults();
    ASSERT_EQ(defaults.size(), 5u);
    EXPECT_EQ(defaults[4], (HotKey{23, 0x100000}));
    EXPECT_EQ(HotKey::normalizedHistoryItemHotKeys({}), defaults);
    EXPECT_EQ(HotKey::normalizedHistoryItemHotKeys({a, b}),
              (std::vector<HotKey>{a, b, HotKey{20, 0x100000}, HotKey{21, 0x100000}, HotKey{23, 0x100000}}));
    const std::vector<HotKey> seven{a, b, a, b, a, b, a};
    EXPECT_EQ(HotKey::normalizedHistoryItemHotKeys(seven), (std::vector<HotKey>{a, b, a, b, a}));
    EXPECT_EQ(HotKey::normalizedFavoriteItemHotKeys({a}),
              (std::vector<HotKey>{a, HotKey::unset(), HotKey::unset(), HotKey::unset(), HotKey::unset()}));
    EXPECT_EQ(HotKey::normalizedFavoriteItemHotKeys(seven).size(), 5u);
}

TEST(HotKeyJson, RoundTripsAndRefusesDefects) {
    EXPECT_EQ(Json::write(toJson(HotKey::unset())), R"({"keyCode":4294967295,"modifierFlags":0})");
    EXPECT_EQ(fromJson<HotKey>(toJson(HotKey::historyDefault())), HotKey::historyDefault());
    EXPECT_EQ(fromJson<HotKey>(Json::parse(R"({"modifierFlags":1048576,"keyCode":8,"x":1})")), HotKey::copyDefault());
    for (const char* text :
         {R"({"keyCode":9})", R"({"modifierFlags":0})", R"({"keyCode":null,"modifierFlags":0})",
          R"({"keyCode":4294967296,"modifierFlags":0})", R"({"keyCode":-1,"modifierFlags":0})",
          R"({"keyCode":9,"modifierFlags":1.5})", R"({"keyCode":"9","modifierFlags":0})", R"([9,0])"}) {
        EXPECT_THROW(fromJson<HotKey>(Json::parse(text)), JsonDecodingError) << text;
    }
}

TEST(HotKeySlotTest, TitlesProtectionAndEquality) {
    const Uuid one = *Uuid::fromString("00000000-0000-0000-0000-000000000001");
    const Uuid two = *Uuid::fromString("00000000-0000-0000-0000-000000000002");
    EXPECT_EQ(HotKeySlot::quickAction(one), HotKeySlot::quickAction(one));
    EXPECT_NE(HotKeySlot::quickAction(one), HotKeySlot::quickAction(two));
    EXPECT_NE(HotKeySlot::quickAction(Uuid{}), HotKeySlot::history());
    EXPECT_EQ(HotKeySlot::quickAction(two).quickActionID(), two);
    EXPECT_EQ(HotKeySlot::pin().quickActionID(), std::nullopt);

    const std::pair<HotKeySlot, std::string_view> titles[] = {
        {HotKeySlot::quickAction(one), "快速操作"},
        {HotKeySlot::history(), "历史"},
        {HotKeySlot::todo(), "待办"},
        {HotKeySlot::collage(), "拼图"},
        {HotKeySlot::screenshot(), "截图"},
        {HotKeySlot::ocrScreenshot(), "截图 OCR"},
        {HotKeySlot::pin(), "贴图"},
        {HotKeySlot::copy(), "复制"},
        {HotKeySlot::previousScreenshotRegion(), "上一截图区域"},
        {HotKeySlot::nextScreenshotRegion(), "下一截图区域"},
        {HotKeySlot::favorite(), "收藏\xEF\xBC\x8F取消收藏"},
    };
    for (const auto& [slot, title] : titles) {
        EXPECT_EQ(slot.settingsTitle(), title);
        EXPECT_EQ(slot.isProtected(), slot == HotKeySlot::screenshot()) << title;
    }
}

} // namespace
} // namespace tavrilune
