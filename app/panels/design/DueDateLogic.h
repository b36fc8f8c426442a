#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "core/support/Calendar.h"
#include "core/support/Clock.h"

namespace tavrilune {

// The state of the optional due-date control: the owner's date or none, the switch
// that derives from it and the day the picker shows. `dueDateEdited` tells the owner
// whenever the control itself changed the date.
class DueDateLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A date, or null for no due date.
    Q_PROPERTY(QVariant dueDate READ dueDateValue WRITE setDueDateValue NOTIFY dueDateChanged FINAL)
    Q_PROPERTY(bool hasDueDate READ hasDueDate WRITE setHasDueDate NOTIFY dueDateChanged FINAL)
    Q_PROPERTY(QString dayText READ dayText NOTIFY dueDateChanged FINAL)
    // The due date's day in the calendar (month 1…12); today's while none is set.
    Q_PROPERTY(int year READ year NOTIFY dueDateChanged FINAL)
    Q_PROPERTY(int month READ month NOTIFY dueDateChanged FINAL)
    Q_PROPERTY(int day READ day NOTIFY dueDateChanged FINAL)

public:
    // With the system clock and the calendar of the process's time zone.
    explicit DueDateLogic(QObject* parent = nullptr);

    // `clock` must outlive this object.
    void useTime(const Clock& clock, Calendar calendar);

    std::optional<Date> dueDate() const { return dueDate_; }
    // The owner's date.
    void setDueDate(std::optional<Date> date);
    QVariant dueDateValue() const;
    void setDueDateValue(const QVariant& value);

    bool hasDueDate() const { return dueDate_.has_value(); }
    // The switch: on keeps a date that is set, else takes the start of today; off clears.
    void setHasDueDate(bool on);
    QString dayText() const;
    int year() const { return shownDay().year; }
    int month() const { return shownDay().month; }
    int day() const { return shownDay().day; }

    // The picker chose a day (month 1…12); the time of day stays.
    Q_INVOKABLE void pickDay(int year, int month, int day);

Q_SIGNALS:
    void dueDateChanged();
    void dueDateEdited();

private:
    void write(std::optional<Date> date);
    Calendar::DateComponents shownDay() const;
    // Whether the calendar can name the day of `date` (it cannot for dates that are not
    // finite or lie far beyond any year people use).
    bool hasCalendarDay(Date date) const;

    const Clock* clock_;
    Calendar calendar_;
    std::optional<Date> dueDate_;
};

} // namespace tavrilune
