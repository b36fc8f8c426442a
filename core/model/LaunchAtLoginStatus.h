#pragma once

namespace tavrilune {

// What the login-item service reports about starting the program at login.
enum class LaunchAtLoginStatus { enabled, notRegistered, requiresApproval, notFound };

// A registration still waiting for approval shows the switch on, because the user
// already asked for it.
bool isSwitchOn(LaunchAtLoginStatus status);
bool canToggle(LaunchAtLoginStatus status);

} // namespace tavrilune
