#pragma once

#include <optional>
#include <vector>

#include "app/platform/LoginItemService.h"

namespace tavrilune {

// A login item in memory: setEnabled moves the status to what the test chose for that
// direction, or fails with the error the test set.
class FakeLoginItemService final : public LoginItemService {
public:
    LaunchAtLoginStatus currentStatus = LaunchAtLoginStatus::notRegistered;
    // The status a successful registration leaves; a platform may hold it for approval.
    LaunchAtLoginStatus statusAfterEnabling = LaunchAtLoginStatus::enabled;
    std::optional<LoginItemError> failure;
    std::vector<bool> requests;

    LaunchAtLoginStatus status() override { return currentStatus; }
    void setEnabled(bool enabled) override {
        requests.push_back(enabled);
        if (failure) {
            throw *failure;
        }
        currentStatus = enabled ? statusAfterEnabling : LaunchAtLoginStatus::notRegistered;
    }
};

} // namespace tavrilune
