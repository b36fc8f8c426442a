#pragma once

#include <filesystem>
#include <string>

#include "app/platform/PlatformInfo.h"

namespace tavrilune {

// The diagnostics facts on Linux/X11: the build's version, /proc for the program and
// its instances, os-release and the kernel release for the system, and the X server's
// XTEST extension and root-window reads for the two permissions.
class LinuxPlatformInfo final : public PlatformInfo {
public:
    // `displayName` is the X display to test (normally $DISPLAY); empty means none.
    LinuxPlatformInfo(std::string displayName, std::filesystem::path osReleaseFile = "/etc/os-release",
                      std::filesystem::path procRoot = "/proc");
    // The X display from $DISPLAY and the system's own files.
    static LinuxPlatformInfo forThisSession();

    std::string version() override;
    std::string build() override;
    std::string executablePath() override;
    // "<PRETTY_NAME>, Linux <kernel release>", or "Linux <kernel release>" without os-release.
    std::string operatingSystemVersion() override;
    std::int32_t processIdentifier() override;
    // Processes of this user running the same executable file.
    int runningInstanceCount() override;
    // True when the X server offers XTEST, which pasting synthesises keys with.
    bool isAccessibilityTrusted() override;
    // True when the root window of the X display can be read.
    bool isScreenCaptureGranted() override;

private:
    std::string displayName_;
    std::filesystem::path osReleaseFile_;
    std::filesystem::path procRoot_;
};

} // namespace tavrilune
