// The navigator's clock as the game's calendar: the day stamps that body generation is
// given, the calendar day of a clock value (days turn at midnight, counted from the
// midnight before the start), the share of a day as a 32-bit word, and the record of
// one ticked day.
#pragma once

#include <cstdint>
#include <vector>

namespace orvane::navigation {

inline constexpr double kDaySeconds = 86400.0;
// A new game's clock: day 1,187,063 and a half of the DOS game's day count.
inline constexpr double kStartClock = 102562286400.0;
// The DOS game's day number of calendar day 0.
inline constexpr std::uint32_t kFirstDosDay = 1187063;

// Whole days in the upper 32 bits, the fraction of the day x 2^32 in the lower 32, each
// truncated and clamped to 32 bits; a negative clock counts as 0.
std::uint64_t day_stamp(double clock);
// Whole days from the midnight before `start_clock`, clamped to 32 bits.
std::uint32_t calendar_day(double clock, double start_clock);
// Seconds of the day (clamped to 0..86,400) as a share of 4,294,967,295.
std::uint32_t clock_fraction_units(double seconds);

// One calendar day ticked by the daily tick.
struct DayTick {
    std::vector<std::uint32_t> expired;  // contracts whose deadline fell on or before the day
    std::uint32_t markets_updated = 0;
    std::uint32_t offers_first = 0;   // stations whose offers reported the first change flag
    std::uint32_t offers_second = 0;  // ... and the second
    std::uint32_t day = 0;

    friend bool operator==(const DayTick&, const DayTick&) = default;
};

}  // namespace orvane::navigation
