/*
 * Checks the player's per-frame control code against exact integer results: key hold counts become
 * turn rates and a set speed, these feed a clamped thrust request, and the step turns thrust into
 * velocity. Each Player starts from ship(), has a few public fields changed, and is read back
 * after the call, so many expected numbers rest on its frame time of 994. Repeated calls on one
 * Player stand for successive frames and carry state such as flags, set_speed and mouse_previous
 * along. The later tests add a frames::Bodies table for parents, contacts and frame checks.
 */
#include "orv_core/player/player.hpp"

#include "orv_core/world/frames.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace orv_core::player {
namespace {

using physics::Triple32;

// 0x7FFFFFFF is the largest 1.31 value, just under 1. A small positive number multiplied by it and
// rounded down loses 1 (999 gives 998), while a negative one keeps its value (-301 stays -301).
// EnginesOffRequest counts on both.
constexpr physics::Matrix kIdentity{{{0x7FFFFFFF, 0, 0}, {0, 0x7FFFFFFF, 0}, {0, 0, 0x7FFFFFFF}}};

// Packs one axis of thrust_range: the maximum in the low 16 bits, the minimum in the high 16.
// Going through uint16_t keeps a negative bound inside its own half, so range(4905, -4905) is
// 0xECD71329.
constexpr std::uint32_t range(std::int16_t maximum, std::int16_t minimum) {
    return std::uint32_t{static_cast<std::uint16_t>(maximum)} | (std::uint32_t{static_cast<std::uint16_t>(minimum)} << 16);
}

// Baseline for the tests below. Changing the frame time of 994 changes nearly every expected step.
// The z range 0xECD73FDE reads as maximum 0x3FDE = 16350 and minimum 0xECD7 = -4905, which is
// where the full-speed thrust of 16350 comes from.
Player ship() {
    Player p;
    p.motion.orientation = kIdentity;
    p.motion.model = 20;
    p.motion.craft = 1;
    p.motion.drift = 60;
    p.controls_enabled = 1;
    p.real_frame_time = 994;
    p.frame_time = 994;
    p.thrust_range = {range(4905, -4905), range(4905, -4905), 0xECD73FDEu};
    return p;
}

// The results fit (n + 2) x frame >> 6 with n held at 70: 3 x 994 >> 6 = 46, 71 x 994 >> 6 = 1102,
// 72 x 994 >> 6 = 1118. A count of 0 gives 0 and not the 31 that the formula would yield.
TEST(PlayerControl, KeyRamp) {
    struct Case { std::uint32_t n, frame, want; };
    constexpr Case kCases[] = {
        {0, 994, 0}, {1, 994, 46}, {69, 994, 1102}, {70, 994, 1118}, {500, 994, 1118}, {1, 0, 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(key_ramp(c.n, c.frame), c.want) << c.n;
}

TEST(PlayerControl, SpeedStepFollowsTheLowByteOfTheHoldCount) {
    // From set speed 0 the base step is 1; from 17 ticks on (in the low 8 bits) it grows
    // with the hold count, so holds of 256..272 step at the base rate again.
    struct Case { std::int32_t from; std::uint32_t hold; std::int32_t want; };
    // The low byte only picks the branch; the whole count is multiplied. So 273, with low byte 17,
    // gives a step of 17 and 17 x 994 >> 6 = 264. The last row has 3,647 left to the 32-bit
    // maximum, far less than the 508,912 step of the row before it, so the sum has to stop at the
    // limit.
    constexpr Case kCases[] = {
        {0, 16, 15},                  // 1 x 994 >> 6
        {0, 17, 15},                  // 17 x 1 >> 4 = 1
        {0, 160, 155},                // 10
        {0, 256, 15}, {0, 272, 15},   // low byte 0 and 16
        {0, 273, 264},                // 273 x 1 >> 4 = 17
        {4096, 1, 4096 + 46},         // base 3: 3 x 994 >> 6
        {1 << 27, 1, (1 << 27) + 508'912},  // base 0x7FFF
        {2'147'480'000, 1, 2'147'483'647},  // capped
    };
    for (const Case& c : kCases) {
        Player p = ship();
        p.set_speed = c.from;
        p.key_hold = c.hold;
        p.update_set_speed({{}, 0, true, false});
        EXPECT_EQ(p.set_speed, c.want) << c.from << " " << c.hold;
    }
}

// One Player runs through the whole sequence, so the order of the calls matters: kBraking set by
// one call decides what the next one does with the same key.
TEST(PlayerControl, SpeedDownBrakesToZeroThenReverses) {
    Player p = ship();
    p.set_speed = 20;
    const SteerKeys down{{}, 0, false, true};
    p.update_set_speed(down);  // 20 - 15
    EXPECT_EQ(p.set_speed, 5);
    // 5 - 15 would pass zero, so the speed stops at 0 and kBraking is set. The flag holds off
    // reverse until a call without the key clears it.
    p.update_set_speed(down);
    EXPECT_EQ(p.set_speed, 0);
    EXPECT_EQ(p.flags & kBraking, kBraking);
    p.update_set_speed(down);  // still the press that braked: no reverse
    EXPECT_EQ(p.set_speed, 0);
    p.update_set_speed({});    // released
    EXPECT_EQ(p.flags & kBraking, 0);
    p.update_set_speed(down);
    EXPECT_EQ(p.set_speed, -3);  // 994 >> 8 a frame
    p.update_set_speed(down);
    EXPECT_EQ(p.set_speed, -6);

    // Speed-up while reversing: exactly 0 in one frame, speed-down not looked at.
    p.update_set_speed({{}, 0, true, true});
    EXPECT_EQ(p.set_speed, 0);

    // Only 1 above the lowest value, a reverse step of 3 would overflow, so the speed must stop at
    // the minimum.
    p.set_speed = std::numeric_limits<std::int32_t>::min() + 1;
    p.update_set_speed(down);
    EXPECT_EQ(p.set_speed, std::numeric_limits<std::int32_t>::min());
}

// The two switches reach differently far: kEnginesOff blocks only the set speed, while
// controls_enabled = 0 also stops the steering that update_set_speed runs. The hold count of 100
// lies past the ramp's end, hence a rate of 1118.
TEST(PlayerControl, EnginesOffAndDisabledControls) {
    Player off = ship();
    off.flags = kEnginesOff;
    off.update_set_speed({{100, 0, 0, 0, 0, 0}, 0, true, false});
    EXPECT_EQ(off.set_speed, 0);
    EXPECT_EQ(off.motion.rate[0], -1118);  // the steering still runs

    Player disabled = ship();
    disabled.controls_enabled = 0;
    disabled.update_set_speed({{100, 0, 0, 0, 0, 0}, 0, true, false});
    EXPECT_EQ(disabled.set_speed, 0);
    EXPECT_EQ(disabled.motion.rate[0], 0);
}

TEST(PlayerControl, Steering) {
    // Keys: pitch = -r0 + r1, yaw = r2 - r3 (subtracted from rate 2), roll = r4 - r5.
    Player p = ship();
    // Counts of 1 ramp to 46 and 70 to 1118. Rate 0 takes the pitch, rate 1 the roll and rate 2
    // the yaw with its sign turned, which gives -46, -1118 and -46.
    p.steer({{1, 0, 1, 0, 0, 70}, 0, false, false});
    EXPECT_EQ(p.motion.rate, (physics::Triple16{-46, -1118, -46}));

    // The mouse: the word difference x 64, reversed per axis.
    Player m = ship();
    // The packed mouse word holds x in the low half and y in the high half. x moves by 3, giving
    // 192 in rate 2, and y by 2, giving 128 in rate 0. The new word must be stored as
    // mouse_previous, or the same movement would count again next frame.
    m.mouse_previous = (10u << 16) | 100u;
    m.mouse_x_reversed = true;
    m.steer({{}, (12u << 16) | 103u, false, false});
    EXPECT_EQ(m.motion.rate, (physics::Triple16{128, 0, 192}));
    EXPECT_EQ(m.mouse_previous, (12u << 16) | 103u);

    // The rate words saturate.
    Player s = ship();
    // 32700 + 1118 and -32700 - 1118 both leave the 16-bit range and would change sign if they
    // wrapped.
    s.motion.rate = {32700, -32700, 0};
    s.steer({{0, 70, 0, 0, 0, 70}, 0, false, false});
    EXPECT_EQ(s.motion.rate, (physics::Triple16{32767, -32768, 0}));
}

// In views 2 (top turret) and 3 (bottom turret) the same keys move the turret and leave the ship's
// rates at zero, even with a roll key held. Negative elevation belongs to the top turret, positive
// to the bottom one.
TEST(PlayerControl, TurretSteering) {
    struct Case {
        const char* label;
        std::uint8_t view;
        std::int8_t gun_mounts;
        std::int16_t elevation;
        std::uint32_t pitch_plus;  // hold count of the pitch-plus key
        std::uint8_t want_view;
        std::int16_t want_elevation;
    };
    // A pitch-plus count of 1 adds 46: -20 becomes 26, which crosses the horizon. With 4 gun
    // mounts the view switches to 3 and keeps 26; with 3 it is held at -1. In the last row 16370 +
    // 1118 is cut to 16383.
    const Case kCases[] = {
        {"no bottom turret: 0 or above stays -1", 2, 3, -20, 1, 2, -1},
        {"below the horizon stays top", 2, 3, -200, 1, 2, -154},
        {"top limit", 2, 3, -16380, 0, 2, -16380},
        {"a bottom turret takes over", 2, 4, -20, 1, 3, 26},
        {"bottom limit", 3, 4, 16370, 70, 3, 16383},
    };
    for (const Case& c : kCases) {
        Player p = ship();
        p.view = c.view;
        p.motion.gun_mounts = c.gun_mounts;
        p.turret = {100, c.elevation};
        p.steer({{0, c.pitch_plus, 1, 0, 1, 0}, 0, false, false});
        EXPECT_EQ(p.view, c.want_view) << c.label;
        EXPECT_EQ(p.turret[1], c.want_elevation) << c.label;
        EXPECT_EQ(p.turret[0], 54) << c.label;            // azimuth less the yaw
        EXPECT_EQ(p.motion.rate, physics::Triple16{}) << c.label;
    }
    // Pulled below -16383 it stops there.
    Player p = ship();
    // The ramp takes off 1118, so -16380 would become -17498.
    p.view = 2;
    p.turret = {0, -16380};
    p.steer({{70, 0, 0, 0, 0, 0}, 0, false, false});
    EXPECT_EQ(p.turret[1], -16383);
}

TEST(PlayerControl, ThrustRequestClampsMaximumThenMinimum) {
    struct Case {
        const char* label;
        std::uint8_t mode, flags;
        std::int32_t set_speed;
        std::uint32_t y_range;
        physics::Triple16 want;
    };
    // The order of the two clamps shows only when the range is crossed: with maximum 1000 and
    // minimum 3000, the lift of 3270 is first cut to 1000 and then raised to 3000.
    const Case kCases[] = {
        {"full speed ahead: z at its maximum", 0, 0, 1'000'000, range(4905, -4905), {0, 0, 16350}},
        {"lift-off", kModeLiftOff, 0, 0, range(4905, -4905), {0, 3270, 0}},
        {"lift-off clamped by the y range", kModeLiftOff, 0, 0, range(2000, -4905), {0, 2000, 0}},
        {"crossed range: the minimum wins", kModeLiftOff, 0, 0, range(1000, 3000), {0, 3000, 0}},
        {"engines off without keys", 0, kEnginesOff, 1'000'000, range(4905, -4905), {0, 0, 0}},
    };
    for (const Case& c : kCases) {
        Player p = ship();
        p.mode = c.mode;
        p.flags = c.flags;
        p.set_speed = c.set_speed;
        p.thrust_range[1] = c.y_range;
        ASSERT_TRUE(p.orient_and_thrust(kNoThrusterKeys).ok()) << c.label;
        EXPECT_EQ(p.motion.thrust, c.want) << c.label;
    }
}

TEST(PlayerControl, EnginesOffRequest) {
    struct Case {
        const char* label;
        bool combat;
        Triple32 velocity;
        ThrusterKeys keys;
        Triple32 want;
    };
    // Outside the dead band the request is -4 times the remaining speed: 1000 - 1 rounds to 998
    // and gives -3992, and -301 gives 1204. A pressed key replaces the damping on its own axis
    // only, so x keeps -3992 while y goes to -32767.
    const Case kCases[] = {
        // Less the target's (1, 1, 1); the 1.31 products of the rows of 0x7FFFFFFF round down.
        {"damping outside the dead band", true, {1000, -300, 5}, 0, {-3992, 1204, 0}},
        {"256 is inside the dead band", true, {258, 1, 0}, 0, {0, 0, 0}},
        {"257 is outside", true, {259, 1, 0}, 0, {-1028, 0, 0}},
        {"no damping without combat", false, {1000, -300, 5}, 0, {0, 0, 0}},
        {"flags 0 and 1: the later wins", false, {}, 0b11, {0, 0, -32767}},
        {"flag 2 after 1", false, {}, 0b110, {0, 0, 32767}},
        {"up and down: down wins", true, {1000, -300, 5}, 0b1010000, {-3992, -32767, 0}},
        {"x both ways: -x wins", false, {}, 0b1100000000, {-32767, 0, 0}},
    };
    for (const Case& c : kCases) {
        Player p = ship();
        p.combat = c.combat;
        p.combat_velocity = {1, 1, 1};
        p.motion.velocity = c.velocity;
        EXPECT_EQ(p.engines_off_request(c.keys), c.want) << c.label;
    }
}

// Lift-off ends once the altitude passes 200,000 or a set speed is given; exactly 200,000 still
// counts as lift-off. The velocity check works out as 0x7FFF x 124 >> 15 = 123, then 3,270 x 123 x
// 2 >> 16 = 12.
TEST(PlayerControl, LiftOffTurnsIntoTheClimb) {
    struct Case { std::int32_t altitude, set_speed; std::uint8_t want; };
    constexpr Case kCases[] = {{200'000, 0, kModeLiftOff}, {200'001, 0, kModeClimb}, {0, 1, kModeClimb}};
    for (const Case& c : kCases) {
        Player p = ship();
        p.mode = kModeLiftOff;
        p.altitude = c.altitude;
        p.set_speed = c.set_speed;
        frames::Bodies table;
        ASSERT_TRUE(p.step_in(kNoThrusterKeys, 994, table, 1).ok());
        EXPECT_EQ(p.mode, c.want) << c.altitude << " " << c.set_speed;
        // While it lasts the lift of 3,270 climbs: 3,270 x (0x7FFF x 124 >> 15) x 2 >> 16.
        if (c.want == kModeLiftOff) { EXPECT_EQ(p.motion.velocity[1], 12); }
    }
}

TEST(PlayerControl, Failures) {
    Player parented = ship();
    // step() has no table to look a parent up in, so it must report an error once a parent is set.
    parented.motion.parent = 3;
    const Result<void> free = parented.step(kNoThrusterKeys, 994);
    ASSERT_FALSE(free.ok());
    EXPECT_EQ(free.error().text, "A parent frame needs a world: use orient_and_thrust_in.");

    // A saved parent byte past the table steps without a pull and keeps its frame until the
    // frame check, which finds none for it.
    frames::Bodies empty_world;
    Player stray = ship();
    stray.motion.parent = 200;
    stray.reference_counter = 5;
    ASSERT_TRUE(stray.orient_and_thrust_in(kNoThrusterKeys, empty_world, 1).ok());
    EXPECT_EQ(stray.motion.parent, 200);
    stray.reference_counter = 0;
    EXPECT_FALSE(stray.orient_and_thrust_in(kNoThrusterKeys, empty_world, 1).ok());

    // A station without the starport flag refuses the ship's frame check.
    frames::Bodies table;
    frames::Body& station = table.bodies[2];
    station.slot = 2;
    station.object_type = 1;
    station.position = {100, 0, 0};
    table.frame_candidates[2] = 1;
    Player p = ship();
    // A counter of 0 makes the frame check due in this call. The counter has already moved on to
    // -1 when the check refuses, so a failed call still leaves its mark on the Player.
    p.reference_counter = 0;
    const Result<void> refused = p.orient_and_thrust_in(kNoThrusterKeys, table, 1);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, "A station's velocity is not ported.");
    EXPECT_EQ(p.reference_counter, -1);

    // A touch of the parent without the models' records.
    frames::Bodies world;
    frames::Body& planet = world.bodies[2];
    planet.slot = 2;
    planet.radius_a = planet.radius_b = 1'000'000;
    Player landed = ship();
    landed.motion.parent = 2;
    // Ten units from the centre of a body with radius 1,000,000 is a sure touch, and a touch needs
    // the model records that the null argument withholds.
    landed.motion.position = {0, 0, 10};
    const auto scan = landed.scan(world, 1, nullptr);
    ASSERT_FALSE(scan.ok());
    EXPECT_EQ(scan.error().text, "The collision scan needs the models' records for this touch.");
}

TEST(PlayerControl, ScanKeepsTheContactWords) {
    // A near miss of the parent: the distance becomes the altitude; far away there is none.
    struct Case { std::int64_t z; std::int32_t want_altitude; std::uint8_t want_flags; };
    // The altitude is the distance to the parent's centre, with the radius of 1000 not taken off:
    // z = 1500 gives about 1500. The tolerance of 2 below allows for rounding in the distance.
    constexpr Case kCases[] = {{1500, 1500, 2}, {50'000'000'000, kNoAltitude, 0}};
    for (const Case& c : kCases) {
        frames::Bodies world;
        frames::Body& planet = world.bodies[2];
        planet.slot = 2;
        planet.radius_a = planet.radius_b = 1000;
        Player p = ship();
        p.motion.parent = 2;
        p.motion.position = {0, 0, c.z};
        const auto contact = p.scan(world, 1, nullptr);
        ASSERT_TRUE(contact.ok());
        EXPECT_NEAR(p.altitude, c.want_altitude, 2) << c.z;
        EXPECT_EQ(p.contact_flags, c.want_flags) << c.z;
        // The scan also writes the frame time into the shared table, even when nothing is near.
        EXPECT_EQ(world.step, 994);
    }
}

TEST(PlayerControl, WingsLevelledBelow40000000) {
    struct Case { std::int32_t altitude; std::int16_t want; };
    // -((0x7FFF x 4,096) >> 18)
    constexpr Case kCases[] = {{40'000'000, -511}, {40'000'001, 0}};
    for (const Case& c : kCases) {
        Player p = ship();
        p.altitude = c.altitude;
        p.gravity_vector = {4096, 0, 0};  // no parent: gravity leaves it
        frames::Bodies table;
        ASSERT_TRUE(p.orient_and_thrust_in(kNoThrusterKeys, table, 1).ok());
        EXPECT_EQ(p.motion.rate[1], c.want) << c.altitude;
        EXPECT_EQ(p.motion.autopilot[1], c.want) << c.altitude;
    }
}

}  // namespace
}  // namespace orv_core::player
