// The UTC date and time stamp of input recordings: YYYYMMDD-HHMMSS.
#pragma once

#include <cstdint>
#include <string>

namespace orv_launcher::config {

// Seconds since 1970-01-01 00:00 UTC as a proleptic Gregorian date and time, the year at
// least four digits, every other field two.
std::string stamp(std::uint64_t seconds);

}  // namespace orv_launcher::config
