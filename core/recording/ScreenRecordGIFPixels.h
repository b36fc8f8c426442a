#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrilune {

// One spooled frame of a GIF recording: a raw file of `height` × `bytesPerRow` bytes,
// rows top-down, pixels R, G, B and an unused byte.
struct ScreenRecordFrameFile {
    std::filesystem::path url;
    double presentationTime = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t bytesPerRow = 0;
    std::uint32_t bitmapInfo = 0;

    friend bool operator==(const ScreenRecordFrameFile&, const ScreenRecordFrameFile&) = default;
};

// The frames of a finished GIF recording and the folder that holds them; whoever holds
// it owns the folder.
struct ScreenRecordFrameSpoolResult {
    std::vector<ScreenRecordFrameFile> frames;
    std::filesystem::path directory;
};

// The pixels, palette and indexing of GIF export: one palette for the whole recording
// (a median cut over a sampled histogram), then every frame dithered onto it.
namespace ScreenRecordGIFPixels {

// 32-bit big-endian pixel words whose last byte is skipped: memory R, G, B, X.
inline constexpr std::uint32_t kRGBXBitmapInfo = 0x4005;

// An opaque 8-bit RGB frame in memory; `storage` keeps `pixels` alive (a mapped file, an
// image).
struct Prepared {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t bytesPerRow = 0;
    std::uint32_t bitmapInfo = kRGBXBitmapInfo;
    std::shared_ptr<const void> storage;
    const std::uint8_t* pixels = nullptr;
    std::size_t size = 0;

    std::span<const std::uint8_t> pixelData() const { return {pixels, size}; }
    // Owns a copy of `bytes`.
    static Prepared fromBytes(std::int64_t width, std::int64_t height, std::int64_t bytesPerRow,
                              std::vector<std::uint8_t> bytes);
};

class PixelError : public std::runtime_error {
public:
    enum class Case { invalidFrame, paletteFailed };

    explicit PixelError(Case errorCase);
    Case errorCase() const { return case_; }
    std::string description() const { return what(); }

private:
    Case case_;
};

// Decodes a frame file that is not raw (an image file) into a Prepared fitted to 800 pixels.
using ImageDecoder = std::function<std::optional<Prepared>(const std::filesystem::path&)>;

// Reads a frame back. A ".raw" file (any case) is mapped, so a pass that samples it reads
// only the pages it touches; any other file goes to `decodeImage`. Nothing for a file that
// cannot be read or does not hold `height` rows of `bytesPerRow` ≥ 4 × `width` bytes.
std::optional<Prepared> loadPrepared(const ScreenRecordFrameFile& frame, const ImageDecoder& decodeImage = {});

struct StablePalette {
    std::vector<std::uint8_t> colorTable; // R, G, B per colour; 2 to 256 colours

    std::size_t colorCount() const { return colorTable.size() / 3; }
    friend bool operator==(const StablePalette&, const StablePalette&) = default;
};

// Loads a frame for the palette pass; loadPrepared with the program's image decoder.
using FrameLoader = std::function<std::optional<Prepared>(const ScreenRecordFrameFile&)>;
using Progress = std::function<void(double)>;

// The 24-bit colours sampled from the frames, with their counts. Each frame counts as at
// least 800 × 450 pixels; about 500,000 samples are taken in all, frame i starting on
// row i mod step and each row on column (y + 7i) mod step, so frames sample different
// pixels. Throws PixelError(invalidFrame) for a frame that does not load and
// CancellationError when `stop` is requested.
class Histogram {
public:
    // Counts stop at 4,294,967,295 instead of wrapping.
    void add(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void reserve(std::size_t colors) { counts_.reserve(colors); }
    std::size_t colorCount() const { return counts_.size(); }
    std::uint32_t count(std::uint32_t key) const;
    const auto& counts() const { return counts_; }

private:
    std::unordered_map<std::uint32_t, std::uint32_t> counts_;
};

Histogram sampleHistogram(const std::vector<ScreenRecordFrameFile>& frames, const FrameLoader& load,
                          const Progress& onProgress, std::stop_token stop);

// At most 256 colours by median cut: the box with the largest channel range × count is
// cut (the earlier one on a tie) at the count median along its widest channel (green
// first, then blue over red), until 256 boxes; each colour is its box's weighted mean.
// A single colour is doubled. Throws PixelError(paletteFailed) for an empty histogram.
StablePalette medianCut(const Histogram& histogram);

// sampleHistogram then medianCut; progress runs to 0.2 over the frames.
StablePalette makeStablePalette(const std::vector<ScreenRecordFrameFile>& frames, const FrameLoader& load,
                                const Progress& onProgress, std::stop_token stop);

// The 8 × 8 ordered-dither thresholds, 0 to 63, indexed [y mod 8][x mod 8].
extern const std::array<std::array<std::uint8_t, 8>, 8> kBayer;

// Finds palette indices, remembering each 24-bit colour's answer for the whole export.
class ColorMapper {
public:
    explicit ColorMapper(StablePalette palette);

    const StablePalette& palette() const { return palette_; }
    // The first palette colour at the least distance 2ΔR² + 3ΔG² + ΔB²; 0 for no palette.
    std::uint8_t nearest(int red, int green, int blue) const;
    // nearest, through the cache.
    std::uint8_t index(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

private:
    StablePalette palette_;
    std::vector<std::array<int, 3>> paletteColors_;
    std::unique_ptr<std::uint8_t[]> indexCache_;
    std::unique_ptr<std::uint64_t[]> indexCacheValid_;
};

// width × height palette indices of a frame, each pixel shifted by its dither offset
// ⌊7t ÷ 64⌋ − 3 first. Throws PixelError(invalidFrame) for an inconsistent frame or
// palette and CancellationError (checked every 32 rows) when `stop` is requested.
std::vector<std::uint8_t> indexedFrame(const Prepared& frame, ColorMapper& mapper, std::stop_token stop);

} // namespace ScreenRecordGIFPixels

} // namespace tavrilune
