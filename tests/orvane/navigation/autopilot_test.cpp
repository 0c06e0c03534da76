/*
 * Tests the autopilot one guidance step at a time, together with the helpers that step draws on.
 * Most cases build a small Navigator and a ship at a chosen offset, engage a target and call
 * source_command_with, which returns the command but also changes the navigator and the ship it is
 * given. The tests therefore read the snapped position, the clearance record, final_leg and the
 * notices back from those same objects. The path under test runs from approach through clearance
 * and final leg to docking or landing, with snapping, detours and braking as variations on it.
 * Expected guidance is rebuilt with the flight module's own record functions.
 */
#include "orvane/navigation/navigator.hpp"

#include "orvane/original_flight/original_flight.hpp"
#include "orvane/settings/config.hpp"
#include "support/navigation/live_world.hpp"
#include "support/navigation/world_cache.hpp"
#include "support/player/records.hpp"
#include "support/traffic/pad_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

namespace nav = orvane::navigation;
namespace of = orvane::original_flight;
namespace test = orv_test::navigation;
using nav::Body;
using nav::Kind;
using nav::Navigator;
using nav::Triple64;
using orv_core::autopilot::Guidance;
using orv_core::physics::Triple32;

constexpr std::int32_t kOne = test::kOne;

// Position and velocity are written straight into the motion after a zero record has been loaded,
// so everything else, the time rate included, keeps the record's value. A test that needs
// accelerated time must set time_rate itself before the step.
of::OriginalFlight ship_at(const Triple64& position, const Triple32& velocity = {}) {
    of::OriginalFlight s =
        of::OriginalFlight::from_flight(orv_test::player::system_record({0, 0, 0}, {0, 0, 0}), std::nullopt);
    s.player.motion.position = position;
    s.player.motion.velocity = velocity;
    return s;
}

// A station "Kessan Ring" at the origin (identity axes, bays 0..3), a planet beyond it.
Navigator station_world() {
    // Callers rely on the order: index 0 is the station, index 1 the planet. With identity axes
    // the default approach point is (0, 0, 4,096,000), so a ship on the z axis is off by one
    // component only and the distance limits can be read from that component.
    return test::navigator_of({test::body({.kind = Kind::Station, .position = {0, 0, 0}, .name = "Kessan Ring"}),
                               test::body({.kind = Kind::Planet, .position = {0, 0, 900'000'000'000},
                                           .radius = 6'000'000'000, .name = "Vorn"})});
}

const orvane::settings::Enhancements kNoSwitches{};

TEST(AutopilotSettings, ChoicesGiveDistances) {
    struct Case { std::uint32_t choice; std::optional<std::uint32_t> station, starport; };
    // An empty entry makes approach_point use its default distance. Choice 4 sets a distance for
    // starports alone, and 0 and the out-of-range 5 set none. The numbers count millions of
    // position units: a station's 3 becomes 3,000,000 in the next test.
    const Case kCases[] = {
        {0, std::nullopt, std::nullopt}, {1, 3, 4}, {2, 2, 3}, {3, 1, 2}, {4, std::nullopt, 1}, {5, std::nullopt, std::nullopt},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(nav::station_approach_of(c.choice), c.station) << c.choice;
        EXPECT_EQ(nav::starport_approach_of(c.choice), c.starport) << c.choice;
    }
}

TEST(AutopilotApproach, PointsInFrontAndAbove) {
    Body station = test::body({.kind = Kind::Station, .position = {10, 20, 30}});
    Body askew = station;
    // Not of unit length, so this shows the row is normalised before use: 4,096,000 x 3/5 =
    // 2,457,600 and 4,096,000 x 4/5 = 3,276,800, each added to the station's own position.
    askew.axes[2] = {0, 3, 4};
    Body flat = station;
    flat.axes[2] = {0, 0, 0};
    Body port = test::body({.kind = Kind::Starport, .position = {0, 0, 0}});
    Body port_down = port;
    port_down.composed_matrix[1] = {0, -kOne, 0};
    Body port_tilted = port;
    // Splits the distance over all three axes with mixed signs, so one case covers the rounding of
    // positive and negative components together.
    port_tilted.composed_matrix[1] = {kOne / 2, kOne / 2, -kOne / 2};
    // A body that is neither station nor starport is approached at its own position, even when
    // both distances are given.
    const Body planet = test::body({.kind = Kind::Planet, .position = {7, 8, 9}});

    struct Case { const Body* body; std::optional<std::uint32_t> station, starport; Triple64 want; };
    // The starport default shows its rounding: the product is rounded down in steps of 1,024, so
    // the upright port gives 5,999 x 1,024 = 6,142,976 and the inverted one -6,000 x 1,024 =
    // -6,144,000. A chosen distance is rounded towards zero in single units instead, hence
    // 3,999,999 with either sign. Changing one rounding to match the other would break these
    // values.
    const Case kCases[] = {
        {&station, std::nullopt, std::nullopt, {10, 20, 4'096'030}},
        {&station, 3, 1, {10, 20, 3'000'030}},
        {&askew, std::nullopt, std::nullopt, {10, 2'457'620, 3'276'830}},
        {&flat, 1, std::nullopt, {10, 20, 1'000'030}},  // no third row: along (0, 0, 1)
        {&port, std::nullopt, std::nullopt, {0, 6'142'976, 0}},
        {&port_down, std::nullopt, std::nullopt, {0, -6'144'000, 0}},
        {&port, std::nullopt, 4, {0, 3'999'999, 0}},
        {&port_down, std::nullopt, 4, {0, -3'999'999, 0}},
        {&port_tilted, std::nullopt, std::nullopt, {3'070'976, 3'070'976, -3'072'000}},
        {&planet, 3, 4, {7, 8, 9}},
    };
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        EXPECT_EQ(nav::approach_point(*c.body, c.station, c.starport), c.want) << i;
    }
}

TEST(AutopilotSnap, RatesAndMargin) {
    struct RateCase { std::uint32_t rate; std::optional<std::int32_t> exponent; };
    // The normal rate 994 and a rate of 0 have no exponent, which is what keeps the ship from
    // snapping at normal speed.
    const RateCase kRates[] = {{994, std::nullopt}, {9'942, 3}, {99'420, 7}, {994'200, 10}, {9'942'000, 12}, {0, std::nullopt}};
    for (const RateCase& c : kRates) EXPECT_EQ(nav::acceleration_exponent(c.rate), c.exponent) << c.rate;

    struct Case { std::int32_t t, d; Triple32 target, ship; bool want; };
    // A snap is allowed while d exceeds the sum in the margin notes by at most 5, so the pairs sit
    // on either side of that limit: with a sum of 10, d 15 passes and 16 fails. The velocity part
    // comes from the difference between target and ship, which is why 2^16 against -2^16 gives the
    // same result as 2^17 against rest.
    const Case kCases[] = {
        {7, 15, {}, {}, true},               // 7 + 1 + max(-14, 2) = 10
        {7, 16, {}, {}, false},
        {3, 10, {}, {}, true},               // 3 + 0 + 2
        {3, 11, {}, {}, false},
        {12, 22, {}, {}, true},              // 12 + 3 + 2
        {7, 16, {0, 0, 1 << 17}, {}, true},  // s = 3
        {7, 17, {0, 0, 1 << 17}, {}, false},
        {7, 16, {0, 0, 1 << 16}, {0, 0, -(1 << 16)}, true},
        {7, 15, {0, 1 << 15, 0}, {}, true},  // s = 1 counts as 2
        {7, 16, {0, 1 << 15, 0}, {}, false},
    };
    for (const Case& c : kCases) EXPECT_EQ(nav::snaps(c.t, c.d, c.target, c.ship), c.want) << c.t << " " << c.d;
}

// The ship at `distance` before the default approach point of the station, at `rate`.
struct SnapRun {
    Navigator n = station_world();
    of::OriginalFlight ship;
    std::optional<nav::AutopilotCommand> command;
};
// The command step moves r.ship in place, so callers compare its position afterwards with the aim
// point or with the start. D grows by one with each doubling of the largest component: 536,870,911
// is 2^29 - 1 and gives D 15, and one unit more gives 16.
SnapRun snap_run(std::int64_t distance, std::uint32_t rate) {
    SnapRun r;
    r.ship = ship_at({0, 0, 4'096'000 - distance});
    r.ship.time_rate = rate;
    r.n.engage_body(0);
    r.command = r.n.source_command_with(test::WorldCache().payloads(), r.ship, kNoSwitches);
    return r;
}

TEST(AutopilotSnap, AcceleratedApproachJumpsToTheAimPoint) {
    // T 7 with equal velocities: D 15 snaps, D 16 does not.
    const SnapRun near = snap_run(536'870'911, 99'420);
    EXPECT_EQ(near.ship.absolute_position(), (Triple64{0, 0, 4'096'000}));
    const SnapRun far = snap_run(536'870'912, 99'420);
    EXPECT_EQ(far.ship.absolute_position(), (Triple64{0, 0, 4'096'000 - 536'870'912}));
    // A ship that did not snap is still far outside the range at which clearance is asked, so the
    // final leg cannot have begun.
    EXPECT_FALSE(far.n.final_leg);
    // Not at the normal rate.
    const SnapRun normal = snap_run(536'870'911, 994);
    EXPECT_EQ(normal.ship.absolute_position(), (Triple64{0, 0, 4'096'000 - 536'870'911}));
}

// A pad table whose every entry lies 29,000 x 1,024 mm below the port: far enough from
// the approach point that a frame at rate 9,942 does not snap there.
orv_core::pads::Pads deep_pads() {
    // Every entry is filled alike, so the outcome does not hinge on which bay the grant picks.
    // 29,000 x 1,024 is 29,696,000.
    orv_test::traffic::PadEntries entries{};
    for (auto& e : entries) e = {0, 0, -29'000};
    return *orv_core::pads::Pads::from_bytes(orv_test::traffic::pad_table(entries));
}

TEST(AutopilotSnap, ASnappedGrantFliesTheFinalLegAtOnce) {
    const auto cache = test::WorldCache().payloads();
    Navigator n = test::navigator_of(
        {test::body({.kind = Kind::Station, .position = {0, 0, 0}, .name = "Kessan Ring", .model = 86, .pads = true})});
    n.pads = deep_pads();
    n.engage_body(0);
    // The offset of 10,000,000 lies between 2^23 and 2^24, which gives D 10, the largest that T 3
    // accepts with no relative velocity.
    of::OriginalFlight ship = ship_at({0, 0, 4'096'000 - 10'000'000});  // D 10: 10 - (3 + 0 + 2) <= 5
    ship.time_rate = 9'942;
    // Installed so that its removal can be seen. It belongs to the position before the jump; were
    // it kept, the frame of the grant would repeat it, as an approach without a snap does.
    ship.guidance = of::Guidance{};
    ship.player.mode = of::kModeAutopilot;
    // One call covers two runs of the step: the first snaps to the approach point and gets the
    // grant, the second already guides to the bay. The checks below need both to have happened
    // within this single frame.
    const auto command = n.source_command_with(cache, ship, kNoSwitches);
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(ship.absolute_position(), (Triple64{0, 0, 4'096'000}));
    EXPECT_FALSE(ship.guidance.has_value());  // the snap dropped the installed guidance
    EXPECT_TRUE(n.final_leg);
    EXPECT_TRUE(n.clearance_cue);
    EXPECT_EQ(n.pending_notice, "Kessan Ring: Clearance granted. Proceed to bay 4.");
    // The second run aims at the bay with class -2 and turns to match the station.
    const Body& station = n.bodies[0];
    // Bays are given from the highest down: bay 3, "bay 4" to the player.
    ASSERT_EQ(n.starport(0).bay_of(nav::kPlayerBayKey), 3);
    const Triple64 bay = nav::plus(station.position, *station.pad_offset(*n.pads, 3, 0, true));
    // The bounds keep the bay out of snapping range. From the approach point at 4,096,000 it is
    // more than 20,873,216 away, so D is at least 11 while T 3 reaches only 10. A nearer bay would
    // be snapped to as well, and no command would be left to compare.
    ASSERT_GT(bay[2], -33'554'432);
    ASSERT_LT(bay[2], -16'777'216);
    Guidance want = of::guidance_record(ship, bay, {}, -2);
    const auto rows = *n.spun_rows(cache, 0);
    // The rows come back as doubles near unit length; scaling by 2,147,483,647 and truncating
    // turns them into the integer words match_orientation takes. Rounding here instead could alter
    // the expected turn.
    orv_core::physics::Matrix words{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) words[i][j] = static_cast<std::int32_t>(rows[i][j] * 2147483647.0);
    want.turn = orv_core::autopilot::match_orientation(ship.player.motion.orientation, words, true);
    EXPECT_EQ(command->guidance, want);
    EXPECT_EQ(command->body, station);
    EXPECT_FALSE(n.sequence.has_value());
}

// A station approach at the normal rate from `distance` before the approach point.
struct Approach {
    Navigator n = station_world();
    of::OriginalFlight ship = ship_at({0, 0, 0});
    test::Payloads cache = test::WorldCache().payloads();

    explicit Approach(std::int64_t distance) {
        // A positive distance puts the ship short of the approach point on the z axis, with the
        // other two components already matching.
        ship.player.motion.position = {0, 0, 4'096'000 - distance};
        n.engage_body(0);
    }
    std::optional<nav::AutopilotCommand> step() { return n.source_command_with(cache, ship, kNoSwitches); }
};

TEST(AutopilotClearance, AskedOnceEveryComponentIsBelowTwoToTheTwenty) {
    // 1,048,576 is 2^20 exactly, the first distance still too far for a request; the near case
    // below is one unit closer.
    Approach far(1'048'576);
    const auto guided = far.step();
    ASSERT_TRUE(guided.has_value());
    EXPECT_EQ(guided->guidance.distance_shift, 7);
    EXPECT_EQ(far.n.traffic.count(0), 0u);  // nothing asked, no record made
    EXPECT_FALSE(far.n.pending_notice.has_value());
    EXPECT_EQ(guided->guidance, of::guidance_record(far.ship, {0, 0, 4'096'000}, {},
                                                    static_cast<std::int32_t>(far.ship.thruster_class)));

    Approach near(1'048'575);
    // Nine different values, so that a swapped or recomputed component would show up in the
    // checks.
    near.ship.guidance = of::Guidance{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    const auto held = near.step();
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(near.n.starport(0).current, nav::kPlayerBayKey);
    EXPECT_TRUE(near.n.final_leg);
    EXPECT_TRUE(near.n.clearance_cue);
    EXPECT_EQ(near.n.pending_notice, "Kessan Ring: Clearance granted. Proceed to bay 4.");
    // The frame of the request repeats the installed guidance, with no distance shift.
    EXPECT_EQ(held->guidance.velocity_change, (Triple32{1, 2, 3}));
    EXPECT_EQ(held->guidance.thrust, (orv_core::physics::Triple16{4, 5, 6}));
    EXPECT_EQ(held->guidance.turn, (orv_core::physics::Triple16{7, 8, 9}));
    EXPECT_EQ(held->guidance.distance_shift, 0);

    // Without installed guidance the live words stand in.
    Approach live(1'000);
    // With nothing installed, the velocity change is taken from cap and the turn from autopilot,
    // both in the ship's motion. The request frame thus keeps the ship doing what it was doing.
    live.ship.player.motion.cap = {11, 12, 13};
    live.ship.player.motion.autopilot = {14, 15, 16};
    const auto repeated = live.step();
    ASSERT_TRUE(repeated.has_value());
    EXPECT_EQ(repeated->guidance.velocity_change, (Triple32{11, 12, 13}));
    EXPECT_EQ(repeated->guidance.turn, (orv_core::physics::Triple16{14, 15, 16}));
}

TEST(AutopilotClearance, RefusalsAreShownOnceUntilEngagedAgain) {
    struct Case { const char* what; std::string want; };
    const Case kCases[] = {
        {"fine", "Kessan Ring: CLEARANCE DENIED.\nYou have large outstanding fine(s)."},
        {"busy", "Kessan Ring: CLEARANCE DENIED.\nTraffic Control busy. Please try later."},
        {"full", "Kessan Ring: CLEARANCE DENIED.\nAll bays full. Please try again later."},
    };
    // Each case spoils one condition for clearance and leaves the rest of the fresh world alone,
    // so the text shows which check refused.
    for (const Case& c : kCases) {
        Approach a(1'000);
        const std::string what = c.what;
        if (what == "fine") {
            // The fine counts because it is stored under the same index as the allegiance set
            // here.
            a.n.allegiance = 2;
            a.n.legal.fines[2] = 10'000;
        } else if (what == "busy") {
            // A record that is not idle and is held by another key, 9 and not the player's, makes
            // the control busy.
            a.n.starport(0).mode = orv_core::traffic::kOpening;
            a.n.starport(0).current = 9;
        } else {
            // Only the first four entries are taken. They are all the bays this station has, so
            // the zeros after them offer no free place.
            a.n.starport(0).pads = {9, 9, 9, 9, 0, 0, 0, 0};
        }
        ASSERT_TRUE(a.step().has_value()) << what;
        EXPECT_EQ(a.n.pending_notice, c.want) << what;
        EXPECT_FALSE(a.n.final_leg) << what;
        EXPECT_FALSE(a.n.clearance_cue) << what;
        // Asked again on the next frame, the same refusal is not shown again ...
        a.n.pending_notice.reset();
        // Taking the notice, as the main loop does, must not bring it back. The navigator
        // remembers the last text shown separately from the pending one, and engaging again clears
        // that memory.
        ASSERT_TRUE(a.step().has_value()) << what;
        EXPECT_FALSE(a.n.pending_notice.has_value()) << what;
        // ... until the autopilot is engaged again.
        a.n.engage_body(0);
        a.step();
        EXPECT_EQ(a.n.pending_notice, c.want) << what;
    }
}

TEST(AutopilotFinalLeg, LostBayFallsBackAndMissingPadsStop) {
    // Far enough out that no clearance is asked in the same frame, so the step's result depends on
    // the final leg alone.
    Approach lost(100'000'000);
    // The flag is set although no bay holds the player's key. The step must notice, drop the flag
    // and guide to the approach point again within the same call.
    lost.n.final_leg = true;
    const auto approach = lost.step();
    ASSERT_TRUE(approach.has_value());
    EXPECT_FALSE(lost.n.final_leg);
    EXPECT_EQ(approach->guidance, of::guidance_record(lost.ship, {0, 0, 4'096'000}, {},
                                                      static_cast<std::int32_t>(lost.ship.thruster_class)));

    Approach no_pads(100'000'000);
    no_pads.n.final_leg = true;
    // Here the bay is held but the navigator has no pad table, so the bay's position cannot be
    // worked out. The step gives no command and leaves final_leg set, so the leg is not lost.
    no_pads.n.starport(0).pads[1] = nav::kPlayerBayKey;
    EXPECT_FALSE(no_pads.step().has_value());
    EXPECT_TRUE(no_pads.n.final_leg);
}

TEST(AutopilotFinalLeg, AcceleratedArrivalDocksOrLands) {
    const test::WorldCache world;
    const auto cache = world.payloads();
    const auto pads = *orv_core::pads::Pads::from_bytes(*cache.payload("base:gameplay/pads"));

    // A station: the docking sequence starts and the step gives no command.
    Navigator n = station_world();
    n.pads = pads;
    n.engage_body(0);
    n.final_leg = true;
    // The clearance is requested directly, in place of an approach. It hands out bay 3, so the
    // position computed below must use the same number or the ship would not be at its aim.
    n.starport(0).request_docking(nav::kPlayerBayKey, false, 0);
    const Triple64 bay = nav::plus(n.bodies[0].position, *n.bodies[0].pad_offset(pads, 3, 0, true));  // the bay given
    of::OriginalFlight ship = ship_at(bay);
    EXPECT_TRUE(n.source_command_with(cache, ship, kNoSwitches).has_value());  // the normal rate guides on
    EXPECT_FALSE(n.sequence.has_value());
    // Nothing but the rate changes between the two calls: arrival by snapping needs accelerated
    // time, and at the normal rate a ship already at the bay is still guided.
    ship.time_rate = 99'420;
    EXPECT_FALSE(n.source_command_with(cache, ship, kNoSwitches).has_value());
    ASSERT_TRUE(n.sequence.has_value());
    EXPECT_FALSE(n.sequence->launching);

    // A starport held by the player: set down on the pad, landed in state 48.
    Navigator p = test::navigator_of({test::body({.kind = Kind::Planet, .position = {0, 0, 0}, .radius = 6'000'000}),
                                      test::body({.kind = Kind::Starport, .position = {0, 6'000'000, 0},
                                                  .name = "Dunmar Field", .model = 86, .pads = true})});
    p.pads = pads;
    p.engage_body(1);
    p.final_leg = true;
    p.starport(1).request_docking(nav::kPlayerBayKey, false, 0);
    const Triple64 pad = nav::plus(p.bodies[1].position, *p.bodies[1].pad_offset(pads, 3, 0, true));
    of::OriginalFlight lander = ship_at(pad);
    // The lowest accelerated rate is enough, since the ship is already on the pad.
    lander.time_rate = 9'942;
    EXPECT_FALSE(p.source_command_with(cache, lander, kNoSwitches).has_value());
    ASSERT_TRUE(p.landed.has_value());
    EXPECT_EQ(p.landed->index, 1u);
    EXPECT_EQ(p.landed->state, 48);
    EXPECT_EQ(lander.player.mode, of::kModeSettled);
    // Landing moves the ship from the pad position to the take-off seat, so a later launch starts
    // from where the ship stands.
    EXPECT_EQ(lander.absolute_position(), *p.takeoff_seat(1, 0));
    EXPECT_FALSE(p.target.has_value());

    // Another ship holds the clearance: the final leg goes on.
    Navigator q = test::navigator_of(p.bodies);
    q.pads = pads;
    q.engage_body(1);
    q.final_leg = true;
    // The bay bears the player's key, which keeps the final leg alive, while the current holder is
    // 9. Setting down requires the clearance itself, and the other ship's mode must come through
    // unchanged.
    q.starport(1).pads[3] = nav::kPlayerBayKey;
    q.starport(1).current = 9;
    q.starport(1).mode = orv_core::traffic::kOpening;
    of::OriginalFlight waiting = ship_at(pad);
    waiting.time_rate = 9'942;
    const auto command = q.source_command_with(cache, waiting, kNoSwitches);
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->guidance.distance_shift, 0);
    EXPECT_FALSE(q.landed.has_value());
    EXPECT_EQ(q.starport(1).mode, orv_core::traffic::kOpening);

    // Without the model tables: no command, after the record was marked.
    Navigator r = test::navigator_of(p.bodies);
    r.pads = pads;
    r.engage_body(1);
    r.final_leg = true;
    r.starport(1).request_docking(nav::kPlayerBayKey, false, 0);
    auto bare = world.payloads();
    bare.remove("base:ship/stats");
    of::OriginalFlight stranded = ship_at(pad);
    stranded.time_rate = 9'942;
    EXPECT_FALSE(r.source_command_with(bare, stranded, kNoSwitches).has_value());
    // These values stay although the landing failed: the record is changed before the model tables
    // are read and is not put back. Reordering those steps would alter what a failed landing
    // leaves behind.
    EXPECT_EQ(r.starport(1).mode, 3);
    EXPECT_EQ(r.starport(1).timeout, 28'800);
    EXPECT_FALSE(r.landed.has_value());
}

TEST(AutopilotTargets, RefusalsAndShips) {
    const auto cache = test::WorldCache().payloads();
    Navigator n = station_world();
    // Set directly and not through engage_body, so that the step's own refusals are tested apart
    // from those of engaging.
    n.target = 0;
    of::OriginalFlight ship = ship_at({0, 0, -50'000'000});
    EXPECT_TRUE(n.source_command_with(cache, ship, kNoSwitches).has_value());
    n.landed = nav::Landed{.index = 1, .state = 48};
    EXPECT_FALSE(n.source_command_with(cache, ship, kNoSwitches).has_value());
    n.landed.reset();
    // The new-game start pad: docked at a starport, nothing moving yet.
    n.bodies.push_back(test::body({.kind = Kind::Starport, .position = {5, 5, 5}}));
    // Three things together hold the autopilot back: a new game, being docked at a starport, and
    // no take-off begun. Setting takeoff further down lifts the refusal for both the step and
    // engage_body.
    n.new_game = nav::NewGameState{};
    n.docked = 2;
    EXPECT_FALSE(n.source_command_with(cache, ship, kNoSwitches).has_value());
    EXPECT_EQ(n.engage_body(0), nullptr);
    n.takeoff = 36;
    EXPECT_TRUE(n.source_command_with(cache, ship, kNoSwitches).has_value());
    EXPECT_NE(n.engage_body(0), nullptr);
    n.target = 7;  // past the list
    EXPECT_FALSE(n.source_command_with(cache, ship, kNoSwitches).has_value());

    // A ship target: its velocity in words (halves away from zero, saturated, NaN 0) and
    // its radius plus 500,000.
    struct Case { orv_core::npc::Vector velocity; Triple32 words; };
    // One velocity word stands for this many units, so 1.5 w becomes 2, -1.5 w becomes -2 and 0.49
    // w becomes 0.
    const double w = 97.0703125;
    // The second row guards the conversion to 32 bits: NaN and values outside the range have no
    // defined result in a plain cast, so they must be caught beforehand.
    const Case kCases[] = {
        {{1.5 * w, -1.5 * w, 0.49 * w}, {2, -2, 0}},
        {{std::nan(""), 1e300, -1e300}, {0, 2'147'483'647, -2'147'483'647 - 1}},
    };
    for (const Case& c : kCases) {
        Navigator s = station_world();
        orv_core::npc::NpcShip other;
        other.id = 4;
        other.position = {0, 1'000'000, 0};
        other.velocity = c.velocity;
        other.radius = 30'000;
        other.state = orv_core::npc::State::Attack;
        s.ships.push_back(other);
        s.ship_target = 4;
        const auto command = s.source_command_with(cache, ship, kNoSwitches);
        ASSERT_TRUE(command.has_value());
        EXPECT_FALSE(command->body.has_value());
        // 530,000 is the other ship's radius of 30,000 plus 500,000.
        EXPECT_EQ(command->guidance, of::body_guidance_record(ship, other.position, c.words, 530'000));
        // Once it docks it is no longer followed.
        s.ships[0].state = orv_core::npc::State::Docked;
        EXPECT_FALSE(s.source_command_with(cache, ship, kNoSwitches).has_value());
        EXPECT_FALSE(s.ship_target.has_value());
    }
}

TEST(AutopilotTargets, WorldsMatchTheVelocityOfTheirFrame) {
    const auto cache = test::WorldCache().payloads();
    Body star = test::body({.kind = Kind::Star, .position = {0, 0, 0}, .radius = 700'000'000});
    Body moon = test::body({.kind = Kind::Moon, .position = {0, 0, 5'000'000'000}, .radius = 200'000'000});
    moon.parent = 0;
    // The first three words are the velocity, stored unsigned and read back as signed, so the cast
    // of -200 must return as -200.
    moon.words = {100, static_cast<std::uint32_t>(-200), 300, 0, 0, 0};
    Body loose = moon;
    loose.parent.reset();

    struct Case { Body body; std::optional<std::size_t> frame; bool matched; };
    // The velocity is matched exactly when the navigator's frame equals the body's parent, and two
    // empty values count as equal. In the other cases the target is treated as at rest.
    const Case kCases[] = {
        {loose, std::nullopt, true},  // no frame, no parent
        {moon, std::nullopt, false},
        {moon, 0, true},              // the frame is the parent
        {moon, 1, false},             // the frame is the moon itself
        {loose, 0, false},
    };
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        Navigator n = test::navigator_of({star, c.body});
        n.target = 1;
        n.frame = c.frame;
        of::OriginalFlight ship = ship_at({0, 0, 1'000'000'000});
        const Triple32 v = c.matched ? Triple32{100, -200, 300} : Triple32{};
        const auto command = n.source_command_with(cache, ship, kNoSwitches);
        ASSERT_TRUE(command.has_value()) << i;
        EXPECT_EQ(command->guidance, of::body_guidance_record(ship, c.body.position, v, 200'000'000)) << i;
        EXPECT_FALSE(n.pending_notice.has_value()) << i;  // worlds never ask for clearance
    }
}

TEST(AutopilotDetour, AroundTheNearestWorldInTheWay) {
    const Triple64 ship{0, 0, 0};
    const Triple64 aim{0, 0, 100'000'000'000};
    const auto world = [](std::int64_t z, Kind kind = Kind::Planet) {
        return test::body({.kind = kind, .position = {0, 0, z}, .radius = 1'000'000'000});
    };
    struct Case { std::vector<Body> bodies; std::size_t target; bool on; std::optional<Triple64> want; };
    // Target 9 is past every list, so no world is spared as the target; the row with target 0
    // spares its only world. The clearance J is the radius of 1,000,000,000 plus a tenth. A line
    // through the centre is passed J to the side, level with the world. With the ship only
    // 500,000,000 from the centre, the point lies behind it, the missing 600,000,000 both back and
    // aside. Of two worlds the nearer wins, whatever the list order.
    const Case kCases[] = {
        {{world(50'000'000'000)}, 9, true, Triple64{1'100'000'000, 0, 50'000'000'000}},
        {{world(50'000'000'000)}, 9, false, std::nullopt},
        {{world(500'000'000)}, 9, true, Triple64{600'000'000, 0, -600'000'000}},  // inside the clearance
        {{world(60'000'000'000), world(40'000'000'000)}, 9, true, Triple64{1'100'000'000, 0, 40'000'000'000}},
        {{world(50'000'000'000)}, 0, true, std::nullopt},                             // the target itself
        {{world(99'900'000'000)}, 9, true, std::nullopt},                             // f 0.999
        {{world(-5'000'000'000)}, 9, true, std::nullopt},                             // behind the ship
        {{world(50'000'000'000, Kind::Station)}, 9, true, std::nullopt},
        {{world(50'000'000'000, Kind::Moon)}, 9, true, Triple64{1'100'000'000, 0, 50'000'000'000}},
        {{}, 9, true, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        EXPECT_EQ(nav::waypoint_detour(c.on, c.bodies, ship, aim, c.target), c.want) << i;
    }
    // Off the line by 1.05 x 10^9: clear of J = 1.1 x 10^9 only beyond it; a small world's
    // margin is 5,000,000.
    Body beside = world(50'000'000'000);
    // The waypoint is measured from the world's centre towards the line: 1,050,000,000 -
    // 1,100,000,000 = -50,000,000, just across the straight path.
    beside.position[0] = 1'050'000'000;
    const Body one[] = {beside};
    EXPECT_EQ(nav::waypoint_detour(true, one, ship, aim, 9), (Triple64{-50'000'000, 0, 50'000'000'000}));
    // The array above holds its own copy, so moving this body does not alter the earlier case. At
    // exactly J the way counts as clear.
    beside.position[0] = 1'100'000'000;
    const Body two[] = {beside};
    EXPECT_EQ(nav::waypoint_detour(true, two, ship, aim, 9), std::nullopt);
    // No distance to go: nothing.
    EXPECT_EQ(nav::waypoint_detour(true, one, aim, aim, 9), std::nullopt);
}

TEST(AutopilotDetour, TheStepFliesToTheWaypoint) {
    const auto cache = test::WorldCache().payloads();
    Navigator n = station_world();
    // The planet is moved onto the line between the ship and the new target. The station at the
    // ship's own position does not count as an obstacle.
    n.bodies[1].position = {0, 0, 50'000'000'000};
    n.bodies[1].radius = 1'000'000'000;
    n.bodies.push_back(test::body({.kind = Kind::Planet, .position = {0, 0, 100'000'000'000}, .radius = 1'000'000'000}));
    n.target = 2;
    of::OriginalFlight ship = ship_at({0, 0, 0});
    orvane::settings::Enhancements switches{};
    switches.autopilot_waypoint = true;
    const auto command = n.source_command_with(cache, ship, switches);
    ASSERT_TRUE(command.has_value());
    // The ship is guided to the waypoint as a bare point at rest, without the target's radius. The
    // command still names the real target as its body, not the world being avoided.
    EXPECT_EQ(command->guidance, of::guidance_record(ship, {1'100'000'000, 0, 50'000'000'000}, {}, 0));
    EXPECT_EQ(command->body, n.bodies[2]);
}

TEST(AutopilotBraking, StopsShortOfTheSurface) {
    // Identity axes, lower z limit -4,905, closing at 1,000 words, no pull: the stopping
    // distance is 52,191.64.
    orv_core::physics::Motion motion{};
    motion.orientation = test::identity();
    motion.velocity = {0, 0, 1'000};
    orv_core::thrust::Limits limits{};
    limits.axes = {{{100, -100}, {100, -100}, {4'905, -4'905}}};
    Guidance ordinary{};
    ordinary.distance_shift = 9;
    ordinary.turn = {1, 2, 3};
    ordinary.velocity_change = {5, 5, 5};
    const Triple64 aim{0, 0, 2'000'000};
    // The radius is chosen so that the surface lies exactly `gap` ahead of the ship at the origin:
    // 2,000,000 - (2,000,000 - gap).
    const auto run = [&](std::int64_t gap, const orv_core::physics::Motion& m, const orv_core::thrust::Limits& l,
                         bool on = true) {
        Body world = test::body({.kind = Kind::Planet, .position = aim, .radius = 2'000'000 - gap});
        return nav::braking_guidance(on, world, m, l, {0, 0, 0}, aim, {}, ordinary);
    };
    // Speed is 1,000 x 97.0703125 and deceleration 4,905 x 18.4036; speed squared over twice the
    // deceleration gives about 52,191.6. A gap of 52,191 is inside that and brakes, 52,192 is not.
    const auto brake = run(52'191, motion, limits);
    ASSERT_TRUE(brake.has_value());
    // Only the velocity change and the thrust are replaced; the turn and the distance shift are
    // carried over from the ordinary guidance. The z axis gets its full lower limit against the
    // motion, and the axes without speed get no thrust.
    EXPECT_EQ(brake->velocity_change, (Triple32{2'147'483'647, 2'147'483'647, -2'147'483'647}));
    EXPECT_EQ(brake->thrust, (orv_core::physics::Triple16{0, 0, -4'905}));
    EXPECT_EQ(brake->distance_shift, 9);
    EXPECT_EQ(brake->turn, ordinary.turn);
    EXPECT_FALSE(run(52'192, motion, limits).has_value());
    EXPECT_FALSE(run(52'191, motion, limits, false).has_value());

    // No deceleration to give: braking at once.
    orv_core::thrust::Limits none = limits;
    // The ship closes along +z, so the lower z limit is the one that slows it. With that at 0 no
    // distance is enough to stop in, and even a gap of 1,000,000,000 brakes.
    none.axes[2] = {4'905, 0};
    EXPECT_TRUE(run(1'000'000'000, motion, none).has_value());
    // Opening or holding the distance: never.
    orv_core::physics::Motion opening = motion;
    opening.velocity = {0, 0, -1'000};
    // No gap and no deceleration are the strongest case for braking, yet a ship that is not
    // closing is left to the ordinary guidance.
    EXPECT_FALSE(run(0, opening, none).has_value());
    opening.velocity = {0, 0, 0};
    EXPECT_FALSE(run(0, opening, none).has_value());
}

TEST(AutopilotBraking, APullStrongerThanTheThrustBrakesAtOnce) {
    orv_core::physics::Motion motion{};
    motion.orientation = test::identity();
    motion.velocity = {0, 0, 1'000};
    orv_core::thrust::Limits limits{};
    limits.axes = {{{100, -100}, {100, -100}, {4'905, -4'905}}};
    const Triple64 aim{0, 0, 2'000'000};
    Body world = test::body({.kind = Kind::Planet, .position = aim, .radius = 1'000});
    // Without pull the gap is 2,000,000 - 1,000 = 1,999,000, far beyond the 52,191 needed to stop,
    // so the result below can only come from the world's gravity.
    EXPECT_FALSE(nav::braking_guidance(true, world, motion, limits, {0, 0, 0}, aim, {}, Guidance{}).has_value());
    // A heavy world: over a second its pull along the way outdoes the 4,905 of thrust
    // (930 words x 97.0703125 > 4,905 x 18.4036).
    world.words[5] = 0x0030'4000;
    // The probe checks the premise apart from the braking code: placed as the ship is, relative to
    // the world's centre, it must gain more than 930 words towards it. If the gravity model
    // changes, this fails first and explains the failure that follows.
    orv_core::physics::Motion probe{};
    probe.parent = 1;
    probe.position = {0, 0, -2'000'000};
    ASSERT_TRUE(probe.gravity(world.words[5], 49'700).has_value());
    ASSERT_GT(probe.velocity[2], 930) << probe.velocity[2];
    EXPECT_TRUE(nav::braking_guidance(true, world, motion, limits, {0, 0, 0}, aim, {}, Guidance{}).has_value());
    // At the world's centre there is no pull to count.
    EXPECT_FALSE(nav::braking_guidance(true, world, motion, limits, aim, {0, 0, 4'000'000}, {}, Guidance{}).has_value());
}

TEST(AutopilotSpin, StationRowsTurnWithTheClock) {
    const test::WorldCache world;
    const auto cache = world.payloads();
    Navigator n = station_world();
    EXPECT_EQ(n.spun_rows(cache, 1), std::nullopt);  // a planet
    EXPECT_EQ(n.spun_rows(cache, 9), std::nullopt);
    auto no_sine = world.payloads();
    // The rows need the sine table even for a station that does not spin; without it there is no
    // result.
    no_sine.remove("base:math/sine");
    EXPECT_EQ(n.spun_rows(no_sine, 0), std::nullopt);

    // No spin: the axes times 2,147,483,647 / 2^31.
    n.bodies[0].axes = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    // The axes pass through integer words scaled by 2,147,483,647 and are divided by 2^31 on the
    // way back, so a 1 returns slightly smaller. The comparison is exact because both sides hold
    // the same quotient.
    const double k = 2147483647.0 / 2147483648.0;
    const nav::Axes still = *n.spun_rows(cache, 0);
    EXPECT_EQ(still, (nav::Axes{{{0, k, 0}, {-k, 0, 0}, {0, 0, k}}}));

    // A spinning station turns about its own axis as the clock runs.
    n.bodies[0].axes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    n.bodies[0].port_byte = 6;
    n.clock = 0;
    const nav::Axes a = *n.spun_rows(cache, 0);
    n.clock = 3'600;
    const nav::Axes b = *n.spun_rows(cache, 0);
    EXPECT_NE(a, b);
    // The turned rows come from table values and are only nearly of unit length, hence the
    // tolerance.
    for (const auto& rows : {a, b})
        for (const auto& row : rows) EXPECT_NEAR(std::hypot(row[0], row[1], row[2]), 1.0, 1e-4);
    n.clock = -5;  // a negative clock counts as 0
    EXPECT_EQ(*n.spun_rows(cache, 0), a);
}

TEST(AutopilotEngagement, EngageTheSelectedRow) {
    // Places lists the stations and starports in body order: the station (0), the starport (2).
    Navigator n = station_world();
    n.bodies.push_back(test::body({.kind = Kind::Starport, .position = {5, 5, 5}, .name = "Dunmar Field"}));
    n.view = nav::View::Places;
    // The planet is not listed, so the rows are 0 and 1 and row 2 is the first one past the end,
    // although body 2 exists.
    n.selected = 2;
    EXPECT_EQ(n.engage(), nullptr);  // past the list
    EXPECT_EQ(n.view, nav::View::Places);

    // Still on the new-game start pad: refused, nothing changed.
    n.selected = 0;
    n.new_game = nav::NewGameState{};
    n.docked = 2;
    // A full copy taken before the refused call, so that the view and target can be compared with
    // what they really were.
    const Navigator before = n;
    EXPECT_EQ(n.engage(), nullptr);
    EXPECT_EQ(n.view, before.view);
    EXPECT_EQ(n.target, before.target);
    n.takeoff = 36;  // the take-off has begun

    // Leftovers of an earlier engagement, each of which engaging must clear: an old final leg
    // would skip the request for clearance, and an old last_notice would suppress a repeated
    // refusal.
    n.final_leg = true;
    n.ship_target = 5;
    n.skips = 3;
    n.last_notice = "Kessan Ring: CLEARANCE DENIED.\nTraffic Control busy. Please try later.";
    const Body* engaged = n.engage();
    ASSERT_NE(engaged, nullptr);
    EXPECT_EQ(engaged->name, "Kessan Ring");
    EXPECT_EQ(n.target, 0u);
    EXPECT_EQ(n.locked, 0u);
    EXPECT_FALSE(n.ship_target.has_value());
    EXPECT_FALSE(n.final_leg);
    EXPECT_FALSE(n.last_notice.has_value());
    EXPECT_EQ(n.skips, 0u);
    EXPECT_EQ(n.view, nav::View::Closed);
}

TEST(AutopilotEngagement, DisengageAndCancel) {
    Navigator n = station_world();
    // The result tells whether there was anything to cancel; a fresh navigator has nothing.
    EXPECT_FALSE(n.cancel());
    n.final_leg = true;
    n.skips = 4;
    n.pending_notice = "Kessan Ring: Clearance granted. Proceed to bay 4.";
    n.last_notice = n.pending_notice;
    // The pending notice is withdrawn but last_notice survives, unlike on engaging, which forgets
    // both the text and the leg.
    EXPECT_TRUE(n.cancel());  // only the final leg was left
    EXPECT_FALSE(n.final_leg);
    EXPECT_EQ(n.skips, 0u);
    EXPECT_FALSE(n.pending_notice.has_value());
    EXPECT_TRUE(n.last_notice.has_value());
    n.engage_body(0);
    n.disengage();
    EXPECT_FALSE(n.target.has_value());
    EXPECT_EQ(n.locked, 0u);  // the lock stays
    // A followed ship counts as something to cancel, even with no body targeted.
    n.ship_target = 3;
    EXPECT_TRUE(n.cancel());
}

}  // namespace
