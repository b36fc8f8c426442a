#pragma once

// What the benchmarks of screen recording share: the cores they may use and a picture
// that looks like a screen.

#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "media/recording/ScreenRecordLiveEncoder.h"

extern "C" char** environ;

namespace tavrilune::bench {

// Runs a peer's command line found on PATH to its end, on the cores this process may use;
// its CPU seconds, or nothing when it is missing or fails.
inline std::optional<double> runTool(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return std::nullopt;
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Two cores, as a busy desktop leaves a recording; threads started later inherit it. They
// are the first two of the cores the benchmark was started on, so a run that taskset has
// confined stays where it was put.
inline void pinToTwoCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        return;
    }
    cpu_set_t cores;
    CPU_ZERO(&cores);
    for (int core = 0, kept = 0; core < CPU_SETSIZE && kept < 2; ++core) {
        if (CPU_ISSET(core, &allowed)) {
            CPU_SET(core, &cores);
            ++kept;
        }
    }
    sched_setaffinity(0, sizeof cores, &cores);
}

// Busy loops on the upper half of the cores this process may use (or on all of them), one
// process each, as other programs load a desktop; they end with the object.
class CpuHog {
public:
    explicit CpuHog(bool allCores = false) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
            return;
        }
        std::vector<int> cores;
        for (int core = 0; core < CPU_SETSIZE; ++core) {
            if (CPU_ISSET(core, &allowed)) {
                cores.push_back(core);
            }
        }
        for (std::size_t index = allCores ? 0 : cores.size() - cores.size() / 2; index < cores.size(); ++index) {
            const pid_t child = fork();
            if (child == 0) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cores[index], &one);
                sched_setaffinity(0, sizeof one, &one);
                volatile std::uint64_t spin = 0;
                for (;;) {
                    spin = spin + 1;
                }
            }
            if (child > 0) {
                children_.push_back(child);
            }
        }
    }
    ~CpuHog() {
        for (const pid_t child : children_) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    CpuHog(const CpuHog&) = delete;
    CpuHog& operator=(const CpuHog&) = delete;

    std::size_t cores() const { return children_.size(); }

private:
    std::vector<pid_t> children_;
};

// The load average of the last minute, as uptime shows it.
inline double loadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// Runs a side-by-side measurement on the machine as it is and then beside a CpuHog, naming
// each for its table ("load 3.2", "hog on 1 cores"); a measurement that returns false ends
// the runs.
template <typename Measure>
void onQuietAndHoggedMachine(Measure&& measure) {
    for (const bool hogged : {false, true}) {
        std::optional<CpuHog> hog;
        if (hogged) {
            hog.emplace();
        }
        char load[32];
        std::snprintf(load, sizeof load, "load %.1f", loadAverage());
        const std::string machine = hogged ? "hog on " + std::to_string(hog->cores()) + " cores" : load;
        if (!measure(hogged, machine)) {
            return;
        }
    }
}

// A white page with lines of dark "words" of varying length, tall enough to scroll.
inline std::vector<std::uint8_t> textPage(int width, int height) {
    std::vector<std::uint8_t> page(static_cast<std::size_t>(width) * height * 4, 255);
    std::uint32_t seed = 7;
    for (int line = 0; line * 24 + 20 < height; ++line) {
        int x = 40;
        while (x < width - 80) {
            seed = seed * 1664525u + 1013904223u;
            const int word = 20 + static_cast<int>(seed >> 26);
            for (int y = line * 24 + 6; y < line * 24 + 18; ++y) {
                for (int dx = 0; dx < word && x + dx < width; ++dx) {
                    if (((dx * 7 + y * 3) & 3) != 0) {
                        std::uint8_t* pixel = page.data() + (static_cast<std::size_t>(y) * width + x + dx) * 4;
                        pixel[0] = pixel[1] = pixel[2] = 30;
                    }
                }
            }
            x += word + 8;
        }
    }
    return page;
}

// The view of `page` (rows width × 4 bytes apart) starting at row `top`, shared
// without copying.
inline PixelBuffer pageView(const std::shared_ptr<const std::vector<std::uint8_t>>& page, int width, int height,
                            int top) {
    PixelBuffer frame;
    frame.storage = page;
    frame.pixels = page->data() + static_cast<std::size_t>(top) * width * 4;
    frame.width = width;
    frame.height = height;
    frame.bytesPerRow = width * 4;
    return frame;
}

// System sound for video frame `index`: `samplesPerFrame` stereo samples of a 440 Hz tone.
inline std::vector<std::int16_t> toneForFrame(int index, int samplesPerFrame) {
    std::vector<std::int16_t> sound(static_cast<std::size_t>(samplesPerFrame) * 2);
    for (int s = 0; s < samplesPerFrame; ++s) {
        const double t = double(index * samplesPerFrame + s) / 48000;
        sound[static_cast<std::size_t>(s) * 2] = sound[static_cast<std::size_t>(s) * 2 + 1] =
            static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * t));
    }
    return sound;
}

// A new empty folder under /tmp named after the benchmark.
inline std::filesystem::path scratchFolder(const std::string& name) {
    std::string pattern = "/tmp/tavrilune-" + name + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

// Waits for a free slot of the live encoder's gate, so no frame is dropped. Sleeps rather
// than spins, so the producer leaves the two cores to the writer.
inline void waitForSlot(ScreenRecordLiveEncoder& encoder) {
    while (encoder.appendGate().inFlightCount() >= 2) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

} // namespace tavrilune::bench
