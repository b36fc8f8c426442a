#include "app/platform/PasteboardMimeData.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include "core/clipboard/PasteboardTypes.h"

namespace tavrilune::PasteboardMimeData {

namespace {

constexpr std::string_view plainText = "text/plain";

QByteArray latin1ToUtf8(const PasteboardBytes& bytes) {
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
        .toUtf8();
}

} // namespace

std::optional<std::string> mimeFormat(std::string_view type) {
    if (type == PasteboardTypes::string || type == "UTF8_STRING" || type == "STRING") {
        return std::string(plainText);
    }
    if (type == PasteboardTypes::png) {
        return "image/png";
    }
    if (type == PasteboardTypes::jpeg) {
        return "image/jpeg";
    }
    if (type == PasteboardTypes::tiff) {
        return "image/tiff";
    }
    if (type == PasteboardTypes::pdf) {
        return "application/pdf";
    }
    // Qt serves TEXT and COMPOUND_TEXT from text/plain, text/x-moz-url from
    // text/uri-list and the pixmap targets from an image; the protocol's own targets are
    // never data.
    if (type == "TEXT" || type == "COMPOUND_TEXT" || type == "text/x-moz-url" || type == "PIXMAP" || type == "BITMAP" ||
        type == "application/x-qt-image" || PasteboardTypes::isEphemeral(type)) {
        return std::nullopt;
    }
    return std::string(type);
}

std::unique_ptr<QMimeData> mimeData(const std::vector<PasteboardItem>& items) {
    auto mime = std::make_unique<QMimeData>();
    for (const PasteboardItem& item : items) {
        for (const auto& representation : item.representations()) {
            const auto format = mimeFormat(representation.type);
            if (!format) {
                continue;
            }
            const QString name = QString::fromStdString(*format);
            if (mime->hasFormat(name)) {
                continue;
            }
            mime->setData(name, representation.type == "STRING"
                                    ? latin1ToUtf8(representation.data)
                                    : QByteArray(reinterpret_cast<const char*>(representation.data.data()),
                                                 static_cast<qsizetype>(representation.data.size())));
        }
    }
    return mime;
}

} // namespace tavrilune::PasteboardMimeData
