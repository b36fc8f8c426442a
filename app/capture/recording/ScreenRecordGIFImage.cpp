#include "app/capture/recording/ScreenRecordGIFImage.h"

#include <algorithm>
#include <memory>

#include <QImageReader>
#include <QPainter>
#include <QString>

#include "core/recording/ScreenCaptureGeometry.h"

namespace tavrilune::ScreenRecordGIFPixels {

namespace {

constexpr double kDecodedMaxEdge = 800;

} // namespace

std::optional<Prepared> prepare(const QImage& image, double maxEdge) {
    if (image.isNull()) {
        return std::nullopt;
    }
    const ScreenRecordExportScale::Fit fit = ScreenRecordExportScale::fit(image.width(), image.height(), maxEdge);
    const int width = static_cast<int>(std::max<std::int64_t>(fit.width, 1));
    const int height = static_cast<int>(std::max<std::int64_t>(fit.height, 1));
    auto canvas = std::make_shared<QImage>(width, height, QImage::Format_RGBX8888);
    if (canvas->isNull()) {
        return std::nullopt;
    }
    canvas->fill(Qt::white);
    {
        QPainter painter(canvas.get());
        const bool scales = width != image.width() || height != image.height();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, scales);
        painter.drawImage(QRect(0, 0, width, height), image);
    }
    Prepared prepared;
    prepared.width = width;
    prepared.height = height;
    prepared.bytesPerRow = canvas->bytesPerLine();
    prepared.bitmapInfo = kRGBXBitmapInfo;
    prepared.pixels = canvas->constBits();
    prepared.size = static_cast<std::size_t>(canvas->sizeInBytes());
    prepared.storage = std::move(canvas);
    return prepared;
}

std::optional<Prepared> decodeImageFile(const std::filesystem::path& path) {
    QImageReader reader(QString::fromStdString(path.string()));
    const QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    return prepare(image, kDecodedMaxEdge);
}

} // namespace tavrilune::ScreenRecordGIFPixels
