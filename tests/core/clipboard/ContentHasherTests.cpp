#include "core/clipboard/ContentHasher.h"

#include <array>
#include <span>
#include <string_view>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

std::span<const std::uint8_t> byteSpanOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(ContentHasher, HashesKindNameZeroByteAndContent) {
    EXPECT_EQ(ContentHasher::hash(ClipboardKind::text, "abc"),
              "913e2cec540f72fbae8c1ce3c2e393214917f26b602bd937e7b0d1afa11fce12");
    EXPECT_EQ(ContentHasher::hash(ClipboardKind::text, byteSpanOf("abc")),
              ContentHasher::hash(ClipboardKind::text, "abc"));
    EXPECT_NE(ContentHasher::hash(ClipboardKind::link, "abc"), ContentHasher::hash(ClipboardKind::text, "abc"));
}

TEST(ContentHasher, PrefixesEachPartWithItsBigEndianLength) {
    const std::array<std::span<const std::uint8_t>, 1> abc = {byteSpanOf("abc")};
    EXPECT_EQ(ContentHasher::hash(ClipboardKind::image, abc),
              "375c4d9101def9fda3ec07ae7c5c2567ed1e6281b7ce5f312ca833130219f052");

    // The same bytes split differently are different contents.
    const std::array<std::span<const std::uint8_t>, 2> abThenC = {byteSpanOf("ab"), byteSpanOf("c")};
    const std::array<std::span<const std::uint8_t>, 2> aThenBc = {byteSpanOf("a"), byteSpanOf("bc")};
    EXPECT_NE(ContentHasher::hash(ClipboardKind::image, abThenC), ContentHasher::hash(ClipboardKind::image, aThenBc));
    EXPECT_NE(ContentHasher::hash(ClipboardKind::image, abc), ContentHasher::hash(ClipboardKind::image, "abc"));
}

} // namespace
} // namespace tavrilune
