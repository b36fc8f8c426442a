#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "core/support/Uuid.h"

namespace tavrilune::testing {

inline constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The identifier spelled by `text`, which the test writes correctly.
inline Uuid uuid(std::string_view text) { return *Uuid::fromString(text); }

} // namespace tavrilune::testing
