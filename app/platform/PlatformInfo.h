#pragma once

#include <cstdint>
#include <string>

namespace tavrilune {

// What the diagnostics report about this program and the system it runs on. Each call
// asks afresh, so permissions granted while the program runs show up in the next report.
class PlatformInfo {
public:
    virtual ~PlatformInfo() = default;

    // The version and build number the program was built with, untrimmed; may be empty.
    virtual std::string version() = 0;
    virtual std::string build() = 0;
    // Path of the running program.
    virtual std::string executablePath() = 0;
    // The system's human-readable name and version.
    virtual std::string operatingSystemVersion() = 0;
    virtual std::int32_t processIdentifier() = 0;
    // Running instances of this program, this one included.
    virtual int runningInstanceCount() = 0;
    // Whether the program may post synthesised key events (paste into other windows).
    virtual bool isAccessibilityTrusted() = 0;
    // Whether the program can read the screen's pixels. Never prompts.
    virtual bool isScreenCaptureGranted() = 0;
};

} // namespace tavrilune
