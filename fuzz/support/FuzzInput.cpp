#include "fuzz/support/FuzzInput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tavrilune::fuzz {

void fail(std::string_view expectation) {
    std::fprintf(stderr, "fuzz contract broken: %.*s\n", static_cast<int>(expectation.size()), expectation.data());
    std::abort();
}

std::uint8_t FuzzInput::byte() {
    if (bytes_.empty()) {
        return 0;
    }
    const std::uint8_t value = bytes_.front();
    bytes_ = bytes_.subspan(1);
    return value;
}

std::uint64_t FuzzInput::integer() {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        value |= std::uint64_t{byte()} << (8 * i);
    }
    return value;
}

std::int64_t FuzzInput::integerInRange(std::int64_t lowest, std::int64_t highest) {
    const std::uint64_t span = static_cast<std::uint64_t>(highest) - static_cast<std::uint64_t>(lowest);
    std::uint64_t raw = 0;
    // Only as many bytes as the span needs, so that small ranges cost one byte.
    for (std::uint64_t covered = 0; covered < span && !bytes_.empty(); covered = (covered << 8) | 0xFF) {
        raw = (raw << 8) | byte();
    }
    const std::uint64_t offset = span == UINT64_MAX ? raw : raw % (span + 1);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(lowest) + offset);
}

double FuzzInput::number() {
    const std::uint64_t bits = integer();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string FuzzInput::text() {
    std::string result;
    std::size_t i = 0;
    for (; i < bytes_.size(); ++i) {
        const char c = static_cast<char>(bytes_[i]);
        if (c == '\\' && i + 1 < bytes_.size()) {
            ++i;
            if (bytes_[i] != '\\') {
                ++i;
                break;
            }
        }
        result.push_back(c);
    }
    bytes_ = bytes_.subspan(std::min(i, bytes_.size()));
    return result;
}

std::vector<std::uint8_t> FuzzInput::sizedBytes() {
    std::uint64_t length = 0;
    for (int i = 0; i < 4; ++i) {
        length |= std::uint64_t{byte()} << (8 * i);
    }
    const std::size_t taken = std::min<std::uint64_t>(length, bytes_.size());
    std::vector<std::uint8_t> result(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(taken));
    bytes_ = bytes_.subspan(taken);
    return result;
}

std::string FuzzInput::restText() {
    std::string result(bytes_.begin(), bytes_.end());
    bytes_ = {};
    return result;
}

std::vector<std::uint8_t> FuzzInput::restBytes() {
    std::vector<std::uint8_t> result(bytes_.begin(), bytes_.end());
    bytes_ = {};
    return result;
}

} // namespace tavrilune::fuzz
