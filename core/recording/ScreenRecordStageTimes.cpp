#include "core/recording/ScreenRecordStageTimes.h"

#include <time.h>

#include <array>
#include <atomic>
#include <chrono>

namespace tavrilune::ScreenRecordStageTimes {

namespace {

struct Counters {
    std::atomic<std::int64_t> calls{0};
    std::atomic<std::int64_t> wallNanoseconds{0};
    std::atomic<std::int64_t> cpuNanoseconds{0};
    std::atomic<std::int64_t> longestNanoseconds{0};
};

std::array<Counters, kStageCount>& counters() {
    static std::array<Counters, kStageCount> all;
    return all;
}

std::int64_t nanoseconds(double seconds) { return static_cast<std::int64_t>(seconds * 1e9); }

} // namespace

std::string_view name(Stage stage) {
    switch (stage) {
    case Stage::grab: return "grab";
    case Stage::copy: return "copy";
    case Stage::cursor: return "cursor";
    case Stage::scale: return "scale";
    case Stage::overlay: return "overlay";
    case Stage::queue: return "queue";
    case Stage::convert: return "convert";
    case Stage::encode: return "encode";
    case Stage::mux: return "mux";
    case Stage::audio: return "audio";
    case Stage::decode: return "decode";
    case Stage::zoom: return "zoom";
    }
    return "?";
}

Tally read(Stage stage) {
    const Counters& counter = counters()[static_cast<std::size_t>(stage)];
    return {counter.calls.load(), double(counter.wallNanoseconds.load()) / 1e9,
            double(counter.cpuNanoseconds.load()) / 1e9, double(counter.longestNanoseconds.load()) / 1e9};
}

void reset() {
    for (Counters& counter : counters()) {
        counter.calls = 0;
        counter.wallNanoseconds = 0;
        counter.cpuNanoseconds = 0;
        counter.longestNanoseconds = 0;
    }
}

void add(Stage stage, double wall, double cpu) {
    Counters& counter = counters()[static_cast<std::size_t>(stage)];
    const std::int64_t wallNs = nanoseconds(wall);
    counter.calls.fetch_add(1, std::memory_order_relaxed);
    counter.wallNanoseconds.fetch_add(wallNs, std::memory_order_relaxed);
    counter.cpuNanoseconds.fetch_add(nanoseconds(cpu), std::memory_order_relaxed);
    std::int64_t longest = counter.longestNanoseconds.load(std::memory_order_relaxed);
    while (wallNs > longest &&
           !counter.longestNanoseconds.compare_exchange_weak(longest, wallNs, std::memory_order_relaxed)) {
    }
}

double threadCPUSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Scope::Scope(Stage stage) : stage_(stage), wallStart_(wallSeconds()), cpuStart_(threadCPUSeconds()) {}

Scope::~Scope() { add(stage_, wallSeconds() - wallStart_, threadCPUSeconds() - cpuStart_); }

} // namespace tavrilune::ScreenRecordStageTimes
