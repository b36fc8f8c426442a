#include "core/support/Sha256.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

TEST(Sha256Test, MatchesKnownDigests) {
    EXPECT_EQ(Sha256::hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256::hex(std::string("\0", 1)), "6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d");
}

TEST(Sha256Test, StreamedPiecesEqualOneShot) {
    const std::string million(1'000'000, 'a');
    const std::string expected = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
    ASSERT_EQ(Sha256::hex(million), expected);

    Sha256 streamed;
    std::string_view rest = million;
    for (std::size_t piece = 1; !rest.empty(); piece = piece * 3 + 1) {
        const std::size_t size = std::min(piece, rest.size());
        streamed.update(rest.substr(0, size));
        rest.remove_prefix(size);
        streamed.update({});
    }
    EXPECT_EQ(streamed.finalHex(), expected);
}

TEST(Sha256Test, DigestIsFixedOnceTaken) {
    Sha256 hash;
    hash.update("abc");
    const std::string digest = hash.finalHex();
    EXPECT_EQ(hash.finalHex(), digest);
    EXPECT_THROW(hash.update("more"), std::logic_error);
}

} // namespace
} // namespace tavrilune
