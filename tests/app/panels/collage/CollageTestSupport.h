#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>
#include <png.h>

#include "tests/support/TestRenders.h"

namespace tavrilune::testing {

// The PNG read back by libpng as straight RGBA; a null image (and a test failure) when
// there are no bytes or libpng refuses them.
inline QImage readPNG(const std::optional<std::vector<std::uint8_t>>& png) {
    if (!png) {
        ADD_FAILURE() << "no PNG";
        return {};
    }
    png_image header;
    std::memset(&header, 0, sizeof header);
    header.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&header, png->data(), png->size())) {
        ADD_FAILURE() << header.message;
        return {};
    }
    header.format = PNG_FORMAT_RGBA;
    QImage image(static_cast<int>(header.width), static_cast<int>(header.height), QImage::Format_RGBA8888);
    if (!png_image_finish_read(&header, nullptr, image.bits(), static_cast<png_int_32>(image.bytesPerLine()),
                               nullptr)) {
        ADD_FAILURE() << header.message;
        return {};
    }
    return image;
}

// Reads the PNG back and keeps it in build/test-renders for people to look at.
inline QImage readAndKeep(const std::optional<std::vector<std::uint8_t>>& png, const QString& name) {
    const QImage image = readPNG(png);
    if (!image.isNull()) {
        keepRender(image, QStringLiteral("collage-") + name);
    }
    return image;
}

// An opaque picture of one colour, as a decoder hands it over.
inline QImage solid(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Every pixel of an image read by readPNG has alpha 0.
inline bool isTransparent(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (row[4 * x + 3] != 0) {
                return false;
            }
        }
    }
    return true;
}

} // namespace tavrilune::testing
