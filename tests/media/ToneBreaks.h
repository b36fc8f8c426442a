#pragma once

// Where steady tones in decoded 48 kHz sound break: holes and jumps out of step in one tone
// of a mix, and stretches where the whole mix falls silent. Plain C++, for the tests and
// the benchmarks alike.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

namespace tavrilune::mediatest {

// Holes of 5 ms and more, as followTone measures them: to within half a millisecond.
inline constexpr double kFiveMillisecondHole = 0.0045;

// A place where a tone is missing or out of step, in frames at 48 kHz.
struct ToneBreak {
    // The first frame of the first window that shows it.
    std::int64_t at = 0;
    // How long the tone is missing there: a hole's length; less for a jump out of step,
    // which only spoils the windows across it.
    double missingSeconds = 0;
};

// Where a steady sine first sounds in its track, and how it breaks after that.
struct ToneTrack {
    // The first frame of the first window in which it sounds fully; none when it never does.
    std::optional<std::int64_t> start;
    std::vector<ToneBreak> breaks;
};

// A steady sine of `frequency`, a multiple of 40 Hz, in `samples`: where it starts, and its
// breaks between where it first and last sounds. Each window of 25 ms is demodulated at the frequency: it holds
// whole periods of every multiple of 40 Hz, so other such tones in the mix cancel out, and
// a window holding g frames of silence shows the tone g/1200 weaker. A window counts as
// broken below 90 % of the steady level (the sound's own coding wavers by a few), so a
// hole of g frames breaks g + 1200 - 240 windows in a row, and one shorter than 2.5 ms
// none.
inline ToneTrack followTone(const std::vector<double>& samples, double frequency) {
    constexpr std::ptrdiff_t kWindow = 1200;
    constexpr std::ptrdiff_t kSteadyPercent = 90;
    constexpr std::ptrdiff_t kUnseen = 2 * (100 - kSteadyPercent) * kWindow / 100;
    if (samples.size() < static_cast<std::size_t>(kWindow)) {
        return {};
    }
    const double omega = 2 * std::numbers::pi * frequency / 48000;
    std::vector<std::complex<double>> sums(samples.size() + 1);
    for (std::size_t n = 0; n < samples.size(); ++n) {
        sums[n + 1] = sums[n] + samples[n] * std::polar(1.0, -omega * static_cast<double>(n));
    }
    std::vector<double> level(samples.size() - static_cast<std::size_t>(kWindow) + 1);
    for (std::size_t k = 0; k < level.size(); ++k) {
        level[k] = std::abs(sums[k + static_cast<std::size_t>(kWindow)] - sums[k]) * 2 / kWindow;
    }
    std::vector<double> sorted = level;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const double steady = sorted[sorted.size() / 2] * kSteadyPercent / 100;
    const auto sounds = [&](double value) { return value >= steady; };
    const auto first = std::find_if(level.begin(), level.end(), sounds);
    const auto last = std::find_if(level.rbegin(), level.rend(), sounds).base();
    ToneTrack track;
    if (first != level.end()) {
        track.start = first - level.begin();
    }
    std::vector<ToneBreak>& breaks = track.breaks;
    auto previousEnd = first;
    for (auto at = std::find_if_not(first, last, sounds); at < last;) {
        const auto end = std::find_if(at, last, sounds);
        const auto missing = std::max<std::ptrdiff_t>(end - at - kWindow + kUnseen, 0);
        // Broken windows less than a window apart are one break, one click that rings.
        if (!breaks.empty() && at - previousEnd < kWindow) {
            breaks.back().missingSeconds += static_cast<double>(missing) / 48000;
        } else {
            breaks.push_back({at - level.begin(), static_cast<double>(missing) / 48000});
        }
        previousEnd = end;
        at = std::find_if_not(end, last, sounds);
    }
    return track;
}

// Stretches of at least `minimumFrames` frames between the first and the last sound in
// which every channel stays below `level` (of full scale), as ffmpeg's silencedetect finds
// them: first frame and length.
inline std::vector<std::pair<std::int64_t, std::int64_t>> silences(const std::vector<std::vector<double>>& channels,
                                                                   double level, std::int64_t minimumFrames) {
    std::vector<std::pair<std::int64_t, std::int64_t>> found;
    const std::size_t frames = channels.empty() ? 0 : channels.front().size();
    std::int64_t quietSince = -1;
    bool sounded = false;
    for (std::size_t n = 0; n < frames; ++n) {
        const bool quiet = std::all_of(channels.begin(), channels.end(),
                                       [&](const auto& channel) { return std::abs(channel[n]) < level; });
        if (quiet && quietSince < 0 && sounded) {
            quietSince = static_cast<std::int64_t>(n);
        }
        sounded = sounded || !quiet;
        if (!quiet && quietSince >= 0) {
            if (static_cast<std::int64_t>(n) - quietSince >= minimumFrames) {
                found.emplace_back(quietSince, static_cast<std::int64_t>(n) - quietSince);
            }
            quietSince = -1;
        }
    }
    return found;
}

} // namespace tavrilune::mediatest
