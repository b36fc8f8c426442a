#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "app/platform/Scheduler.h"

namespace tavrilune {

// How a banner reads: its kind's name for the view, message, symbol, tint (a palette
// role) and action title (empty for none).
struct FeedbackLook {
    QString name;
    QString message;
    QString symbol;
    QString tint;
    QString actionTitle;
};

// The one banner of a panel: one kind at a time, cleared a while after it was shown
// while it still shows the same kind. Every clearing stays pending, so an earlier one
// may end a newer banner of the same kind early; destroying the banner cancels them.
// Main thread only.
template <class Kind>
class FeedbackBanner {
public:
    // `changed` runs after every change of the kind shown.
    FeedbackBanner(std::shared_ptr<Scheduler> scheduler, std::function<void()> changed)
        : scheduler_(std::move(scheduler)), changed_(std::move(changed)) {}
    FeedbackBanner(const FeedbackBanner&) = delete;
    FeedbackBanner& operator=(const FeedbackBanner&) = delete;

    const std::optional<Kind>& current() const { return current_; }

    void show(Kind kind, double seconds) {
        set(kind);
        std::erase_if(pending_, [](const Pending& pending) { return *pending.done; });
        auto done = std::make_shared<bool>(false);
        auto task = scheduler_->schedule(seconds, [this, kind, done] {
            *done = true;
            if (current_ == kind) {
                set(std::nullopt);
            }
        });
        pending_.push_back(Pending{std::move(done), std::move(task)});
    }

    void clear() { set(std::nullopt); }

private:
    struct Pending {
        std::shared_ptr<bool> done;
        // Dropping a handle would cancel its job.
        std::unique_ptr<ScheduledTask> task;
    };

    void set(std::optional<Kind> kind) {
        if (kind == current_) {
            return;
        }
        current_ = kind;
        changed_();
    }

    std::shared_ptr<Scheduler> scheduler_;
    std::function<void()> changed_;
    std::optional<Kind> current_;
    std::vector<Pending> pending_;
};

} // namespace tavrilune
