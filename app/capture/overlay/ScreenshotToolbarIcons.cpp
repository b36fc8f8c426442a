#include "app/capture/overlay/ScreenshotToolbarIcons.h"

#include "core/capture/ScreenshotToolbarIcon.h"

namespace tavrilune {

ScreenshotToolbarIcons::ScreenshotToolbarIcons(QObject* parent) : QObject(parent) {}

QString ScreenshotToolbarIcons::systemName(const QString& icon) const {
    const auto found = fromRawValue<ScreenshotToolbarIcon>(icon.toStdString());
    if (!found) {
        return {};
    }
    const std::string_view name = tavrilune::systemName(*found);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace tavrilune
