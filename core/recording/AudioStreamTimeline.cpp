#include "core/recording/AudioStreamTimeline.h"

#include <algorithm>

namespace tavrilune {

double AudioStreamTimeline::stamp(double arrival, std::int64_t frames) {
    if (!start_) {
        start_ = arrival;
    }
    follow(arrival);
    const double time = lineTime();
    frames_ += frames;
    return time;
}

double AudioStreamTimeline::lineTime() const { return *start_ + static_cast<double>(frames_) / sampleRate_; }

void AudioStreamTimeline::follow(double arrival) {
    const double lateness = arrival - lineTime();
    if (lateness < 0) {
        // Heard earlier than the line allows: the line was late.
        *start_ += lateness;
        lateSince_.reset();
        return;
    }
    if (lateness <= kLostTimeSeconds) {
        lateSince_.reset();
        return;
    }
    if (!lateSince_) {
        lateSince_ = arrival;
        lateBy_ = lateness;
        return;
    }
    lateBy_ = std::min(lateBy_, lateness);
    if (arrival - *lateSince_ >= kLostTimeConfirmSeconds) {
        *start_ += lateBy_;
        lateSince_.reset();
    }
}

} // namespace tavrilune
