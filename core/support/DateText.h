#pragma once

#include <string>
#include <string_view>

#include "core/support/Calendar.h"
#include "core/support/Date.h"

namespace tavrilune::DateText {

// `date` in the calendar's time zone, written by the ICU skeleton `skeleton` ("MMMd" gives
// "3月5日", "yMMMd" "2024年1月5日"). Always Chinese, whatever LC_TIME says: the whole
// interface is. A date the calendar cannot name gives an empty text.
std::string format(Date date, std::string_view skeleton, const Calendar& calendar);

} // namespace tavrilune::DateText
