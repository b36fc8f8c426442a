#include "core/model/HotKeyDisplay.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

TEST(HotKeyDisplayTest, LinuxModifierNamesInFixedOrderThenKeyName) {
    struct Case {
        HotKey hotKey;
        const char* expected;
    };
    const Case cases[] = {
        {HotKey::historyDefault(), "Alt+V"},
        {HotKey{18, 0x100000}, "Ctrl+1"},
        {HotKey{122, 0}, "F1"},
        {HotKey{90, 0}, "F20"},
        {HotKey{40, 0x120000}, "Ctrl+Shift+K"},
        {HotKey{0, 0x1E0000}, "Ctrl+Alt+Shift+Super+A"},
        // Caps lock and the stored 0x800 bit never show.
        {HotKey{9, 0x10800}, "V"},
        {HotKey{49, 0}, "键49"},
        {HotKey{24, 0}, "键24"},
        {HotKey{43, 0}, ","},
        {HotKey::unset(), "未设置"},
        {HotKey{HotKey::unsetKeyCode, 0x100000}, "未设置"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(displayString(c.hotKey), c.expected) << c.expected;
    }
}

TEST(HotKeyDisplayTest, DiagnosticTokenKeepsRawFlagsInLowerCaseHex) {
    EXPECT_EQ(diagnosticToken(HotKey::historyDefault()), "Alt+V key=9 mods=0x80800");
    EXPECT_EQ(diagnosticToken(HotKey::unset()), "未设置 key=4294967295 mods=0x0");
    EXPECT_EQ(diagnosticToken(HotKey{40, 0x12abcd}), "Ctrl+Shift+K key=40 mods=0x12abcd");
}

TEST(HotKeyDisplayTest, PunctuationIsExactlyTheElevenKeys) {
    int count = 0;
    for (std::uint32_t code = 0; code < 0x10000; ++code) {
        count += KeyCodeNames::isPunctuation(static_cast<std::uint16_t>(code)) ? 1 : 0;
    }
    EXPECT_EQ(count, 11);
    for (const std::uint16_t code : {24, 27, 30, 33, 39, 41, 42, 43, 44, 47, 50}) {
        EXPECT_TRUE(KeyCodeNames::isPunctuation(code)) << code;
    }
}

} // namespace
} // namespace tavrilune
