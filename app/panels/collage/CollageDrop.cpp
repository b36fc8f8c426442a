#include "app/panels/collage/CollageDrop.h"

#include <QMimeDatabase>
#include <QMimeType>

namespace tavrilune::CollageDropLoader {

std::vector<CollageDropPayload> load(const QList<QUrl>& urls, const QString& text) {
    std::vector<CollageDropPayload> payloads;
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            payloads.push_back(CollageDropPayload::file(url.toLocalFile().toStdString()));
        }
    }
    if (payloads.empty() && !text.isEmpty()) {
        payloads.push_back(CollageDropPayload::text(text.toStdString()));
    }
    return payloads;
}

bool isImageFile(const std::string& path) {
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchExtension);
    return type.isValid() && type.name().startsWith(QLatin1String("image/"));
}

} // namespace tavrilune::CollageDropLoader
