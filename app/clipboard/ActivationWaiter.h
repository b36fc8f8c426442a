#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "app/platform/Scheduler.h"
#include "app/platform/WindowServer.h"
#include "core/support/RawValue.h"

namespace tavrilune {

// How the wait for an application's activation ended.
enum class ActivationOutcome { notified, alreadyFrontmost, frontmostAtTimeout, timedOut };

std::string_view rawValue(ActivationOutcome outcome);
template <>
std::optional<ActivationOutcome> fromRawValue<ActivationOutcome>(std::string_view raw);

// Waits for one application to become active: by its activation notification, at once
// when it is already in front, or when the timeout ends. Delivers at most one outcome,
// never after tearDown(). Held by shared_ptr; main thread only.
class ActivationWaiter : public std::enable_shared_from_this<ActivationWaiter> {
public:
    ActivationWaiter(RunningApplication target, std::shared_ptr<WindowServer> windowServer,
                     std::shared_ptr<Scheduler> scheduler, std::function<void(ActivationOutcome)> completion);
    ~ActivationWaiter();
    ActivationWaiter(const ActivationWaiter&) = delete;
    ActivationWaiter& operator=(const ActivationWaiter&) = delete;

    void start(double timeoutSeconds);
    // Ends the notification registration and the timeout.
    void tearDown();
    // The outcome, if any still comes, goes nowhere.
    void clearCompletion() { completion_ = nullptr; }

private:
    void deliver(ActivationOutcome outcome);
    bool isTarget(const std::optional<RunningApplication>& application) const;

    RunningApplication target_;
    std::shared_ptr<WindowServer> windowServer_;
    std::shared_ptr<Scheduler> scheduler_;
    std::function<void(ActivationOutcome)> completion_;
    std::unique_ptr<ActivationObservation> observer_;
    std::unique_ptr<ScheduledTask> timeoutTask_;
};

} // namespace tavrilune
