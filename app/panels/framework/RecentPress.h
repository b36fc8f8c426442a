#pragma once

#include <optional>

namespace tavrilune {

// The last pointer press a panel's press watcher saw anywhere on the desktop, and
// whether it landed in one of our windows. A press in another program this recent put
// the keyboard where the user wanted it, so a panel gives up taking the keyboard back.
class RecentPress {
public:
    static constexpr double windowSeconds = 0.5;

    void note(double monotonicSeconds, bool isOurs) { last_ = Press{monotonicSeconds, isOurs}; }
    void forget() { last_.reset(); }

    // The last press went to another program less than `windowSeconds` before `now`.
    bool wentElsewhereBefore(double now) const {
        return last_ && !last_->isOurs && now - last_->monotonicSeconds < windowSeconds;
    }

private:
    struct Press {
        double monotonicSeconds = 0;
        bool isOurs = false;
    };

    std::optional<Press> last_;
};

} // namespace tavrilune
