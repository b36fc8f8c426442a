#include "app/panels/design/DueDateLogic.h"

#include <cmath>
#include <stdexcept>

#include <QDateTime>

#include "core/theme/OptionalDueDate.h"

namespace tavrilune {

namespace {

const Clock& systemClock() {
    static const SystemClock clock;
    return clock;
}

} // namespace

DueDateLogic::DueDateLogic(QObject* parent) : QObject(parent), clock_(&systemClock()), calendar_(Calendar::current()) {}

void DueDateLogic::useTime(const Clock& clock, Calendar calendar) {
    clock_ = &clock;
    calendar_ = std::move(calendar);
    Q_EMIT dueDateChanged();
}

void DueDateLogic::setDueDate(std::optional<Date> date) {
    if (date == dueDate_) {
        return;
    }
    dueDate_ = date;
    Q_EMIT dueDateChanged();
}

QVariant DueDateLogic::dueDateValue() const {
    if (!dueDate_) {
        return QVariant::fromValue(nullptr);
    }
    return QDateTime::fromMSecsSinceEpoch(std::llround(dueDate_->secondsSince1970 * 1000));
}

void DueDateLogic::setDueDateValue(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<QDateTime>()) {
        setDueDate(std::nullopt);
        return;
    }
    const QDateTime dateTime = value.toDateTime();
    if (!dateTime.isValid()) {
        setDueDate(std::nullopt);
        return;
    }
    setDueDate(Date::fromSecondsSince1970(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000));
}

void DueDateLogic::setHasDueDate(bool on) { write(OptionalDueDate::switched(dueDate_, on, clock_->now(), calendar_)); }

QString DueDateLogic::dayText() const {
    if (!dueDate_ || !hasCalendarDay(*dueDate_)) {
        return {};
    }
    return QString::fromStdString(OptionalDueDate::dayText(*dueDate_, calendar_));
}

void DueDateLogic::pickDay(int year, int month, int day) {
    // A stored date beyond the calendar lends no time of day; the clock's time serves.
    const std::optional<Date> current = dueDate_ && hasCalendarDay(*dueDate_) ? dueDate_ : std::nullopt;
    write(OptionalDueDate::pickingDay(current, year, month, day, clock_->now(), calendar_));
}

bool DueDateLogic::hasCalendarDay(Date date) const {
    try {
        calendar_.components(date);
        return true;
    } catch (const std::out_of_range&) {
        return false;
    }
}

void DueDateLogic::write(std::optional<Date> date) {
    if (date == dueDate_) {
        return;
    }
    dueDate_ = date;
    Q_EMIT dueDateChanged();
    Q_EMIT dueDateEdited();
}

Calendar::DateComponents DueDateLogic::shownDay() const {
    const Date shown = dueDate_ && hasCalendarDay(*dueDate_) ? *dueDate_ : clock_->now();
    return calendar_.components(shown);
}

} // namespace tavrilune
