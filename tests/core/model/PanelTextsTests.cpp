#include "core/model/PanelTexts.h"
#include "tests/support/ClipboardRecordFixture.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

ClipboardRecord record(ClipboardKind kind, std::string preview, std::optional<std::string> text) {
    return testing::recordFixture(Uuid{}, kind, std::move(preview), std::move(text));
}

TEST(PanelTextsTest, CharacterCountByKind) {
    EXPECT_EQ(panelCharacterCountText(record(ClipboardKind::text, "123456789012", std::nullopt)), "12 个字符");
    // An emoji of several code points is one character; a present empty text is zero.
    EXPECT_EQ(panelCharacterCountText(record(ClipboardKind::text, "preview", "a👨‍👩‍👧b")), "3 个字符");
    EXPECT_EQ(panelCharacterCountText(record(ClipboardKind::link, "preview", "")), "0 个字符");
    EXPECT_EQ(panelCharacterCountText(record(ClipboardKind::image, "图片", "ignored")), "图片");
    EXPECT_EQ(panelCharacterCountText(record(ClipboardKind::file, "a", "/tmp/a\n\n/tmp/b")), "2 个项目");
    EXPECT_EQ(panelCharacterCountText(record(ClipboardKind::file, "a", "/tmp/a\n")), "1 个项目");
    EXPECT_EQ(panelCharacterCountText(record(ClipboardKind::file, "a", std::nullopt)), "0 个项目");
}

TEST(PanelTextsTest, RelativeAgeBoundaries) {
    const Date now = Date::fromSecondsSince1970(1'700'000'000);
    struct Case {
        double age;
        const char* expected;
    };
    const Case cases[] = {
        {0, "刚刚"},        {59.9, "刚刚"},       {60, "1 分钟前"},  {3599, "59 分钟前"},
        {3600, "1 小时前"}, {86399, "23 小时前"}, {86400, "1 天前"}, {400 * 86400.0 + 5, "400 天前"},
        {-600, "刚刚"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(panelRelativeAge(now.addingSeconds(-c.age), now), c.expected) << c.age;
    }
    // A damaged date far in the past still gives a day count, not an overflowed number.
    const std::string farPast = panelRelativeAge(Date::fromSecondsSince1970(-1e300), now);
    EXPECT_EQ(farPast.substr(0, 5), "11574");
    EXPECT_EQ(farPast.substr(farPast.size() - 7), " 天前");
}

} // namespace
} // namespace tavrilune
