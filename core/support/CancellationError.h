#pragma once

#include <stdexcept>

namespace tavrilune {

// Thrown by work that stopped because its caller gave up on it. It is not a failure:
// the caller asked for it, and no partial result accompanies it.
class CancellationError : public std::runtime_error {
public:
    CancellationError() : std::runtime_error("cancelled") {}
};

} // namespace tavrilune
