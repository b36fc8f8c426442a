#pragma once

#include "app/platform/PlatformInfo.h"

namespace tavrilune {

// Reports whatever the test sets.
class FakePlatformInfo final : public PlatformInfo {
public:
    std::string versionValue = "1.0";
    std::string buildValue = "1";
    std::string executablePathValue = "/usr/bin/tavrilune";
    std::string operatingSystemVersionValue = "Debian GNU/Linux 12 (bookworm), Linux 6.1.0";
    std::int32_t processIdentifierValue = 100;
    int runningInstanceCountValue = 1;
    bool accessibilityTrusted = true;
    bool screenCaptureGranted = true;

    std::string version() override { return versionValue; }
    std::string build() override { return buildValue; }
    std::string executablePath() override { return executablePathValue; }
    std::string operatingSystemVersion() override { return operatingSystemVersionValue; }
    std::int32_t processIdentifier() override { return processIdentifierValue; }
    int runningInstanceCount() override { return runningInstanceCountValue; }
    bool isAccessibilityTrusted() override { return accessibilityTrusted; }
    bool isScreenCaptureGranted() override { return screenCaptureGranted; }
};

} // namespace tavrilune
