#include "app/platform/linux/DesktopUrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace tavrilune {

bool DesktopUrlOpener::open(const std::string& url) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

} // namespace tavrilune
