#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/platform/RegionFrameSource.h"

namespace tavrilune {

// Streams a rectangle of the root window read through MIT-SHM (a core GetImage when the
// server has no MIT-SHM) on a grab thread of its own, over a connection of its own, paced
// on the monotonic clock. Root reads show every mapped window, this program's too, and
// never the pointer, which is drawn in from its XFixes image when asked for. The part of
// the rectangle outside the root is black; frames are scaled to the capture size by area
// averaging (libswscale). Reads that fail for a second in a row, or a lost connection,
// end the stream.
class XShmRegionFrameSource final : public RegionFrameSource {
public:
    XShmRegionFrameSource();
    ~XShmRegionFrameSource() override;

    std::vector<RegionDisplay> displays() override;
    std::variant<std::vector<std::uint32_t>, std::string> viewableWindows() override;
    std::variant<Started, std::string> start(RegionStreamRequest request, FrameHandler onFrame,
                                             StopHandler onStopped) override;
    void stop() override;
    void stop(std::uint64_t generation) override;
    bool excludesOwnWindows() const override { return false; }

    struct Stream;

private:
    // Stops and joins the running stream when `generation` is none or its own.
    void stopIf(std::optional<std::uint64_t> generation);

    std::mutex mutex_;
    std::shared_ptr<Stream> stream_;
    std::thread grabThread_;
    std::uint64_t generation_ = 0;
};

} // namespace tavrilune
