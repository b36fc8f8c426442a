#include "core/support/Calendar.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/ucal.h>
#include <unicode/unistr.h>

namespace tavrilune {
namespace {

// Well inside ICU's own range, and small enough that the day count between any two
// accepted dates fits an int.
constexpr double kLimitSeconds = 5e13;

std::unique_ptr<icu::Calendar> makeGregorianCalendar(std::unique_ptr<icu::TimeZone> zone) {
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone.release(), icu::Locale::getRoot(), status);
    if (U_FAILURE(status)) {
        throw std::runtime_error(fmt::format("cannot create a Gregorian calendar: {}", u_errorName(status)));
    }
    // Where a wall-clock time occurs twice, mean the first; where it does not occur,
    // each operation chooses (see wallTimeInGap).
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    return calendar;
}

std::string utf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace

struct Calendar::Impl {
    // ICU calendars carry the time they last computed, so even reads mutate them.
    mutable std::unique_ptr<icu::Calendar> calendar;

    // Points the calendar at the whole second of `date`; callers carry the fraction.
    void setWholeSeconds(Date date) const {
        const double seconds = date.secondsSince1970;
        if (!std::isfinite(seconds) || std::fabs(seconds) > kLimitSeconds) {
            throw std::out_of_range(fmt::format("no calendar day for the date {}", seconds));
        }
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(std::floor(seconds) * 1000.0, status);
        check(status);
    }

    double seconds() const {
        UErrorCode status = U_ZERO_ERROR;
        const UDate millis = calendar->getTime(status);
        check(status);
        const double result = millis / 1000.0;
        if (std::fabs(result) > kLimitSeconds) {
            throw std::out_of_range(fmt::format("the calendar result {} is out of range", result));
        }
        return result;
    }

    int field(UCalendarDateFields which) const {
        UErrorCode status = U_ZERO_ERROR;
        const int value = calendar->get(which, status);
        check(status);
        return value;
    }

    int julianDay(Date date) const {
        setWholeSeconds(date);
        return field(UCAL_JULIAN_DAY);
    }

    void wallTimeInGap(UCalendarWallTimeOption option) const { calendar->setSkippedWallTimeOption(option); }

    static void check(UErrorCode status) {
        if (U_FAILURE(status)) {
            throw std::out_of_range(fmt::format("calendar computation failed: {}", u_errorName(status)));
        }
    }
};

Calendar::Calendar(const std::string& timeZoneId) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZoneId)));
    // ICU answers an unknown id with a zone that silently behaves as UTC.
    if (!zone || (*zone == icu::TimeZone::getUnknown() && timeZoneId != UCAL_UNKNOWN_ZONE_ID)) {
        throw std::invalid_argument(fmt::format("unknown time zone \"{}\"", timeZoneId));
    }
    timeZoneId_ = timeZoneId;
    impl_ = std::make_unique<Impl>(Impl{makeGregorianCalendar(std::move(zone))});
}

Calendar::Calendar(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    icu::UnicodeString id;
    impl_->calendar->getTimeZone().getID(id);
    timeZoneId_ = utf8(id);
}

Calendar Calendar::current() {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    return Calendar(std::make_unique<Impl>(Impl{makeGregorianCalendar(std::move(zone))}));
}

Calendar::Calendar(const Calendar& other)
    : timeZoneId_(other.timeZoneId_),
      impl_(std::make_unique<Impl>(Impl{std::unique_ptr<icu::Calendar>(other.impl_->calendar->clone())})) {}

Calendar& Calendar::operator=(const Calendar& other) {
    if (this != &other) {
        impl_->calendar.reset(other.impl_->calendar->clone());
        timeZoneId_ = other.timeZoneId_;
    }
    return *this;
}

Calendar::~Calendar() = default;

Date Calendar::startOfDay(Date date) const {
    impl_->setWholeSeconds(date);
    // Where midnight falls in a daylight-saving gap, the day begins when the gap ends.
    impl_->wallTimeInGap(UCAL_WALLTIME_NEXT_VALID);
    auto& calendar = *impl_->calendar;
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
    return Date{impl_->seconds()};
}

Date Calendar::addingDays(Date date, int days) const {
    const double fraction = date.secondsSince1970 - std::floor(date.secondsSince1970);
    impl_->setWholeSeconds(date);
    // A wall-clock time inside a gap moves forward by the gap's length (02:30 becomes 03:30).
    impl_->wallTimeInGap(UCAL_WALLTIME_LAST);
    UErrorCode status = U_ZERO_ERROR;
    impl_->calendar->add(UCAL_DATE, days, status);
    Impl::check(status);
    return Date{impl_->seconds() + fraction};
}

bool Calendar::isSameDay(Date a, Date b) const { return impl_->julianDay(a) == impl_->julianDay(b); }

int Calendar::daysBetween(Date from, Date to) const {
    // Julian day numbers count local calendar days, whatever length each day had.
    return impl_->julianDay(to) - impl_->julianDay(from);
}

Calendar::DateComponents Calendar::components(Date date) const {
    impl_->setWholeSeconds(date);
    DateComponents result;
    result.year = impl_->field(UCAL_EXTENDED_YEAR);
    result.month = impl_->field(UCAL_MONTH) + 1;
    result.day = impl_->field(UCAL_DATE);
    result.hour = impl_->field(UCAL_HOUR_OF_DAY);
    result.minute = impl_->field(UCAL_MINUTE);
    result.second = impl_->field(UCAL_SECOND);
    result.weekday = impl_->field(UCAL_DAY_OF_WEEK);
    return result;
}

Date Calendar::date(const DateComponents& components) const {
    auto& calendar = *impl_->calendar;
    calendar.clear();
    impl_->wallTimeInGap(UCAL_WALLTIME_LAST);
    calendar.set(UCAL_EXTENDED_YEAR, components.year);
    calendar.set(UCAL_MONTH, components.month - 1);
    calendar.set(UCAL_DATE, components.day);
    calendar.set(UCAL_HOUR_OF_DAY, components.hour);
    calendar.set(UCAL_MINUTE, components.minute);
    calendar.set(UCAL_SECOND, components.second);
    return Date{impl_->seconds()};
}

} // namespace tavrilune
