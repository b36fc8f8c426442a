#pragma once

#include <filesystem>
#include <optional>

namespace tavrilune {

// A running screen recording. Owned by the capture controller while it runs.
class ScreenRecordSession {
public:
    // What a finished recording left behind, not yet exported.
    struct Result {
        // The temporary MP4, when one was written.
        std::optional<std::filesystem::path> mp4TempURL;
        // The folder of spooled GIF frames, when frames were spooled.
        struct GifSpool {
            std::filesystem::path directory;
        };
        std::optional<GifSpool> gifSpool;
    };

    virtual ~ScreenRecordSession() = default;
    // Stops without export; the stop completes later on the main thread.
    virtual void cancel() = 0;
};

} // namespace tavrilune
