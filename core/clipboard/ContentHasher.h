#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/model/ClipboardRecord.h"

// The identity of a history item: SHA-256, as 64 lower-case hex digits, over the kind's
// raw name, one zero byte and the content. Records with equal hashes are one item, and
// an image's hash names its file, so the byte layout must never change.
namespace tavrilune::ContentHasher {

// Kind name, zero byte, content bytes.
std::string hash(ClipboardKind kind, std::string_view bytes);
std::string hash(ClipboardKind kind, std::span<const std::uint8_t> bytes);

// Kind name, zero byte, then each part preceded by its length as an unsigned 64-bit
// big-endian integer. The length prefixes keep ["ab", "c"] and ["a", "bc"] apart.
std::string hash(ClipboardKind kind, std::span<const std::span<const std::uint8_t>> parts);

} // namespace tavrilune::ContentHasher
