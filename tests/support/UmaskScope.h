#pragma once

#include <sys/stat.h>

namespace tavrilune::testing {

// Sets the process's umask for the life of the object, then puts the previous one back.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : previous_(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous_); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t previous_;
};

} // namespace tavrilune::testing
