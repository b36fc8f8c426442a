#include "core/clipboard/ContentHasher.h"

#include <array>

#include "core/support/Sha256.h"

namespace tavrilune::ContentHasher {

namespace {

std::string_view asChars(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void beginWithKind(Sha256& sha, ClipboardKind kind) {
    sha.update(rawValue(kind));
    sha.update(std::string_view("\0", 1));
}

} // namespace

std::string hash(ClipboardKind kind, std::string_view bytes) {
    Sha256 sha;
    beginWithKind(sha, kind);
    sha.update(bytes);
    return sha.finalHex();
}

std::string hash(ClipboardKind kind, std::span<const std::uint8_t> bytes) { return hash(kind, asChars(bytes)); }

std::string hash(ClipboardKind kind, std::span<const std::span<const std::uint8_t>> parts) {
    Sha256 sha;
    beginWithKind(sha, kind);
    for (std::span<const std::uint8_t> part : parts) {
        std::array<char, 8> length{};
        const std::uint64_t size = part.size();
        for (std::size_t i = 0; i < length.size(); ++i) {
            length[i] = static_cast<char>((size >> (8 * (length.size() - 1 - i))) & 0xFF);
        }
        sha.update(std::string_view(length.data(), length.size()));
        sha.update(asChars(part));
    }
    return sha.finalHex();
}

} // namespace tavrilune::ContentHasher
