// The DOS-engine flight of a non-player ship: the carry into fixed point and back, the
// think once a game second, the attack manoeuvres' waypoints and placement, the velocity
// pull, the retro flame, obstacle avoidance and the frame of reference.
#include "orv_core/npc/npc.hpp"

#include "orv_core/world/frames.hpp"
#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace orv_core::npc {
namespace {

using orv_test::npc::ship_in;

// Ratio between the ship's floating velocity and its fixed-point velocity words: a word of 11
// stands for a velocity of 11 x 97.0703125.
constexpr double kUnit = 97.0703125;
const thrust::Limits kLimits{{{{2000, -2000}, {2000, -2000}, {4000, -2000}}}};

// A ship at the origin that carries limits, so fly runs the DOS flight on it. The player's place
// is passed to fly in each test, which sets how far off the ship is.
NpcShip flier(State state = State::Hold) {
    NpcShip s = ship_in(state, Role::Pirate, {0, 0, 0});
    s.limits = kLimits;
    return s;
}

TEST(NpcFlight, RepositionDrawsAWaypointFromTheFirstWord) {
    struct Case {
        std::uint32_t a;
        Triple16 waypoint;
    };
    // The rows pin which bits feed which axis. The third number fits bits 9 to 18 of the word:
    // 0xC000 >> 9 = 96 and 0x4000 >> 9 = 32. The first is negative in the rows with bit 15 set.
    constexpr Case kCases[] = {
        {0xFFFFFFFF, {-1, 1023, 1023}},
        {0x0000C000, {-1024, 0, 96}},
        {0x00004000, {1023, 0, 32}},
    };
    for (const Case c : kCases) {
        NpcShip s = flier(State::Pass);
        s.attack_phase = 3;
        s.missile_rng = {c.a, 7};
        s.reposition();
        EXPECT_EQ(s.waypoint, c.waypoint) << c.a;
        EXPECT_EQ(s.state, State::Attack);
        EXPECT_EQ(s.attack_phase, 0);
        // The waypoint comes from the word as it stood, and the generator then moves on exactly
        // one step. A second step would change every later draw.
        RandomState once{c.a, 7};
        once.xor_step();
        EXPECT_EQ(s.missile_rng, once);
    }
}

TEST(NpcFlight, RetroFlameFromTheZThrustWord) {
    struct Case {
        std::int16_t z;
        std::uint8_t retro;
    };
    // Pairs of neighbouring values pin both thresholds: the strong flame starts at -4,905 and the
    // weak one at -2,725. Forward thrust shows none.
    constexpr Case kCases[] = {{-4905, 2}, {-4904, 1}, {-2725, 1}, {-2724, 0}, {4000, 0}};
    for (const Case c : kCases) {
        NpcShip s = flier();
        s.motion.thrust = {0, 0, c.z};  // no think this tick: the words stay
        s.fly({0, 0, 0}, kLimits, 0.02);
        EXPECT_EQ(s.retro, c.retro) << c.z;
    }
}

TEST(NpcFlight, VelocityPullTowardThePlayer) {
    struct Case {
        std::int32_t word;
        double dt;
        std::int32_t pull;  // against the same ship without the pull
    };
    constexpr Case kCases[] = {
        {1000000, 0.02, 3791},    // 1,000,000 x 994 x 8,192 / 2^31
        {-1000000, 0.02, -3792},  // the shift rounds down
        {100, 0.02, 0},           // a difference of exactly 100 is left alone
        {1000000, 1.0002, 0},     // 49,710 units: no pull
    };
    for (const Case c : kCases) {
        NpcShip s = flier();
        // A velocity of word x kUnit turns back into that word inside fly, so the table can speak
        // in fixed-point words.
        s.velocity = {c.word * kUnit, 0, 0};
        // The twin flies the same step with in_fudge unset. Comparing the two cancels whatever
        // else the step does to the velocity and leaves the pull alone.
        NpcShip twin = s;
        s.in_fudge = true;
        s.fly({0, 0, 0}, kLimits, c.dt);
        twin.fly({0, 0, 0}, kLimits, c.dt);
        EXPECT_EQ(s.motion.velocity[0], twin.motion.velocity[0] - c.pull) << c.word << " " << c.dt;
    }
}

TEST(NpcFlight, ZeroTicksChangeNothing) {
    NpcShip s = flier();
    // One tic short of the 49,710 that makes a ship think, so a step wrongly counted as one tic
    // would set off a think and show up in the comparison.
    s.think_tics = 49709;
    // Not a whole number of words (5,000 / 97.0703125 is about 51.5), so even an idle trip into
    // fixed point and back would alter it. The step must return before the carry.
    s.velocity = {5000, 0, 0};
    const NpcShip before = s;
    s.fly({0, 0, 0}, kLimits, 1.0 / 99401);
    EXPECT_EQ(s, before);
}

TEST(NpcFlight, ParallelAxesRebuildWithRightAlongX) {
    NpcShip s = flier();
    // Up now runs along the nose, so the two have no cross product to give a right axis. The
    // rebuild falls back on x.
    s.up = {0, 0, 1};
    s.fly({0, 0, 0}, kLimits, 0.02);
    // Orientation entries are fractions of 2^31, so 0x70000000 is 0.875. The bound leaves room for
    // a little turn within the step.
    EXPECT_GT(s.motion.orientation[0][0], 0x70000000);
    EXPECT_EQ(s.motion.orientation[0][1], 0);
    EXPECT_EQ(s.motion.orientation[0][2], 0);
}

TEST(NpcFlight, SteerAvoidMakesTheNextFlyThink) {
    NpcShip s = flier();
    s.avoid_timeout = 9;
    // The sum of -1 and 0.25 along z is -0.75, and it is brought to unit length before scaling.
    // Without that the goal would lie 3,000 out instead of 4,000.
    s.steer_avoid({0, 0, 1000}, 4000);
    // Away from the obstacle (-z) plus a quarter of the nose (+z): straight back, 4,000 out.
    EXPECT_EQ(s.avoid_goal, (Triple64{0, 0, -4000}));
    EXPECT_EQ(s.think_tics, 49710u);
    EXPECT_EQ(s.avoid_timeout, 0);
    s.fly({0, 0, 90000000}, kLimits, 0.02);
    // The count starts over at the think and holds only this step's tics. Left running, it would
    // read 50,704.
    EXPECT_EQ(s.think_tics, 994u);
    EXPECT_NE(s.motion.thrust, (Triple16{0, 0, 0}));
}

TEST(NpcFlight, AttackerBesideThePlayerIsPlacedWhenTheReachAllows) {
    NpcShip s = flier(State::Attack);
    s.hostile = true;
    s.think_tics = 49710;
    s.missile_rng = {0x0000C000, 7};
    // The first word is the w that the reach test subtracts, and the next three are the player's
    // velocity, which a placed ship takes over.
    s.player_words = {40, 11, 12, 13, 0, 0, 0};  // k = c - 10 - 40 - 2 stays below 5
    s.velocity = {3000, 0, 0};
    s.fly({0, 0, 30000}, kLimits, 0.02);
    EXPECT_TRUE(s.placed);
    EXPECT_EQ(s.waypoint, (Triple16{-1024, 0, 96}));
    // Waypoint units are 1,024 position units, measured from the player and not from the ship: z
    // is 30,000 + 98,304 = 128,304.
    EXPECT_EQ(s.position, (Triple64{-1024 * 1024, 0, 30000 + 96 * 1024}));
    EXPECT_EQ(s.motion.velocity, (Triple32{11, 12, 13}));
    // The floating velocity is written back from the words, so the 3,000 set above is gone and
    // both forms agree.
    EXPECT_EQ(s.velocity, (Vector{11 * kUnit, 12 * kUnit, 13 * kUnit}));
    EXPECT_EQ(s.for_timeout, 0);
    EXPECT_EQ(s.think_tics, 994u);
    EXPECT_EQ(s.motion.rate, (Triple16{0, 0, 0}));  // placed: no turn, no integration

    // With w 0 it is never placed.
    NpcShip t = flier(State::Attack);
    t.hostile = true;
    t.think_tics = 49710;
    t.fly({0, 0, 30000}, kLimits, 0.02);
    EXPECT_FALSE(t.placed);
    EXPECT_EQ(t.attack_phase, 1);  // close enough to start the run
}

TEST(NpcFlight, FarAttackerDrawsANewWaypoint) {
    NpcShip s = flier(State::Attack);
    s.hostile = true;
    // Already on its run, yet distance alone sends it back to phase 0 with a fresh waypoint, the
    // same one the reposition table gives for this word.
    s.attack_phase = 2;
    s.think_tics = 49710;
    s.missile_rng = {0xFFFFFFFF, 3};
    s.fly({0, 0, 100000000}, kLimits, 0.02);  // c of 11 or more
    EXPECT_EQ(s.attack_phase, 0);
    EXPECT_EQ(s.waypoint, (Triple16{-1, 1023, 1023}));
    EXPECT_FALSE(s.in_fudge);
}

// Reach is the stopping distance, 100 x 100 / (2 x 1) = 5,000, plus the ship's radius of 110 and
// the sphere's 50. The limit along the path is inclusive, so 5,160 counts, while the one across it
// is not: 160 to the side is clear. The reported radius is the sum of both, and of two equally
// near spheres the first in the list stays.
TEST(NpcFlight, ObstructionAlong) {
    const Vector ahead{0, 0, 1};
    struct Case {
        const char* name;
        std::vector<Sphere> spheres;
        std::optional<Obstruction> want;
    };
    // Speed 100 and braking 1: reach 5,000 plus the radii.
    const Case kCases[] = {
        {"none", {}, std::nullopt},
        {"at the position", {{{0, 0, 0}, 50}}, std::nullopt},
        {"behind", {{{0, 0, -100}, 50}}, std::nullopt},
        {"out of reach", {{{0, 0, 5161}, 50}}, std::nullopt},
        {"at the edge of reach", {{{0, 0, 5160}, 50}}, Obstruction{{0, 0, 5160}, 160}},
        {"beside the path", {{{160, 0, 100}, 50}}, std::nullopt},
        {"nearest wins", {{{0, 0, 900}, 50}, {{0, 0, 300}, 50}}, Obstruction{{0, 0, 300}, 160}},
        {"first of equals", {{{10, 0, 300}, 50}, {{-10, 0, 300}, 60}}, Obstruction{{10, 0, 300}, 160}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(obstruction_along({0, 0, 0}, ahead, 100, 1, 110, c.spheres), c.want) << c.name;
}

TEST(NpcFlight, FrameOfReferenceLeavesOutTheShipsOwnSlot) {
    NpcShip s = flier();
    s.slot = 25;
    s.position = {1500, 0, 0};
    // The second body is the ship itself, at distance 0. Were its slot not skipped, it would win
    // as the nearest and the ship would become its own parent.
    const frames::FrameBody bodies[] = {
        {.position = {1000, 0, 0}, .size_exponent = 0, .slot = 30, .parent = 0},
        {.position = {1500, 0, 0}, .size_exponent = 0, .slot = 25, .parent = 0},
    };
    EXPECT_EQ(s.update_frame_of_reference(bodies), 30);
    EXPECT_EQ(s.frame_parent, 30);
    // Position relative to the parent body: 1,500 - 1,000 = 500.
    EXPECT_EQ(s.frame_position, (Triple64{500, 0, 0}));
}

TEST(NpcFlight, VectorHelpers) {
    EXPECT_EQ(distance_between({0, 0, 0}, {3, 4, 0}), 5);
    // A zero vector has no direction, so x is returned instead of dividing by a length of 0.
    EXPECT_EQ(normalise({0, 0, 0}), (Vector{1, 0, 0}));
    EXPECT_EQ(normalise({0, 0, -2}), (Vector{0, 0, -1}));
}

}  // namespace
}  // namespace orv_core::npc
