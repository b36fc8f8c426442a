#include "app/panels/history/RecordLink.h"

#include <QUrl>

namespace tavrilune {

std::optional<std::string> recordLink(const ClipboardRecord& record) {
    if (!record.urlString) {
        return std::nullopt;
    }
    const QUrl url(QString::fromStdString(*record.urlString), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        return std::nullopt;
    }
    return url.toString().toStdString();
}

} // namespace tavrilune
