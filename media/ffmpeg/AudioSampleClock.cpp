#include "media/ffmpeg/AudioSampleClock.h"

#include <algorithm>

namespace tavrilune {

AudioSampleClock::Placement AudioSampleClock::place(std::int64_t position, std::int64_t count) {
    Placement placement;
    const std::int64_t gap = position - end_;
    if (gap > kFrameSamples) {
        placement.silence = gap;
    } else if (gap < -kFrameSamples) {
        placement.skip = std::min(-gap, count);
    }
    end_ += placement.silence + count - placement.skip;
    return placement;
}

} // namespace tavrilune
