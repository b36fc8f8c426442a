#include "core/support/Date.h"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

namespace tavrilune {

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

// Years past four digits are written with a sign and six digits, the expanded form
// that the reader also takes, so that a date that odd still survives a round trip.
constexpr std::int64_t kMinYear = -999'999;
constexpr std::int64_t kMaxYear = 999'999;

struct CivilDate {
    std::int64_t year;
    int month;
    int day;
};

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

// Days since 1970-01-01 in the proleptic Gregorian calendar (Howard Hinnant's
// algorithm, exact for every year in our range).
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = floorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
}

CivilDate civilFromDays(std::int64_t days) {
    days += 719'468;
    const std::int64_t era = floorDiv(days, 146'097);
    const std::int64_t dayOfEra = days - era * 146'097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(std::int64_t year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Whole seconds since 1970, rounded towards the past and held inside the years we can
// write. NaN has no place in time; it is written as the epoch rather than crash.
std::int64_t wholeSecondsForFormatting(double seconds) {
    static const double kLowest = static_cast<double>(daysFromCivil(kMinYear, 1, 1) * kSecondsPerDay);
    static const double kHighest = static_cast<double>((daysFromCivil(kMaxYear, 12, 31) + 1) * kSecondsPerDay - 1);
    if (std::isnan(seconds)) {
        return 0;
    }
    const double floored = std::floor(seconds);
    if (floored <= kLowest) {
        return static_cast<std::int64_t>(kLowest);
    }
    if (floored >= kHighest) {
        return static_cast<std::int64_t>(kHighest);
    }
    return static_cast<std::int64_t>(floored);
}

std::string formatYear(std::int64_t year) {
    if (year >= 0 && year <= 9999) {
        return fmt::format("{:04d}", year);
    }
    return fmt::format("{}{:06d}", year < 0 ? '-' : '+', year < 0 ? -year : year);
}

// A cursor over the text being parsed; every read fails rather than run off the end.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool atEnd() const { return position_ == text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[position_]; }

    bool take(char expected) {
        if (atEnd() || text_[position_] != expected) {
            return false;
        }
        ++position_;
        return true;
    }

    bool takeEither(char upper, char lower) { return take(upper) || take(lower); }

    // Exactly `count` decimal digits.
    std::optional<std::int64_t> digits(int count) {
        if (text_.size() - position_ < static_cast<std::size_t>(count)) {
            return std::nullopt;
        }
        std::int64_t value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = text_[position_ + static_cast<std::size_t>(i)];
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
        }
        position_ += static_cast<std::size_t>(count);
        return value;
    }

    // One or more digits after a decimal mark, as a fraction of one.
    std::optional<double> fraction() {
        // Digits past the fifteenth cannot change a double holding a date near today.
        constexpr std::size_t kSignificant = 15;
        std::int64_t mantissa = 0;
        double scale = 1;
        std::size_t count = 0;
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            if (count < kSignificant) {
                mantissa = mantissa * 10 + (peek() - '0');
                scale *= 10;
            }
            ++position_;
            ++count;
        }
        if (count == 0) {
            return std::nullopt;
        }
        return static_cast<double>(mantissa) / scale;
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

std::optional<std::int64_t> parseYear(Reader& reader) {
    if (reader.peek() == '+' || reader.peek() == '-') {
        const bool negative = reader.peek() == '-';
        reader.take(reader.peek());
        const auto magnitude = reader.digits(6);
        if (!magnitude) {
            return std::nullopt;
        }
        return negative ? -*magnitude : *magnitude;
    }
    return reader.digits(4);
}

// The zone: Z, or an offset from UTC as +HH:MM, +HHMM or +HH. Gives the offset in
// seconds east of Greenwich.
std::optional<std::int64_t> parseZone(Reader& reader) {
    if (reader.takeEither('Z', 'z')) {
        return 0;
    }
    const char sign = reader.peek();
    if (sign != '+' && sign != '-') {
        return std::nullopt;
    }
    reader.take(sign);
    const auto hours = reader.digits(2);
    if (!hours || *hours > 23) {
        return std::nullopt;
    }
    std::int64_t minutes = 0;
    if (!reader.atEnd()) {
        reader.take(':');
        const auto parsed = reader.digits(2);
        if (!parsed || *parsed > 59) {
            return std::nullopt;
        }
        minutes = *parsed;
    }
    const std::int64_t offset = *hours * 3600 + minutes * 60;
    return sign == '-' ? -offset : offset;
}

} // namespace

namespace Iso8601 {

std::string format(Date date) {
    const std::int64_t seconds = wholeSecondsForFormatting(date.secondsSince1970);
    const std::int64_t days = floorDiv(seconds, kSecondsPerDay);
    const std::int64_t secondOfDay = seconds - days * kSecondsPerDay;
    const CivilDate civil = civilFromDays(days);
    return fmt::format("{}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}Z", formatYear(civil.year), civil.month, civil.day,
                       secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
}

std::optional<Date> parse(std::string_view text) {
    Reader reader(text);
    const auto year = parseYear(reader);
    if (!year || !reader.take('-')) {
        return std::nullopt;
    }
    const auto month = reader.digits(2);
    if (!month || *month < 1 || *month > 12 || !reader.take('-')) {
        return std::nullopt;
    }
    const auto day = reader.digits(2);
    if (!day || *day < 1 || *day > daysInMonth(*year, static_cast<int>(*month))) {
        return std::nullopt;
    }
    if (!reader.takeEither('T', 't')) {
        return std::nullopt;
    }
    const auto hour = reader.digits(2);
    if (!hour || *hour > 23 || !reader.take(':')) {
        return std::nullopt;
    }
    const auto minute = reader.digits(2);
    if (!minute || *minute > 59 || !reader.take(':')) {
        return std::nullopt;
    }
    const auto second = reader.digits(2);
    if (!second || *second > 59) {
        return std::nullopt;
    }
    double fraction = 0;
    if (reader.take('.') || reader.take(',')) {
        const auto parsed = reader.fraction();
        if (!parsed) {
            return std::nullopt;
        }
        fraction = *parsed;
    }
    const auto offset = parseZone(reader);
    if (!offset || !reader.atEnd()) {
        return std::nullopt;
    }
    const std::int64_t days = daysFromCivil(*year, static_cast<int>(*month), static_cast<int>(*day));
    const std::int64_t seconds = days * kSecondsPerDay + *hour * 3600 + *minute * 60 + *second - *offset;
    return Date::fromSecondsSince1970(static_cast<double>(seconds) + fraction);
}

} // namespace Iso8601

} // namespace tavrilune
