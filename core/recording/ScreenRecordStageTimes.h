#pragma once

#include <cstdint>
#include <string_view>

// Where the frames of recordings spend their time: for each stage of the way from the
// screen read to the file, a tally over the whole process of its calls, their wall time,
// the CPU time of the threads that ran them and the longest call. Always on, at the cost
// of two clock reads a call; benchmarks read it, the program decides nothing by it.
namespace tavrilune::ScreenRecordStageTimes {

enum class Stage {
    grab,    // the screen read: the request and the wait for the server's answer
    copy,    // pixels out of the shared memory into the frame
    cursor,  // the pointer drawn into the frame
    scale,   // the frame scaled to the capture size
    overlay, // click rings and key chips drawn on the encoder's copy of a frame
    queue,   // a frame waiting for the encoder's queue
    convert, // BGRA to YUV 4:2:0
    encode,  // the H.264 encoder's calls
    mux,     // packets written into the MP4
    audio,   // sound encoded
    decode,  // frames of a finished recording decoded again
    zoom,    // decoded frames re-framed along the camera
};
inline constexpr int kStageCount = static_cast<int>(Stage::zoom) + 1;

struct Tally {
    std::int64_t calls = 0;
    double wallSeconds = 0;
    // Of the threads that made the calls; threads a call hands work to are not counted.
    double cpuSeconds = 0;
    double longestSeconds = 0;
};

std::string_view name(Stage stage);
Tally read(Stage stage);
void reset();
void add(Stage stage, double wallSeconds, double cpuSeconds);

// The calling thread's CPU time, in seconds.
double threadCPUSeconds();
double wallSeconds();

// Tallies the time from its construction to its destruction.
class Scope {
public:
    explicit Scope(Stage stage);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    Stage stage_;
    double wallStart_;
    double cpuStart_;
};

} // namespace tavrilune::ScreenRecordStageTimes
