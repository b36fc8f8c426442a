#include "app/imaging/ImageDecoding.h"

#include <sys/stat.h>

#include <QFile>
#include <QImageReader>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "app/diagnostics/DiagnosticLogger.h"
#include "app/platform/ImageFileReader.h"

namespace tavrilune::ImageDecoding {

namespace {

// Qt refuses images over 128 MiB by default (about 33 million pixels); the history's
// own bound is what decides, so the limit admits a 250-million-pixel frame at four
// bytes a pixel.
void admitTheHistoryBound() {
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr qint64 bytes = maxSourcePixels * 4;
        constexpr qint64 mebibyte = 1024 * 1024;
        QImageReader::setAllocationLimit(static_cast<int>((bytes + mebibyte - 1) / mebibyte));
    });
}

bool isRegularFile(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Said once per file: every showing of a picture asks for its preview again.
void logFailure(const QString& path, const QString& reason) {
    static std::mutex mutex;
    static QSet<QString> logged;
    {
        const std::lock_guard lock(mutex);
        if (logged.contains(path)) {
            return;
        }
        logged.insert(path);
    }
    const std::string shown = DiagnosticLogger::pathForLog(path.toStdString());
    DiagnosticLogger::log(DiagnosticLogLevel::warn, DiagnosticLogCategory::panel,
                          "image preview decode failed for " + shown + ": " + reason.toStdString());
}

} // namespace

int effectivePixelSize(int maxPixelSize) { return std::max(32, maxPixelSize); }

QSize fittedSize(QSize source, int side) {
    const int width = std::max(1, source.width());
    const int height = std::max(1, source.height());
    if (side >= width && side >= height) {
        return {width, height};
    }
    const double scale = std::min(static_cast<double>(side) / width, static_cast<double>(side) / height);
    return {std::max(1, static_cast<int>(std::round(scale * width))),
            std::max(1, static_cast<int>(std::round(scale * height)))};
}

QImage decode(const QString& path, int maxPixelSize) {
    if (path.isEmpty() || !isRegularFile(path)) {
        return {};
    }
    admitTheHistoryBound();
    QImageReader reader;
    ImageFileReader::open(reader, path);
    reader.setAutoTransform(true);
    const QSize header = reader.size();
    if (!header.isValid() || header.isEmpty()) {
        logFailure(path, reader.errorString());
        return {};
    }
    if (static_cast<qint64>(header.width()) * header.height() > maxSourcePixels) {
        logFailure(path, QStringLiteral("%1 x %2 pixels exceed the limit").arg(header.width()).arg(header.height()));
        return {};
    }
    reader.setScaledSize(fittedSize(header, effectivePixelSize(maxPixelSize)));
    QImage image = reader.read();
    if (image.isNull()) {
        logFailure(path, reader.errorString());
        return {};
    }
    // Converted here so that drawing never converts on the main thread.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace tavrilune::ImageDecoding
