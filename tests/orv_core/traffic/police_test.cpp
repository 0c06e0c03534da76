/*
 * Covers the daily police decision of a starport and the place where a launched ship appears. day
 * reads and changes the port, the done and active flags and the random state, and returns the
 * launches; routine calls draw no random numbers, while alert calls do once the port has heat. The
 * alert tests replay the expected draws on a copy of the random state and compare both afterwards.
 * launch_offset is tested apart, with an identity and a turned orientation.
 */
#include "orv_core/traffic/police.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace orv_core::police {
namespace {

using Rows = std::array<std::array<double, 3>, 3>;
constexpr Rows kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Different n give different but repeatable states, so the loops below meet both outcomes of the
// draw.
RandomState seeded(std::uint32_t n) { return RandomState{.a = 0x5151u * n + 3u, .b = 0xC0FFEEu + n}; }

TEST(PoliceDay, RoutineLaunchesFromAPortWithoutBays) {
    traffic::Starport port(0);
    RandomState rng = seeded(1);
    const RandomState before = rng;
    std::uint8_t done = 0;
    bool active = true;
    port.heat = 5;
    const auto launches = day(port, false, done, active, 1, rng);
    EXPECT_EQ(launches, (std::vector<Launch>{{1, Launch::kRoutine}, {0, Launch::kRoutine}}));
    // The response was unset before the call. It counts as 8, and two launches leave 6.
    EXPECT_EQ(port.response, std::optional<std::int16_t>{6});
    EXPECT_EQ(port.mode, traffic::kOpening);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(port.heat, 0);
    EXPECT_TRUE(active);
    EXPECT_EQ(rng, before);  // routine launches draw nothing

    // The day is done: nothing more until the navigator clears it.
    EXPECT_TRUE(day(port, false, done, active, 1, rng).empty());
}

TEST(PoliceDay, TheLastPoliceAndNoneLeft) {
    struct Row {
        std::int16_t response;
        std::size_t launches;
        std::optional<std::int16_t> after;
        bool active;
        std::uint8_t mode;
    };
    // A routine call launches two, or one if only one is left. The station stays active when the
    // last one leaves; only a call that finds none turns it off and closes the port. A negative
    // count is brought back to 0.
    const Row rows[] = {
        {2, 2, 0, true, traffic::kOpening},
        {1, 1, 0, true, traffic::kOpening},
        {0, 0, 0, false, traffic::kClosing},
        {-3, 0, 0, false, traffic::kClosing},
    };
    for (const Row& r : rows) {
        traffic::Starport port(0);
        port.response = r.response;
        RandomState rng = seeded(2);
        std::uint8_t done = 0;
        bool active = true;
        EXPECT_EQ(day(port, false, done, active, 1, rng).size(), r.launches) << "response " << r.response;
        EXPECT_EQ(port.response, r.after);
        EXPECT_EQ(active, r.active);
        EXPECT_EQ(port.mode, r.mode);
    }
}

TEST(PoliceDay, ARunningClearanceHoldsTheLaunch) {
    struct Row {
        std::uint8_t current;
        bool ended;
    };
    // With holder 0 or 1 the call ends the clearance and resets holder and timeout; holder 7 keeps
    // it untouched. Neither case launches or marks the day done, so a later call can still launch.
    for (const Row r : {Row{0, true}, Row{1, true}, Row{7, false}}) {
        traffic::Starport port(2);
        port.mode = 2;
        port.current = r.current;
        port.timeout = 900;
        RandomState rng = seeded(3);
        std::uint8_t done = 0;
        bool active = true;
        EXPECT_TRUE(day(port, false, done, active, 1, rng).empty());
        EXPECT_EQ(port.mode, r.ended ? traffic::kClosing : 2) << "holder " << int{r.current};
        EXPECT_EQ(port.current, r.ended ? 0 : r.current);
        EXPECT_EQ(port.timeout, r.ended ? 0 : 900);
        EXPECT_EQ(done, 0);
        EXPECT_FALSE(port.response);
    }
}

TEST(PoliceDay, AlertCalls) {
    std::size_t launched = 0;
    std::size_t held = 0;
    for (std::uint32_t n = 0; n < 64; ++n) {
        traffic::Starport port(0);
        port.heat = 1;
        RandomState rng = seeded(n);
        // The copy makes the draws that day is expected to make, in the same order, so it predicts
        // the result.
        RandomState copy = rng;
        const std::uint32_t x = copy.xor_step();
        std::uint8_t done = 0;
        bool active = true;
        const auto launches = day(port, true, done, active, 1, rng);
        // Two bits must both be zero, which about one draw in four satisfies.
        if ((x & 0xC000) == 0) {
            ++launched;
            // A second number is drawn only after the first passes. Its top two bits choose a
            // launch value from 0 to 3.
            const std::uint16_t v = copy.pick_step();
            EXPECT_EQ(launches, (std::vector<Launch>{{static_cast<std::uint8_t>(v >> 14), Launch::kAnswer}}));
            EXPECT_EQ(port.response, std::optional<std::int16_t>{7});
        } else {
            ++held;
            EXPECT_TRUE(launches.empty());
            EXPECT_FALSE(port.response);
        }
        // Equal states show that day drew exactly as many numbers as the copy: one when held, two
        // when launched.
        EXPECT_EQ(rng, copy);
        // An answered alert does not finish the day, unlike a routine launch, so further calls may
        // launch again.
        EXPECT_EQ(done, 0);
    }
    EXPECT_GT(launched, 0u);
    // About three quarters of the calls should be held.
    EXPECT_GT(held, launched);

    // Heat 0, as a new port has: the day is marked done, nothing drawn.
    traffic::Starport fresh(0);
    RandomState rng = seeded(1);
    const RandomState before = rng;
    std::uint8_t done = 0;
    bool active = true;
    EXPECT_TRUE(day(fresh, true, done, active, 1, rng).empty());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(rng, before);
    EXPECT_FALSE(fresh.response);
}

TEST(PoliceDay, AnAlertWithNoPoliceLeftStopsTheStation) {
    for (std::uint32_t n = 0; n < 32; ++n) {
        traffic::Starport port(0);
        port.heat = 1;
        // An explicit 0 means none are left, while an unset response would count as 8.
        port.response = 0;
        RandomState rng = seeded(n);
        RandomState copy = rng;
        const bool passes = (copy.xor_step() & 0xC000) == 0;
        std::uint8_t done = 0;
        bool active = true;
        EXPECT_TRUE(day(port, true, done, active, 1, rng).empty());
        // The shortage is noticed only after the draw passes. Then done becomes 0xFF, not the 1 of
        // a finished day, and the station goes inactive; a failed draw changes neither.
        EXPECT_EQ(done, passes ? 0xFF : 0);
        EXPECT_EQ(active, !passes);
        EXPECT_EQ(port.response, std::optional<std::int16_t>{0});
    }
}

TEST(PoliceDay, NothingWhileInactiveOrDone) {
    traffic::Starport port(0);
    port.heat = 1;
    RandomState rng = seeded(1);
    const RandomState before = rng;
    std::uint8_t done = 0;
    bool inactive = false;
    EXPECT_TRUE(day(port, true, done, inactive, 1, rng).empty());
    std::uint8_t finished = 1;
    bool active = true;
    EXPECT_TRUE(day(port, false, finished, active, 1, rng).empty());
    EXPECT_EQ(rng, before);
    // Heat was set by the test itself, so the port to compare with needs it too.
    traffic::Starport untouched(0);
    untouched.heat = 1;
    EXPECT_EQ(port, untouched);
}

TEST(LaunchOffset, Tables) {
    struct Row {
        bool surface;
        std::uint16_t kind;
        std::uint32_t variant;
        std::array<std::int64_t, 3> offset;
    };
    // With the identity orientation the result is the table's own offset, so these rows check the
    // choice by surface, kind and variant.
    const Row rows[] = {
        {false, 0, 0, {-40'960, 9'216, 40'960}},
        {false, 0, 6, {-40'960, 9'216, -40'960}},
        {false, 9, 3, {40'960, 9'216, -40'960}},
        {true, 7, 1, {-1'054'720, 51'200, -1'505'280}},
        {true, 0, 2, {1'781'760, 61'440, -1'249'280}},
        {true, 1, 3, {-225'280, 61'440, 97'280}},
        {true, 3, 5, {-890'880, 51'200, -1'300'480}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(launch_offset(r.surface, r.kind, r.variant, kIdentity), r.offset)
            << r.surface << " " << r.kind << " " << r.variant;
}

TEST(LaunchOffset, TurnedByTheOrientationAndRounded) {
    // A quarter turn about y: right = (0, 0, -1), forward = (1, 0, 0).
    const Rows turned = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    // The untouched offset is (-40,960, 9,216, 40,960). Its x times right gives z = 40,960, and
    // its z times forward gives x = 40,960.
    EXPECT_EQ(launch_offset(false, 0, 0, turned), (std::array<std::int64_t, 3>{40'960, 9'216, 40'960}));
    // Converting a NaN to an integer is undefined in C++, so the expected 0 needs explicit
    // handling.
    const Rows nan = {{{std::nan(""), 0, 0}, {0, 0, 0}, {0, 0, 0}}};
    EXPECT_EQ(launch_offset(false, 0, 0, nan)[0], 0);
}

}  // namespace
}  // namespace orv_core::police
