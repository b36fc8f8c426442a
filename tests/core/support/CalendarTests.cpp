#include "core/support/Calendar.h"

#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

// A UTC instant, computed without the code under test.
Date utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return Date{static_cast<double>(timegm(&fields))};
}

TEST(Calendar, StartOfDayFollowsDaylightSavingChanges) {
    struct Case {
        const char* zone;
        Date date;
        Date expected;
    };
    const Case cases[] = {
        // Berlin springs forward on 2026-03-29 (a 23-hour day) and falls back on 2026-10-25 (25 hours).
        {"Europe/Berlin", utc(2026, 3, 29, 10), utc(2026, 3, 28, 23)},
        {"Europe/Berlin", utc(2026, 3, 30, 10), utc(2026, 3, 29, 22)},
        {"Europe/Berlin", utc(2026, 10, 25, 11), utc(2026, 10, 24, 22)},
        {"Europe/Berlin", utc(2026, 10, 25, 22, 59, 59), utc(2026, 10, 24, 22)},
        {"Europe/Berlin", utc(2026, 10, 26, 11), utc(2026, 10, 25, 23)},
        // São Paulo skipped midnight on 2018-11-04: the day began at 01:00 local time.
        {"America/Sao_Paulo", utc(2018, 11, 4, 15), utc(2018, 11, 4, 3)},
        {"America/Sao_Paulo", utc(2018, 11, 4, 2, 59, 59), utc(2018, 11, 3, 3)},
        // Shanghai's day runs 16:00 to 16:00 UTC.
        {"Asia/Shanghai", utc(2026, 3, 1, 16), utc(2026, 3, 1, 16)},
        {"Asia/Shanghai", utc(2026, 3, 1, 15, 59, 59), utc(2026, 2, 28, 16)},
        {"Asia/Shanghai", Date{utc(2026, 3, 1, 16).secondsSince1970 - 0.25}, utc(2026, 2, 28, 16)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Calendar(c.zone).startOfDay(c.date), c.expected) << c.zone << " at " << c.date.secondsSince1970;
    }

    EXPECT_EQ(Calendar("America/Sao_Paulo").components(utc(2018, 11, 4, 3)).hour, 1);
}

TEST(Calendar, DaysBetweenCountsCalendarDaysNotElapsedTime) {
    struct Case {
        const char* zone;
        Date from;
        Date to;
        int expected;
    };
    const Case cases[] = {
        // 23:30 on the 28th to 00:10 on the 30th is only 23h40m across the short day.
        {"Europe/Berlin", utc(2026, 3, 28, 22, 30), utc(2026, 3, 29, 22, 10), 2},
        {"Europe/Berlin", utc(2026, 3, 29, 22, 10), utc(2026, 3, 28, 22, 30), -2},
        // 00:10 to 23:50 on the long day is 24h40m, still the same day.
        {"Europe/Berlin", utc(2026, 10, 24, 22, 10), utc(2026, 10, 25, 22, 50), 0},
        {"Europe/Berlin", utc(2026, 10, 24, 22, 10), utc(2026, 10, 25, 23), 1},
        {"America/Sao_Paulo", utc(2018, 11, 3, 15), utc(2018, 11, 5, 14), 2},
        {"Asia/Shanghai", utc(2026, 3, 1, 15, 59, 59), utc(2026, 3, 1, 16), 1},
        {"Asia/Shanghai", utc(2026, 3, 1, 1), utc(2026, 3, 1, 15, 59), 0},
        // The same UTC day, but two days in Shanghai.
        {"Asia/Shanghai", utc(2026, 3, 1, 15), utc(2026, 3, 1, 17), 1},
        {"Asia/Shanghai", utc(2025, 12, 31, 12), utc(2026, 3, 1, 12), 60},
    };
    for (const auto& c : cases) {
        const Calendar calendar(c.zone);
        EXPECT_EQ(calendar.daysBetween(c.from, c.to), c.expected)
            << c.zone << " from " << c.from.secondsSince1970 << " to " << c.to.secondsSince1970;
        EXPECT_EQ(calendar.isSameDay(c.from, c.to), c.expected == 0);
    }
}

TEST(Calendar, AddingDaysKeepsWallClockTime) {
    const Calendar berlin("Europe/Berlin");
    struct Case {
        Date date;
        int days;
        Date expected;
    };
    const Case cases[] = {
        {utc(2026, 3, 28, 11), 1, utc(2026, 3, 29, 10)}, // noon to noon over 23 hours
        {utc(2026, 3, 29, 10), -1, utc(2026, 3, 28, 11)},
        {utc(2026, 10, 24, 10), 1, utc(2026, 10, 25, 11)}, // over 25 hours
        {utc(2026, 3, 28, 11), 220, utc(2026, 11, 3, 11)},
        // 02:30 does not exist on the 29th; it moves past the gap to 03:30.
        {utc(2026, 3, 28, 1, 30), 1, utc(2026, 3, 29, 1, 30)},
        {Date{utc(2026, 3, 28, 11).secondsSince1970 + 0.25}, 1, Date{utc(2026, 3, 29, 10).secondsSince1970 + 0.25}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(berlin.addingDays(c.date, c.days), c.expected) << c.date.secondsSince1970 << " + " << c.days;
    }
}

TEST(Calendar, ComponentsAndDatesMeetInLocalTime) {
    const Calendar berlin("Europe/Berlin");
    const auto parts = berlin.components(utc(2026, 3, 29, 10, 4, 5));
    EXPECT_EQ(parts.year, 2026);
    EXPECT_EQ(parts.month, 3);
    EXPECT_EQ(parts.day, 29);
    EXPECT_EQ(parts.hour, 12);
    EXPECT_EQ(parts.minute, 4);
    EXPECT_EQ(parts.second, 5);
    EXPECT_EQ(parts.weekday, 1); // Sunday
    EXPECT_EQ(berlin.date(parts), utc(2026, 3, 29, 10, 4, 5));

    const Calendar shanghai("Asia/Shanghai");
    EXPECT_EQ(shanghai.date({.year = 2026, .month = 13, .day = 1}), utc(2026, 12, 31, 16));
    EXPECT_EQ(shanghai.date({.year = 2026, .month = 2, .day = 29, .hour = 25}), utc(2026, 3, 1, 17));
    EXPECT_EQ(berlin.date({.year = 2026, .month = 3, .day = 29, .hour = 2, .minute = 30}), utc(2026, 3, 29, 1, 30));
    // The repeated hour on the long day means its first occurrence.
    EXPECT_EQ(berlin.date({.year = 2026, .month = 10, .day = 25, .hour = 2, .minute = 30}), utc(2026, 10, 25, 0, 30));
}

TEST(Calendar, CopiesAreIndependent) {
    Calendar shanghai("Asia/Shanghai");
    Calendar copy = shanghai;
    shanghai = Calendar("Europe/Berlin");

    EXPECT_EQ(copy.timeZoneId(), "Asia/Shanghai");
    EXPECT_EQ(copy.startOfDay(utc(2026, 3, 1, 17)), utc(2026, 3, 1, 16));
    EXPECT_EQ(shanghai.timeZoneId(), "Europe/Berlin");
    EXPECT_EQ(shanghai.startOfDay(utc(2026, 3, 1, 17)), utc(2026, 2, 28, 23));
}

TEST(Calendar, RefusesUnknownZonesAndDatesWithoutADay) {
    EXPECT_THROW(Calendar("Mars/Olympus_Mons"), std::invalid_argument);
    EXPECT_FALSE(Calendar::current().timeZoneId().empty());

    const Calendar utcCalendar("UTC");
    EXPECT_THROW(utcCalendar.startOfDay(Date{std::numeric_limits<double>::quiet_NaN()}), std::out_of_range);
    EXPECT_THROW(utcCalendar.daysBetween(Date{0}, Date{1e300}), std::out_of_range);
    EXPECT_EQ(utcCalendar.startOfDay(Date::distantPast()), Date::distantPast());
}

} // namespace
} // namespace tavrilune
