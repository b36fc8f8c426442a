#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Arithmetic that stops at its limits instead of failing. Integer conversions, sums and
// products for sizes, counts and bitrates stick at the 64-bit limits, and a NaN becomes 0,
// so that no input can reach an undefined conversion or a signed overflow.
namespace tavrilune::SaturatingMath {

// The value held inside lower...upper (lower <= upper). A NaN takes the lower bound: it
// would survive min and max, and no stored form can hold one.
inline double clamped(double value, double lower, double upper) {
    if (std::isnan(value) || value < lower) {
        return lower;
    }
    if (value > upper) {
        return upper;
    }
    return value;
}

inline std::int64_t toInt64(double value) {
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value < -limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

// Nearest integer, halves away from zero.
inline std::int64_t rounded(double value) { return toInt64(std::round(value)); }

inline std::int64_t multiply(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (!__builtin_mul_overflow(a, b, &result)) {
        return result;
    }
    return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

inline std::int64_t add(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (!__builtin_add_overflow(a, b, &result)) {
        return result;
    }
    return b < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

} // namespace tavrilune::SaturatingMath
