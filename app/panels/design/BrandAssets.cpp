#include "app/panels/design/BrandAssets.h"

#include <QFile>

namespace tavrilune::TavriluneBrandAssets {

const std::optional<QIcon>& menuBarTemplateImage() {
    static const std::optional<QIcon> image = []() -> std::optional<QIcon> {
        const QString path = QStringLiteral(":/tavrilune/MenuBarIconTemplate.png");
        const QString doublePath = QStringLiteral(":/tavrilune/MenuBarIconTemplate@2x.png");
        if (!QFile::exists(path)) {
            return std::nullopt;
        }
        QIcon icon;
        icon.addFile(path, QSize(22, 22));
        // The sharper twin for screens with two pixels per point.
        if (QFile::exists(doublePath)) {
            icon.addFile(doublePath, QSize(44, 44));
        }
        if (icon.availableSizes().isEmpty()) {
            return std::nullopt;
        }
        icon.setIsMask(true);
        return icon;
    }();
    return image;
}

} // namespace tavrilune::TavriluneBrandAssets
