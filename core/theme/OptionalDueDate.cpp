#include "core/theme/OptionalDueDate.h"

#include <fmt/format.h>

namespace tavrilune::OptionalDueDate {

std::optional<Date> switched(std::optional<Date> dueDate, bool on, Date now, const Calendar& calendar) {
    if (!on) {
        return std::nullopt;
    }
    if (dueDate) {
        return dueDate;
    }
    return calendar.startOfDay(now);
}

Date pickingDay(std::optional<Date> dueDate, int year, int month, int day, Date now, const Calendar& calendar) {
    Calendar::DateComponents components = calendar.components(dueDate.value_or(now));
    components.year = year;
    components.month = month;
    components.day = day;
    return calendar.date(components);
}

std::string dayText(Date date, const Calendar& calendar) {
    const Calendar::DateComponents components = calendar.components(date);
    return fmt::format("{}/{}/{}", components.year, components.month, components.day);
}

} // namespace tavrilune::OptionalDueDate
