#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/platform/WindowServer.h"

namespace tavrilune {

// Windows for tests: the test says which application is in front and when another one
// becomes active; activation requests are only recorded.
class FakeWindowServer final : public WindowServer {
public:
    FakeWindowServer();

    std::optional<RunningApplication> frontmost;
    // Windows that are gone.
    std::set<std::uint32_t> terminatedWindows;
    bool refusesActivation = false;
    std::optional<double> inputEventTime;
    // The application of each window; a window not listed is gone.
    std::map<std::uint32_t, RunningApplication> applications;
    // Every activation asked for, in order.
    std::vector<RunningApplication> activationRequests;

    // Puts `application` in front and notifies the observers, as the desktop does when
    // an activation has taken effect.
    void becomeActive(const RunningApplication& application);
    std::size_t observerCount() const;

    std::optional<RunningApplication> frontmostApplication() override { return frontmost; }
    bool isTerminated(const RunningApplication& application) override;
    std::optional<RunningApplication> application(std::uint32_t window) override;
    bool activate(const RunningApplication& application) override;
    std::unique_ptr<ActivationObservation> observeActivations(
        std::function<void(const RunningApplication&)> handler) override;
    std::optional<double> currentInputEventTime() override { return inputEventTime; }

    using Observers = std::map<std::uint64_t, std::shared_ptr<std::function<void(const RunningApplication&)>>>;

private:
    std::shared_ptr<Observers> observers_;
    std::uint64_t nextObserver_ = 1;
};

} // namespace tavrilune
