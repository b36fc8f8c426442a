#pragma once

#include <cstdint>
#include <vector>

namespace tavrilune {

// An 8-bit RGBA image, rows from the top down, each pixel red, green, blue, alpha, rows
// packed without gaps. It always holds at least one row of at least one pixel and exactly
// width × height × 4 bytes. The scrolling-capture comparisons never read alpha; the row
// operations copy it unchanged.
class ScrollingCapturePixelBuffer {
public:
    // Keeps the leading width × height × 4 bytes of rgba. A size below 1, a byte count past
    // 64 bits or too few bytes are programming errors and abort.
    ScrollingCapturePixelBuffer(std::int64_t width, std::int64_t height, std::vector<std::uint8_t> rgba);

    // A moved-from or released buffer has no rows, so no row of it can be read.
    ScrollingCapturePixelBuffer(const ScrollingCapturePixelBuffer&) = default;
    ScrollingCapturePixelBuffer& operator=(const ScrollingCapturePixelBuffer&) = default;
    ScrollingCapturePixelBuffer(ScrollingCapturePixelBuffer&& other) noexcept;
    ScrollingCapturePixelBuffer& operator=(ScrollingCapturePixelBuffer&& other) noexcept;

    std::int64_t width() const { return width_; }
    std::int64_t height() const { return height_; }
    std::int64_t bytesPerRow() const { return width_ * 4; }
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }

    // The first byte of row y (0 ≤ y < height; anything else aborts).
    const std::uint8_t* row(std::int64_t y) const;

    // Hands the bytes over without a copy (to wrap them in another image type, or to grow
    // them into a taller buffer); the buffer is left without rows.
    std::vector<std::uint8_t> releaseRgba() &&;

    friend bool operator==(const ScrollingCapturePixelBuffer&, const ScrollingCapturePixelBuffer&) = default;

private:
    std::int64_t width_;
    std::int64_t height_;
    std::vector<std::uint8_t> rgba_;
};

// width × height × 4, aborting when it leaves 64 bits or either size is below 1.
std::int64_t scrollingCaptureByteCount(std::int64_t width, std::int64_t height);

// Reserves room for `count` bytes at once. A long image is a hundred megabytes or more, and
// faulting it in 4 KiB pages costs more than copying the rows, so large blocks ask the kernel
// for huge pages (only a hint, ignored where unsupported), their room rounded up to whole huge
// pages so that they lie in huge pages from their first byte.
void scrollingCaptureReserve(std::vector<std::uint8_t>& bytes, std::int64_t count);

// Maps ahead, in one call, what of the `count` bytes of room past bytes.size() lies in small
// pages: a small block's, and the ends of a large block outside its huge pages. The copy that
// first touched them would fault them in one at a time, which costs more than the copy; a
// huge page faults in once as it is written. The room must be reserved.
void scrollingCapturePrefault(const std::vector<std::uint8_t>& bytes, std::size_t count);

// Room for at least `count` bytes of a long capture's rows: the room of a part that an
// earlier capture gave back where one is as large (and not twice as large), else fresh room
// as scrollingCaptureReserve makes it. Memory a capture has written costs only the copy,
// fresh memory also its first touch, which on some virtual machines is several times the
// copy. The room is empty: nothing an earlier capture wrote into it can be read.
std::vector<std::uint8_t> scrollingCaptureTakeRoom(std::int64_t count);

// Gives a part's room to the next capture. Only the two largest rooms are kept, so a program
// that has taken long captures holds no more than two parts' room between them.
void scrollingCaptureGiveRoom(std::vector<std::uint8_t> bytes);

} // namespace tavrilune
