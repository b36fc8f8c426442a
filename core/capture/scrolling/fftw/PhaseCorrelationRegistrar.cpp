#include "core/capture/scrolling/fftw/PhaseCorrelationRegistrar.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/capture/scrolling/ScrollingCapturePolicy.h"

namespace tavrilune {

struct PhaseCorrelationRegistrar::Plans {
    int rows = 0;
    int columns = 0;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;

    ~Plans() {
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(inverse);
    }
};

namespace {

constexpr int kCandidates = 3;

struct FftwFree {
    void operator()(void* pointer) const { fftwf_free(pointer); }
};
using RealArray = std::unique_ptr<float[], FftwFree>;
using ComplexArray = std::unique_ptr<fftwf_complex[], FftwFree>;

RealArray realArray(std::size_t count) { return RealArray(static_cast<float*>(fftwf_malloc(sizeof(float) * count))); }
ComplexArray complexArray(std::size_t count) {
    return ComplexArray(static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * count)));
}

// The smallest even size of at least `minimum` with no prime factor above 7, which FFTW
// transforms fastest: a real transform of odd length (105 columns for a 96-pixel band) takes
// twice as long as one of the even length next to it.
int friendlySize(int minimum) {
    const int least = std::max(minimum, 2);
    for (int size = least + least % 2;; size += 2) {
        int rest = size;
        for (int factor : {2, 3, 5, 7}) {
            while (rest % factor == 0) {
                rest /= factor;
            }
        }
        if (rest == 1) {
            return size;
        }
    }
}

// Luminance of every pixel, row by row, into `result`, whose storage is reused.
void luminance(const ScrollingCaptureRows& rows, std::vector<float>& result) {
    const std::int64_t width = rows.width();
    result.resize(static_cast<std::size_t>(width * rows.rowCount));
    for (std::int64_t y = 0; y < rows.rowCount; ++y) {
        const std::uint8_t* pixel = rows.row(y);
        float* out = result.data() + y * width;
        for (std::int64_t x = 0; x < width; ++x, pixel += 4) {
            out[x] = 0.299F * pixel[0] + 0.587F * pixel[1] + 0.114F * pixel[2];
        }
    }
}

// A Hann window across the columns, a cosine taper over the outer rows.
struct Window {
    std::vector<float> columns;
    std::vector<float> rows;
};

Window windowFor(std::int64_t width, std::int64_t height) {
    Window window{std::vector<float>(static_cast<std::size_t>(width), 1.0F),
                  std::vector<float>(static_cast<std::size_t>(height), 1.0F)};
    if (width > 1) {
        for (std::int64_t x = 0; x < width; ++x) {
            window.columns[x] = static_cast<float>(
                0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(x) / static_cast<double>(width - 1)));
        }
    }
    const std::int64_t taper =
        std::min(height / 2, std::max<std::int64_t>(2, static_cast<std::int64_t>(std::round(0.02 * height))));
    for (std::int64_t i = 0; i < taper; ++i) {
        const auto weight = static_cast<float>(
            0.5 - 0.5 * std::cos(std::numbers::pi * (static_cast<double>(i) + 0.5) / static_cast<double>(taper)));
        window.rows[i] = weight;
        window.rows[height - 1 - i] = weight;
    }
    return window;
}

// A moving image's luminance and spectrum, kept for later calls: the next frame is
// registered against the frame just placed, so the same bands come back as references. The
// spectrum is transformed straight into the slot that keeps it and read from there, so
// keeping costs no copy.
struct Transformed {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<float> luminance;
    ComplexArray spectrum;
    std::size_t spectrumCapacity = 0;

    // A reference with the same luminance has the same spectrum.
    bool holds(std::int64_t imageWidth, std::int64_t imageHeight, const std::vector<float>& image) const {
        return width == imageWidth && height == imageHeight && luminance == image;
    }
};

// Enough for every band of a frame and the whole frame.
constexpr std::size_t kTransformsKept = 8;

// Work arrays of the calling thread, grown as needed and kept: the registrar runs several
// times a frame on the same sizes, and allocating anew each time costs more than the
// transforms (fresh memory is faulted in page by page).
struct Scratch {
    RealArray padded;
    RealArray surface;
    ComplexArray referenceSpectrum;
    ComplexArray crossPower;
    std::size_t realCapacity = 0;
    std::size_t spectrumCapacity = 0;
    std::vector<float> referenceLuminance;
    std::int64_t windowWidth = 0;
    std::int64_t windowHeight = 0;
    Window window;
    std::array<Transformed, kTransformsKept> kept;
    std::size_t nextKept = 0;

    void reserve(std::size_t realSize, std::size_t spectrumSize) {
        if (realSize > realCapacity) {
            padded = realArray(realSize);
            surface = realArray(realSize);
            realCapacity = realSize;
        }
        if (spectrumSize > spectrumCapacity) {
            referenceSpectrum = complexArray(spectrumSize);
            crossPower = complexArray(spectrumSize);
            spectrumCapacity = spectrumSize;
        }
    }

    const Window& windowOf(std::int64_t width, std::int64_t height) {
        if (width != windowWidth || height != windowHeight) {
            window = windowFor(width, height);
            windowWidth = width;
            windowHeight = height;
        }
        return window;
    }

    const Transformed* transformOf(std::int64_t width, std::int64_t height, const std::vector<float>& image) const {
        const auto found =
            std::find_if(kept.begin(), kept.end(), [&](const Transformed& t) { return t.holds(width, height, image); });
        return found == kept.end() ? nullptr : &*found;
    }

    // The oldest slot other than `spared`, emptied for a new image; its storage is reused.
    Transformed& slotFor(const Transformed* spared, std::size_t spectrumSize) {
        if (&kept[nextKept] == spared) {
            nextKept = (nextKept + 1) % kTransformsKept;
        }
        Transformed& slot = kept[nextKept];
        nextKept = (nextKept + 1) % kTransformsKept;
        // Until its spectrum is written the slot holds nothing a lookup could match.
        slot.width = 0;
        slot.height = 0;
        if (spectrumSize > slot.spectrumCapacity) {
            slot.spectrum = complexArray(spectrumSize);
            slot.spectrumCapacity = spectrumSize;
        }
        return slot;
    }
};

// Writes the mean-free, windowed image into the top-left corner of a zeroed padded array;
// false when the image is flat.
bool fillPadded(const std::vector<float>& image, std::int64_t width, std::int64_t height, const Window& window,
                float* padded, int paddedColumns, int paddedRows) {
    double sum = 0;
    for (float value : image) {
        sum += value;
    }
    const auto mean = static_cast<float>(sum / static_cast<double>(image.size()));
    std::fill(padded, padded + static_cast<std::size_t>(paddedRows) * paddedColumns, 0.0F);
    bool textured = false;
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            const float centred = image[y * width + x] - mean;
            textured = textured || std::abs(centred) > 0.5F;
            padded[y * paddedColumns + x] = centred * window.columns[x] * window.rows[y];
        }
    }
    return textured;
}

// The zero-mean normalised cross-correlation of the parts that overlap when the moving
// image's row r, column c show the reference's row r + dy, column c + dx.
std::optional<double> overlapCorrelation(const std::vector<float>& reference, const std::vector<float>& moving,
                                         std::int64_t width, std::int64_t height, std::int64_t dx, std::int64_t dy) {
    const std::int64_t firstRow = std::max<std::int64_t>(0, -dy);
    const std::int64_t lastRow = std::min(height, height - dy);
    const std::int64_t firstColumn = std::max<std::int64_t>(0, -dx);
    const std::int64_t lastColumn = std::min(width, width - dx);
    if (lastRow <= firstRow || lastColumn <= firstColumn) {
        return std::nullopt;
    }
    double sumA = 0;
    double sumB = 0;
    double sumAA = 0;
    double sumBB = 0;
    double sumAB = 0;
    for (std::int64_t r = firstRow; r < lastRow; ++r) {
        const float* a = reference.data() + (r + dy) * width + dx;
        const float* b = moving.data() + r * width;
        for (std::int64_t c = firstColumn; c < lastColumn; ++c) {
            sumA += a[c];
            sumB += b[c];
            sumAA += static_cast<double>(a[c]) * a[c];
            sumBB += static_cast<double>(b[c]) * b[c];
            sumAB += static_cast<double>(a[c]) * b[c];
        }
    }
    const auto count = static_cast<double>((lastRow - firstRow) * (lastColumn - firstColumn));
    const double varianceA = sumAA - sumA * sumA / count;
    const double varianceB = sumBB - sumB * sumB / count;
    if (varianceA <= 1e-6 * count || varianceB <= 1e-6 * count) {
        return std::nullopt;
    }
    return (sumAB - sumA * sumB / count) / std::sqrt(varianceA * varianceB);
}

struct Peak {
    float height = -1;
    int row = 0;
    int column = 0;
};

bool isLocalMaximum(const float* surface, int rows, int columns, int row, int column) {
    const float value = surface[row * columns + column];
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            const int r = (row + dr + rows) % rows;
            const int c = (column + dc + columns) % columns;
            if ((dr != 0 || dc != 0) && surface[r * columns + c] > value) {
                return false;
            }
        }
    }
    return true;
}

std::array<Peak, kCandidates> strongestPeaks(const float* surface, int rows, int columns) {
    std::array<Peak, kCandidates> peaks{};
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const float value = surface[row * columns + column];
            if (value <= peaks.back().height || !isLocalMaximum(surface, rows, columns, row, column)) {
                continue;
            }
            peaks.back() = {value, row, column};
            std::sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.height > b.height; });
        }
    }
    return peaks;
}

} // namespace

PhaseCorrelationRegistrar::PhaseCorrelationRegistrar() = default;
PhaseCorrelationRegistrar::~PhaseCorrelationRegistrar() = default;

const PhaseCorrelationRegistrar::Plans& PhaseCorrelationRegistrar::plansFor(int rows, int columns) {
    std::lock_guard lock(mutex_);
    auto& slot = plans_[{rows, columns}];
    if (!slot) {
        const auto spectrumSize = static_cast<std::size_t>(rows) * (columns / 2 + 1);
        RealArray real = realArray(static_cast<std::size_t>(rows) * columns);
        ComplexArray spectrum = complexArray(spectrumSize);
        auto plans = std::make_unique<Plans>();
        plans->rows = rows;
        plans->columns = columns;
        plans->forward = fftwf_plan_dft_r2c_2d(rows, columns, real.get(), spectrum.get(), FFTW_ESTIMATE);
        plans->inverse = fftwf_plan_dft_c2r_2d(rows, columns, spectrum.get(), real.get(), FFTW_ESTIMATE);
        slot = std::move(plans);
    }
    return *slot;
}

std::optional<ScrollingCaptureTranslation> PhaseCorrelationRegistrar::registerImages(
    const ScrollingCaptureRows& reference, const ScrollingCaptureRows& moving) {
    const std::int64_t width = reference.width();
    const std::int64_t height = reference.rowCount;
    if (width != moving.width() || height != moving.rowCount || width < 1 || height < 1) {
        return std::nullopt;
    }
    const std::int64_t minimumOverlap = std::max<std::int64_t>(
        8, ScrollingCapturePolicy::ceilingOfShare(ScrollingCapturePolicy::minOverlapFraction, height));
    if (height < minimumOverlap) {
        return std::nullopt;
    }

    // Zero padding of 0.84 × height keeps every accepted shift from wrapping onto another.
    const int rows = friendlySize(static_cast<int>(std::ceil(1.84 * static_cast<double>(height))));
    const int columns = friendlySize(static_cast<int>(width) + 8);
    const Plans& plans = plansFor(rows, columns);
    const auto realSize = static_cast<std::size_t>(rows) * columns;
    const auto spectrumSize = static_cast<std::size_t>(rows) * (columns / 2 + 1);

    thread_local Scratch scratch;
    scratch.reserve(realSize, spectrumSize);
    const Window& window = scratch.windowOf(width, height);
    float* padded = scratch.padded.get();

    // The reference is most often the moving image of an earlier call, whose spectrum is
    // kept; only a textured image is kept, so a flat reference is always measured again.
    luminance(reference, scratch.referenceLuminance);
    const Transformed* known = scratch.transformOf(width, height, scratch.referenceLuminance);
    const fftwf_complex* spectrumBefore = known ? known->spectrum.get() : scratch.referenceSpectrum.get();
    if (!known) {
        if (!fillPadded(scratch.referenceLuminance, width, height, window, padded, columns, rows)) {
            return std::nullopt;
        }
        fftwf_execute_dft_r2c(plans.forward, padded, scratch.referenceSpectrum.get());
    }
    const std::vector<float>& before = scratch.referenceLuminance;
    Transformed& slot = scratch.slotFor(known, spectrumSize);
    std::vector<float>& after = slot.luminance;
    luminance(moving, after);
    if (!fillPadded(after, width, height, window, padded, columns, rows)) {
        return std::nullopt;
    }
    fftwf_complex* spectrumAfter = slot.spectrum.get();
    fftwf_execute_dft_r2c(plans.forward, padded, spectrumAfter);
    slot.width = width;
    slot.height = height;

    // The normalised cross-power spectrum; its inverse peaks where the reference, shifted
    // back by the movement, lies on the moving image.
    fftwf_complex* crossPower = scratch.crossPower.get();
    for (std::size_t i = 0; i < spectrumSize; ++i) {
        const float ar = spectrumBefore[i][0];
        const float ai = spectrumBefore[i][1];
        const float br = spectrumAfter[i][0];
        const float bi = spectrumAfter[i][1];
        // a × conj(b), scaled to unit length.
        const float real = ar * br + ai * bi;
        const float imaginary = ai * br - ar * bi;
        const float magnitude = std::sqrt(real * real + imaginary * imaginary);
        const float scale = magnitude > 1e-12F ? 1.0F / magnitude : 0.0F;
        crossPower[i][0] = real * scale;
        crossPower[i][1] = imaginary * scale;
    }
    float* surface = scratch.surface.get();
    fftwf_execute_dft_c2r(plans.inverse, crossPower, surface);

    std::optional<ScrollingCaptureTranslation> best;
    double bestCorrelation = -2;
    for (const Peak& peak : strongestPeaks(surface, rows, columns)) {
        if (peak.height < 0) {
            continue;
        }
        const std::int64_t dy = peak.row > rows / 2 ? peak.row - rows : peak.row;
        const std::int64_t dx = peak.column > columns / 2 ? peak.column - columns : peak.column;
        if (height - std::abs(dy) < minimumOverlap || std::abs(dx) >= width) {
            continue;
        }
        const auto correlation = overlapCorrelation(before, after, width, height, dx, dy);
        if (correlation && *correlation > bestCorrelation) {
            bestCorrelation = *correlation;
            best = ScrollingCaptureTranslation{static_cast<double>(dx), static_cast<double>(dy),
                                               static_cast<float>(std::clamp(*correlation, 0.0, 1.0))};
        }
    }
    return best;
}

} // namespace tavrilune
