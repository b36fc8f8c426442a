#include "app/panels/design/BrandAssets.h"

#include <QImageReader>
#include <QPixmap>

namespace tavrilune::TavriluneBrandAssets {

namespace {

// Read as the PNG it is: a reader left to find the format asks every image plugin
// first, which loads them all, and the libraries behind them, at launch.
std::optional<QPixmap> readPNG(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    return QPixmap::fromImage(image);
}

} // namespace

const std::optional<QIcon>& menuBarTemplateImage() {
    static const std::optional<QIcon> image = []() -> std::optional<QIcon> {
        const std::optional<QPixmap> normal = readPNG(QStringLiteral(":/tavrilune/MenuBarIconTemplate.png"));
        if (!normal) {
            return std::nullopt;
        }
        QIcon icon(*normal);
        // The sharper twin for screens with two pixels per point.
        if (const std::optional<QPixmap> sharper = readPNG(QStringLiteral(":/tavrilune/MenuBarIconTemplate@2x.png"))) {
            icon.addPixmap(*sharper);
        }
        icon.setIsMask(true);
        return icon;
    }();
    return image;
}

} // namespace tavrilune::TavriluneBrandAssets
