// The one piece of the program that links the PDF library. It is built as a module and
// loaded on the first PDF preview, so that neither the library nor the many libraries
// behind it are mapped at launch.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include "core/clipboard/pdf/PDFRenderModule.h"

namespace tavrilune::pdf_module {
namespace {

constexpr double kMaximumEnlargement = 2.0;
// A preview larger than this is refused rather than allocated.
constexpr double kMaximumPixels = 64.0 * 1024 * 1024;

void ignorePopplerDiagnostic(const std::string&, void*) {}

// Damaged PDFs make the library print a line per defect; the preview only needs to
// know that it failed.
void silencePopplerDiagnostics() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function(ignorePopplerDiagnostic, nullptr); });
}

struct PixelSize {
    int width = 0;
    int height = 0;
};

// The page's crop box turned by its rotation, scaled so that its longer side is
// `maxPixelEdge` (at most twice the box), each side rounded and at least 1 pixel.
std::optional<PixelSize> previewSize(const poppler::page& page, int maxPixelEdge, double& scale) {
    const poppler::rectf box = page.page_rect(poppler::crop_box);
    double width = box.width();
    double height = box.height();
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    const poppler::page::orientation_enum orientation = page.orientation();
    if (orientation == poppler::page::landscape || orientation == poppler::page::seascape) {
        std::swap(width, height);
    }
    scale = std::min(maxPixelEdge / std::max(width, height), kMaximumEnlargement);
    const double pixelWidth = std::max(1.0, std::round(width * scale));
    const double pixelHeight = std::max(1.0, std::round(height * scale));
    if (pixelWidth * pixelHeight > kMaximumPixels) {
        return std::nullopt;
    }
    // The rounded sides may differ from the exact ones by half a pixel; drawing with
    // the smaller of the two scales keeps the aspect ratio and stays inside.
    scale = std::min(pixelWidth / width, pixelHeight / height);
    return PixelSize{static_cast<int>(pixelWidth), static_cast<int>(pixelHeight)};
}

// The renderer composites onto opaque paper, so the page is drawn once on white and
// once on black: where both agree the page is opaque, and the difference is the
// transparency. The black rendering is then the premultiplied colour.
std::optional<std::vector<std::uint8_t>> transparentRGBA(const poppler::image& onWhite, const poppler::image& onBlack,
                                                         PixelSize size) {
    if (!onWhite.is_valid() || !onBlack.is_valid() || onWhite.format() != poppler::image::format_argb32 ||
        onBlack.format() != poppler::image::format_argb32 || onWhite.width() != onBlack.width() ||
        onWhite.height() != onBlack.height()) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size.width) * size.height * 4, 0);
    const int width = std::min(size.width, onWhite.width());
    const int height = std::min(size.height, onWhite.height());
    const auto* white = reinterpret_cast<const std::uint8_t*>(onWhite.const_data());
    const auto* black = reinterpret_cast<const std::uint8_t*>(onBlack.const_data());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* whiteRow = white + static_cast<std::size_t>(y) * onWhite.bytes_per_row();
        const std::uint8_t* blackRow = black + static_cast<std::size_t>(y) * onBlack.bytes_per_row();
        std::uint8_t* out = rgba.data() + static_cast<std::size_t>(y) * size.width * 4;
        for (int x = 0; x < width; ++x) {
            // ARGB32 words are stored B, G, R, A in memory.
            const std::uint8_t* w = whiteRow + x * 4;
            const std::uint8_t* b = blackRow + x * 4;
            int difference = 0;
            for (int channel = 0; channel < 3; ++channel) {
                difference += std::clamp(w[channel] - b[channel], 0, 255);
            }
            const int alpha = 255 - (difference + 1) / 3;
            for (int channel = 0; channel < 3; ++channel) {
                const int premultiplied = std::min<int>(b[2 - channel], alpha);
                out[x * 4 + channel] =
                    alpha == 0 ? 0 : static_cast<std::uint8_t>((premultiplied * 255 + alpha / 2) / alpha);
            }
            out[x * 4 + 3] = static_cast<std::uint8_t>(alpha);
        }
    }
    return rgba;
}

std::optional<Picture> renderFirstPage(const std::uint8_t* pdf, std::size_t size, int maxPixelEdge) {
    if (maxPixelEdge <= 0 || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    silencePopplerDiagnostics();
    try {
        // The document reads the caller's bytes in place; they outlive it.
        const std::unique_ptr<poppler::document> document(
            poppler::document::load_from_raw_data(reinterpret_cast<const char*>(pdf), static_cast<int>(size)));
        if (!document || document->is_locked() || document->pages() < 1) {
            return std::nullopt;
        }
        const std::unique_ptr<poppler::page> page(document->create_page(0));
        if (!page) {
            return std::nullopt;
        }
        double scale = 0;
        const std::optional<PixelSize> pixels = previewSize(*page, maxPixelEdge, scale);
        if (!pixels) {
            return std::nullopt;
        }
        poppler::page_renderer renderer;
        renderer.set_image_format(poppler::image::format_argb32);
        renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
        const double resolution = 72.0 * scale;
        renderer.set_paper_color(0xFFFFFFFF);
        const poppler::image onWhite =
            renderer.render_page(page.get(), resolution, resolution, 0, 0, pixels->width, pixels->height);
        renderer.set_paper_color(0xFF000000);
        const poppler::image onBlack =
            renderer.render_page(page.get(), resolution, resolution, 0, 0, pixels->width, pixels->height);
        std::optional<std::vector<std::uint8_t>> rgba = transparentRGBA(onWhite, onBlack, *pixels);
        if (!rgba) {
            return std::nullopt;
        }
        return Picture{std::move(*rgba), pixels->width, pixels->height};
    } catch (...) {
        return std::nullopt;
    }
}

const Module kModule{interfaceVersion, &renderFirstPage};

} // namespace
} // namespace tavrilune::pdf_module

// Of the type the loader calls every module's entry point through.
extern "C" __attribute__((visibility("default"))) const void* tavrilune_pdf_module() {
    return &tavrilune::pdf_module::kModule;
}
