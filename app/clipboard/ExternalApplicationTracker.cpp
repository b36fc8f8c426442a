#include "app/clipboard/ExternalApplicationTracker.h"

namespace tavrilune {

ExternalApplicationTracker::ExternalApplicationTracker(std::shared_ptr<WindowServer> windowServer,
                                                       std::optional<std::string> ownBundleIdentifier)
    : windowServer_(std::move(windowServer)), ownBundleIdentifier_(std::move(ownBundleIdentifier)) {
    // The observation belongs to the tracker, so the handler never outlives it.
    observer_ = windowServer_->observeActivations([this](const RunningApplication& application) {
        if (isExternal(application)) {
            lastApplication_ = application;
        }
    });
}

std::optional<RunningApplication> ExternalApplicationTracker::currentExternalApplication() {
    if (auto front = windowServer_->frontmostApplication(); front && isExternal(*front)) {
        lastApplication_ = front;
        return front;
    }
    if (lastApplication_ && !windowServer_->isTerminated(*lastApplication_)) {
        return lastApplication_;
    }
    return std::nullopt;
}

bool ExternalApplicationTracker::isExternal(const RunningApplication& application) {
    return application.bundleIdentifier != ownBundleIdentifier_ && !windowServer_->isTerminated(application);
}

} // namespace tavrilune
