/*
 * Turns game time in seconds into date text, in a calendar where each year has 365 days and day 0
 * is 1 January 3250. The short form is cut out of the long one, so both agree on the day.
 */
#include "orvane/galaxy_map/galaxy_map.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/decimal.hpp"
#include "orv_core/base/text.hpp"

#include <cmath>
#include <algorithm>
#include <iterator>
#include <limits>
#include <string_view>

namespace orvane::galaxy_map {

namespace {

constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Days of the year before each month, counted from 0 and without a leap day.
constexpr std::int64_t kMonthStarts[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Rounds down where C++ division rounds toward zero: day -1 belongs to year -1, not year 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

std::string date_text(double seconds) {
    // Game time 0 is noon: the day started 43,200 s earlier. The whole seconds saturate,
    // kept a day clear of the 64-bit ends so that no step below overflows.
    constexpr std::int64_t kLow = std::numeric_limits<std::int64_t>::min() + 86400;
    constexpr std::int64_t kHigh = std::numeric_limits<std::int64_t>::max() - 86400;
    const std::int64_t s = std::clamp(orv_core::decimal::to_i64_saturating(std::floor(seconds)), kLow, kHigh) + 43200;
    // The second modulo step keeps the result in 0..86,399 for times before day 0. For -43,201
    // seconds, s is -1, the second of the day 86,399 and the day -1, which prints as 31-Dec-3249
    // 23:59:59.
    const std::int64_t second_of_day = (s % 86400 + 86400) % 86400;
    const std::int64_t days = (s - second_of_day) / 86400;
    const std::int64_t years = floor_div(days, 365);
    const std::int64_t day_of_year = days - 365 * years;
    // Searches back from December and stops at January at the latest, since day_of_year is never
    // below 0. Day 59 stops at March and prints as the 1st.
    std::size_t month = std::size(kMonthStarts) - 1;
    while (kMonthStarts[month] > day_of_year) --month;
    return orv_core::format("{}-{}-{} {:02}:{:02}:{:02}", day_of_year - kMonthStarts[month] + 1, kMonths[month],
                            3250 + years, second_of_day / 3600, second_of_day % 3600 / 60, second_of_day % 60);
}

// Drops the time of day and puts the month in capitals: "1-Jan-3250 12:00:00" becomes
// "1-JAN-3250". The views point into `full`, which must outlive them.
std::string date_short_text(double seconds) {
    const std::string full = date_text(seconds);
    const std::string_view date = std::string_view(full).substr(0, full.find(' '));
    const std::size_t first = date.find('-');
    const std::size_t second = first == std::string_view::npos ? first : date.find('-', first + 1);
    if (second == std::string_view::npos) return std::string(date);
    const std::string_view year = date.substr(second + 1);
    return orv_core::format("{}-{}-{}", date.substr(0, first),
                            orv_core::text::ascii_upper(date.substr(first + 1, second - first - 1)),
                            year.substr(0, year.find('-')));
}

}  // namespace orvane::galaxy_map
