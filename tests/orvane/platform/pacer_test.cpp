#include "orvane/platform/pacer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace orvane::platform {
namespace {

using std::chrono::nanoseconds;

// Time moves only when the pacer sleeps, or when the test says the caller worked.
class FakeClock final : public Clock {
public:
    nanoseconds now() override { return time; }
    void sleep_until(nanoseconds instant) override {
        sleeps.push_back(instant - time);
        time = std::max(time, instant);
    }
    nanoseconds time{1'000};
    std::vector<nanoseconds> sleeps;
};

TEST(Pacer, UpdatesAreAtLeastOneSixtiethApart) {
    FakeClock clock;
    Pacer pacer(clock);
    pacer.wait();  // the first update does not wait
    EXPECT_TRUE(clock.sleeps.empty());
    clock.time += nanoseconds(6'000'000);  // the caller's own work
    pacer.wait();
    ASSERT_EQ(clock.sleeps.size(), 1u);
    EXPECT_EQ(clock.sleeps[0], nanoseconds(10'666'668));
    EXPECT_EQ(clock.time, nanoseconds(1'000 + 16'666'668));
    clock.time += nanoseconds(20'000'000);  // a slow frame: no wait, and no catching up later
    pacer.wait();
    EXPECT_EQ(clock.sleeps.size(), 1u);
    clock.time += nanoseconds(16'666'668);
    pacer.wait();
    EXPECT_EQ(clock.sleeps.size(), 1u);
    clock.time += nanoseconds(16'666'667);
    pacer.wait();
    ASSERT_EQ(clock.sleeps.size(), 2u);
    EXPECT_EQ(clock.sleeps[1], nanoseconds(1));
}

}  // namespace
}  // namespace orvane::platform
