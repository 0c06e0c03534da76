/*
 * Checks how the player leaves a port: whether permission is needed, what an unauthorised launch
 * costs, and how a take-off begins and is handed over. The tests use the three bodies of ports()
 * by index, so the order there must stay. A surface launch turns landed into take-off stage 36; by
 * stage 38 the ship has lifted, and the hand-over then gives its bay back.
 */
#include "orvane/navigation/navigator.hpp"

#include "support/navigation/live_world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace nav = orvane::navigation;
namespace test = orv_test::navigation;
using nav::Kind;
using nav::Navigator;

// A planet (0), a starport on it (1) and an orbital station (2).
Navigator ports() {
    return test::navigator_of({test::body({.kind = Kind::Planet, .position = {0, 0, 0}, .radius = 6'000'000}),
                               test::body({.kind = Kind::Starport, .position = {0, 6'000'000, 0}, .name = "Dunmar Field"}),
                               test::body({.kind = Kind::Station, .position = {0, 0, 90'000'000}, .name = "Kessan Ring"})});
}

TEST(LaunchPermission, NeededOnlyLeavingAStarportUncleared) {
    struct Case { const char* what; std::optional<nav::Landed> landed; std::optional<std::size_t> docked;
                  bool new_game, cleared, takeoff; bool want; };
    // Permission is needed at a starport, landed or on the start pad of a new game, without
    // clearance and before take-off begins. The cases that want false each miss one of those
    // conditions; index 7 lies past the three bodies and must simply give false.
    const Case kCases[] = {
        {"landed at a starport", nav::Landed{.index = 1, .state = 48}, std::nullopt, false, false, false, true},
        {"landed, cleared", nav::Landed{.index = 1, .state = 48}, std::nullopt, false, true, false, false},
        {"start pad", std::nullopt, 1, true, false, false, true},
        {"start pad, cleared", std::nullopt, 1, true, true, false, false},
        {"start pad, taking off", std::nullopt, 1, true, false, true, false},
        {"docked at a starport, no new game", std::nullopt, 1, false, false, false, false},
        {"orbital station", std::nullopt, 2, true, false, false, false},
        {"landed on the planet", nav::Landed{.index = 0, .state = 52}, std::nullopt, false, false, false, false},
        {"neither", std::nullopt, std::nullopt, true, false, false, false},
        {"past the list", std::nullopt, 7, true, false, false, false},
    };
    for (const Case& c : kCases) {
        Navigator n = ports();
        n.landed = c.landed;
        n.docked = c.docked;
        if (c.new_game) n.new_game = nav::NewGameState{};
        n.launch_cleared = c.cleared;
        if (c.takeoff) n.takeoff = 36;
        EXPECT_EQ(n.launch_needs_permission(), c.want) << c.what;
    }
}

TEST(LaunchPermission, UnauthorisedLaunchFines) {
    Navigator n = ports();
    n.allegiance = 3;
    n.docked = 1;
    EXPECT_EQ(n.unauthorised_launch(),
              std::vector<std::string>{"Launching without clearance is not permitted here. Pay a $500 fine."});
    // Fines are kept in tenths of a dollar, so $500 is 5,000.
    EXPECT_EQ(n.legal.owed(3), 5'000u);  // not above 5,000: no evasion
    EXPECT_EQ(n.offended, 1u);

    // Owing a tenth already: both offences, as repeats.
    Navigator owing = ports();
    owing.allegiance = 3;
    owing.legal.fines[3] = 1;
    // The call does not ask whether permission was needed: on the planet, where the table above
    // wants none, it still fines. That question is left to the caller.
    owing.landed = nav::Landed{.index = 0, .state = 52};
    EXPECT_EQ(owing.unauthorised_launch(),
              (std::vector<std::string>{"Launching without clearance can't be tolerated. Pay an extra $500 fine.",
                                        "Evading payment of fine can't be tolerated. Pay an extra $2000 fine."}));
    // 1 already owed + 5,000 for the launch + 20,000 for the evasion. The launch fine is added
    // before the limit is tested, since 5,001 is above 5,000 and 1 is not.
    EXPECT_EQ(owing.legal.owed(3), 25'001u);
    EXPECT_EQ(owing.offended, 0u);  // the landed body

    // Neither docked nor landed: the offended place stays.
    Navigator adrift = ports();
    adrift.offended = 2;
    adrift.unauthorised_launch();
    EXPECT_EQ(adrift.offended, 2u);
}

TEST(LaunchPermission, SurfaceTakeOff) {
    struct Case { std::uint8_t state; bool lifts; };
    const Case kCases[] = {{48, true}, {52, true}, {46, false}, {50, false}};
    for (const Case& c : kCases) {
        Navigator n = ports();
        n.landed = nav::Landed{.index = 0, .state = c.state};
        n.launch_cleared = true;
        const auto begun = n.begin_surface_launch();
        EXPECT_EQ(begun.ok(), c.lifts) << int{c.state};
        if (c.lifts) {
            EXPECT_EQ(n.takeoff, 36) << int{c.state};
            EXPECT_FALSE(n.landed.has_value());
            // A clearance is used up by the launch it allowed, so the next one needs its own.
            EXPECT_FALSE(n.launch_cleared);
        } else {
            EXPECT_EQ(begun.error().text, "Not landed on a surface.");
            EXPECT_EQ(n.landed, (nav::Landed{.index = 0, .state = c.state}));
        }
    }

    Navigator n = ports();
    EXPECT_EQ(n.begin_surface_launch().error().text, "Not landed on a surface.");
    n.landed = nav::Landed{.index = 0, .state = 48};
    // State 48 alone would allow the launch, so this refusal comes from the take-off already under
    // way.
    n.takeoff = 38;
    EXPECT_EQ(n.begin_surface_launch().error().text, "Already launching.");

    // From a starport pad: docked there, its launch begun (a take-off waiting to lift).
    Navigator port = ports();
    port.landed = nav::Landed{.index = 1, .state = 48};
    ASSERT_TRUE(port.begin_surface_launch().ok());
    EXPECT_FALSE(port.landed.has_value());
    // On a starport's pad, landed becomes docked, and the player becomes the current ship in that
    // port's traffic record.
    EXPECT_EQ(port.docked, 1u);
    EXPECT_EQ(port.takeoff, 36);
    EXPECT_EQ(port.starport(1).current, nav::kPlayerBayKey);
}

TEST(LaunchPermission, TakeOffHandOffAndDoor) {
    Navigator n = ports();
    n.docked = 1;
    n.starport(1).pads[2] = nav::kPlayerBayKey;
    n.takeoff = 36;
    EXPECT_EQ(n.autopilot_takeoff_handoff(), 1);
    EXPECT_FALSE(n.docked.has_value());
    EXPECT_EQ(n.starport(1).bay_of(nav::kPlayerBayKey), 2);  // not lifted yet: the bay stays
    // Gives 0 because the first call has cleared docked, which is why it is set again for the
    // lifted case below.
    EXPECT_EQ(n.autopilot_takeoff_handoff(), 0);

    n.docked = 1;
    n.takeoff = 38;
    EXPECT_EQ(n.autopilot_takeoff_handoff(), 1);
    EXPECT_EQ(n.starport(1).bay_of(nav::kPlayerBayKey), std::nullopt);
    EXPECT_FALSE(n.takeoff.has_value());

    EXPECT_EQ(n.door(2), -1);
    // Asking for the door makes no traffic record, and -1 is the answer without one. starport(2)
    // does make the record.
    EXPECT_EQ(n.traffic.count(2), 0u);
    n.starport(2).door = 1'234;
    EXPECT_EQ(n.door(2), 1'234);
}

}  // namespace
