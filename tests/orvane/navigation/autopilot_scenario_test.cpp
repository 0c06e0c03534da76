// The autopilot played as the main loop plays it, frame by frame at 100x time: engaged on
// the station from the navigation list it approaches, is cleared once, flies the final
// leg and docks; launched, it is sent to the surface starport with the detour on and
// goes round the moon in the way to land on its pad; then a launch without clearance, the
// take-off and the autopilot's hand-off. The frames are digested.
#include "orvane/navigation/navigator.hpp"

#include "orvane/flight/flight.hpp"
#include "orvane/original_flight/original_flight.hpp"
#include "orvane/settings/config.hpp"
#include "support/navigation/autopilot_world.hpp"
#include "support/player/records.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace nav = orvane::navigation;
namespace of = orvane::original_flight;
namespace test = orv_test::navigation;
using nav::Triple64;

constexpr std::uint32_t kRate = 99'420;

struct Digest {
    std::uint64_t value = 0xcbf29ce484222325ull;
    void add(std::uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            value ^= (word >> (8 * i)) & 0xFF;
            value *= 0x100000001b3ull;
        }
    }
    void add(const std::string& text) {
        for (unsigned char c : text) add(std::uint64_t{c});
    }
};

// The main loop's share of a flight frame: the command installed or cleared, the cue and
// the notice taken, one flight step written back, the frame followed.
struct MainLoop {
    test::Payloads cache = test::WorldCache().payloads();
    nav::Navigator n = test::autopilot_world(cache);
    orvane::flight::Flight record = orv_test::player::system_record({0, 0, 0}, {0, 0, 0});
    of::OriginalFlight ship = of::OriginalFlight::from_flight(record, std::nullopt);
    orvane::settings::Enhancements switches{};
    std::vector<std::string> notices;
    int cues = 0;
    int frames = 0;
    Digest digest;

    void frame() {
        ++frames;
        const auto command = n.source_command_with(cache, ship, switches);
        if (command) {
            ship.guidance = of::words_of(command->guidance);
            ship.player.mode = of::kModeAutopilot;
        } else {
            ship.clear_guidance();
        }
        if (n.clearance_cue) {
            n.clearance_cue = false;
            ++cues;
        }
        if (n.pending_notice) {
            notices.push_back(*n.pending_notice);
            digest.add(*n.pending_notice);
            n.pending_notice.reset();
        }
        if (!n.sequence && !n.landed) {
            ASSERT_TRUE(ship.step(orv_test::player::no_keys(), 0.02).ok());
            ship.apply(record);
            if (const auto followed = n.follow(ship.absolute_position()); followed.shifted) ship.shift(*followed.shifted);
        }
        for (const auto c : ship.absolute_position()) digest.add(static_cast<std::uint64_t>(c));
        n.clock += 0.02 * kRate / 994.0;
    }

    // Frames until `done` holds, at most `limit`; whether it held.
    template <class Done>
    bool run(Done done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame();
            if (::testing::Test::HasFatalFailure()) return false;
        }
        return done();
    }
};

double distance(const Triple64& a, const Triple64& b) {
    double s = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        s += d * d;
    }
    return std::sqrt(s);
}

TEST(AutopilotScenario, StationThenStarportRoundTheMoon) {
    MainLoop loop;
    nav::Navigator& n = loop.n;
    const Triple64 station = n.bodies[test::kApStation].position;
    loop.ship.teleport({station[0], station[1], station[2] + 5'000'000'000});
    loop.ship.time_rate = kRate;

    // Engaged from the Places list: the station is its second row.
    n.view = nav::View::Places;
    n.selected = 1;
    ASSERT_NE(n.engage(), nullptr);
    ASSERT_EQ(n.target, test::kApStation);

    ASSERT_TRUE(loop.run([&] { return n.sequence.has_value(); }, 5'000));
    EXPECT_EQ(loop.notices, std::vector<std::string>{"Kessan Ring: Clearance granted. Proceed to bay 4."});
    EXPECT_EQ(loop.cues, 1);
    EXPECT_FALSE(n.sequence->launching);
    EXPECT_FALSE(n.target.has_value());
    const int docking_frame = loop.frames;

    // The lift takes the ship in; then out again.
    for (int i = 0; i < 100'000 && !n.docked; ++i) n.tick_traffic(994, 0.02);
    ASSERT_EQ(n.docked, test::kApStation);
    ASSERT_TRUE(n.begin_launch().ok());
    bool launched = false;
    for (int i = 0; i < 100'000 && !launched; ++i)
        for (const auto& outcome : n.tick_traffic(994, 0.02))
            launched = launched || outcome.kind == nav::TrafficOutcome::Kind::Launched;
    ASSERT_TRUE(launched);
    loop.ship.teleport(*n.launch_seat(test::kApStation));
    n.docked.reset();

    // To the starport with the detour on: the moon lies on the straight way down.
    loop.switches.autopilot_waypoint = true;
    loop.notices.clear();
    ASSERT_NE(n.engage_body(test::kApStarport), nullptr);
    const Triple64 moon = n.bodies[test::kApMoon].position;
    double closest = 1e300;
    ASSERT_TRUE(loop.run(
        [&] {
            closest = std::min(closest, distance(loop.ship.absolute_position(), moon));
            return n.landed.has_value();
        },
        20'000));
    EXPECT_GT(closest, static_cast<double>(n.bodies[test::kApMoon].radius));
    EXPECT_EQ(n.landed, (nav::Landed{.index = test::kApStarport, .state = 48}));
    EXPECT_EQ(loop.notices, std::vector<std::string>{"Dunmar Field: Clearance granted. Proceed to bay 4."});
    EXPECT_EQ(loop.cues, 2);
    EXPECT_EQ(loop.ship.player.mode, of::kModeSettled);
    EXPECT_EQ(loop.ship.absolute_position(), *n.takeoff_seat(test::kApStarport, 0));

    // Leaving without clearance: fined, then lifted off through the starport's launch.
    n.allegiance = 1;
    ASSERT_TRUE(n.launch_needs_permission());
    const auto fines = n.unauthorised_launch();
    ASSERT_EQ(fines, std::vector<std::string>{"Launching without clearance is not permitted here. Pay a $500 fine."});
    for (const auto& text : fines) loop.digest.add(text);
    n.launch_cleared = true;
    ASSERT_TRUE(n.begin_surface_launch().ok());
    EXPECT_EQ(n.takeoff, 36);
    EXPECT_EQ(n.docked, test::kApStarport);
    EXPECT_EQ(n.autopilot_takeoff_handoff(), 1);
    EXPECT_EQ(n.autopilot_takeoff_handoff(), 0);
    EXPECT_FALSE(n.docked.has_value());
    EXPECT_EQ(n.starport(test::kApStarport).bay_of(nav::kPlayerBayKey), 3);  // handed off at 36: kept

    // The approach snaps and docks in frame 121; the moon is passed about 153 km clear of
    // its surface and the pad reached in frame 1,142.
    EXPECT_EQ(docking_frame, 121);
    EXPECT_EQ(loop.frames, 1'142);
    EXPECT_EQ(loop.digest.value, 0x31e6b8d396f68201ull);
}

}  // namespace
