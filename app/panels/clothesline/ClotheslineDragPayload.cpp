#include "app/panels/clothesline/ClotheslineDragPayload.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <utility>

#include <QList>
#include <QMimeData>
#include <QUrl>

#include "app/platform/PasteboardMimeData.h"
#include "core/clipboard/ClipboardPasteboardSnapshot.h"
#include "core/clipboard/FileRecordSupport.h"

namespace tavrilune::ClotheslineDragPayload {

namespace {

// The record's identifier as the private type carries it: upper-case 8-4-4-4-12.
QByteArray recordID(const ClipboardRecord& record) {
    return QByteArray::fromStdString(record.id.uuidString()).toUpper();
}

void addRecordID(QMimeData& mime, const ClipboardRecord& record) {
    mime.setData(QString::fromLatin1(recordIDType.data(), static_cast<qsizetype>(recordIDType.size())),
                 recordID(record));
}

bool isReadable(FileSystem& files, const std::string& path) {
    try {
        return files.openForReading(path) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

// A picture whose bytes are read from its file only when a target asks for them, so a
// drag starts at once whatever the picture's size.
class ImageFileMimeData final : public QMimeData {
public:
    ImageFileMimeData(std::shared_ptr<FileSystem> files, std::string path, QString type)
        : files_(std::move(files)), path_(std::move(path)), type_(std::move(type)) {}

    QStringList formats() const override {
        QStringList result{type_};
        result.append(QMimeData::formats());
        return result;
    }
    bool hasFormat(const QString& mimeType) const override {
        return mimeType == type_ || QMimeData::hasFormat(mimeType);
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (mimeType != type_) {
            return QMimeData::retrieveData(mimeType, type);
        }
        try {
            return QByteArray::fromStdString(files_->readFile(path_));
        } catch (const std::exception&) {
            // Gone or unreadable by now: the target gets nothing for this type.
            return {};
        }
    }

private:
    std::shared_ptr<FileSystem> files_;
    std::string path_;
    QString type_;
};

QString imageType(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".png") {
        return QStringLiteral("image/png");
    }
    if (extension == ".jpg" || extension == ".jpeg") {
        return QStringLiteral("image/jpeg");
    }
    return QStringLiteral("image/tiff");
}

// "<name>.source.<extension>": the picture kept beside the snapshot of what was copied.
bool hasSnapshot(const std::string& path) { return std::filesystem::path(path).stem().extension() == ".source"; }

std::unique_ptr<QMimeData> textData(const ClipboardRecord& record) {
    auto mime = std::make_unique<QMimeData>();
    mime->setText(QString::fromStdString(record.text.value_or(record.urlString.value_or(record.preview))));
    addRecordID(*mime, record);
    return mime;
}

std::unique_ptr<QMimeData> snapshotData(const std::string& path, FileSystem& files) {
    try {
        const std::string picture = files.readFile(path);
        const std::string snapshot = files.readFile(path + ".pasteboard");
        const PasteboardBytes preview(picture.begin(), picture.end());
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(snapshot.data()), snapshot.size());
        return PasteboardMimeData::mimeData(ClipboardPasteboardSnapshot::restoredItems(bytes, preview));
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::unique_ptr<QMimeData> imageData(const ClipboardRecord& record, std::shared_ptr<FileSystem> files) {
    if (!record.imagePath) {
        return nullptr;
    }
    const std::string& path = *record.imagePath;
    if (hasSnapshot(path)) {
        return snapshotData(path, *files);
    }
    if (!isReadable(*files, path)) {
        return nullptr;
    }
    auto mime = std::make_unique<ImageFileMimeData>(std::move(files), path, imageType(path));
    addRecordID(*mime, record);
    return mime;
}

std::unique_ptr<QMimeData> fileData(const ClipboardRecord& record) {
    QList<QUrl> urls;
    for (const std::string& path : FileRecordSupport::existingURLs(record)) {
        urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
    }
    if (urls.isEmpty()) {
        return nullptr;
    }
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(urls);
    addRecordID(*mime, record);
    return mime;
}

} // namespace

std::unique_ptr<QMimeData> mimeData(const ClipboardRecord& record, std::shared_ptr<FileSystem> files) {
    switch (record.kind) {
    case ClipboardKind::text:
    case ClipboardKind::link: return textData(record);
    case ClipboardKind::image: return imageData(record, std::move(files));
    case ClipboardKind::file: return fileData(record);
    }
    return nullptr;
}

QImage dragImage(const ClipboardRecord& record, const ImageSources& sources, const QColor& fallback) {
    if (record.kind == ClipboardKind::image) {
        if (record.imagePath && sources.cachedPreview) {
            if (QImage preview = sources.cachedPreview(*record.imagePath); !preview.isNull()) {
                return preview;
            }
            if (sources.decodePreview) {
                sources.decodePreview(*record.imagePath);
            }
        }
    } else if (sources.pinImage) {
        if (std::optional<QImage> picture = sources.pinImage(record); picture && !picture->isNull()) {
            return *picture;
        }
    }
    QImage block(120, 60, QImage::Format_ARGB32_Premultiplied);
    block.fill(fallback);
    return block;
}

QSizeF displaySize(const QImage& image) {
    const QSizeF size = image.deviceIndependentSize();
    const double longer = std::max(size.width(), size.height());
    if (longer <= maximumImageSide || longer <= 0) {
        return size;
    }
    return size * (maximumImageSide / longer);
}

} // namespace tavrilune::ClotheslineDragPayload
