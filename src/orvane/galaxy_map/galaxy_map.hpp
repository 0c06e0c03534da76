// The galaxy map's calendar text: a game time as the date and time line of the map screens
// and the navigator's dates. 365-day years from 3250 with fixed month lengths; game time
// 0 is noon on 1 January 3250.
#pragma once

#include <string>

namespace orvane::galaxy_map {

// "1-Jan-3250 12:00:00": day of the month, month name, year (signed before the epoch),
// then hours, minutes and seconds of two digits each.
std::string date_text(double seconds);

// The date part of `date_text` (up to its first space) with the month in capitals:
// "1-JAN-3250", the tombstone's and the docked pages' date line. A date part without two
// dashes is returned as it is.
std::string date_short_text(double seconds);

}  // namespace orvane::galaxy_map
