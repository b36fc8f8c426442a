#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tavrilune {

struct UserNotification {
    // A notification posted with the identifier of one still shown replaces it.
    std::string identifier;
    std::string title;
    std::string body;

    friend bool operator==(const UserNotification&, const UserNotification&) = default;
};

struct NotificationResponse {
    std::string identifier;
    // The user clicked the notification itself rather than one of its buttons.
    bool isDefaultAction = false;

    friend bool operator==(const NotificationResponse&, const NotificationResponse&) = default;
};

// The desktop's notifications. Completions and responses arrive on the main thread,
// possibly before the call that asked for them returns. Main thread only.
class Notifier {
public:
    virtual ~Notifier() = default;

    // Asks whether notifications with alerts and sound may be shown; `errorDescription`
    // says why not when the desktop gave a reason.
    using AuthorizationCompletion =
        std::function<void(bool granted, const std::optional<std::string>& errorDescription)>;
    virtual void requestAuthorization(AuthorizationCompletion completion) = 0;

    // Shows the notification now, with the desktop's sound. The completion gets the
    // reason when it could not be shown.
    using PostCompletion = std::function<void(const std::optional<std::string>& errorDescription)>;
    virtual void post(const UserNotification& notification, PostCompletion completion) = 0;

    // Takes the notification with this identifier off the screen, if it is still there.
    virtual void remove(const std::string& identifier) = 0;

    // Where the user's clicks on this program's notifications go; empty stops them.
    virtual void setResponseHandler(std::function<void(const NotificationResponse&)> handler) = 0;
};

} // namespace tavrilune
