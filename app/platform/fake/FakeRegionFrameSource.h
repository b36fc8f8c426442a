#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/RegionFrameSource.h"

namespace tavrilune {

// A stream of a tall synthetic page that the test moves: each push() cuts the frame at a
// page offset and delivers it on the request's queue. Frames are BGRA, made from the RGBA
// page the test gives.
class FakeRegionFrameSource final : public RegionFrameSource {
public:
    std::vector<RegionDisplay> displays() override { return displayList; }
    std::variant<std::vector<std::uint32_t>, std::string> viewableWindows() override;
    std::variant<Started, std::string> start(RegionStreamRequest request, FrameHandler onFrame,
                                             StopHandler onStopped) override;
    void stop() override;
    void stop(std::uint64_t generation) override;
    bool excludesOwnWindows() const override { return false; }

    // The page, rows top to bottom, 4 bytes a pixel (red, green, blue, alpha).
    void setPage(std::int64_t width, std::int64_t height, std::vector<std::uint8_t> rgba);
    // Delivers the page's rows offset ... offset + capture height − 1 (clamped into the
    // page) at the running stream's generation, or at `generation` when given.
    void push(std::int64_t offset, std::optional<std::uint64_t> generation = std::nullopt);
    // Ends the running stream as the system would.
    void failStream(const std::string& reason);

    std::vector<RegionDisplay> displayList{{1, {0, 0, 1920, 1080}, 1, {0, 0, 1920, 1080}}};
    // When set, start() fails with it.
    std::optional<std::string> startFailure;
    // What viewableWindows() answers, unless `windowsFailure` is set.
    std::vector<std::uint32_t> windowList;
    std::optional<std::string> windowsFailure;

    bool isStreaming() const;
    std::uint64_t generation() const;
    std::optional<RegionStreamRequest> lastRequest() const;
    int startCount() const;
    int stopCount() const;

private:
    mutable std::mutex mutex_;
    std::int64_t pageWidth_ = 0;
    std::int64_t pageHeight_ = 0;
    std::vector<std::uint8_t> pageBgra_;
    std::optional<RegionStreamRequest> request_;
    std::weak_ptr<SerialQueue> queue_;
    std::shared_ptr<FrameHandler> onFrame_;
    StopHandler onStopped_;
    bool streaming_ = false;
    std::uint64_t generation_ = 0;
    int starts_ = 0;
    int stops_ = 0;
};

} // namespace tavrilune
