#pragma once

#include "app/platform/Updater.h"

namespace tavrilune {

// An update channel whose flags and answers the test sets; the test plays the session
// by calling the delegate.
class FakeUpdater final : public Updater {
public:
    bool configured = true;
    bool canCheck = true;
    bool inSession = false;
    bool automaticallyChecks = false;
    bool automaticallyDownloads = false;
    double checkInterval = 86'400;
    std::optional<Date> lastCheckDate;

    UpdaterDelegate* delegate = nullptr;
    int startCount = 0;
    int checkCount = 0;
    int backgroundCheckCount = 0;

    bool isConfigured() const override { return configured; }
    void setDelegate(UpdaterDelegate* newDelegate) override { delegate = newDelegate; }
    void start() override { ++startCount; }
    void checkForUpdates() override { ++checkCount; }
    void checkInBackground() override { ++backgroundCheckCount; }
    bool canCheckForUpdates() const override { return canCheck; }
    bool sessionInProgress() const override { return inSession; }
    bool automaticallyChecksForUpdates() const override { return automaticallyChecks; }
    void setAutomaticallyChecksForUpdates(bool enabled) override { automaticallyChecks = enabled; }
    bool automaticallyDownloadsUpdates() const override { return automaticallyDownloads; }
    void setAutomaticallyDownloadsUpdates(bool enabled) override { automaticallyDownloads = enabled; }
    double updateCheckInterval() const override { return checkInterval; }
    std::optional<Date> lastUpdateCheckDate() const override { return lastCheckDate; }
};

} // namespace tavrilune
