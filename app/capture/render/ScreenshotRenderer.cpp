#include "app/capture/render/ScreenshotRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <utility>

#include <sys/mman.h>

#include <QPainter>
#include <QPainterPath>

#include "core/capture/ScreenshotCornerGeometry.h"
#include "core/capture/ScreenshotExportLayout.h"
#include "core/support/PNGEncoder.h"

namespace tavrilune::ScreenshotRenderer {
namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;
constexpr double kShadowAlpha = 0.42;

QImage transparentImage(int width, int height) {
    QImage image(width, height, kFormat);
    if (!image.isNull()) {
        image.fill(Qt::transparent);
    }
    return image;
}

// Anonymous memory, unmapped with its owner.
struct MemoryMapping {
    void* address = nullptr;
    std::size_t length = 0;

    MemoryMapping(void* address, std::size_t length) : address(address), length(length) {}
    MemoryMapping(const MemoryMapping&) = delete;
    MemoryMapping& operator=(const MemoryMapping&) = delete;
    ~MemoryMapping() { munmap(address, length); }
};

// The export canvas, cleared. A 4K canvas is tens of megabytes touched once: backed by
// huge pages where the kernel offers them, its first touch costs a few dozen page
// faults instead of thousands. Fresh anonymous memory is already zero, which is
// transparent in this format.
QImage canvasImage(int width, int height) {
    constexpr std::size_t hugePage = std::size_t{2} << 20;
    const std::size_t bytesPerLine = static_cast<std::size_t>(width) * 4;
    const std::size_t bytes = bytesPerLine * static_cast<std::size_t>(height);
    if (bytes < hugePage) {
        return transparentImage(width, height);
    }
    const std::size_t mapped = (bytes + hugePage - 1) / hugePage * hugePage;
    void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return transparentImage(width, height);
    }
    madvise(memory, mapped, MADV_HUGEPAGE);
    auto mapping = std::make_unique<MemoryMapping>(memory, mapped);
    const auto release = [](void* info) { std::unique_ptr<MemoryMapping>(static_cast<MemoryMapping*>(info)); };
    return QImage(static_cast<uchar*>(memory), width, height, static_cast<qsizetype>(bytesPerLine), kFormat, release,
                  mapping.release());
}

} // namespace

QPainterPath roundedPath(const QRectF& rect, double radius) {
    QPainterPath path;
    const std::vector<Point> points =
        ScreenshotCornerGeometry::outline(rect.x(), rect.y(), rect.width(), rect.height(), radius);
    for (const Point& point : points) {
        if (path.elementCount() == 0) {
            path.moveTo(point.x, point.y);
        } else {
            path.lineTo(point.x, point.y);
        }
    }
    path.closeSubpath();
    return path;
}

namespace {

// Keeps the content only inside the rounded outline, with antialiased edges (a clip
// path is aliased in the raster engine). The outline's straight sides lie on the image's
// borders, so only the four corner squares change.
void roundCorners(QImage& content, double radius) {
    const QPainterPath outline = roundedPath(QRectF(0, 0, content.width(), content.height()), radius);
    const int side = std::min(static_cast<int>(std::ceil(radius)), std::min(content.width(), content.height()));
    const QPoint corners[] = {QPoint(0, 0), QPoint(content.width() - side, 0), QPoint(0, content.height() - side),
                              QPoint(content.width() - side, content.height() - side)};
    QPainter painter(&content);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    for (const QPoint& corner : corners) {
        QImage mask = transparentImage(side, side);
        {
            QPainter maskPainter(&mask);
            maskPainter.setRenderHint(QPainter::Antialiasing);
            maskPainter.translate(-corner);
            maskPainter.fillPath(outline, Qt::black);
        }
        painter.drawImage(corner, mask);
    }
}

// Widths of three box filters whose succession approximates a Gaussian of `sigma`.
std::array<int, 3> boxRadii(double sigma) {
    const double ideal = std::sqrt(4 * sigma * sigma + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) {
        --lower;
    }
    const int upper = lower + 2;
    const double m = std::round((12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4));
    std::array<int, 3> radii{};
    for (int i = 0; i < 3; ++i) {
        radii[static_cast<std::size_t>(i)] = ((i < m ? lower : upper) - 1) / 2;
    }
    return radii;
}

// One box pass along rows (step 1) or columns (step = width), zero outside.
void boxPass(std::vector<std::uint16_t>& from, std::vector<std::uint16_t>& to, int lines, int length,
             std::ptrdiff_t lineStep, std::ptrdiff_t step, int radius) {
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        const std::uint16_t* in = from.data() + line * lineStep;
        std::uint16_t* out = to.data() + line * lineStep;
        std::uint32_t sum = 0;
        for (int i = 0; i < std::min(radius, length); ++i) {
            sum += in[i * step];
        }
        for (int i = 0; i < length; ++i) {
            if (i + radius < length) {
                sum += in[(i + radius) * step];
            }
            out[i * step] = static_cast<std::uint16_t>((sum + window / 2) / window);
            if (i - radius >= 0) {
                sum -= in[(i - radius) * step];
            }
        }
    }
    std::swap(from, to);
}

// The content's outline as a soft black shadow of Gaussian blur `sigma`, with room for
// the blur all round. Large blurs are computed at a reduced size and drawn scaled up: a
// shadow has no detail to lose.
struct Shadow {
    QImage image;
    // Where the image goes for content drawn at `origin`, before the downward offset.
    QRectF target;
};

Shadow makeShadow(const QImage& content, double sigma, QPointF origin) {
    const int reduction = std::clamp(static_cast<int>(sigma / 3), 1, 8);
    // Each reduced pixel averages the alpha of a block, the last blocks of a row or
    // column holding what is left.
    const int reducedWidth = (content.width() + reduction - 1) / reduction;
    const int reducedHeight = (content.height() + reduction - 1) / reduction;
    const double scale = reduction;
    const auto radii = boxRadii(sigma / reduction);
    const int reach = radii[0] + radii[1] + radii[2] + 1;
    const int width = reducedWidth + 2 * reach;
    const int height = reducedHeight + 2 * reach;

    // Alpha times 256 keeps the rounding of six passes out of sight.
    std::vector<std::uint16_t> alpha(static_cast<std::size_t>(width) * height, 0);
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(reducedWidth));
    for (int by = 0; by < reducedHeight; ++by) {
        std::fill(sums.begin(), sums.end(), 0);
        const int top = by * reduction;
        const int rows = std::min(reduction, content.height() - top);
        for (int y = top; y < top + rows; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(content.constScanLine(y));
            for (int x = 0; x < content.width(); ++x) {
                sums[static_cast<std::size_t>(x / reduction)] += qAlpha(row[x]);
            }
        }
        std::uint16_t* out = alpha.data() + static_cast<std::ptrdiff_t>(by + reach) * width + reach;
        for (int bx = 0; bx < reducedWidth; ++bx) {
            const int columns = std::min(reduction, content.width() - bx * reduction);
            const double mean = static_cast<double>(sums[static_cast<std::size_t>(bx)]) / (columns * rows);
            out[bx] = static_cast<std::uint16_t>(mean * kShadowAlpha * 256);
        }
    }
    std::vector<std::uint16_t> scratch(alpha.size(), 0);
    for (const int radius : radii) {
        boxPass(alpha, scratch, height, width, width, 1, radius);
        boxPass(alpha, scratch, width, height, 1, width, radius);
    }

    QImage image(width, height, kFormat);
    if (image.isNull()) {
        return {};
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint16_t* in = alpha.data() + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            row[x] = qRgba(0, 0, 0, std::min(255, (in[x] + 128) / 256));
        }
    }
    return Shadow{image, QRectF(origin.x() - reach * scale, origin.y() - reach * scale, width * scale, height * scale)};
}

// Rewrites premultiplied ARGB pixels as straight RGBA bytes where they are: the export's
// canvas may live outside Qt's own allocations, where Qt would convert into a copy.
void makeStraightRGBA(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        auto* bytes = reinterpret_cast<std::uint8_t*>(row);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb straight = qUnpremultiply(row[x]);
            bytes[4 * x] = static_cast<std::uint8_t>(qRed(straight));
            bytes[4 * x + 1] = static_cast<std::uint8_t>(qGreen(straight));
            bytes[4 * x + 2] = static_cast<std::uint8_t>(qBlue(straight));
            bytes[4 * x + 3] = static_cast<std::uint8_t>(qAlpha(straight));
        }
    }
    image.reinterpretAsFormat(QImage::Format_RGBA8888);
}

std::optional<std::vector<std::uint8_t>> pngData(QImage image) {
    if (image.format() != kFormat) {
        image.convertTo(kFormat);
    }
    makeStraightRGBA(image);
    // Four bytes a pixel leave no row padding.
    const std::span<const std::uint8_t> pixels(image.constBits(), static_cast<std::size_t>(image.sizeInBytes()));
    return PNGEncoder::encodeRGBA(pixels, static_cast<std::uint32_t>(image.width()),
                                  static_cast<std::uint32_t>(image.height()));
}

} // namespace

bool hasMosaic(const std::vector<ScreenshotAnnotation>& annotations) {
    return std::any_of(annotations.begin(), annotations.end(),
                       [](const ScreenshotAnnotation& a) { return a.kind == ScreenshotAnnotationKind::mosaic; });
}

QImage crop(const QImage& source, const ScreenshotRect& screenFrame, const ScreenshotRect& selection) {
    const ScreenshotRect frame = screenFrame.standardized();
    const ScreenshotRect area = selection.standardized();
    if (!(area.width > 0) || !(area.height > 0) || !(frame.width > 0) || !(frame.height > 0) || source.isNull()) {
        return {};
    }
    const double sx = source.width() / frame.width;
    const double sy = source.height() / frame.height;
    const QRectF pixels(sx * (area.minX() - frame.minX()), sy * (frame.maxY() - area.maxY()), sx * area.width,
                        sy * area.height);
    const QRectF visible = pixels.intersected(QRectF(0, 0, source.width(), source.height()));
    if (!(visible.width() >= 1) || !(visible.height() >= 1)) {
        return {};
    }
    const int left = static_cast<int>(std::floor(visible.left()));
    const int top = static_cast<int>(std::floor(visible.top()));
    const int right = static_cast<int>(std::ceil(visible.right()));
    const int bottom = static_cast<int>(std::ceil(visible.bottom()));
    // copy() takes only the rectangle; the conversion then works on that copy in place.
    return source.copy(left, top, right - left, bottom - top).convertToFormat(kFormat);
}

QImage makeMosaicSample(const QImage& source, double widthPoints, double heightPoints, double blockSizePoints) {
    if (!(widthPoints > 0) || !(heightPoints > 0) || !(blockSizePoints > 0) || source.isNull()) {
        return {};
    }
    const double columns = std::max(std::ceil(widthPoints / blockSizePoints), 1.0);
    const double rows = std::max(std::ceil(heightPoints / blockSizePoints), 1.0);
    // Far beyond any bitmap: no image of that size can be made.
    constexpr double maximumSide = 1 << 20;
    if (columns > maximumSide || rows > maximumSide) {
        return {};
    }
    // Smooth downscaling averages each block's area.
    return source
        .scaled(static_cast<int>(columns), static_cast<int>(rows), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(kFormat);
}

QImage composeImage(const QImage& cropped, double selectionWidthPoints,
                    const std::vector<ScreenshotAnnotation>& annotations, const ScreenshotStyle& style,
                    const std::optional<QImage>& mosaicSample) {
    const int width = cropped.width();
    const int height = cropped.height();
    if (width < 1 || height < 1) {
        return {};
    }
    const bool sampled = mosaicSample && !mosaicSample->isNull();
    if (hasMosaic(annotations) && !sampled) {
        return {};
    }
    const double pointsToPixels = ScreenshotExportLayout::pointsToPixels(width, selectionWidthPoints);
    const double radius = ScreenshotExportLayout::scaledCornerRadius(style, width, height, selectionWidthPoints);
    const auto canvas = ScreenshotExportLayout::pixelAlignedCanvas(width, height, style, selectionWidthPoints);
    const double blur = ScreenshotExportLayout::scaledShadowBlur(style, pointsToPixels);
    const bool shadowed = style.shadowEnabled && blur > 0.5;
    constexpr std::int64_t maximumSide = std::numeric_limits<int>::max();
    if (canvas.width <= 0 || canvas.height <= 0 || canvas.width > maximumSide || canvas.height > maximumSide) {
        return {};
    }

    // The content is painted straight into its place on the canvas, through an image
    // that views that part of the canvas's pixels: a 4K export then allocates and
    // touches one large bitmap instead of two.
    QImage output = canvasImage(static_cast<int>(canvas.width), static_cast<int>(canvas.height));
    if (output.isNull()) {
        return {};
    }
    const QPoint origin(static_cast<int>(canvas.contentOriginX), static_cast<int>(canvas.contentOriginY));
    QImage content(output.bits() + origin.y() * output.bytesPerLine() + origin.x() * 4, width, height,
                   output.bytesPerLine(), kFormat);
    {
        QPainter painter(&content);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.drawImage(0, 0, cropped);
        const QRectF rect(0, 0, width, height);
        if (sampled) {
            drawMosaicAnnotations(painter, annotations, *mosaicSample, rect);
        }
        drawAnnotations(painter, annotations, rect, std::min(width, height), pointsToPixels);
    }
    if (radius > ScreenshotCornerGeometry::minimumRadius) {
        roundCorners(content, radius);
    }
    if (shadowed) {
        const Shadow shadow = makeShadow(content, blur / 2, origin);
        if (shadow.image.isNull()) {
            return {};
        }
        // Drawn behind the content already on the canvas.
        QPainter painter(&output);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        const double offset = ScreenshotExportLayout::shadowOffsetPerBlur * blur;
        painter.drawImage(shadow.target.translated(0, offset), shadow.image);
    }
    return output;
}

std::optional<std::vector<std::uint8_t>> compose(const QImage& cropped, double selectionWidthPoints,
                                                 const std::vector<ScreenshotAnnotation>& annotations,
                                                 const ScreenshotStyle& style,
                                                 const std::optional<QImage>& mosaicSample) {
    QImage image = composeImage(cropped, selectionWidthPoints, annotations, style, mosaicSample);
    if (image.isNull()) {
        return std::nullopt;
    }
    return pngData(std::move(image));
}

} // namespace tavrilune::ScreenshotRenderer
