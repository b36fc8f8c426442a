#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "core/support/PNGEncoder.h"
#include "core/support/ParallelPieces.h"

// Large images in one zlib stream made of bands of rows that are filtered and deflated
// on their own: each band's raw deflate ends in a full flush, so no band refers back into
// another, and the bands' Adler-32 sums are combined into the stream's.
namespace tavrilune::PNGEncoder {

namespace {

constexpr std::size_t kBytesPerPixel = 4;
constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

enum Filter : std::uint8_t { none = 0, sub = 1, up = 2, average = 3, paeth = 4 };

// The Paeth predictor without branches, so that its loop vectorises.
inline int paethPredictor(int left, int above, int upperLeft) {
    const int toLeft = std::abs(above - upperLeft);
    const int toAbove = std::abs(left - upperLeft);
    const int toUpperLeft = std::abs(left + above - 2 * upperLeft);
    const int aboveOrUpperLeft = toAbove <= toUpperLeft ? above : upperLeft;
    return toLeft <= toAbove && toLeft <= toUpperLeft ? left : aboveOrUpperLeft;
}

template <Filter filter>
inline int predict(int left, int above, int upperLeft) {
    if constexpr (filter == sub) {
        return left;
    } else if constexpr (filter == up) {
        return above;
    } else if constexpr (filter == average) {
        return (left + above) >> 1;
    } else if constexpr (filter == paeth) {
        return paethPredictor(left, above, upperLeft);
    } else {
        return 0;
    }
}

// Writes the row filtered by `filter` into `out` and returns the sum of its bytes read as
// signed values, the usual measure of how well a filtered row will compress. The first
// pixel has nothing to its left; the rest is one plain loop the compiler vectorises.
template <Filter filter>
std::uint32_t filterRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t length, std::uint8_t* out) {
    std::uint32_t cost = 0;
    const std::size_t head = std::min(kBytesPerPixel, length);
    for (std::size_t i = 0; i < head; ++i) {
        const auto value = static_cast<std::uint8_t>(row[i] - predict<filter>(0, above[i], 0));
        out[i] = value;
        cost += static_cast<std::uint32_t>(std::abs(static_cast<std::int8_t>(value)));
    }
    const std::uint8_t* left = row;
    const std::uint8_t* upperLeft = above;
    for (std::size_t i = head; i < length; ++i) {
        const auto value = static_cast<std::uint8_t>(
            row[i] - predict<filter>(left[i - kBytesPerPixel], above[i], upperLeft[i - kBytesPerPixel]));
        out[i] = value;
        cost += static_cast<std::uint32_t>(std::abs(static_cast<std::int8_t>(value)));
    }
    return cost;
}

using RowFilter = std::uint32_t (*)(const std::uint8_t*, const std::uint8_t*, std::size_t, std::uint8_t*);
constexpr std::array<RowFilter, 5> kRowFilters = {filterRow<none>, filterRow<sub>, filterRow<up>, filterRow<average>,
                                                  filterRow<paeth>};

// Each row gets the filter byte of the filter that scores best, followed by its bytes.
// The row above the first is zero, as the format defines it.
void filterRows(const std::uint8_t* pixels, std::size_t rowBytes, std::size_t firstRow, std::size_t rowCount,
                std::vector<std::uint8_t>& out) {
    std::array<std::vector<std::uint8_t>, kRowFilters.size()> trials;
    for (auto& trial : trials) {
        trial.resize(rowBytes);
    }
    const std::vector<std::uint8_t> zeroRow(rowBytes);
    out.resize(rowCount * (rowBytes + 1));
    for (std::size_t r = 0; r < rowCount; ++r) {
        const std::size_t y = firstRow + r;
        const std::uint8_t* row = pixels + y * rowBytes;
        const std::uint8_t* above = y > 0 ? row - rowBytes : zeroRow.data();
        std::size_t best = 0;
        std::uint32_t bestCost = UINT32_MAX;
        for (std::size_t filter = 0; filter < kRowFilters.size(); ++filter) {
            const std::uint32_t cost = kRowFilters[filter](row, above, rowBytes, trials[filter].data());
            if (cost < bestCost) {
                bestCost = cost;
                best = filter;
            }
        }
        std::uint8_t* target = out.data() + r * (rowBytes + 1);
        target[0] = static_cast<std::uint8_t>(best);
        std::memcpy(target + 1, trials[best].data(), rowBytes);
    }
}

struct Band {
    std::vector<std::uint8_t> compressed;
    uLong adler = 0;
    uLong length = 0; // filtered bytes
    uLong crc = 0;    // of "IDAT" and `compressed`, not yet over anything appended
    bool failed = false;
};

// Raw deflate of one band; the last one finishes the stream, the others end on a full
// flush at a byte boundary with an empty dictionary.
bool deflateBand(const std::vector<std::uint8_t>& input, bool last, int level, std::vector<std::uint8_t>& output) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    // The bound covers a finished stream; a flush marker adds a few bytes more.
    output.resize(deflateBound(&stream, static_cast<uLong>(input.size())) + 64);
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    const int result = deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
    const bool complete = last ? result == Z_STREAM_END : result == Z_OK && stream.avail_out > 0;
    output.resize(stream.total_out);
    deflateEnd(&stream);
    return complete && stream.avail_in == 0;
}

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void appendChunk(std::vector<std::uint8_t>& out, std::string_view type, const std::uint8_t* data, std::size_t size) {
    appendBigEndian(out, static_cast<std::uint32_t>(size));
    const auto* typeBytes = reinterpret_cast<const std::uint8_t*>(type.data());
    out.insert(out.end(), typeBytes, typeBytes + 4);
    out.insert(out.end(), data, data + size);
    uLong crc = crc32(0, typeBytes, 4);
    if (size > 0) {
        // A null buffer would restart the sum instead of adding nothing.
        crc = crc32(crc, data, static_cast<uInt>(size));
    }
    appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

// The two bytes that open a zlib stream with a 32 KiB window, naming the level's class.
std::array<std::uint8_t, 2> zlibHeader(int level) {
    const int levelClass = level <= 1 ? 0 : level <= 5 ? 1 : level == 6 || level == Z_DEFAULT_COMPRESSION ? 2 : 3;
    const unsigned header = (0x78u << 8) | (static_cast<unsigned>(levelClass) << 6);
    return {0x78, static_cast<std::uint8_t>((header + 31 - header % 31) & 0xff)};
}

} // namespace

std::optional<std::vector<std::uint8_t>> encodeRGBAInBands(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                           std::uint32_t height, const BandOptions& options) {
    if (width == 0 || height == 0 || width > std::numeric_limits<std::int32_t>::max() / kBytesPerPixel ||
        height > std::numeric_limits<std::int32_t>::max() ||
        pixels.size() != std::uint64_t{width} * height * kBytesPerPixel) {
        return std::nullopt;
    }
    const std::size_t rowBytes = std::size_t{width} * kBytesPerPixel;
    const std::size_t rowsPerBand = std::max<std::size_t>(1, options.bandBytes / (rowBytes + 1));
    const std::size_t bandCount = (height + rowsPerBand - 1) / rowsPerBand;
    const std::array<std::uint8_t, 2> header = zlibHeader(options.level);

    std::vector<Band> bands(bandCount);
    const auto compressBand = [&](std::size_t index) {
        Band& band = bands[index];
        try {
            const std::size_t firstRow = index * rowsPerBand;
            std::vector<std::uint8_t> filtered;
            filterRows(pixels.data(), rowBytes, firstRow, std::min<std::size_t>(rowsPerBand, height - firstRow),
                       filtered);
            band.length = static_cast<uLong>(filtered.size());
            band.adler = adler32(adler32(0, nullptr, 0), filtered.data(), static_cast<uInt>(filtered.size()));
            std::vector<std::uint8_t> deflated;
            if (!deflateBand(filtered, index + 1 == bandCount, options.level, deflated)) {
                band.failed = true;
                return;
            }
            filtered = {};
            if (index == 0) {
                band.compressed.assign(header.begin(), header.end());
            }
            band.compressed.insert(band.compressed.end(), deflated.begin(), deflated.end());
            band.crc = crc32(crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4), band.compressed.data(),
                             static_cast<uInt>(band.compressed.size()));
        } catch (const std::bad_alloc&) {
            band.failed = true;
        }
    };
    (options.pieces ? *options.pieces : ParallelPieces()).run(bandCount, compressBand);

    uLong adler = adler32(0, nullptr, 0);
    std::size_t total = kSignature.size() + 25 + 12 + 12 + 4;
    for (const Band& band : bands) {
        if (band.failed) {
            return std::nullopt;
        }
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.length));
        total += band.compressed.size() + 12;
    }

    std::vector<std::uint8_t> out;
    out.reserve(total);
    out.insert(out.end(), kSignature.begin(), kSignature.end());
    std::vector<std::uint8_t> ihdr;
    appendBigEndian(ihdr, width);
    appendBigEndian(ihdr, height);
    // 8 bits a sample, RGBA, deflate, adaptive filtering, no interlace.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    appendChunk(out, "IHDR", ihdr.data(), ihdr.size());
    std::array<std::uint8_t, 4> trailer{};
    for (int i = 0; i < 4; ++i) {
        trailer[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(adler >> (24 - 8 * i));
    }
    for (std::size_t index = 0; index < bandCount; ++index) {
        Band& band = bands[index];
        const bool last = index + 1 == bandCount;
        // The last band's chunk also carries the stream's Adler-32.
        appendBigEndian(out, static_cast<std::uint32_t>(band.compressed.size() + (last ? trailer.size() : 0)));
        out.insert(out.end(), {'I', 'D', 'A', 'T'});
        out.insert(out.end(), band.compressed.begin(), band.compressed.end());
        uLong crc = band.crc;
        if (last) {
            out.insert(out.end(), trailer.begin(), trailer.end());
            crc = crc32(crc, trailer.data(), static_cast<uInt>(trailer.size()));
        }
        appendBigEndian(out, static_cast<std::uint32_t>(crc));
        band.compressed = {};
    }
    appendChunk(out, "IEND", nullptr, 0);
    return out;
}

} // namespace tavrilune::PNGEncoder
