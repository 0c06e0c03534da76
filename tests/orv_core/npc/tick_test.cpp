// The per-frame tick of a non-player ship: hull-loss flight, countdowns, the AI
// sub-steps, the station states and their requests, the goal points, the simple
// steering's arrival, and the operations the live world calls between ticks.
#include "orv_core/npc/npc.hpp"

#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace orv_core::npc {
namespace {

using orv_test::npc::ship_in;
using orv_test::npc::station_view;
using Kind = DockEvent::Kind;

struct Frame {
    std::vector<DockEvent> events;
    void tick(NpcShip& s, double dt, const std::optional<Station>& station = std::nullopt, Triple64 target = {},
              std::optional<Triple64> escort = std::nullopt) {
        s.tick_with_station(static_cast<std::uint32_t>(std::lround(dt * 49700)), target, escort, station, events, dt);
    }
};

TEST(NpcTick, HullLossFlightAtAQuarterOfTheLimit) {
    struct Case {
        std::uint16_t mass, hull;
        bool flees;
    };
    constexpr Case kCases[] = {
        {100, 100, true},     {100, 101, false},  // limit 400
        {16384, 16383, true}, {16384, 16384, false},  // limit 65,535
        {0, 0, true},         {0, 1, false},  // limit 1
    };
    for (const Case c : kCases) {
        NpcShip s = ship_in(State::Attack, Role::Pirate, {0, 0, 5000000});
        s.hostile = true;
        s.damage.mass = c.mass;
        s.damage.hull = c.hull;
        s.jump.jump_time = 77;
        Frame f;
        f.tick(s, 0.5);
        EXPECT_EQ(s.state == State::Flee, c.flees) << c.mass << " " << c.hull;
        if (c.flees) {
            EXPECT_EQ(s.flee, 2.5);  // 3 s, and this frame already counted
            EXPECT_EQ(s.jump.post_mode, 1);
            EXPECT_EQ(s.jump.jump_time, 0u);
        }
    }
    // A long enough frame escapes in the same tick.
    NpcShip s = ship_in(State::Pass, Role::Pirate);
    s.hostile = true;
    s.damage.hull = 1;
    Frame f;
    f.tick(s, 3.0);
    EXPECT_EQ(s.state, State::Escaped);
}

TEST(NpcTick, JumpEndsInTheStateOfTheRememberedCode) {
    struct Case {
        std::uint8_t code;
        State state;
    };
    constexpr Case kCases[] = {
        {0, State::Transit}, {8, State::Transit},   {9, State::Trading}, {35, State::Approach}, {36, State::Docked},
        {31, State::Launch}, {7, State::Depart},    {23, State::Hold},   {11, State::Escort},   {3, State::Pass},
        {12, State::Evade},  {29, State::Flee},     {18, State::Jump},   {16, State::Attack},   {19, State::Attack},
        {22, State::Attack}, {24, State::Attack},   {28, State::Attack}, {30, State::Attack},   {34, State::Attack},
        {37, State::Attack}, {255, State::Attack},
    };
    for (const Case c : kCases) {
        NpcShip s = ship_in(State::Jump);
        s.flee = 0.01;
        s.velocity = {5, 5, 5};
        s.jump = {.destination = 4, .jump_time = 9, .max_range = 3, .post_mode = c.code};
        s.jump_clock = {1, 2};
        Frame f;
        f.tick(s, 0.02);
        EXPECT_EQ(s.state, c.state) << int{c.code};
        EXPECT_EQ(s.jump, object_record::HyperspaceWords{});
        EXPECT_EQ(s.jump_clock, (std::array<std::uint32_t, 2>{0, 0}));
        EXPECT_EQ(s.flee, 0);
        EXPECT_EQ(s.velocity, (Vector{0, 0, 0}));
    }
}

TEST(NpcTick, TimersAndOnceASecondCounters) {
    NpcShip s = ship_in(State::Hold);
    s.for_timeout = 0;
    s.smoke_timeout = 1;
    s.guns = {.refire = 1000, .heat = 100, .energy = 1};
    s.shot = ShotMark{1, 2, 0.05};
    Frame f;
    f.tick(s, 2.5);
    EXPECT_TRUE(s.frame_due);
    EXPECT_EQ(s.for_timeout, 18);  // reloaded with 19 at the first second, counted at the second
    EXPECT_EQ(s.smoke_timeout, 0);
    EXPECT_EQ(s.timer_clock, 0.5);
    EXPECT_EQ(s.guns.refire, 0);  // 65,536 units or more clear it
    EXPECT_EQ(s.guns.heat, 0);
    EXPECT_EQ(s.shot, std::nullopt);

    // Every 17th tick in Transit the obstacle test is due.
    NpcShip t = ship_in(State::Transit, Role::Trader, {0, 0, 0});
    t.anchor = {0, 0, 90000000};
    int due = 0;
    for (int i = 0; i < 34; ++i) {
        f.tick(t, 0.02);
        due += t.avoid_due;
        t.avoid_due = false;
    }
    EXPECT_EQ(due, 2);
}

// A saved clock is not checked when loaded: a huge one is brought into its step at once.
TEST(NpcTick, LoadedClocksOutsideTheirStep) {
    const double kClocks[] = {1e300, -7.25, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    for (const double clock : kClocks) {
        NpcShip s = ship_in(State::Hold);
        s.control_clock = clock;
        s.timer_clock = clock;
        Frame f;
        f.tick(s, 0.001);
        EXPECT_TRUE(s.control_clock >= 0 && s.control_clock < 0.02) << clock << " " << s.control_clock;
        EXPECT_TRUE(s.timer_clock >= 0 && s.timer_clock < 1) << clock << " " << s.timer_clock;
    }
}

// Two sub-steps in one frame that both draw a launch take one missile: the second
// draw leaves the pylons alone while the first launch waits for the live world.
TEST(NpcTick, OneLaunchAtATime) {
    NpcShip s = ship_in(State::Attack, Role::Pirate, {0, 0, 0});
    s.hostile = true;
    s.pylons = {0x82, 0x82, 0x82, 0, 0, 0, 0, 0, 0, 0};
    s.missile_rng = {0x5ADA, 0x1234};  // draws 0x11110000 (pylon 0) and 0x8A171382 (pylon 2)
    Frame f;
    f.tick(s, 0.04, std::nullopt, {0, 0, 300000});
    ASSERT_TRUE(s.launch);
    EXPECT_EQ(s.launch->pylon, 1u);
    EXPECT_EQ(s.launch->code, 0x82);
    EXPECT_EQ(s.launch->target, 0xFFFFFFFFu);
    EXPECT_EQ(s.launch->owner, 9u);
    EXPECT_EQ(s.pylons, (std::array<std::uint8_t, 10>{0, 0x82, 0x82, 0, 0, 0, 0, 0, 0, 0}));
    RandomState twice{0x5ADA, 0x1234};
    twice.xor_step();
    twice.xor_step();
    EXPECT_EQ(s.missile_rng, twice);

    // Out of range (Attack: 262,144 up to 4,194,304) nothing is drawn.
    NpcShip far = ship_in(State::Attack, Role::Pirate);
    far.hostile = true;
    far.missile_rng = {0x5ADA, 0x1234};
    f.tick(far, 0.04, std::nullopt, {0, 0, 4194304});
    EXPECT_EQ(far.missile_rng, (RandomState{0x5ADA, 0x1234}));
}

TEST(NpcTick, EvadeDecidesOnEcmOnce) {
    struct Case {
        std::uint32_t general;
        RandomState rng;
        std::optional<bool> burst;
        int draws;
    };
    const Case kCases[] = {
        {0x800000, {0x1, 0x1234}, true, 1},      // first draw 0x1110A527: low half 42,279
        {0x80000, {0x1, 0x1234}, false, 1},
        {0x80000, {0x5C00, 0x1234}, false, 2},   // 0x0126, then 0xA628
        {0, {0x1, 0x1234}, std::nullopt, 3},     // no ECM: draws every sub-step
    };
    for (const Case& c : kCases) {
        NpcShip s = ship_in(State::Evade);
        s.general = c.general;
        s.missile_rng = c.rng;
        Frame f;
        f.tick(s, 0.065);
        EXPECT_EQ(s.ecm_burst, c.burst) << c.general;
        EXPECT_EQ(s.ecm_attempted, c.burst.has_value());
        RandomState want = c.rng;
        for (int i = 0; i < c.draws; ++i) want.xor_step();
        EXPECT_EQ(s.missile_rng, want) << c.general;
    }
}

TEST(NpcTick, ScrambledLaunchOnAWholeGameSecondWithTheDoorClear) {
    NpcShip s = ship_in(State::Launch, Role::Police);
    s.scrambled = true;
    s.station = 3;
    const Station st = station_view();
    Frame f;
    f.tick(s, 1.0, st);
    EXPECT_EQ(s.state, State::Launch);
    EXPECT_EQ(s.scramble_tics, 49700u);
    EXPECT_EQ(s.position, (Triple64{0, 0, 450000}));  // waits at the bay point
    f.tick(s, 0.02, st);
    EXPECT_EQ(s.state, State::Attack);
    EXPECT_EQ(s.scramble_tics, 984u);
    EXPECT_EQ(s.position, (Triple64{0, 0, 4500000}));
    EXPECT_TRUE(s.hostile && s.turned && s.responding);
    EXPECT_FALSE(s.scrambled);
    EXPECT_EQ(s.station, std::nullopt);
    EXPECT_TRUE(f.events.empty());

    // With the door shut it never departs and never gives up.
    NpcShip t = ship_in(State::Launch, Role::Police);
    t.scrambled = true;
    Station shut = st;
    shut.door_clear = false;
    for (int i = 0; i < 40; ++i) f.tick(t, 1.0, shut);
    EXPECT_EQ(t.state, State::Launch);
    EXPECT_TRUE(f.events.empty());
}

TEST(NpcTick, StationPoints) {
    const Station st = station_view();
    EXPECT_EQ(st.launch_point(), (Triple64{0, 0, 4500000}));
    EXPECT_EQ(st.bay_point(), (Triple64{0, 0, 450000}));
    Station tilted = st;
    tilted.axis = {0.6, 0, -0.8};
    tilted.centre = {10, 20, 30};
    tilted.port_radius = 5;  // 0.9 x 5 x 0.6 = 2.7 rounds to 3; x -0.8 = -3.6 to -4
    EXPECT_EQ(tilted.bay_point(), (Triple64{13, 20, 26}));
    tilted.pad_point = Triple64{1, 2, 3};
    EXPECT_EQ(tilted.bay_point(), (Triple64{1, 2, 3}));
}

TEST(NpcTick, DockedWhileTheStarportIsDockingDoesNothing) {
    NpcShip s = ship_in(State::Docked);
    s.station = 3;
    s.dock_timer = 5;
    s.dock_wait = 2;
    Station st = station_view();
    st.docking_busy = true;
    Frame f;
    f.tick(s, 1.0, st);
    EXPECT_EQ(s.dock_timer, 5);
    EXPECT_EQ(s.dock_wait, 2);
    EXPECT_TRUE(f.events.empty());
    EXPECT_EQ(s.position, (Triple64{0, 0, 450000}));
}

TEST(NpcTick, DockedStayThenLaunchRequestsThenGivingUp) {
    NpcShip s = ship_in(State::Docked);
    s.station = 3;
    s.bay = 2;
    s.dock_timer = 0.5;
    const Station st = station_view();
    Frame f;
    f.tick(s, 0.4, st);
    EXPECT_TRUE(f.events.empty());
    f.tick(s, 0.2, st);  // stay over: the first request at once
    EXPECT_EQ(f.events, (std::vector<DockEvent>{{Kind::RequestLaunch, 9, 3}}));
    for (int i = 0; i < 29; ++i) f.tick(s, 1.0, st);
    EXPECT_EQ(s.state, State::Docked);
    f.tick(s, 1.0, st);
    EXPECT_EQ(s.state, State::Transit);
    EXPECT_EQ(f.events.size(), 33u);  // 31 requests, then the bay and the system left
    EXPECT_EQ(f.events[31], (DockEvent{Kind::ReleaseBay, 9, 3}));
    EXPECT_EQ(f.events[32], (DockEvent{Kind::LeaveSystem, 9, 3}));
    EXPECT_EQ(s.bay, std::nullopt);

    // Holding the clearance with its bay set: the clearance is ended first.
    NpcShip h = ship_in(State::Docked);
    h.bay = 1;
    Station held = st;
    held.holds_clearance = true;
    Frame g;
    g.tick(h, 0.02, held);
    EXPECT_EQ(g.events, (std::vector<DockEvent>{{Kind::EndClearance, 9, 3}}));

    // Without a station view: back to Transit, leaving the system named by `station`.
    NpcShip lost = ship_in(State::Docked);
    lost.station = 12;
    Frame l;
    l.tick(lost, 0.02);
    EXPECT_EQ(lost.state, State::Transit);
    EXPECT_EQ(l.events, (std::vector<DockEvent>{{Kind::LeaveSystem, 9, 12}}));
}

TEST(NpcTick, TransitAsksForDockingOnceASecondAndGivesUpAfterThirtySeconds) {
    NpcShip s = ship_in(State::Transit, Role::Trader, {0, 0, 1400000});
    s.station = 3;
    s.max_speed = 0;  // stays inside the docking range
    const Station st = station_view();
    Frame f;
    f.tick(s, 0.5, st);
    EXPECT_EQ(f.events, (std::vector<DockEvent>{{Kind::RequestDocking, 9, 3}}));
    f.tick(s, 0.5, st);
    EXPECT_EQ(f.events.size(), 1u);
    for (int i = 0; i < 29; ++i) f.tick(s, 1.0, st);
    EXPECT_EQ(f.events.back(), (DockEvent{Kind::LeaveSystem, 9, 3}));
    EXPECT_EQ(s.dock_wait, 0);
}

TEST(NpcTick, ArrivalsAndDeparture) {
    // No station: Transit close to the anchor holds.
    NpcShip t = ship_in(State::Transit, Role::Trader, {0, 0, 0});
    t.anchor = {0, 0, 350000};
    t.speed = 10;
    Frame f;
    f.tick(t, 0.02);
    EXPECT_EQ(t.state, State::Hold);
    EXPECT_EQ(t.speed, 0);

    // Approach at the bay with the clearance: Arrived, stopped.
    NpcShip a = ship_in(State::Approach, Role::Trader, {0, 0, 450000});
    Station st = station_view();
    st.holds_clearance = true;
    st.bay = 1;
    f.tick(a, 0.02, st);
    EXPECT_EQ(f.events.back(), (DockEvent{Kind::Arrived, 9, 3}));

    // Approach without the clearance falls back to Transit.
    NpcShip b = ship_in(State::Approach, Role::Trader, {0, 0, 9000000});
    b.bay = 1;
    f.tick(b, 0.02, station_view());
    EXPECT_EQ(b.state, State::Transit);
    EXPECT_EQ(b.bay, std::nullopt);

    // Depart without a station only counts its time down.
    NpcShip d = ship_in(State::Depart);
    d.dock_wait = 1;
    f.tick(d, 2.0);
    EXPECT_EQ(d.state, State::Depart);
    EXPECT_EQ(d.dock_wait, -1);
    // With one it leaves once far enough out.
    NpcShip e = ship_in(State::Depart, Role::Trader, {0, 0, 3000001});
    e.station = 3;
    e.dock_wait = 5;
    Frame g;
    g.tick(e, 0.02, station_view());
    EXPECT_EQ(e.state, State::Hold);
    EXPECT_EQ(e.station, std::nullopt);
    EXPECT_EQ(g.events, (std::vector<DockEvent>{{Kind::LeaveSystem, 9, 3}}));
}

TEST(NpcTick, SimpleSteeringTurnsAtItsRateAndOvershootsIntoAPass) {
    // A goal straight to the right: a quarter turn at 1 rad/s over 0.5 s turns 0.5 rad.
    NpcShip s = ship_in(State::Trading, Role::Trader, {0, 0, 0});
    Frame f;
    f.tick(s, 0.5, std::nullopt, {10000000, 0, 0});
    EXPECT_NEAR(s.forward[0], std::sin(0.5), 1e-12);
    EXPECT_NEAR(s.forward[2], std::cos(0.5), 1e-12);
    EXPECT_NEAR(s.up[1], 1.0, 1e-12);
    EXPECT_EQ(s.speed, 500);  // accel 1,000 for 0.5 s
    EXPECT_EQ(s.position, (Triple64{std::lround(500 * std::sin(0.5) * 0.5), 0, std::lround(500 * std::cos(0.5) * 0.5)}));

    // An attacker rushing in faster than it can stop starts a pass.
    NpcShip p = ship_in(State::Attack, Role::Pirate, {0, 0, 0});
    p.max_speed = 60000;
    p.speed = 50000;  // 50,000^2 above 2 x 1,000 x (2,000,000 - 1,200,000)
    f.tick(p, 0.02, std::nullopt, {0, 0, 2000000});
    EXPECT_EQ(p.state, State::Pass);
    EXPECT_EQ(p.pass, 1.4);
}

TEST(NpcTick, JumpOut) {
    NpcShip s = ship_in(State::Hold);
    s.flee = 7;
    s.velocity = {1, 2, 3};
    const object_record::HyperspaceWords words{.destination = 0x1234, .jump_time = 1, .max_range = 900, .post_mode = 0};
    s.jump_out(words, (std::uint64_t{5} << 32) | 0xFFFF0000u);
    EXPECT_EQ(s.jump_clock, (std::array<std::uint32_t, 2>{0, 6}));
    EXPECT_EQ(s.flee, 1.318359375);
    EXPECT_EQ(s.state, State::Flee);
    EXPECT_EQ(s.jump.post_mode, 6);  // Hold's code
    EXPECT_EQ(s.jump.destination, 0x1234u);
    EXPECT_EQ(s.jump.max_range, 900);
    EXPECT_EQ(s.velocity, (Vector{0, 0, 0}));

    NpcShip t = ship_in(State::Hold);
    t.flee = 7;
    t.jump_out({.destination = 1, .jump_time = 0, .max_range = 0, .post_mode = 0}, 99);
    EXPECT_EQ(t.flee, 7);
    EXPECT_EQ(t.jump_clock, (std::array<std::uint32_t, 2>{99, 0}));
}

TEST(NpcTick, Finished) {
    struct Case {
        State state;
        Role role;
        bool hostile;
        double death;
        std::int64_t z;
        bool finished;
    };
    constexpr Case kCases[] = {
        {State::Dead, Role::Trader, false, 0.0, 0, true},
        {State::Dead, Role::Trader, false, 0.1, 0, false},
        {State::Escaped, Role::Trader, true, 0.0, 0, true},
        {State::Hold, Role::Trader, false, 0.0, 30000000, false},
        {State::Hold, Role::Trader, false, 0.0, 30000001, true},
        {State::Hold, Role::Trader, true, 0.0, 90000000, false},
        {State::Hold, Role::Shuttle, false, 0.0, 90000000, false},
        {State::Hold, Role::Police, false, 0.0, 90000000, false},
        {State::Hold, Role::Military, false, 0.0, 90000000, true},
    };
    for (const Case c : kCases) {
        NpcShip s = ship_in(c.state, c.role, {0, 0, c.z});
        s.hostile = c.hostile;
        s.death = c.death;
        EXPECT_EQ(s.finished({0, 0, 0}), c.finished) << static_cast<int>(c.state) << " " << c.z;
    }
    NpcShip led = ship_in(State::Hold, Role::Military, {0, 0, 90000000});
    led.leader = 1;
    EXPECT_FALSE(led.finished({0, 0, 0}));
}

TEST(NpcTick, GroundAndSmoke) {
    NpcShip s = ship_in(State::Attack, Role::Pirate, {0, 0, 999});
    EXPECT_TRUE(s.hits_ground({0, 0, 0}, 1000));
    EXPECT_FALSE(s.hits_ground({0, 0, 0}, 999));
    s.state = State::Hold;
    EXPECT_FALSE(s.hits_ground({0, 0, 0}, 1000));

    RandomState rng{1, 2};
    EXPECT_FALSE(s.smoke_spark(rng));
    s.smoke_timeout = 3;
    EXPECT_TRUE(s.smoke_spark(rng));
    EXPECT_NE(rng, (RandomState{1, 2}));
    s.state = State::Docked;
    EXPECT_FALSE(s.smoke_spark(rng));
}

}  // namespace
}  // namespace orv_core::npc
