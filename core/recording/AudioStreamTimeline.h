#pragma once

#include <cstdint>
#include <optional>

namespace tavrilune {

// Times the fragments of one sound stream on the monotonic clock. A stream's samples follow
// one another without a break, but when a fragment reaches the program varies by tens of
// milliseconds with the load on the machine, so a fragment stamped by its arrival is torn
// from its neighbours. Here a fragment is stamped by its place in the stream, from a line
// that follows the earliest arrivals (sound arrives late, never before it was heard). Only
// a stream that has really lost time, whose every arrival for a while comes late by more
// than any load delays it, moves the line on.
class AudioStreamTimeline {
public:
    // Lateness beyond what a busy machine adds, which every arrival must keep for
    // kLostTimeConfirmSeconds before the stream counts as having lost that much.
    static constexpr double kLostTimeSeconds = 0.03;
    static constexpr double kLostTimeConfirmSeconds = 0.25;

    explicit AudioStreamTimeline(int sampleRate) : sampleRate_(sampleRate) {}

    // The time of the first frame of the next `frames` sample frames, given when their
    // arrival says that frame was heard (no later than it was).
    double stamp(double arrival, std::int64_t frames);
    // Sample frames the stream skipped: what comes next is stamped after them.
    void skip(std::int64_t frames) { frames_ += frames; }

private:
    double lineTime() const;
    void follow(double arrival);

    int sampleRate_;
    // When the stream's first frame was heard, as the earliest arrivals tell.
    std::optional<double> start_;
    std::int64_t frames_ = 0;
    // A run of arrivals late beyond kLostTimeSeconds: when it began, and its least lateness.
    std::optional<double> lateSince_;
    double lateBy_ = 0;
};

} // namespace tavrilune
