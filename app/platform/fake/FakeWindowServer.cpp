#include "app/platform/fake/FakeWindowServer.h"

namespace tavrilune {

namespace {

class FakeObservation final : public ActivationObservation {
public:
    FakeObservation(std::weak_ptr<FakeWindowServer::Observers> observers, std::uint64_t id)
        : observers_(std::move(observers)), id_(id) {}
    ~FakeObservation() override {
        if (auto observers = observers_.lock()) {
            observers->erase(id_);
        }
    }

private:
    std::weak_ptr<FakeWindowServer::Observers> observers_;
    std::uint64_t id_;
};

} // namespace

FakeWindowServer::FakeWindowServer() : observers_(std::make_shared<Observers>()) {}

void FakeWindowServer::becomeActive(const RunningApplication& application) {
    frontmost = application;
    // Observers may unregister themselves or others while being notified.
    const Observers snapshot = *observers_;
    for (const auto& [id, handler] : snapshot) {
        if (observers_->contains(id)) {
            (*handler)(application);
        }
    }
}

std::size_t FakeWindowServer::observerCount() const { return observers_->size(); }

bool FakeWindowServer::isTerminated(const RunningApplication& application) {
    return terminatedWindows.contains(application.window);
}

std::optional<RunningApplication> FakeWindowServer::application(std::uint32_t window) {
    const auto found = applications.find(window);
    if (found == applications.end() || terminatedWindows.contains(window)) {
        return std::nullopt;
    }
    return found->second;
}

bool FakeWindowServer::activate(const RunningApplication& application) {
    activationRequests.push_back(application);
    return !refusesActivation && !isTerminated(application);
}

std::unique_ptr<ActivationObservation> FakeWindowServer::observeActivations(
    std::function<void(const RunningApplication&)> handler) {
    const std::uint64_t id = nextObserver_++;
    (*observers_)[id] = std::make_shared<std::function<void(const RunningApplication&)>>(std::move(handler));
    return std::make_unique<FakeObservation>(observers_, id);
}

} // namespace tavrilune
