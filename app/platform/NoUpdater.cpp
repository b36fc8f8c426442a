#include "app/platform/NoUpdater.h"

namespace tavrilune {

bool NoUpdater::isConfigured() const { return false; }
void NoUpdater::setDelegate(UpdaterDelegate*) {}
void NoUpdater::start() {}
void NoUpdater::checkForUpdates() {}
void NoUpdater::checkInBackground() {}
bool NoUpdater::canCheckForUpdates() const { return false; }
bool NoUpdater::sessionInProgress() const { return false; }
bool NoUpdater::automaticallyChecksForUpdates() const { return false; }
void NoUpdater::setAutomaticallyChecksForUpdates(bool) {}
bool NoUpdater::automaticallyDownloadsUpdates() const { return false; }
void NoUpdater::setAutomaticallyDownloadsUpdates(bool) {}
double NoUpdater::updateCheckInterval() const { return 0; }
std::optional<Date> NoUpdater::lastUpdateCheckDate() const { return std::nullopt; }

} // namespace tavrilune
