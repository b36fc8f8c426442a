#include "core/recording/ScreenRecordGIFPixels.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numeric>

#include "core/support/CancellationError.h"

namespace tavrilune::ScreenRecordGIFPixels {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kSampleBudget = 500'000;
constexpr std::int64_t kMinimumSampledWidth = 800;
constexpr std::int64_t kMinimumSampledHeight = 450;
constexpr std::size_t kMaximumColors = 256;

bool isRawFile(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".raw";
}

// Holds whole rows: width and height positive, rows of at least 4 × width bytes, and
// `height` of them in the data.
bool holdsRows(std::int64_t width, std::int64_t height, std::int64_t bytesPerRow, std::size_t size) {
    if (width <= 0 || height <= 0 || bytesPerRow <= 0 || width > bytesPerRow / 4) {
        return false;
    }
    return static_cast<std::uint64_t>(size) / static_cast<std::uint64_t>(bytesPerRow) >=
           static_cast<std::uint64_t>(height);
}

struct Mapping {
    void* address = nullptr;
    std::size_t size = 0;
    ~Mapping() { ::munmap(address, size); }
};

// The file's bytes, mapped read-only; nothing when it cannot be opened or is empty.
std::shared_ptr<const Mapping> mapFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    std::shared_ptr<Mapping> mapping;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        void* address = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (address != MAP_FAILED) {
            mapping = std::make_shared<Mapping>();
            mapping->address = address;
            mapping->size = static_cast<std::size_t>(info.st_size);
        }
    }
    ::close(fd);
    return mapping;
}

void checkStop(const std::stop_token& stop) {
    if (stop.stop_requested()) {
        throw CancellationError();
    }
}

struct HistogramColor {
    std::uint32_t key = 0;
    int red = 0;
    int green = 0;
    int blue = 0;
    std::uint64_t count = 0;
};

struct HistogramBox {
    explicit HistogramBox(std::vector<HistogramColor> boxColors) : colors(std::move(boxColors)) {
        if (colors.empty()) {
            return;
        }
        int low[3] = {255, 255, 255};
        int high[3] = {0, 0, 0};
        for (const HistogramColor& color : colors) {
            totalCount += color.count;
            const int channels[3] = {color.red, color.green, color.blue};
            for (int c = 0; c < 3; ++c) {
                low[c] = std::min(low[c], channels[c]);
                high[c] = std::max(high[c], channels[c]);
            }
        }
        redRange = high[0] - low[0];
        greenRange = high[1] - low[1];
        blueRange = high[2] - low[2];
    }

    std::uint64_t score() const {
        return static_cast<std::uint64_t>(std::max({redRange, greenRange, blueRange})) * totalCount;
    }

    std::vector<HistogramColor> colors;
    std::uint64_t totalCount = 0;
    int redRange = 0;
    int greenRange = 0;
    int blueRange = 0;
};

// Splits a box of at least two colours at its count median along its widest channel.
std::pair<HistogramBox, HistogramBox> split(HistogramBox box) {
    int HistogramColor::*channel = &HistogramColor::red;
    if (box.greenRange >= box.redRange && box.greenRange >= box.blueRange) {
        channel = &HistogramColor::green;
    } else if (box.redRange < box.blueRange) {
        channel = &HistogramColor::blue;
    }
    std::vector<HistogramColor> colors = std::move(box.colors);
    // Keys are unique, so the order is total and independent of the histogram's.
    std::sort(colors.begin(), colors.end(), [channel](const HistogramColor& a, const HistogramColor& b) {
        return a.*channel != b.*channel ? a.*channel < b.*channel : a.key < b.key;
    });
    const std::uint64_t threshold = std::max<std::uint64_t>(box.totalCount, 2) / 2;
    std::size_t k = 0;
    std::uint64_t running = 0;
    for (; k < colors.size() - 2; ++k) {
        running += colors[k].count;
        if (running >= threshold) {
            break;
        }
    }
    const auto middle = colors.begin() + static_cast<std::ptrdiff_t>(k + 1);
    return {HistogramBox(std::vector<HistogramColor>(colors.begin(), middle)),
            HistogramBox(std::vector<HistogramColor>(middle, colors.end()))};
}

} // namespace

Prepared Prepared::fromBytes(std::int64_t width, std::int64_t height, std::int64_t bytesPerRow,
                             std::vector<std::uint8_t> bytes) {
    auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    Prepared prepared;
    prepared.width = width;
    prepared.height = height;
    prepared.bytesPerRow = bytesPerRow;
    prepared.pixels = owned->data();
    prepared.size = owned->size();
    prepared.storage = std::move(owned);
    return prepared;
}

PixelError::PixelError(Case errorCase)
    : std::runtime_error(errorCase == Case::invalidFrame ? "GIF 临时帧数据无效。" : "无法生成稳定的 GIF 调色板。"),
      case_(errorCase) {}

std::optional<Prepared> loadPrepared(const ScreenRecordFrameFile& frame, const ImageDecoder& decodeImage) {
    if (!isRawFile(frame.url)) {
        return decodeImage ? decodeImage(frame.url) : std::nullopt;
    }
    const std::shared_ptr<const Mapping> mapping = mapFile(frame.url);
    if (!mapping || !holdsRows(frame.width, frame.height, frame.bytesPerRow, mapping->size)) {
        return std::nullopt;
    }
    Prepared prepared;
    prepared.width = frame.width;
    prepared.height = frame.height;
    prepared.bytesPerRow = frame.bytesPerRow;
    prepared.bitmapInfo = frame.bitmapInfo == 0 ? 5 : frame.bitmapInfo;
    prepared.pixels = static_cast<const std::uint8_t*>(mapping->address);
    prepared.size = mapping->size;
    prepared.storage = mapping;
    return prepared;
}

void Histogram::add(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    std::uint32_t& count = counts_[(std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue];
    if (count != std::numeric_limits<std::uint32_t>::max()) {
        ++count;
    }
}

std::uint32_t Histogram::count(std::uint32_t key) const {
    const auto found = counts_.find(key);
    return found == counts_.end() ? 0 : found->second;
}

Histogram sampleHistogram(const std::vector<ScreenRecordFrameFile>& frames, const FrameLoader& load,
                          const Progress& onProgress, std::stop_token stop) {
    std::uint64_t budget = 0;
    for (const ScreenRecordFrameFile& frame : frames) {
        budget += static_cast<std::uint64_t>(std::max(frame.width, kMinimumSampledWidth)) *
                  static_cast<std::uint64_t>(std::max(frame.height, kMinimumSampledHeight));
    }
    const auto step = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::ceil(std::sqrt(double(budget) / double(kSampleBudget)))));
    Histogram histogram;
    histogram.reserve(static_cast<std::size_t>(std::min(budget, kSampleBudget)));
    const auto count = static_cast<std::int64_t>(frames.size());
    for (std::int64_t i = 0; i < count; ++i) {
        checkStop(stop);
        const std::optional<Prepared> frame = load(frames[static_cast<std::size_t>(i)]);
        if (!frame || !holdsRows(frame->width, frame->height, frame->bytesPerRow, frame->size)) {
            throw PixelError(PixelError::Case::invalidFrame);
        }
        for (std::int64_t y = i % step; y < frame->height; y += step) {
            const std::uint8_t* row = frame->pixels + y * frame->bytesPerRow;
            for (std::int64_t x = (y + 7 * i) % step; x < frame->width; x += step) {
                const std::uint8_t* pixel = row + 4 * x;
                histogram.add(pixel[0], pixel[1], pixel[2]);
            }
        }
        if (onProgress) {
            onProgress(0.2 * double(i + 1) / double(count));
        }
    }
    return histogram;
}

StablePalette medianCut(const Histogram& histogram) {
    std::vector<HistogramColor> colors;
    colors.reserve(histogram.colorCount());
    for (const auto& [key, count] : histogram.counts()) {
        colors.push_back({key, int(key >> 16), int((key >> 8) & 0xFF), int(key & 0xFF), count});
    }
    if (colors.empty()) {
        throw PixelError(PixelError::Case::paletteFailed);
    }
    std::vector<HistogramBox> boxes;
    boxes.emplace_back(std::move(colors));
    while (boxes.size() < kMaximumColors) {
        auto chosen = boxes.end();
        for (auto box = boxes.begin(); box != boxes.end(); ++box) {
            if (box->colors.size() >= 2 && (chosen == boxes.end() || box->score() > chosen->score())) {
                chosen = box;
            }
        }
        if (chosen == boxes.end()) {
            break;
        }
        HistogramBox box = std::move(*chosen);
        boxes.erase(chosen);
        auto [lower, upper] = split(std::move(box));
        boxes.push_back(std::move(lower));
        boxes.push_back(std::move(upper));
    }

    StablePalette palette;
    for (const HistogramBox& box : boxes) {
        std::uint64_t sums[3] = {0, 0, 0};
        for (const HistogramColor& color : box.colors) {
            sums[0] += static_cast<std::uint64_t>(color.red) * color.count;
            sums[1] += static_cast<std::uint64_t>(color.green) * color.count;
            sums[2] += static_cast<std::uint64_t>(color.blue) * color.count;
        }
        const std::uint64_t total = std::max<std::uint64_t>(box.totalCount, 1);
        for (const std::uint64_t sum : sums) {
            palette.colorTable.push_back(static_cast<std::uint8_t>(sum / total));
        }
    }
    if (palette.colorCount() == 1) {
        palette.colorTable.insert(palette.colorTable.end(), palette.colorTable.begin(), palette.colorTable.end());
    }
    return palette;
}

StablePalette makeStablePalette(const std::vector<ScreenRecordFrameFile>& frames, const FrameLoader& load,
                                const Progress& onProgress, std::stop_token stop) {
    if (frames.empty()) {
        throw PixelError(PixelError::Case::paletteFailed);
    }
    return medianCut(sampleHistogram(frames, load, onProgress, std::move(stop)));
}

const std::array<std::array<std::uint8_t, 8>, 8> kBayer{{
    {0, 48, 12, 60, 3, 51, 15, 63},
    {32, 16, 44, 28, 35, 19, 47, 31},
    {8, 56, 4, 52, 11, 59, 7, 55},
    {40, 24, 36, 20, 43, 27, 39, 23},
    {2, 50, 14, 62, 1, 49, 13, 61},
    {34, 18, 46, 30, 33, 17, 45, 29},
    {10, 58, 6, 54, 9, 57, 5, 53},
    {42, 26, 38, 22, 41, 25, 37, 21},
}};

ColorMapper::ColorMapper(StablePalette palette)
    : palette_(std::move(palette)),
      indexCache_(std::make_unique<std::uint8_t[]>(std::size_t{1} << 24)),
      indexCacheValid_(std::make_unique<std::uint64_t[]>((std::size_t{1} << 24) / 64)) {
    for (std::size_t i = 0; i + 2 < palette_.colorTable.size(); i += 3) {
        paletteColors_.push_back({palette_.colorTable[i], palette_.colorTable[i + 1], palette_.colorTable[i + 2]});
    }
}

std::uint8_t ColorMapper::nearest(int red, int green, int blue) const {
    std::size_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < paletteColors_.size(); ++i) {
        const auto& [r, g, b] = paletteColors_[i];
        const int distance = 2 * (red - r) * (red - r) + 3 * (green - g) * (green - g) + (blue - b) * (blue - b);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

std::uint8_t ColorMapper::index(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const std::uint32_t key = (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
    std::uint64_t& word = indexCacheValid_[key / 64];
    const std::uint64_t bit = std::uint64_t{1} << (key % 64);
    if ((word & bit) == 0) {
        indexCache_[key] = nearest(red, green, blue);
        word |= bit;
    }
    return indexCache_[key];
}

std::vector<std::uint8_t> indexedFrame(const Prepared& frame, ColorMapper& mapper, std::stop_token stop) {
    const std::size_t colors = mapper.palette().colorCount();
    if (frame.pixels == nullptr || !holdsRows(frame.width, frame.height, frame.bytesPerRow, frame.size) || colors < 2 ||
        colors > kMaximumColors || frame.width > std::numeric_limits<std::int64_t>::max() / frame.height) {
        throw PixelError(PixelError::Case::invalidFrame);
    }
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(frame.width * frame.height));
    std::uint8_t* out = indices.data();
    for (std::int64_t y = 0; y < frame.height; ++y) {
        if (y % 32 == 0) {
            checkStop(stop);
        }
        const std::uint8_t* pixel = frame.pixels + y * frame.bytesPerRow;
        const auto& thresholds = kBayer[static_cast<std::size_t>(y % 8)];
        for (std::int64_t x = 0; x < frame.width; ++x, pixel += 4) {
            const int offset = 7 * thresholds[static_cast<std::size_t>(x % 8)] / 64 - 3;
            const auto shifted = [offset](std::uint8_t value) {
                return static_cast<std::uint8_t>(std::clamp(value + offset, 0, 255));
            };
            *out++ = mapper.index(shifted(pixel[0]), shifted(pixel[1]), shifted(pixel[2]));
        }
    }
    return indices;
}

} // namespace tavrilune::ScreenRecordGIFPixels
