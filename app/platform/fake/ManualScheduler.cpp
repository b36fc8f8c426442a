#include "app/platform/fake/ManualScheduler.h"
#include "core/support/fake/ManualClock.h"

#include <algorithm>
#include <optional>

namespace tavrilune {

struct ManualScheduler::State {
    struct Entry {
        double due = 0;
        std::optional<Repeating> repeating;
        std::shared_ptr<std::function<void()>> job;
    };
    std::map<std::uint64_t, Entry> entries;
    std::uint64_t nextID = 1;
};

namespace {

class ManualTask final : public ScheduledTask {
public:
    ManualTask(std::weak_ptr<ManualScheduler::State> state, std::uint64_t id) : state_(std::move(state)), id_(id) {}
    ~ManualTask() override {
        if (auto state = state_.lock()) {
            state->entries.erase(id_);
        }
    }

private:
    std::weak_ptr<ManualScheduler::State> state_;
    std::uint64_t id_;
};

} // namespace

ManualScheduler::ManualScheduler(std::shared_ptr<ManualClock> clock)
    : clock_(std::move(clock)), state_(std::make_shared<State>()) {}

std::unique_ptr<ScheduledTask> ManualScheduler::schedule(double delaySeconds, std::function<void()> job) {
    const std::uint64_t id = state_->nextID++;
    state_->entries[id] = {clock_->monotonicSeconds() + std::max(0.0, delaySeconds), std::nullopt,
                           std::make_shared<std::function<void()>>(std::move(job))};
    return std::make_unique<ManualTask>(state_, id);
}

std::unique_ptr<ScheduledTask> ManualScheduler::scheduleRepeating(double intervalSeconds, double toleranceSeconds,
                                                                  std::function<void()> job) {
    const std::uint64_t id = state_->nextID++;
    state_->entries[id] = {clock_->monotonicSeconds() + intervalSeconds, Repeating{intervalSeconds, toleranceSeconds},
                           std::make_shared<std::function<void()>>(std::move(job))};
    return std::make_unique<ManualTask>(state_, id);
}

void ManualScheduler::advance(double seconds) {
    // Steps that add up to a due time in decimal may fall a rounding error short of it
    // in binary; they still reach it.
    constexpr double kSlack = 1e-9;
    const double target = clock_->monotonicSeconds() + seconds + kSlack;
    for (;;) {
        auto next = state_->entries.end();
        for (auto it = state_->entries.begin(); it != state_->entries.end(); ++it) {
            if (it->second.due <= target && (next == state_->entries.end() || it->second.due < next->second.due)) {
                next = it;
            }
        }
        if (next == state_->entries.end()) {
            break;
        }
        if (next->second.due > clock_->monotonicSeconds()) {
            clock_->advance(next->second.due - clock_->monotonicSeconds());
        }
        const auto job = next->second.job;
        if (next->second.repeating) {
            next->second.due += next->second.repeating->intervalSeconds;
        } else {
            state_->entries.erase(next);
        }
        (*job)();
    }
    if (target - kSlack > clock_->monotonicSeconds()) {
        clock_->advance(target - kSlack - clock_->monotonicSeconds());
    }
}

std::size_t ManualScheduler::pendingCount() const { return state_->entries.size(); }

std::vector<ManualScheduler::Repeating> ManualScheduler::repeatingTasks() const {
    std::vector<Repeating> result;
    for (const auto& [id, entry] : state_->entries) {
        if (entry.repeating) {
            result.push_back(*entry.repeating);
        }
    }
    return result;
}

} // namespace tavrilune
