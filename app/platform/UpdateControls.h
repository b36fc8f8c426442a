#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QObject>

#include "app/platform/Updater.h"
#include "core/support/Date.h"

namespace tavrilune {

// The program's update policy as the settings panel shows and drives it: the published
// state, the user's checks and the update channel's own switches. Main thread only.
class UpdateControls : public QObject {
    Q_OBJECT

public:
    // What the settings panel says in place of the update controls when the build has
    // no update channel.
    static constexpr std::string_view noUpdateChannelMessage = "当前构建未配置更新通道。";

    explicit UpdateControls(QObject* parent = nullptr);
    ~UpdateControls() override;

    // The update channel, or null when this build has none.
    virtual Updater* updaterController() const = 0;

    // The check the user asks for from the menu, the settings panel or a notification.
    virtual void checkForUpdates() = 0;
    // Reads the published fields again from the channel.
    virtual void refreshState() = 0;
    virtual void requestNotificationAuthorization() = 0;

    virtual bool automaticallyChecks() const = 0;
    virtual bool automaticallyInstalls() const = 0;
    virtual std::optional<Date> lastCheckDate() const = 0;
    // Announced by a scheduled check, until the user attends to it.
    virtual const std::optional<std::string>& availableVersion() const = 0;
    // Downloaded and waiting to be installed.
    virtual const std::optional<std::string>& pendingInstallVersion() const = 0;
    // Being downloaded in the background.
    virtual const std::optional<std::string>& downloadingVersion() const = 0;

Q_SIGNALS:
    // One of the published fields (the flags, the last check date, the three versions)
    // changed.
    void stateChanged();
};

} // namespace tavrilune
