#include "core/clipboard/URLDetector.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

struct Case {
    std::string text;
    std::optional<std::string> expected;
};

TEST(URLDetector, FindsTheFirstLinkAndSpellsItAbsolutely) {
    const Case cases[] = {
        {"see https://example.com/a?b=1#c now", "https://example.com/a?b=1#c"},
        {"HTTP://Example.com/Path", "HTTP://Example.com/Path"},
        {"ftp://files.example.org/pub", "ftp://files.example.org/pub"},
        {"open file:///home/user/a.txt", "file:///home/user/a.txt"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"visit www.example.com today", "http://www.example.com"},
        {"网址是www.example.com。", "http://www.example.com"},
        {"WWW.Example.COM:8080/x.", "http://WWW.Example.COM:8080/x"},
        {"write to first.last+tag@mail.example.cn please", "mailto:first.last+tag@mail.example.cn"},
        // Sentence punctuation and unbalanced brackets end a link; balanced ones stay.
        {"(see https://example.com/a).", "https://example.com/a"},
        {"https://en.example.org/wiki/Foo_(bar), next", "https://en.example.org/wiki/Foo_(bar)"},
        {"\"https://example.com\"", "https://example.com"},
        // Chinese punctuation and white space end a link; letters of other scripts do not.
        {"官网：https://example.com/路径，欢迎访问", "https://example.com/路径"},
        {"访问https://example.com\t然后", "https://example.com"},
        // The link that starts first wins.
        {"a@example.com then https://example.com", "mailto:a@example.com"},
        {"https://user@example.com/x", "https://user@example.com/x"},
        {"www.example.com/a@b.com", "http://www.example.com/a@b.com"},
        // Not links.
        {"plain text", std::nullopt},
        {"http://", std::nullopt},
        {"xhttps://example.com", std::nullopt},
        {"www.example", std::nullopt},
        {"name@localhost", std::nullopt},
        {"a@b.c", std::nullopt},
        {"example.com", std::nullopt},
        {"ratio 3:4 and 10:30", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(URLDetector::firstURLString(c.text), c.expected) << c.text;
    }
}

TEST(URLDetector, SurvivesBrokenUtf8AndLongRuns) {
    EXPECT_EQ(URLDetector::firstURLString("https://example.com/\xff\xfe rest"), "https://example.com/");
    EXPECT_EQ(URLDetector::firstURLString(std::string(100000, '@')), std::nullopt);
    EXPECT_EQ(URLDetector::firstURLString(std::string(100000, ':')), std::nullopt);
    std::string repeated;
    for (int i = 0; i < 20000; ++i) {
        repeated += "www., http://, a.@ ";
    }
    EXPECT_EQ(URLDetector::firstURLString(repeated), std::nullopt);
    const std::string longLink = "https://example.com/" + std::string(100000, 'a');
    EXPECT_EQ(URLDetector::firstURLString(longLink + ")))"), longLink);
}

} // namespace
} // namespace tavrilune
