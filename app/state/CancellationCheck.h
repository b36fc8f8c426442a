#pragma once

#include <exception>

#include "core/support/CancellationError.h"

namespace tavrilune {

// Whether the failure is only a cancellation the caller asked for: never reported.
inline bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace tavrilune
