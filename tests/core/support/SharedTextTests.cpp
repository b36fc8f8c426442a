#include "core/support/SharedText.h"

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

std::string longText(char fill) { return std::string(SharedText::sharedFromBytes, fill) + "尾"; }

TEST(SharedTextTest, LongEqualTextsShareOneBufferWhileOneLives) {
    const SharedText first(longText('a'));
    // Made apart from the first, as a text read back from the database is.
    const SharedText again(longText('a'));
    EXPECT_TRUE(again.sharesBufferWith(first));
    EXPECT_FALSE(SharedText(longText('b')).sharesBufferWith(first));

    // Short texts are not looked up, but copies still share.
    const SharedText shortText(std::string("short"));
    EXPECT_FALSE(SharedText(std::string("short")).sharesBufferWith(shortText));
    const SharedText copy = shortText;
    EXPECT_TRUE(copy.sharesBufferWith(shortText));
}

TEST(SharedTextTest, ReadsAndComparesAsAnOptionalText) {
    const SharedText none;
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(none, std::nullopt);
    EXPECT_EQ(none.value_or("fallback"), "fallback");
    EXPECT_THROW((void)none.value(), std::bad_optional_access);
    EXPECT_EQ(std::optional<std::string>(none), std::nullopt);

    const SharedText text(std::optional<std::string>("内容"));
    EXPECT_EQ(text, "内容");
    EXPECT_EQ(text, std::string("内容"));
    EXPECT_EQ(text, std::optional<std::string>("内容"));
    EXPECT_NE(text, std::optional<std::string>());
    EXPECT_NE(text, none);
    EXPECT_EQ(text->size(), std::string("内容").size());
    EXPECT_EQ(SharedText(std::string()), "");
    EXPECT_NE(SharedText(std::string()), none);

    SharedText replaced = text;
    replaced = std::nullopt;
    EXPECT_FALSE(replaced);
    EXPECT_EQ(text, "内容");
}

TEST(SharedTextTest, ThreadsMakingTheSameLongTextsEndWithEqualTexts) {
    std::vector<std::thread> threads;
    std::vector<std::vector<SharedText>> made(4);
    for (std::size_t thread = 0; thread < made.size(); ++thread) {
        threads.emplace_back([&made, thread] {
            for (int round = 0; round < 50; ++round) {
                made[thread].emplace_back(longText(static_cast<char>('a' + round % 5)));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::vector<SharedText>& texts : made) {
        for (std::size_t index = 0; index < texts.size(); ++index) {
            EXPECT_TRUE(texts[index].sharesBufferWith(made[0][index]));
        }
    }
}

} // namespace
} // namespace tavrilune
