#include "app/clipboard/ActivationWaiter.h"

#include <array>
#include <utility>

namespace tavrilune {

namespace {

constexpr std::array kOutcomes = {ActivationOutcome::notified, ActivationOutcome::alreadyFrontmost,
                                  ActivationOutcome::frontmostAtTimeout, ActivationOutcome::timedOut};

} // namespace

std::string_view rawValue(ActivationOutcome outcome) {
    switch (outcome) {
    case ActivationOutcome::notified: return "notified";
    case ActivationOutcome::alreadyFrontmost: return "alreadyFrontmost";
    case ActivationOutcome::frontmostAtTimeout: return "frontmostAtTimeout";
    case ActivationOutcome::timedOut: return "timedOut";
    }
    return "timedOut";
}

template <>
std::optional<ActivationOutcome> fromRawValue<ActivationOutcome>(std::string_view raw) {
    for (ActivationOutcome outcome : kOutcomes) {
        if (rawValue(outcome) == raw) {
            return outcome;
        }
    }
    return std::nullopt;
}

ActivationWaiter::ActivationWaiter(RunningApplication target, std::shared_ptr<WindowServer> windowServer,
                                   std::shared_ptr<Scheduler> scheduler,
                                   std::function<void(ActivationOutcome)> completion)
    : target_(std::move(target)),
      windowServer_(std::move(windowServer)),
      scheduler_(std::move(scheduler)),
      completion_(std::move(completion)) {}

ActivationWaiter::~ActivationWaiter() { tearDown(); }

void ActivationWaiter::start(double timeoutSeconds) {
    std::weak_ptr<ActivationWaiter> weak = weak_from_this();
    observer_ = windowServer_->observeActivations([weak](const RunningApplication& application) {
        auto self = weak.lock();
        if (self && self->isTarget(application)) {
            self->deliver(ActivationOutcome::notified);
        }
    });
    // An application already in front sends no notification; it pastes without delay.
    if (isTarget(windowServer_->frontmostApplication())) {
        deliver(ActivationOutcome::alreadyFrontmost);
        return;
    }
    timeoutTask_ = scheduler_->schedule(timeoutSeconds, [weak] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        self->deliver(self->isTarget(self->windowServer_->frontmostApplication())
                          ? ActivationOutcome::frontmostAtTimeout
                          : ActivationOutcome::timedOut);
    });
}

void ActivationWaiter::tearDown() {
    observer_.reset();
    timeoutTask_.reset();
}

void ActivationWaiter::deliver(ActivationOutcome outcome) {
    // Taken out before the call, so a second path to an outcome finds nothing to call.
    auto completion = std::exchange(completion_, nullptr);
    tearDown();
    if (completion) {
        completion(outcome);
    }
}

bool ActivationWaiter::isTarget(const std::optional<RunningApplication>& application) const {
    return application && application->window == target_.window;
}

} // namespace tavrilune
