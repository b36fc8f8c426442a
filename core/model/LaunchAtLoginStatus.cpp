#include "core/model/LaunchAtLoginStatus.h"

namespace tavrilune {

bool isSwitchOn(LaunchAtLoginStatus status) {
    switch (status) {
    case LaunchAtLoginStatus::enabled:
    case LaunchAtLoginStatus::requiresApproval: return true;
    case LaunchAtLoginStatus::notRegistered:
    case LaunchAtLoginStatus::notFound: return false;
    }
    return false;
}

bool canToggle(LaunchAtLoginStatus) { return true; }

} // namespace tavrilune
