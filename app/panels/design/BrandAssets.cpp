#include "app/panels/design/BrandAssets.h"

#include <QImageReader>
#include <QPixmap>

#include "app/platform/ImageFileReader.h"

namespace tavrilune::TavriluneBrandAssets {

namespace {

std::optional<QPixmap> readPNG(const QString& path) {
    QImageReader reader;
    ImageFileReader::open(reader, path);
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
