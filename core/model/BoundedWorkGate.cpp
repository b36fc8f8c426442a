#include "core/model/BoundedWorkGate.h"

#include <algorithm>

namespace tavrilune {

BoundedWorkGate::BoundedWorkGate(int capacity, bool initiallyOpen)
    : capacity_(std::max(capacity, 1)), isOpen_(initiallyOpen) {}

bool BoundedWorkGate::tryAcquire() {
    std::lock_guard guard(lock_);
    if (!isOpen_ || inFlight_ >= capacity_) {
        return false;
    }
    ++inFlight_;
    return true;
}

void BoundedWorkGate::release() {
    std::lock_guard guard(lock_);
    if (inFlight_ > 0) {
        --inFlight_;
    }
}

void BoundedWorkGate::open() {
    std::lock_guard guard(lock_);
    isOpen_ = true;
}

void BoundedWorkGate::close() {
    std::lock_guard guard(lock_);
    isOpen_ = false;
}

int BoundedWorkGate::inFlightCount() const {
    std::lock_guard guard(lock_);
    return inFlight_;
}

} // namespace tavrilune
