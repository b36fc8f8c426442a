#pragma once

#include <memory>
#include <string>

#include "core/support/Date.h"

namespace tavrilune {

// Calendar arithmetic in one time zone (Gregorian calendar, ICU). An instance is not
// safe to share between threads; give each thread its own copy.
class Calendar {
public:
    // The calendar of the given IANA time zone ("Asia/Shanghai", "Europe/Berlin").
    // Throws std::invalid_argument for an unknown zone.
    explicit Calendar(const std::string& timeZoneId);
    // The calendar of the process's default time zone.
    static Calendar current();

    Calendar(const Calendar&);
    Calendar& operator=(const Calendar&);
    ~Calendar();

    const std::string& timeZoneId() const { return timeZoneId_; }

    // A date that is not finite or lies more than a million years from 1970 has no
    // calendar day here: the functions below throw std::out_of_range for it.

    // The first instant of the day that contains `date`: midnight, or the end of the
    // daylight-saving gap on a day whose midnight does not exist.
    Date startOfDay(Date date) const;
    // `date` moved by whole calendar days, keeping the wall-clock time where it exists.
    Date addingDays(Date date, int days) const;
    bool isSameDay(Date a, Date b) const;
    // Calendar days from the day of `from` to the day of `to` (negative when earlier).
    int daysBetween(Date from, Date to) const;

    struct DateComponents {
        int year = 0;
        int month = 0; // 1...12
        int day = 0;   // 1...31
        int hour = 0;
        int minute = 0;
        int second = 0;
        int weekday = 0; // 1 = Sunday ... 7 = Saturday
    };
    DateComponents components(Date date) const;
    // The date of the given wall-clock time; fields out of range roll over.
    Date date(const DateComponents& components) const;

private:
    struct Impl;
    explicit Calendar(std::unique_ptr<Impl> impl);

    std::string timeZoneId_;
    std::unique_ptr<Impl> impl_;
};

} // namespace tavrilune
