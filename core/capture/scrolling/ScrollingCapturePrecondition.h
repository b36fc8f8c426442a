#pragma once

#include <source_location>

// Checks of the scrolling-capture image code that stay in release builds: a broken size or
// row range would read or write outside a pixel buffer, which no caller may ever reach.
namespace tavrilune::ScrollingCapturePrecondition {

[[noreturn]] void fail(const char* condition, std::source_location location);

inline void require(bool holds, const char* condition,
                    std::source_location location = std::source_location::current()) {
    if (!holds) {
        fail(condition, location);
    }
}

} // namespace tavrilune::ScrollingCapturePrecondition
