#pragma once

#include <optional>
#include <string_view>

namespace tavrilune {

// Enumerations stored by name declare, beside the enum class,
//     std::string_view rawValue(Kind);                      (or int for integer raw values)
//     template <> std::optional<Kind> fromRawValue<Kind>(std::string_view);
// Reading is case-sensitive; an unknown raw value gives no value.
template <typename Enum>
std::optional<Enum> fromRawValue(std::string_view raw);

template <typename Enum>
std::optional<Enum> fromIntegerRawValue(long long raw);

} // namespace tavrilune
