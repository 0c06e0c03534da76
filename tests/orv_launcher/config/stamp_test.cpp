#include "orv_launcher/config/stamp.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace orv_launcher::config {
namespace {

struct Case {
    std::uint64_t seconds;
    const char* text;
};
const Case kCases[] = {
    {0, "19700101-000000"},
    {951786245, "20000229-010405"},   // the leap day of a year divisible by 400
    {951868800, "20000301-000000"},
    {1709164799, "20240228-235959"},
    {4107542399, "21000228-235959"},  // 2100 is no leap year
    {4107542400, "21000301-000000"},
    {253402300799, "99991231-235959"},
    {253402300800, "100000101-000000"},  // the year grows past four digits
    {UINT64_MAX, "5845540512231109-070015"},  // the largest second, without overflow
};

TEST(LauncherStamp, UtcDateAndTime) {
    for (const Case& c : kCases) EXPECT_EQ(stamp(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace orv_launcher::config
