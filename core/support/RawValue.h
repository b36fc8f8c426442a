#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace tavrilune {

// Enumerations stored by name declare, beside the enum class,
//     std::string_view rawValue(Kind);                      (or int for integer raw values)
//     template <> std::optional<Kind> fromRawValue<Kind>(std::string_view);
// Reading is case-sensitive; an unknown raw value gives no value.
template <typename Enum>
std::optional<Enum> fromRawValue(std::string_view raw);

template <typename Enum>
std::optional<Enum> fromIntegerRawValue(long long raw);

// Every case of an enumeration beside its raw value, in the order of its list of all
// cases, so that each case is named once for rawValue, fromRawValue and that list:
//     constexpr RawValueTable<Kind, 2> kKindRawValues{{{Kind::a, "a"}, {Kind::b, "b"}}};
template <typename Enum, std::size_t N>
using RawValueTable = std::array<std::pair<Enum, std::string_view>, N>;

// The raw value of `value`. Only a cast can make a value that the table lacks; it gets
// the first entry's raw value rather than none.
template <typename Enum, std::size_t N>
constexpr std::string_view rawValueIn(const RawValueTable<Enum, N>& table, Enum value) {
    for (const auto& [candidate, raw] : table) {
        if (candidate == value) {
            return raw;
        }
    }
    return table.front().second;
}

// The case whose raw value is exactly `raw`.
template <typename Enum, std::size_t N>
constexpr std::optional<Enum> caseWithRawValue(const RawValueTable<Enum, N>& table, std::string_view raw) {
    for (const auto& [candidate, candidateRaw] : table) {
        if (candidateRaw == raw) {
            return candidate;
        }
    }
    return std::nullopt;
}

// The cases in table order.
template <typename Enum, std::size_t N>
constexpr std::array<Enum, N> casesIn(const RawValueTable<Enum, N>& table) {
    std::array<Enum, N> cases{};
    for (std::size_t index = 0; index < N; ++index) {
        cases[index] = table[index].first;
    }
    return cases;
}

} // namespace tavrilune
