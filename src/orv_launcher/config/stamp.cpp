#include "orv_launcher/config/stamp.hpp"

#include "orv_core/base/format.hpp"

namespace orv_launcher::config {

std::string stamp(std::uint64_t seconds) {
    const std::uint64_t days = seconds / 86400;
    const std::uint64_t rest = seconds % 86400;
    // Days to a civil date, counted in 400-year eras from 0000-03-01, so that the leap day
    // ends a year; every quantity is non-negative here.
    const std::uint64_t z = days + 719468;
    const std::uint64_t era = z / 146097;
    const std::uint64_t doe = z - era * 146097;                                // day of era, 0..146096
    const std::uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // year of era, 0..399
    const std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);         // day of year from March 1
    const std::uint64_t mp = (5 * doy + 2) / 153;                              // month from March, 0..11
    const std::uint64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::uint64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::uint64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return orv_core::format("{:04}{:02}{:02}-{:02}{:02}{:02}", year, month, day, rest / 3600, rest % 3600 / 60, rest % 60);
}

}  // namespace orv_launcher::config
