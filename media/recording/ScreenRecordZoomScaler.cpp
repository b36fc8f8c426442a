#include "media/recording/ScreenRecordZoomScaler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <zimg.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace tavrilune {

using Window = ScreenRecordZoomScaler::Window;
using ScaleError = ScreenRecordZoomScaler::ScaleError;

namespace {

// The scale below which a window counts as shrinking; just under 1 so that rounding
// noise in an unzoomed camera does not switch filters.
constexpr double kShrinkingBelow = 0.999;
constexpr int kLanczosTaps = 3;
// zimg reads and writes whole vectors: planes and rows start on this boundary.
constexpr std::size_t kAlignment = 64;
constexpr std::size_t kPlanes = 3;

enum class Filter { lanczos, bilinear, point };

struct FreeAligned {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
};
using AlignedBytes = std::unique_ptr<std::uint8_t, FreeAligned>;

std::size_t roundUp(std::size_t value, std::size_t step) { return (value + step - 1) / step * step; }

AlignedBytes allocateAligned(std::size_t size) {
    auto* bytes =
        static_cast<std::uint8_t*>(std::aligned_alloc(kAlignment, roundUp(std::max<std::size_t>(size, 1), kAlignment)));
    if (bytes == nullptr) {
        throw std::bad_alloc();
    }
    return AlignedBytes(bytes);
}

struct FreeGraph {
    void operator()(zimg_filter_graph* graph) const { zimg_filter_graph_free(graph); }
};
using GraphPtr = std::unique_ptr<zimg_filter_graph, FreeGraph>;

std::string lastZimgError() {
    char text[512] = {};
    zimg_get_last_error(text, sizeof text);
    return text;
}

// The planes a graph reads: the decoded frame itself or a padded copy of it.
struct SourcePlanes {
    const std::uint8_t* data[kPlanes] = {};
    std::ptrdiff_t stride[kPlanes] = {};
    int width = 0;
    int height = 0;
    int chromaShiftX = 0;
    int chromaShiftY = 0;
    bool fullRange = false;
};

// How far a filter reaches past a window's edge, in source pixels, with a pixel to spare.
double filterReach(Filter filter, double scale) {
    const double support = filter == Filter::lanczos ? kLanczosTaps : 1.0;
    return support / std::min(scale, 1.0) + 1;
}

struct Padding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool any() const { return left > 0 || top > 0 || right > 0 || bottom > 0; }
};

// What a window reaching past an edge needs added on that side, with the filter's reach
// beyond it, in whole chroma samples; and what makes odd sides whole multiples of the
// chroma subsampling.
Padding paddingFor(const SourcePlanes& source, const Window& window, double reachX, double reachY) {
    const int stepX = 1 << source.chromaShiftX;
    const int stepY = 1 << source.chromaShiftY;
    const auto outside = [](double amount, double reach, int step) {
        return amount > 0 ? static_cast<int>(roundUp(static_cast<std::size_t>(std::ceil(amount + reach)), step)) : 0;
    };
    Padding padding;
    padding.left = outside(-window.left, reachX, stepX);
    padding.top = outside(-window.top, reachY, stepY);
    padding.right = outside(window.left + window.width - source.width, reachX, stepX);
    padding.bottom = outside(window.top + window.height - source.height, reachY, stepY);
    padding.right += (stepX - source.width % stepX) % stepX;
    padding.bottom += (stepY - source.height % stepY) % stepY;
    return padding;
}

bool isAligned(const SourcePlanes& source) {
    for (std::size_t plane = 0; plane < kPlanes; ++plane) {
        if (reinterpret_cast<std::uintptr_t>(source.data[plane]) % 32 != 0 || source.stride[plane] % 32 != 0) {
            return false;
        }
    }
    return true;
}

zimg_image_format imageFormat(int width, int height, int chromaShiftX, int chromaShiftY, bool fullRange) {
    zimg_image_format format;
    zimg_image_format_default(&format, ZIMG_API_VERSION);
    format.width = static_cast<unsigned>(width);
    format.height = static_cast<unsigned>(height);
    format.pixel_type = ZIMG_PIXEL_BYTE;
    format.subsample_w = static_cast<unsigned>(chromaShiftX);
    format.subsample_h = static_cast<unsigned>(chromaShiftY);
    format.color_family = ZIMG_COLOR_YUV;
    format.matrix_coefficients = ZIMG_MATRIX_BT709;
    format.transfer_characteristics = ZIMG_TRANSFER_BT709;
    format.color_primaries = ZIMG_PRIMARIES_BT709;
    format.depth = 8;
    format.pixel_range = fullRange ? ZIMG_RANGE_FULL : ZIMG_RANGE_LIMITED;
    format.chroma_location = ZIMG_CHROMA_LEFT;
    return format;
}

zimg_resample_filter_e zimgFilter(Filter filter) {
    switch (filter) {
    case Filter::lanczos: return ZIMG_RESIZE_LANCZOS;
    case Filter::bilinear: return ZIMG_RESIZE_BILINEAR;
    case Filter::point: break;
    }
    return ZIMG_RESIZE_POINT;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Graph: zimg's plan for one source format, window and target size, kept while they stay.

struct ScreenRecordZoomScaler::Graph {
    struct Key {
        int sourceWidth = 0;
        int sourceHeight = 0;
        int chromaShiftX = 0;
        int chromaShiftY = 0;
        bool fullRange = false;
        Window window;
        int targetWidth = 0;
        int targetHeight = 0;
        Filter filter = Filter::bilinear;

        friend bool operator==(const Key&, const Key&) = default;
    };

    static std::unique_ptr<Graph> build(const Key& key) {
        zimg_image_format source =
            imageFormat(key.sourceWidth, key.sourceHeight, key.chromaShiftX, key.chromaShiftY, key.fullRange);
        source.active_region.left = key.window.left;
        source.active_region.top = key.window.top;
        source.active_region.width = key.window.width;
        source.active_region.height = key.window.height;
        const zimg_image_format target = imageFormat(key.targetWidth, key.targetHeight, 1, 1, false);

        auto made = std::make_unique<Graph>();
        made->key = key;
        // A window too small for the filter's taps (a frame of a few pixels, a huge
        // zoom) still gets a picture from the nearest samples.
        for (const Filter filter : {key.filter, Filter::point}) {
            zimg_graph_builder_params params;
            zimg_graph_builder_params_default(&params, ZIMG_API_VERSION);
            params.resample_filter = params.resample_filter_uv = zimgFilter(filter);
            if (filter == Filter::lanczos) {
                params.filter_param_a = params.filter_param_a_uv = kLanczosTaps;
            }
            made->graph.reset(zimg_filter_graph_build(&source, &target, &params));
            if (made->graph) {
                break;
            }
        }
        if (!made->graph) {
            throw ScaleError(lastZimgError());
        }
        std::size_t size = 0;
        if (zimg_filter_graph_get_tmp_size(made->graph.get(), &size) != ZIMG_ERROR_SUCCESS) {
            throw ScaleError(lastZimgError());
        }
        made->temporary = allocateAligned(size);
        return made;
    }

    Key key;
    GraphPtr graph;
    AlignedBytes temporary;
};

// ---------------------------------------------------------------------------------------
// Staging: a copy of the source with its edges repeated outwards, for windows that reach
// past the frame and for frames zimg cannot read in place.

struct ScreenRecordZoomScaler::Staging {
    SourcePlanes copy(const SourcePlanes& source, const Padding& padding) {
        SourcePlanes staged = source;
        staged.width = source.width + padding.left + padding.right;
        staged.height = source.height + padding.top + padding.bottom;
        std::size_t offsets[kPlanes] = {};
        std::size_t total = 0;
        for (std::size_t plane = 0; plane < kPlanes; ++plane) {
            const int shiftX = plane == 0 ? 0 : source.chromaShiftX;
            const int shiftY = plane == 0 ? 0 : source.chromaShiftY;
            staged.stride[plane] =
                static_cast<std::ptrdiff_t>(roundUp(static_cast<std::size_t>(staged.width >> shiftX), kAlignment));
            offsets[plane] = total;
            total += static_cast<std::size_t>(staged.stride[plane]) * static_cast<std::size_t>(staged.height >> shiftY);
        }
        if (total > capacity) {
            bytes = allocateAligned(total);
            capacity = total;
        }
        for (std::size_t plane = 0; plane < kPlanes; ++plane) {
            const int shiftX = plane == 0 ? 0 : source.chromaShiftX;
            const int shiftY = plane == 0 ? 0 : source.chromaShiftY;
            std::uint8_t* target = bytes.get() + offsets[plane];
            copyPlane(source.data[plane], source.stride[plane], (source.width + (1 << shiftX) - 1) >> shiftX,
                      (source.height + (1 << shiftY) - 1) >> shiftY, target, staged.stride[plane],
                      staged.width >> shiftX, staged.height >> shiftY, padding.left >> shiftX, padding.top >> shiftY);
            staged.data[plane] = target;
        }
        return staged;
    }

    static void copyPlane(const std::uint8_t* source, std::ptrdiff_t sourceStride, int width, int height,
                          std::uint8_t* target, std::ptrdiff_t targetStride, int targetWidth, int targetHeight,
                          int left, int top) {
        for (int y = 0; y < targetHeight; ++y) {
            const std::uint8_t* row = source + std::clamp(y - top, 0, height - 1) * sourceStride;
            std::uint8_t* out = target + y * targetStride;
            std::memset(out, row[0], static_cast<std::size_t>(left));
            std::memcpy(out + left, row, static_cast<std::size_t>(width));
            std::memset(out + left + width, row[width - 1], static_cast<std::size_t>(targetWidth - left - width));
        }
    }

    AlignedBytes bytes;
    std::size_t capacity = 0;
};

// ---------------------------------------------------------------------------------------
// ScreenRecordZoomScaler

ScreenRecordZoomScaler::ScreenRecordZoomScaler() : staging_(std::make_unique<Staging>()) {}

ScreenRecordZoomScaler::~ScreenRecordZoomScaler() = default;

bool ScreenRecordZoomScaler::accepts(int pixelFormat) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
    if (descriptor == nullptr || descriptor->nb_components != 3 || (descriptor->flags & AV_PIX_FMT_FLAG_RGB) ||
        !(descriptor->flags & AV_PIX_FMT_FLAG_PLANAR) || descriptor->log2_chroma_w > 1 ||
        descriptor->log2_chroma_h > 1) {
        return false;
    }
    for (int component = 0; component < 3; ++component) {
        const AVComponentDescriptor& described = descriptor->comp[component];
        if (described.plane != component || described.depth != 8 || described.step != 1) {
            return false;
        }
    }
    return true;
}

void ScreenRecordZoomScaler::scale(const AVFrame& frame, const Window& requested, AVFrame& target) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    SourcePlanes source;
    for (std::size_t plane = 0; plane < kPlanes; ++plane) {
        source.data[plane] = frame.data[plane];
        source.stride[plane] = frame.linesize[plane];
    }
    source.width = frame.width;
    source.height = frame.height;
    source.chromaShiftX = descriptor->log2_chroma_w;
    source.chromaShiftY = descriptor->log2_chroma_h;
    source.fullRange = frame.color_range == AVCOL_RANGE_JPEG || frame.format == AV_PIX_FMT_YUVJ420P ||
                       frame.format == AV_PIX_FMT_YUVJ422P || frame.format == AV_PIX_FMT_YUVJ444P ||
                       frame.format == AV_PIX_FMT_YUVJ440P;

    // A window wholly beyond an edge shows only that edge's pixels, however far off it
    // lies; pulling it closer keeps the padding small.
    Window window = requested;
    window.left = std::clamp(window.left, -window.width, double(source.width));
    window.top = std::clamp(window.top, -window.height, double(source.height));

    const double scaleX = target.width / std::max(window.width, 1.0);
    const double scaleY = target.height / std::max(window.height, 1.0);
    const Filter filter = scaleX < kShrinkingBelow || scaleY < kShrinkingBelow ? Filter::lanczos : Filter::bilinear;
    const Padding padding = paddingFor(source, window, filterReach(filter, scaleX), filterReach(filter, scaleY));
    if (padding.any() || !isAligned(source)) {
        source = staging_->copy(source, padding);
        window.left += padding.left;
        window.top += padding.top;
    }

    const Graph::Key key{source.width,        source.height,    source.chromaShiftX,
                         source.chromaShiftY, source.fullRange, window,
                         target.width,        target.height,    filter};
    if (!graph_ || !(graph_->key == key)) {
        graph_ = Graph::build(key);
    }

    zimg_image_buffer_const input{};
    input.version = ZIMG_API_VERSION;
    zimg_image_buffer output{};
    output.version = ZIMG_API_VERSION;
    for (std::size_t plane = 0; plane < kPlanes; ++plane) {
        input.plane[plane].data = source.data[plane];
        input.plane[plane].stride = source.stride[plane];
        input.plane[plane].mask = ZIMG_BUFFER_MAX;
        output.plane[plane].data = target.data[plane];
        output.plane[plane].stride = target.linesize[plane];
        output.plane[plane].mask = ZIMG_BUFFER_MAX;
    }
    if (zimg_filter_graph_process(graph_->graph.get(), &input, &output, graph_->temporary.get(), nullptr, nullptr,
                                  nullptr, nullptr) != ZIMG_ERROR_SUCCESS) {
        throw ScaleError(lastZimgError());
    }
}

} // namespace tavrilune
