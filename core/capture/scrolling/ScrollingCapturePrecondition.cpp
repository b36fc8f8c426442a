#include "core/capture/scrolling/ScrollingCapturePrecondition.h"

#include <cstdio>
#include <cstdlib>

namespace tavrilune {

void ScrollingCapturePrecondition::fail(const char* condition, std::source_location location) {
    std::fprintf(stderr, "scrolling capture: precondition failed: %s (%s:%u)\n", condition, location.file_name(),
                 static_cast<unsigned>(location.line()));
    std::fflush(stderr);
    std::abort();
}

} // namespace tavrilune
