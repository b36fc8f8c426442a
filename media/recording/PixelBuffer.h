#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tavrilune {

// Pixels of one video frame shared without copying: `storage` keeps `pixels` alive for
// as long as any copy of the buffer exists (a work item on another thread, say).
struct PixelBuffer {
    // Four-character codes of pixel formats; frames of the screen are BGRA.
    static constexpr std::uint32_t kBGRA = 0x42475241; // memory order B, G, R, A
    static constexpr std::uint32_t kRGBA = 0x52474241;

    std::shared_ptr<const void> storage;
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    std::uint32_t pixelFormat = kBGRA;

    // A buffer that owns `bytes`, rows `bytesPerRow` apart.
    static PixelBuffer fromBytes(std::vector<std::uint8_t> bytes, int width, int height, int bytesPerRow,
                                 std::uint32_t pixelFormat = kBGRA) {
        auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
        PixelBuffer buffer;
        buffer.pixels = owned->data();
        buffer.storage = std::move(owned);
        buffer.width = width;
        buffer.height = height;
        buffer.bytesPerRow = bytesPerRow;
        buffer.pixelFormat = pixelFormat;
        return buffer;
    }
};

} // namespace tavrilune
