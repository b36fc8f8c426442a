#pragma once

#include <cstdint>
#include <vector>

#include "core/support/Date.h"
#include "core/support/Uuid.h"
#include "core/support/fake/SequentialUuidSource.h"

namespace tavrilune::testing {

using Bytes = std::vector<std::uint8_t>;

// The clock of the store tests: a fixed moment, with days counted in seconds from it.
inline constexpr Date kNow = Date::fromSecondsSince1970(1'700'000'000);
inline constexpr double kDay = 86400;

// The `n`th identifier of a sequential source: distinct per number and ordered by it.
inline Uuid uuid(std::uint64_t n) { return SequentialUuidSource(n).next(); }

} // namespace tavrilune::testing
