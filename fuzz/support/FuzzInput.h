#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What every fuzz target shares: reading its input piece by piece, and failing loudly
// when a reader breaks its contract.
namespace tavrilune::fuzz {

// A broken contract: prints what was expected and aborts, so that both the replay driver
// and libFuzzer keep the input.
[[noreturn]] void fail(std::string_view expectation);

inline void require(bool holds, std::string_view expectation) {
    if (!holds) {
        fail(expectation);
    }
}

// True when `error` is one of the exception types a reader documents. Anything else is
// rethrown, so that an undocumented exception ends the run like a crash does.
template <typename... Documented>
bool isDocumented(const std::exception_ptr& error) {
    const auto is = [&]<typename Error>() {
        try {
            std::rethrow_exception(error);
        } catch (const Error&) {
            return true;
        } catch (...) {
            return false;
        }
    };
    if ((is.template operator()<Documented>() || ...)) {
        return true;
    }
    std::rethrow_exception(error);
}

// The fuzzer's bytes handed out piece by piece. Once they run out, numbers read as 0
// and texts as empty, so a target never has to check the length itself.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

    bool empty() const { return bytes_.empty(); }
    std::size_t remaining() const { return bytes_.size(); }

    std::uint8_t byte();
    bool flag() { return (byte() & 1) != 0; }
    // Little-endian, from the next eight bytes.
    std::uint64_t integer();
    // A value in [lowest, highest] from the next bytes.
    std::int64_t integerInRange(std::int64_t lowest, std::int64_t highest);
    // Any double, NaN and infinities included, from the next eight bytes.
    double number();
    // A text up to a lone backslash (a doubled one stands for itself), as libFuzzer's data
    // provider reads one: plain text without backslashes is a single piece.
    std::string text();
    // A piece whose length (at most what is left) comes first in four bytes.
    std::vector<std::uint8_t> sizedBytes();
    // Everything not read yet.
    std::string restText();
    std::vector<std::uint8_t> restBytes();

private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace tavrilune::fuzz
