#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace tavrilune {

// A point in time: seconds since 1970-01-01 00:00 UTC. Stored as a double so that it
// round-trips exactly through SQLite REAL columns.
struct Date {
    double secondsSince1970 = 0;

    static constexpr Date fromSecondsSince1970(double seconds) { return Date{seconds}; }
    // The far past and far future used as "no date" sentinels (year 1 and year 4001).
    static constexpr Date distantPast() { return Date{-62135769600.0}; }
    static constexpr Date distantFuture() { return Date{64092211200.0}; }

    constexpr Date addingSeconds(double seconds) const { return Date{secondsSince1970 + seconds}; }
    constexpr double secondsSince(Date other) const { return secondsSince1970 - other.secondsSince1970; }

    friend constexpr auto operator<=>(const Date&, const Date&) = default;
};

namespace Iso8601 {

// "2026-12-12T03:15:05Z": UTC, whole seconds (any fraction is dropped, rounding towards
// the past), the letter Z. A year outside 0000-9999 is written with a sign and six
// digits ("+010000-01-01T00:00:00Z"); dates beyond that are held at its ends.
std::string format(Date date);

// Reads the form above; also accepts a fraction of a second and a numeric offset
// ("+08:00", "+0800", "+08") and the signed six-digit years that `format` writes.
// Anything else gives no value.
std::optional<Date> parse(std::string_view text);

} // namespace Iso8601

} // namespace tavrilune
