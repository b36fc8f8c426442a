#pragma once

#include "app/platform/Updater.h"

namespace tavrilune {

// The updater of a build without an update channel: it never checks, downloads or
// reports anything.
class NoUpdater final : public Updater {
public:
    bool isConfigured() const override;
    void setDelegate(UpdaterDelegate* delegate) override;
    void start() override;
    void checkForUpdates() override;
    void checkInBackground() override;
    bool canCheckForUpdates() const override;
    bool sessionInProgress() const override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool enabled) override;
    bool automaticallyDownloadsUpdates() const override;
    void setAutomaticallyDownloadsUpdates(bool enabled) override;
    double updateCheckInterval() const override;
    std::optional<Date> lastUpdateCheckDate() const override;
};

} // namespace tavrilune
