#include "core/support/DateText.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace tavrilune::DateText {

namespace {

// Same bound as the calendar's: beyond it no day can be named.
constexpr double kLimitSeconds = 5e13;

const icu::Locale& chinese() {
    static const icu::Locale locale("zh", "CN");
    return locale;
}

// Building a pattern generator reads the locale's data and costs about a millisecond,
// and a list redraws every row's date: one formatter per skeleton and zone is kept for
// the thread.
std::shared_ptr<icu::SimpleDateFormat> formatter(std::string_view skeleton, const std::string& timeZoneId) {
    thread_local std::map<std::pair<std::string, std::string>, std::shared_ptr<icu::SimpleDateFormat>> cache;
    auto key = std::make_pair(std::string(skeleton), timeZoneId);
    if (const auto found = cache.find(key); found != cache.end()) {
        return found->second;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(chinese(), status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    const icu::UnicodeString pattern =
        generator->getBestPattern(icu::UnicodeString::fromUTF8(std::string(skeleton)), status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    auto result = std::make_shared<icu::SimpleDateFormat>(pattern, chinese(), status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    result->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZoneId)));
    cache.emplace(std::move(key), result);
    return result;
}

} // namespace

std::string format(Date date, std::string_view skeleton, const Calendar& calendar) {
    if (!std::isfinite(date.secondsSince1970) || std::fabs(date.secondsSince1970) > kLimitSeconds) {
        return {};
    }
    const auto dateFormat = formatter(skeleton, calendar.timeZoneId());
    if (!dateFormat) {
        return {};
    }
    icu::UnicodeString text;
    dateFormat->format(date.secondsSince1970 * 1000.0, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace tavrilune::DateText
