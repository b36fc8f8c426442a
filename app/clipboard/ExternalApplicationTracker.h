#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/platform/WindowServer.h"

namespace tavrilune {

// Remembers the last application other than this program that became active, so that
// a paste can go back to it while one of this program's panels is in front. Main
// thread only.
class ExternalApplicationTracker {
public:
    ExternalApplicationTracker(std::shared_ptr<WindowServer> windowServer,
                               std::optional<std::string> ownBundleIdentifier);

    // The frontmost application when it is another running one (remembered as the
    // last), else the last one while it still runs.
    std::optional<RunningApplication> currentExternalApplication();

private:
    bool isExternal(const RunningApplication& application);

    std::shared_ptr<WindowServer> windowServer_;
    std::optional<std::string> ownBundleIdentifier_;
    std::optional<RunningApplication> lastApplication_;
    std::unique_ptr<ActivationObservation> observer_;
};

} // namespace tavrilune
