#pragma once

#include <mutex>

namespace tavrilune {

// The flag through which a cancelled history-page request reaches its job on the
// persistence queue. It is set on whichever thread cancels and read on the queue; once
// set it stays set.
class PersistenceCancellationToken {
public:
    void set() {
        std::lock_guard lock(mutex_);
        value_ = true;
    }

    bool isSet() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

private:
    mutable std::mutex mutex_;
    bool value_ = false;
};

} // namespace tavrilune
