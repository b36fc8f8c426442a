#pragma once

#include <optional>
#include <string>

#include "core/support/Calendar.h"
#include "core/support/Date.h"

// The due-date switch of the todo editor: no date, or a date picked by day.
namespace tavrilune::OptionalDueDate {

// Switching on keeps a date that is already set and otherwise gives the start of
// today in `calendar`; switching off clears the date.
std::optional<Date> switched(std::optional<Date> dueDate, bool on, Date now, const Calendar& calendar);

// The date after a day is picked: that day at the time of day the date had (of `now`
// when the date has meanwhile been cleared).
Date pickingDay(std::optional<Date> dueDate, int year, int month, int day, Date now, const Calendar& calendar);

// The day the picker shows, as "2026/5/3".
std::string dayText(Date date, const Calendar& calendar);

} // namespace tavrilune::OptionalDueDate
