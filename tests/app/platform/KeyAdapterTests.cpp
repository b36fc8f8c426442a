#include "app/platform/KeyAdapter.h"

#include <linux/input-event-codes.h>

#include <set>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

// Each stored key code beside the Linux input code of the key at the same place; the X
// keycode is the input code + 8.
struct KeyPosition {
    std::uint32_t keyCode;
    int inputCode;
};

constexpr KeyPosition positions[] = {
    {0, KEY_A},           {11, KEY_B},         {8, KEY_C},          {2, KEY_D},           {14, KEY_E},
    {3, KEY_F},           {5, KEY_G},          {4, KEY_H},          {34, KEY_I},          {38, KEY_J},
    {40, KEY_K},          {37, KEY_L},         {46, KEY_M},         {45, KEY_N},          {31, KEY_O},
    {35, KEY_P},          {12, KEY_Q},         {15, KEY_R},         {1, KEY_S},           {17, KEY_T},
    {32, KEY_U},          {9, KEY_V},          {13, KEY_W},         {7, KEY_X},           {16, KEY_Y},
    {6, KEY_Z},           {29, KEY_0},         {18, KEY_1},         {19, KEY_2},          {20, KEY_3},
    {21, KEY_4},          {23, KEY_5},         {22, KEY_6},         {26, KEY_7},          {28, KEY_8},
    {25, KEY_9},          {24, KEY_EQUAL},     {27, KEY_MINUS},     {30, KEY_RIGHTBRACE}, {33, KEY_LEFTBRACE},
    {39, KEY_APOSTROPHE}, {41, KEY_SEMICOLON}, {42, KEY_BACKSLASH}, {43, KEY_COMMA},      {44, KEY_SLASH},
    {47, KEY_DOT},        {50, KEY_GRAVE},     {36, KEY_ENTER},     {48, KEY_TAB},        {49, KEY_SPACE},
    {51, KEY_BACKSPACE},  {53, KEY_ESC},       {117, KEY_DELETE},   {115, KEY_HOME},      {119, KEY_END},
    {116, KEY_PAGEUP},    {121, KEY_PAGEDOWN}, {123, KEY_LEFT},     {124, KEY_RIGHT},     {125, KEY_DOWN},
    {126, KEY_UP},        {76, KEY_KPENTER},   {122, KEY_F1},       {120, KEY_F2},        {99, KEY_F3},
    {118, KEY_F4},        {96, KEY_F5},        {97, KEY_F6},        {98, KEY_F7},         {100, KEY_F8},
    {101, KEY_F9},        {109, KEY_F10},      {103, KEY_F11},      {111, KEY_F12},       {105, KEY_F13},
    {107, KEY_F14},       {113, KEY_F15},      {106, KEY_F16},      {64, KEY_F17},        {79, KEY_F18},
    {80, KEY_F19},        {90, KEY_F20},       {56, KEY_LEFTSHIFT}, {60, KEY_RIGHTSHIFT},
};

TEST(KeyAdapterTest, EveryListedKeyRoundTripsByPosition) {
    for (const auto& position : positions) {
        const auto xKeycode = KeyAdapter::XKeycode{static_cast<std::uint8_t>(position.inputCode + 8)};
        EXPECT_EQ(KeyAdapter::xKeycode(position.keyCode), xKeycode) << position.keyCode;
        EXPECT_EQ(KeyAdapter::keyCode(xKeycode), position.keyCode) << position.keyCode;
    }
}

TEST(KeyAdapterTest, KeysOutsideTheTableHaveNoCounterpart) {
    std::set<std::uint32_t> listed;
    for (const auto& position : positions) {
        listed.insert(position.keyCode);
    }
    for (std::uint32_t code = 0; code < 256; ++code) {
        if (!listed.count(code)) {
            EXPECT_EQ(KeyAdapter::xKeycode(code), std::nullopt) << code;
        }
    }
    EXPECT_EQ(KeyAdapter::xKeycode(HotKey::unsetKeyCode), std::nullopt);
    EXPECT_EQ(KeyAdapter::keyCode(KeyAdapter::XKeycode{KEY_LEFTCTRL + 8}), std::nullopt);
    EXPECT_EQ(KeyAdapter::keyCode(KeyAdapter::XKeycode{KEY_KP5 + 8}), std::nullopt);
    EXPECT_EQ(KeyAdapter::keyCode(KeyAdapter::XKeycode{0}), std::nullopt);
}

// The same number names different keys on the two sides.
TEST(KeyAdapterTest, SixtyIsThePeriodKeyOnXAndTheRightShiftWhenStored) {
    EXPECT_EQ(KeyAdapter::keyCode(KeyAdapter::XKeycode{60}), 47u);
    EXPECT_EQ(KeyAdapter::xKeycode(60), KeyAdapter::XKeycode{62});
}

TEST(KeyAdapterTest, ModifiersMapCommandToCtrlOptionToAltControlToSuper) {
    struct Case {
        std::uint32_t flags;
        std::uint16_t xMask;
    };
    const Case cases[] = {
        {HotKey::commandFlag, 0x04}, {HotKey::optionFlag, 0x08}, {HotKey::controlFlag, 0x40},
        {HotKey::shiftFlag, 0x01},   {0x1E0000, 0x4D},           {0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyAdapter::xModifiers(c.flags), c.xMask) << c.flags;
        EXPECT_EQ(KeyAdapter::modifierFlags(c.xMask), c.flags) << c.flags;
    }
    // The stored 0x800 and caps-lock bits do not reach X; lock, Num Lock (Mod2) and
    // mouse buttons do not come back.
    EXPECT_EQ(KeyAdapter::xModifiers(0x80800 | 0x10000), 0x08);
    EXPECT_EQ(KeyAdapter::modifierFlags(0x08 | 0x02 | 0x10 | 0x100), HotKey::optionFlag);
}

TEST(KeyAdapterTest, DisplayTextUsesLinuxNamesInCtrlAltShiftSuperOrder) {
    struct Case {
        HotKey hotKey;
        const char* expected;
    };
    const Case cases[] = {
        {HotKey{40, 0x120000}, "Ctrl+Shift+K"},
        {HotKey::historyDefault(), "Alt+V"},
        {HotKey{0, 0x1E0000}, "Ctrl+Alt+Shift+Super+A"},
        {HotKey{96, 0}, "F5"},
        {HotKey{49, 0x40000}, "Super+键49"},
        {HotKey{49, 0}, "键49"},
        {HotKey::unset(), "未设置"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyAdapter::displayText(c.hotKey), c.expected) << c.expected;
    }
}

} // namespace
} // namespace tavrilune
