#include "core/capture/scrolling/ScrollingCapturePixelBuffer.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

#include "core/capture/scrolling/ScrollingCapturePrecondition.h"

namespace tavrilune {

using ScrollingCapturePrecondition::require;

std::int64_t scrollingCaptureByteCount(std::int64_t width, std::int64_t height) {
    require(width >= 1 && height >= 1, "pixel buffer sizes are at least 1");
    std::int64_t pixels = 0;
    std::int64_t bytes = 0;
    const bool overflow = __builtin_mul_overflow(width, height, &pixels) || __builtin_mul_overflow(pixels, 4, &bytes);
    require(!overflow, "pixel buffer byte count fits 64 bits");
    return bytes;
}

namespace {

#ifndef MADV_COLLAPSE
// Linux's number for it, which older C library headers do not name.
#define MADV_COLLAPSE 25
#endif

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// What the C library's allocator keeps beside a block that it maps on its own, at most.
constexpr std::uintptr_t kAllocatorBookkeeping = 4 * sizeof(std::size_t);

std::uintptr_t roundDown(std::uintptr_t value, std::uintptr_t unit) { return value & ~(unit - 1); }

std::uintptr_t roundUp(std::uintptr_t value, std::uintptr_t unit) { return roundDown(value + unit - 1, unit); }

std::uintptr_t smallPage() {
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return page;
}

// The huge pages of a block of `count` bytes from `begin` that scrollingCaptureReserve asks
// for: those the block fills, but for what of its first and last small pages the allocator
// keeps; none for a block below four huge pages.
std::pair<std::uintptr_t, std::uintptr_t> hugePages(const std::uint8_t* begin, std::size_t count) {
    if (count < 4 * kHugePage) {
        return {0, 0};
    }
    const auto address = reinterpret_cast<std::uintptr_t>(begin);
    std::uintptr_t first = roundDown(address, kHugePage);
    if (first < roundDown(address, smallPage())) {
        first += kHugePage;
    }
    const std::uintptr_t end = address + count;
    std::uintptr_t last = roundUp(end, kHugePage);
    if (last > roundUp(end, smallPage())) {
        last -= kHugePage;
    }
    return last > first ? std::pair{first, last} : std::pair<std::uintptr_t, std::uintptr_t>{0, 0};
}

// Maps the whole small pages of [begin, end) in one call.
void populate(std::uintptr_t begin, std::uintptr_t end) {
    const std::uintptr_t first = roundUp(begin, smallPage());
    const std::uintptr_t last = roundDown(end, smallPage());
    if (last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
    }
}

} // namespace

void scrollingCaptureReserve(std::vector<std::uint8_t>& bytes, std::int64_t count) {
    auto room = static_cast<std::uintptr_t>(count);
    // A block that fills whole huge pages together with the allocator's bookkeeping is mapped
    // on its own, from a huge page boundary where the kernel aligns such mappings: then it
    // lies in huge pages from its first byte, none of which the copy faults in 4 KiB at a time.
    if (room >= 4 * kHugePage) {
        room = roundUp(room + kAllocatorBookkeeping, kHugePage) - kAllocatorBookkeeping;
    }
    bytes.reserve(room);
    const auto [first, last] = hugePages(bytes.data(), bytes.capacity());
    if (last <= first) {
        return;
    }
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    // The allocator's bookkeeping, written already, keeps the first huge page in small pages,
    // which the copy would fault in one at a time: it is made one huge page now, or where the
    // kernel cannot, mapped ahead in one call.
    const auto address = reinterpret_cast<std::uintptr_t>(bytes.data());
    if (first < address && madvise(reinterpret_cast<void*>(first), kHugePage, MADV_COLLAPSE) != 0) {
        populate(address, first + kHugePage);
    }
}

void scrollingCapturePrefault(const std::vector<std::uint8_t>& bytes, std::size_t count) {
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data() + bytes.size());
    const std::uintptr_t end = begin + count;
    const auto [first, last] = hugePages(bytes.data(), bytes.capacity());
    if (last <= first) {
        populate(begin, end);
        return;
    }
    populate(begin, std::min(end, first));
    populate(std::max(begin, last), end);
}

namespace {

constexpr std::size_t kKeptRooms = 2;

struct KeptRooms {
    std::mutex mutex;
    // Smallest first.
    std::vector<std::vector<std::uint8_t>> rooms;
};

KeptRooms& keptRooms() {
    static KeptRooms kept;
    return kept;
}

} // namespace

std::vector<std::uint8_t> scrollingCaptureTakeRoom(std::int64_t count) {
    KeptRooms& kept = keptRooms();
    {
        std::lock_guard lock(kept.mutex);
        // The smallest room that holds the bytes, of those alike the last given.
        auto room = std::find_if(kept.rooms.begin(), kept.rooms.end(), [count](const auto& bytes) {
            return bytes.capacity() >= static_cast<std::size_t>(count);
        });
        while (room != kept.rooms.end() && room + 1 != kept.rooms.end() && (room + 1)->capacity() == room->capacity()) {
            ++room;
        }
        // A room more than twice as large would hold memory that the part was not asked for.
        if (room != kept.rooms.end() && room->capacity() / 2 <= static_cast<std::size_t>(count)) {
            std::vector<std::uint8_t> bytes = std::move(*room);
            kept.rooms.erase(room);
            return bytes;
        }
    }
    std::vector<std::uint8_t> bytes;
    scrollingCaptureReserve(bytes, count);
    return bytes;
}

void scrollingCaptureGiveRoom(std::vector<std::uint8_t> bytes) {
    bytes.clear();
    if (bytes.capacity() == 0) {
        return;
    }
    // What it held is dead: the kernel may take its pages back where memory runs short, and
    // until then they are written again without a fault.
    const auto address = reinterpret_cast<std::uintptr_t>(bytes.data());
    const std::uintptr_t first = roundUp(address, smallPage());
    const std::uintptr_t last = roundDown(address + bytes.capacity(), smallPage());
    if (last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_FREE);
    }
    KeptRooms& kept = keptRooms();
    std::lock_guard lock(kept.mutex);
    const auto place = std::find_if(kept.rooms.begin(), kept.rooms.end(),
                                    [&](const auto& room) { return room.capacity() > bytes.capacity(); });
    kept.rooms.insert(place, std::move(bytes));
    if (kept.rooms.size() > kKeptRooms) {
        // Freed outside the lock: unmapping a part takes a while.
        bytes = std::move(kept.rooms.front());
        kept.rooms.erase(kept.rooms.begin());
    }
}

ScrollingCapturePixelBuffer::ScrollingCapturePixelBuffer(std::int64_t width, std::int64_t height,
                                                         std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), rgba_(std::move(rgba)) {
    const std::int64_t bytes = scrollingCaptureByteCount(width, height);
    require(rgba_.size() >= static_cast<std::uint64_t>(bytes), "pixel buffer holds width × height × 4 bytes");
    rgba_.resize(static_cast<std::size_t>(bytes));
}

ScrollingCapturePixelBuffer::ScrollingCapturePixelBuffer(ScrollingCapturePixelBuffer&& other) noexcept
    : width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)), rgba_(std::move(other.rgba_)) {}

ScrollingCapturePixelBuffer& ScrollingCapturePixelBuffer::operator=(ScrollingCapturePixelBuffer&& other) noexcept {
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    rgba_ = std::move(other.rgba_);
    return *this;
}

const std::uint8_t* ScrollingCapturePixelBuffer::row(std::int64_t y) const {
    require(y >= 0 && y < height_, "row inside the buffer");
    return rgba_.data() + y * bytesPerRow();
}

std::vector<std::uint8_t> ScrollingCapturePixelBuffer::releaseRgba() && {
    width_ = 0;
    height_ = 0;
    return std::move(rgba_);
}

} // namespace tavrilune
