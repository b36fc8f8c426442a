#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QObject>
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
    friend bool operator==(const FeedbackLook&, const FeedbackLook&) = default;
};

// A panel's banner as its view reads it; every field is empty while none shows.
class FeedbackBannerState : public QObject {
    Q_OBJECT
    // The kind's name, "" while no banner shows.
    Q_PROPERTY(QString kind READ kind NOTIFY changed FINAL)
    Q_PROPERTY(QString message READ message NOTIFY changed FINAL)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed FINAL)
    // A palette role: "success" or "danger".
    Q_PROPERTY(QString tint READ tint NOTIFY changed FINAL)
    Q_PROPERTY(QString actionTitle READ actionTitle NOTIFY changed FINAL)

public:
    using QObject::QObject;

    const FeedbackLook& look() const { return look_; }
    QString kind() const { return look_.name; }
    QString message() const { return look_.message; }
    QString symbol() const { return look_.symbol; }
    QString tint() const { return look_.tint; }
    QString actionTitle() const { return look_.actionTitle; }

Q_SIGNALS:
    void changed();

protected:
    void setLook(FeedbackLook look);

private:
    FeedbackLook look_;
};

// The one banner of a panel: one kind at a time, cleared a while after it was shown
// while it still shows the same kind. Every clearing stays pending, so an earlier one
// may end a newer banner of the same kind early; destroying the banner cancels them.
// Main thread only.
template <class Kind>
class FeedbackBanner final : public FeedbackBannerState {
public:
    using LookOf = FeedbackLook (*)(Kind);

    FeedbackBanner(std::shared_ptr<Scheduler> scheduler, LookOf lookOf)
        : scheduler_(std::move(scheduler)), lookOf_(lookOf) {}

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
        setLook(kind ? lookOf_(*kind) : FeedbackLook{});
    }

    std::shared_ptr<Scheduler> scheduler_;
    LookOf lookOf_;
    std::optional<Kind> current_;
    std::vector<Pending> pending_;
};

} // namespace tavrilune
