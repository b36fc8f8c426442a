#pragma once

#include <map>
#include <memory>

#include "app/platform/InputEventMonitor.h"

namespace tavrilune {

// Events injected by the test, delivered at once to every live subscription.
class FakeInputEventMonitor final : public InputEventMonitor {
public:
    std::unique_ptr<InputSubscription> watch(std::function<void(const InputEvent&)> handler) override {
        const int id = nextId_++;
        handlers_->emplace(id, std::move(handler));
        return std::make_unique<Subscription>(handlers_, id);
    }
    bool keyCaptureAvailable() const override { return keyCaptureAvailable_; }
    Point pointerLocation() const override { return pointer_; }

    void setKeyCaptureAvailable(bool available) { keyCaptureAvailable_ = available; }
    void setPointer(Point pointer) { pointer_ = pointer; }
    // Delivers the event as given to every live subscription.
    void inject(InputEvent event) {
        const auto handlers = *handlers_;
        for (const auto& [id, handler] : handlers) {
            handler(event);
        }
    }
    std::size_t subscriberCount() const { return handlers_->size(); }

private:
    using Handlers = std::map<int, std::function<void(const InputEvent&)>>;
    struct Subscription final : InputSubscription {
        Subscription(std::shared_ptr<Handlers> handlers, int id) : handlers(std::move(handlers)), id(id) {}
        ~Subscription() override { handlers->erase(id); }
        std::shared_ptr<Handlers> handlers;
        int id;
    };

    std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
    int nextId_ = 0;
    bool keyCaptureAvailable_ = true;
    Point pointer_;
};

} // namespace tavrilune
