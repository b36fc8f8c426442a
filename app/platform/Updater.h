#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/support/Date.h"

namespace tavrilune {

// One update as the update channel announces it.
struct UpdateItem {
    std::string displayVersion;
    std::string buildVersion;
    // The channel only tells about this version; there is nothing to download.
    bool isInformationOnly = false;

    friend bool operator==(const UpdateItem&, const UpdateItem&) = default;
};

struct UpdateError {
    std::string domain;
    std::int64_t code = 0;
    std::string localizedDescription;
    // Set by the updater on the error that ends a session in which nothing newer was
    // found; such a session ends quietly.
    bool isNoUpdateFound = false;

    friend bool operator==(const UpdateError&, const UpdateError&) = default;
};

// What the updater tells the program during a session. Every call arrives on the main
// thread.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;

    virtual void updateFound(const UpdateItem& item) = 0;
    virtual void noUpdateFound(const UpdateError& error) = 0;
    virtual void updateAborted(const UpdateError& error) = 0;
    // `checkKind` is the updater's own code for the kind of check that ran.
    virtual void updateCycleFinished(int checkKind, const std::optional<UpdateError>& error) = 0;
    // The update is downloaded and will be installed when the program quits; calling
    // `installNow` installs it at once and reopens the program. Answers whether the
    // program takes charge of installing it earlier.
    virtual bool updateDownloaded(const UpdateItem& item, std::function<void()> installNow) = 0;
    // Whether a scheduled check may announce its find quietly instead of in a window.
    virtual bool supportsGentleScheduledReminders() = 0;
    // Whether the updater's own window should show an update a scheduled check found.
    virtual bool shouldShowScheduledUpdateItself(const UpdateItem& item) = 0;
    // The updater is about to show (or, with false, leaves to the program) an update.
    virtual void willShowUpdate(bool shownByUpdater, const UpdateItem& item) = 0;
    // The user looked at the update in the updater's window.
    virtual void userAttendedToUpdate(const UpdateItem& item) = 0;
    virtual void updateSessionWillFinish() = 0;
};

// The update channel: checks, downloads and installs new versions of the program, with
// a window of its own for a check the user asked for. Main thread only.
class Updater {
public:
    virtual ~Updater() = default;

    // Whether this build has an update channel at all. Without one nothing else here
    // does anything.
    virtual bool isConfigured() const = 0;
    // Where the session's events go; null stops them.
    virtual void setDelegate(UpdaterDelegate* delegate) = 0;

    virtual void start() = 0;
    // A check the user asked for; the updater shows its own window.
    virtual void checkForUpdates() = 0;
    // A check without the updater's window, as the scheduled checks run; what it finds
    // reaches the delegate like a scheduled check's find.
    virtual void checkInBackground() = 0;
    // Whether a check may start now (false while a session runs).
    virtual bool canCheckForUpdates() const = 0;
    virtual bool sessionInProgress() const = 0;

    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool enabled) = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool enabled) = 0;
    // Seconds between scheduled checks.
    virtual double updateCheckInterval() const = 0;
    virtual std::optional<Date> lastUpdateCheckDate() const = 0;
};

} // namespace tavrilune
