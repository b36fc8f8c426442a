#pragma once

#include <map>
#include <vector>

#include "app/platform/Notifier.h"

namespace tavrilune {

// Notifications kept in memory: the test sets the desktop's answers and clicks.
class FakeNotifier final : public Notifier {
public:
    bool grantsAuthorization = true;
    std::optional<std::string> authorizationError;
    // The reason the next posts fail, if they should.
    std::optional<std::string> postError;

    int authorizationRequests = 0;
    // Every notification shown, in order.
    std::vector<UserNotification> posted;
    // What is on screen now, by identifier.
    std::map<std::string, UserNotification> delivered;
    std::vector<std::string> removed;

    void requestAuthorization(AuthorizationCompletion completion) override {
        ++authorizationRequests;
        completion(grantsAuthorization, authorizationError);
    }

    void post(const UserNotification& notification, PostCompletion completion) override {
        if (postError) {
            completion(postError);
            return;
        }
        posted.push_back(notification);
        delivered[notification.identifier] = notification;
        completion(std::nullopt);
    }

    void remove(const std::string& identifier) override {
        removed.push_back(identifier);
        delivered.erase(identifier);
    }

    void setResponseHandler(std::function<void(const NotificationResponse&)> handler) override {
        responseHandler = std::move(handler);
    }

    // The user clicks a notification.
    void respond(const std::string& identifier, bool isDefaultAction) {
        if (responseHandler) {
            responseHandler(NotificationResponse{identifier, isDefaultAction});
        }
    }

    std::function<void(const NotificationResponse&)> responseHandler;
};

} // namespace tavrilune
