#include "app/platform/ImageFileReader.h"

#include <QByteArrayView>
#include <QIODevice>

namespace tavrilune::ImageFileReader {

namespace {

QByteArray formatNamedBy(const QByteArray& head) {
    const auto startsWith = [&](QByteArrayView magic) { return head.startsWith(magic); };
    if (startsWith("\x89PNG\r\n\x1a\n")) {
        return "png";
    }
    if (startsWith("\xff\xd8\xff")) {
        return "jpeg";
    }
    if (startsWith("GIF87a") || startsWith("GIF89a")) {
        return "gif";
    }
    if (startsWith("BM")) {
        return "bmp";
    }
    if (startsWith(QByteArrayView("II*\0", 4)) || startsWith(QByteArrayView("MM\0*", 4))) {
        return "tiff";
    }
    if (startsWith("RIFF") && head.mid(8, 4) == "WEBP") {
        return "webp";
    }
    return {};
}

} // namespace

void open(QImageReader& reader, const QString& path) {
    reader.setFileName(path);
    // The reader's own file, opened here and peeked at, so that the file is opened once.
    QIODevice* file = reader.device();
    const QByteArray format = file->open(QIODevice::ReadOnly) ? formatNamedBy(file->peek(12)) : QByteArray();
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(format.isEmpty());
}

} // namespace tavrilune::ImageFileReader
