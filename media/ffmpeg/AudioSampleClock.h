#pragma once

#include <cstdint>

namespace tavrilune {

// Keeps a sound track contiguous, as AAC needs, while its buffers arrive stamped with
// the time they were played. A buffer that starts more than one AAC frame after the
// track's end is preceded by silence; one that overlaps what the track holds by more
// than one AAC frame loses the overlapping samples; a smaller gap or overlap is jitter
// and closes up, since cutting it would tear the sound. So the track never drifts from
// its stamps by more than one AAC frame.
class AudioSampleClock {
public:
    static constexpr std::int64_t kFrameSamples = 1024;

    struct Placement {
        std::int64_t silence = 0; // sample frames of silence to add first
        std::int64_t skip = 0;    // leading sample frames of the buffer to drop
    };

    // Where a buffer of `count` sample frames stamped at `position` (sample frames since
    // the track's time zero) goes; the track then ends after it.
    Placement place(std::int64_t position, std::int64_t count);
    // Sample frames the track holds so far.
    std::int64_t end() const { return end_; }

private:
    std::int64_t end_ = 0;
};

} // namespace tavrilune
