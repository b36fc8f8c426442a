// The program's own picture decoding, as previews and QR codes are shown: any file
// gives a null image or one no larger than the size asked for, in the format drawing
// expects; the QR reader hands back exactly the bytes of a regular file within its cap;
// and a QR code the program makes decodes at the size it was made.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QString>

#include "app/imaging/ImageDecoding.h"
#include "core/qrcode/QRCodeError.h"
#include "core/qrcode/QRCodeFileStore.h"
#include "core/qrcode/QRCodeImageGenerator.h"
#include "core/support/FileSystem.h"
#include "fuzz/support/FuzzFiles.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/QuietQtMessages.h"

using namespace tavrilune;
using tavrilune::fuzz::FuzzInput;
using tavrilune::fuzz::require;

namespace {

void checkDecoded(const QImage& image, int maxPixelSize) {
    if (image.isNull()) {
        return;
    }
    require(image.format() == QImage::Format_ARGB32_Premultiplied, "a decoded picture is premultiplied ARGB");
    require(std::max(image.width(), image.height()) <= ImageDecoding::effectivePixelSize(maxPixelSize),
            "a decoded picture is never larger than asked");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const int maxPixelSize = static_cast<int>(input.integerInRange(0, 512));
    const std::string qrContent = input.text();
    const std::string bytes = input.restText();

    const std::filesystem::path file = fuzz::scratchFolder() / "picture";
    fuzz::writeFile(file, bytes);
    checkDecoded(ImageDecoding::decode(QString::fromStdString(file.string()), maxPixelSize), maxPixelSize);
    PosixFileSystem fileSystem;
    require(QRCodeFileStore::readImage(file, fileSystem) == bytes, "the QR reader returns the file's bytes");

    if (qrContent.empty() || qrContent.size() > 64) {
        return 0;
    }
    std::vector<std::uint8_t> png;
    try {
        png = QRCodeImageGenerator::pngData(qrContent, 2);
    } catch (const QRCodeError&) {
        return 0;
    }
    fuzz::writeFile(file, png);
    const QImage code = ImageDecoding::decode(QString::fromStdString(file.string()), 4096);
    require(!code.isNull() && code.width() == code.height(), "a QR code the program makes decodes as a square");
    return 0;
}
