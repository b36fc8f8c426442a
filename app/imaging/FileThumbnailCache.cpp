#include "app/imaging/FileThumbnailCache.h"

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <QUrl>
#include <map>
#include <string>
#include <vector>

#include "app/diagnostics/DiagnosticLogger.h"
#include "app/imaging/FileTypeDescription.h"
#include "app/imaging/ImageDecoding.h"
#include "app/imaging/ImagePreviewCache.h"
#include "app/imaging/SharedInstance.h"
#include "app/platform/ImageFileReader.h"
#include "core/clipboard/ClipboardPasteboardSnapshot.h"
#include "core/support/XdgBaseDirectories.h"

namespace tavrilune {

namespace {

// A PDF read whole for its first page; larger ones get their type's icon.
constexpr qint64 kMaximumPDFBytes = 64 * 1024 * 1024;

// The tEXt and uncompressed iTXt chunks before the image data of a PNG file. Read by
// hand: Qt's reader splits keys at ':', and the thumbnail keys are "Thumb::URI" and
// "Thumb::MTime".
std::map<std::string, std::string> pngTexts(const QString& path) {
    std::map<std::string, std::string> texts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return texts;
    }
    const QByteArray bytes = file.read(256 * 1024);
    if (!bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        return texts;
    }
    qsizetype offset = 8;
    while (offset + 12 <= bytes.size()) {
        const auto* length = reinterpret_cast<const uchar*>(bytes.constData() + offset);
        const quint32 size =
            (quint32(length[0]) << 24) | (quint32(length[1]) << 16) | (quint32(length[2]) << 8) | length[3];
        const QByteArray type = bytes.mid(offset + 4, 4);
        if (type == "IDAT" || type == "IEND" || size > quint32(bytes.size() - offset - 12)) {
            break;
        }
        const QByteArray data = bytes.mid(offset + 8, size);
        const qsizetype zero = data.indexOf('\0');
        if (zero > 0 && type == "tEXt") {
            texts.emplace(data.left(zero).toStdString(), data.mid(zero + 1).toStdString());
        } else if (zero > 0 && type == "iTXt" && data.size() > zero + 2 && data[zero + 1] == 0) {
            // Uncompressed: keyword, flag, method, language tag, translated keyword, text.
            const qsizetype language = data.indexOf('\0', zero + 3);
            const qsizetype translated = language < 0 ? -1 : data.indexOf('\0', language + 1);
            if (translated >= 0) {
                texts.emplace(data.left(zero).toStdString(), data.mid(translated + 1).toStdString());
            }
        }
        offset += 12 + size;
    }
    return texts;
}

// The desktop's thumbnail of the file, when one was made for this very version of it
// (same URI and modification time). The largest folder first: it scales down best.
QImage desktopThumbnail(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return {};
    }
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + QStringLiteral(".png");
    const QString root = QFile::decodeName((XdgBaseDirectories::cacheHome() / "thumbnails").c_str());
    for (const char* size : {"xx-large", "x-large", "large", "normal"}) {
        const QString thumbnail = root + QLatin1Char('/') + QLatin1String(size) + QLatin1Char('/') + name;
        const std::map<std::string, std::string> texts = pngTexts(thumbnail);
        const auto uriText = texts.find("Thumb::URI");
        const auto mtimeText = texts.find("Thumb::MTime");
        if (uriText == texts.end() || mtimeText == texts.end() || uriText->second != uri.toStdString() ||
            mtimeText->second != std::to_string(info.st_mtim.tv_sec)) {
            continue;
        }
        QImageReader reader;
        ImageFileReader::open(reader, thumbnail);
        const QImage image = reader.read();
        if (!image.isNull()) {
            return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
    }
    return {};
}

QImage pdfFirstPage(const QString& path, int pixelSize) {
    QFile file(path);
    if (file.size() > kMaximumPDFBytes || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.read(kMaximumPDFBytes);
    const auto png = ClipboardPasteboardSnapshot::renderPDFPreview(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())),
        pixelSize);
    if (!png) {
        DiagnosticLogger::log(DiagnosticLogLevel::warn, DiagnosticLogCategory::panel,
                              "file thumbnail: PDF page could not be drawn for " + path.toStdString());
        return {};
    }
    return QImage::fromData(png->data(), static_cast<int>(png->size()), "PNG")
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A page with a folded corner, for a desktop without any icon theme.
QImage blankPageIcon(int pixelSize) {
    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = pixelSize;
    QPainterPath page;
    page.moveTo(0.2 * s, 0.08 * s);
    page.lineTo(0.62 * s, 0.08 * s);
    page.lineTo(0.8 * s, 0.26 * s);
    page.lineTo(0.8 * s, 0.92 * s);
    page.lineTo(0.2 * s, 0.92 * s);
    page.closeSubpath();
    painter.fillPath(page, QColor(245, 245, 245));
    painter.strokePath(page, QPen(QColor(150, 150, 150), std::max(1.0, s / 48)));
    return image;
}

} // namespace

FileThumbnailCache::FileThumbnailCache(std::shared_ptr<ApplicationIcons> icons, std::shared_ptr<MainExecutor> executor,
                                       Runner runDetached)
    : icons_(std::move(icons)),
      executor_(std::move(executor)),
      runDetached_(std::move(runDetached)),
      cache_(countLimit) {
    if (!runDetached_) {
        pool_ = std::make_unique<QThreadPool>();
        pool_->setMaxThreadCount(2);
        runDetached_ = [pool = pool_.get()](std::function<void()> job) { pool->start(std::move(job)); };
    }
}

FileThumbnailCache::~FileThumbnailCache() {
    if (pool_) {
        pool_->waitForDone();
    }
}

FileThumbnailCache* FileThumbnailCache::shared() { return sharedInstanceSlot<FileThumbnailCache>().get(); }

void FileThumbnailCache::installShared(std::shared_ptr<FileThumbnailCache> cache) {
    sharedInstanceSlot<FileThumbnailCache>() = std::move(cache);
}

QString FileThumbnailCache::key(const QString& path, int side) {
    return path + QLatin1Char('#') + QString::number(side);
}

QImage FileThumbnailCache::cachedThumbnail(const QString& path, int side) const {
    const std::lock_guard lock(mutex_);
    const QImage* image = cache_.object(key(path, side));
    return image != nullptr ? *image : QImage();
}

void FileThumbnailCache::clear() {
    const std::lock_guard lock(mutex_);
    cache_.clear();
    typeIcons_.clear();
}

void FileThumbnailCache::thumbnail(const QString& path, bool exists, int side, std::function<void(QImage)> done) {
    if (QImage cached = cachedThumbnail(path, side); !cached.isNull()) {
        executor_->post([done = std::move(done), cached = std::move(cached)]() mutable { done(std::move(cached)); });
        return;
    }
    runDetached_([this, path, exists, side, done = std::move(done)]() mutable {
        QImage image = makeThumbnail(path, exists, side);
        {
            const std::lock_guard lock(mutex_);
            cache_.insert(key(path, side), new QImage(image));
        }
        executor_->post([done = std::move(done), image = std::move(image)]() mutable { done(std::move(image)); });
    });
}

// Runs `work` on a worker and hands its result to `done` on the main thread.
template <typename Result>
void FileThumbnailCache::answerLater(std::function<Result(FileSystem&)> work, std::function<void(Result)> done) {
    runDetached_([executor = executor_, work = std::move(work), done = std::move(done)]() mutable {
        PosixFileSystem files;
        Result result = work(files);
        executor->post([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
    });
}

void FileThumbnailCache::fileInfo(const std::string& path, std::function<void(FileRecordSupport::FileItemInfo)> done) {
    answerLater<FileRecordSupport::FileItemInfo>(
        [path](FileSystem& files) { return FileRecordSupport::info(path, files, &fileTypeDescription); },
        std::move(done));
}

void FileThumbnailCache::fileSummary(std::vector<std::string> paths,
                                     std::function<void(FileRecordSupport::FileRecordSummary)> done) {
    answerLater<FileRecordSupport::FileRecordSummary>(
        [paths = std::move(paths)](FileSystem& files) {
            return FileRecordSupport::summary(paths, files, &fileTypeDescription);
        },
        std::move(done));
}

QImage FileThumbnailCache::makeThumbnail(const QString& path, bool exists, int side) const {
    const int pixelSize = 2 * side;
    if (!exists) {
        return typeIcon(path, true, pixelSize);
    }
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        // Folders, FIFOs and devices are never read: a FIFO would block the reader.
        return typeIcon(path, !S_ISDIR(info.st_mode), pixelSize);
    }
    if (QImage image = desktopThumbnail(path); !image.isNull()) {
        return ImagePreviewCache::downsample(image, pixelSize);
    }
    // Only a picture goes to the image decoder: any other file would fail there and
    // be logged as a broken picture.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (type.name().startsWith(QLatin1String("image/"))) {
        if (QImage image = ImageDecoding::decode(path, pixelSize); !image.isNull()) {
            return image;
        }
    }
    if (type.inherits(QStringLiteral("application/pdf"))) {
        if (QImage page = pdfFirstPage(path, pixelSize); !page.isNull()) {
            return page;
        }
    }
    return typeIcon(path, false, pixelSize);
}

// The theme's icon for the file's type (by its name alone for a file that is gone),
// "application-octet-stream" for an unknown type.
QImage FileThumbnailCache::typeIcon(const QString& path, bool byNameOnly, int pixelSize) const {
    const QMimeDatabase database;
    const QMimeType type =
        database.mimeTypeForFile(path, byNameOnly ? QMimeDatabase::MatchExtension : QMimeDatabase::MatchDefault);
    const QString key = type.name() + QLatin1Char('#') + QString::number(pixelSize);
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = typeIcons_.find(key); found != typeIcons_.end()) {
            return found->second;
        }
    }
    QImage icon;
    for (const QString& name : {type.iconName(), type.genericIconName(), QStringLiteral("application-octet-stream")}) {
        if (icon = icons_->themedIcon(name, pixelSize); !icon.isNull()) {
            break;
        }
    }
    if (icon.isNull()) {
        icon = blankPageIcon(pixelSize);
    }
    const std::lock_guard lock(mutex_);
    return typeIcons_.try_emplace(key, std::move(icon)).first->second;
}

} // namespace tavrilune
