/*
 * Holds the navigation clock to tables of day stamps, calendar days and shares of a day, and the
 * galaxy map to its date texts. The inputs sit on either side of midnight and at the ends of the
 * range, where negative, huge or NaN values must give a bounded result.
 */
#include "orvane/navigation/calendar.hpp"

#include "orvane/galaxy_map/galaxy_map.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace orvane::navigation;

TEST(NavigationCalendar, DayStamps) {
    struct Case {
        double clock;
        std::uint64_t want;
    };
    // The upper 32 bits count days and the lower 32 the part of the day: three days and 21,600 s
    // give 3 and a quarter, 0x40000000. The start clock is day 1,187,063 (0x121CF7) at one half,
    // noon.
    for (const Case c : {Case{kStartClock, 0x00121CF780000000ull}, Case{-5.0, 0}, Case{0.0, 0},
                         Case{86400.0 * 3 + 21600.0, 0x0000000340000000ull},
                         Case{1e30, 0xFFFFFFFF00000000ull}})
        EXPECT_EQ(day_stamp(c.clock), c.want) << c.clock;
}

TEST(NavigationCalendar, CalendarDaysTurnAtMidnight) {
    struct Case {
        double since_start;
        std::uint32_t want;
    };
    // The start is at noon: 43,199 s later is still day 0, 43,200 s later is day 1.
    for (const Case c : {Case{0, 0}, Case{43199, 0}, Case{43200, 1}, Case{-1e6, 0}, Case{43200 + 2 * 86400.0, 3}})
        EXPECT_EQ(calendar_day(kStartClock + c.since_start, kStartClock), c.want) << c.since_start;
    // A day count beyond 32 bits stops at the largest value instead of wrapping.
    EXPECT_EQ(calendar_day(1e300, 0), std::numeric_limits<std::uint32_t>::max());
}

TEST(NavigationCalendar, ShareOfTheDay) {
    struct Case {
        double seconds;
        std::uint32_t want;
    };
    // Noon is half of 4,294,967,295, cut down from 2,147,483,647.5. A full day or more stays at
    // the maximum, and NaN counts as 0.
    for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{43200, 2147483647}, Case{86400, 4294967295u},
                         Case{1e9, 4294967295u}, Case{std::nan(""), 0}})
        EXPECT_EQ(clock_fraction_units(c.seconds), c.want) << c.seconds;
}

TEST(GalaxyMapDates, DateTexts) {
    struct Case {
        double seconds;
        const char* want;
    };
    // Second 0 is noon, so the last row takes off 43,200 s to reach 01:02:03 (3,723 s) after
    // midnight. 43,199.9 is cut, not rounded up into the next day.
    for (const Case c : {Case{0, "1-Jan-3250 12:00:00"}, Case{43199.9, "1-Jan-3250 23:59:59"},
                         Case{43200, "2-Jan-3250 00:00:00"}, Case{-43201, "31-Dec-3249 23:59:59"},
                         Case{58 * 86400.0, "28-Feb-3250 12:00:00"}, Case{59 * 86400.0, "1-Mar-3250 12:00:00"},
                         Case{365 * 86400.0 + 3723 - 43200, "1-Jan-3251 01:02:03"}})
        EXPECT_EQ(orvane::galaxy_map::date_text(c.seconds), c.want) << c.seconds;
    // Far beyond the 64-bit range the seconds saturate rather than overflow.
    EXPECT_FALSE(orvane::galaxy_map::date_text(1e300).empty());
    EXPECT_FALSE(orvane::galaxy_map::date_text(-1e300).empty());
}

TEST(GalaxyMapDates, ShortDateTexts) {
    struct Case {
        double seconds;
        const char* want;
    };
    // 250 days on is the 251st day of a year without a leap day; August ends with the 243rd, which
    // leaves 8 September.
    for (const Case c : {Case{0, "1-JAN-3250"}, Case{43200, "2-JAN-3250"}, Case{-43201, "31-DEC-3249"},
                         Case{59 * 86400.0, "1-MAR-3250"}, Case{250 * 86400.0, "8-SEP-3250"}})
        EXPECT_EQ(orvane::galaxy_map::date_short_text(c.seconds), c.want) << c.seconds;
}

}  // namespace
