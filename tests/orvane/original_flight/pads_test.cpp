#include "orvane/original_flight/original_flight.hpp"

#include "orv_core/world/objects.hpp"
#include "orvane/docking/port.hpp"
#include "orvane/flight/flight.hpp"
#include "support/player/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace orvane::original_flight {
namespace {

using input::WindowKey;
using orv_test::player::keys;
using orv_test::player::no_keys;

constexpr Matrix kIdentity{{{0x7FFFFFFF, 0, 0}, {0, 0x7FFFFFFF, 0}, {0, 0, 0x7FFFFFFF}}};
// A quarter turn about the y axis: the body's x axis along world -z.
constexpr Matrix kQuarter{{{0, 0, -0x7FFFFFFF}, {0, 0x7FFFFFFF, 0}, {0x7FFFFFFF, 0, 0}}};

const Triple64 kBody{3'000'000, 0, -7'000'000};
const Triple64 kShip{3'000'000, 0, -5'000'000};  // 2,000,000 above the body's centre

orv_core::frames::Body body_entry(std::uint32_t model, std::int64_t radius = 1'000'000) {
    orv_core::frames::Body b;
    b.orientation = kIdentity;
    b.radius_a = b.radius_b = radius;
    b.model = model;
    return b;
}

// The ship `height` above the body's centre along world +z, on a pad of the body itself or
// of a separate port.
OriginalFlight on_pad(bool separate_port = false, std::int64_t height = 2'000'000, std::int64_t radius = 1'000'000) {
    OriginalFlight s = OriginalFlight::from_flight(orv_test::player::system_record({0, 0, 0}, {0, 0, 0}), std::nullopt);
    s.player.motion.position = {kBody[0], kBody[1], kBody[2] + height};
    const Triple64 port = separate_port ? Triple64{3'000'000, 1'500'000, -7'000'000} : kBody;
    s.begin_pad_takeoff(body_entry(100, radius), kBody, body_entry(separate_port ? 101 : 100, radius), port, {});
    return s;
}

void expect_near(const Triple64& got, const Triple64& want, double slack, const char* label) {
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(static_cast<double>(got[i]), static_cast<double>(want[i]), slack) << label << " " << i;
}

TEST(PadTakeoff, Begin) {
    const OriginalFlight same = on_pad();
    ASSERT_TRUE(same.pad_bodies && same.pad_cache);
    const auto& t = *same.pad_bodies;
    EXPECT_EQ(t.frame_candidates[3], 0);  // the port is the landing body: no entry 3
    EXPECT_EQ(t.collision_candidates[2], 1);
    EXPECT_EQ(t.player_index, 1);
    EXPECT_EQ(same.player.motion.parent, 2);
    EXPECT_EQ(same.player.motion.switch_delay, 127);
    EXPECT_EQ(same.player.altitude, 0);
    EXPECT_EQ(same.player.motion.position, (Triple64{0, 0, 2'000'000}));
    // The ship's own absolute position, through the pad frame, not the table's origin.
    expect_near(same.absolute_position(), kShip, 4, "absolute");

    const OriginalFlight separate = on_pad(true);
    const auto& u = *separate.pad_bodies;
    EXPECT_EQ(u.frame_candidates[3], 1);
    EXPECT_EQ(u.bodies[3].parent, 2);
    EXPECT_EQ(u.bodies[3].rotating, 1);
}

TEST(PadTakeoff, CachedRotatingWordsAreUsedWhileTheLinearOnesMatch) {
    OriginalFlight s = on_pad();
    s.pad_cache->rotating.position[0] += 1000;
    expect_near(s.absolute_position(), {kShip[0] + 1000, kShip[1], kShip[2]}, 4, "cached");
    s.player.motion.position[1] += 1;  // no longer the cached linear words: converted anew
    expect_near(s.absolute_position(), {kShip[0], kShip[1] + 1, kShip[2]}, 4, "converted");
}

TEST(PadTakeoff, StepsMovesAndEnds) {
    // Near the surface (the sweep's distance, 150,000, stays below the 200,000 at which
    // the lift-off turns into the climb).
    OriginalFlight s = on_pad(false, 150'000, 100'000);
    // The body turns a quarter about y: the ship on its pad goes with it.
    s.move_pad_bodies(kBody, kQuarter);
    expect_near(s.absolute_position(), {kBody[0] + 150'000, 0, kBody[2]}, 8, "carried");

    s.player.mode = orv_core::player::kModeLiftOff;
    for (int i = 0; i < 5; ++i) {
        const auto contact = s.step_pad(no_keys(), nullptr, 0.02);
        ASSERT_TRUE(contact.ok()) << contact.error().text;
    }
    EXPECT_EQ(s.player.motion.rotating, 0);
    EXPECT_EQ(s.player.mode, orv_core::player::kModeLiftOff);
    EXPECT_GT(s.pad_cache->rotating.velocity[1], 50);  // lifting along the body's up axis

    // The record carries the take-off: its pad words and the moving words of its table,
    // which the pad's bodies take back (rebuilt as the take-off built its table).
    flight::Flight record = orv_test::player::system_record({0, 0, 0}, {0, 0, 0});
    s.apply(record);
    ASSERT_TRUE(record.resume.has_value());
    ASSERT_TRUE(record.resume->pad.has_value());
    EXPECT_EQ(record.resume->pad->cache, *s.pad_cache);
    EXPECT_EQ(record.resume->pad->step, s.pad_bodies->step);
    EXPECT_EQ(record.resume->pad->generation, s.pad_bodies->generation);
    EXPECT_FALSE(OriginalFlight::from_flight(record, std::nullopt).pad_bodies) << "the table needs its bodies";
    const auto take_back = [&](const flight::Flight& r) {
        OriginalFlight back = OriginalFlight::from_flight(r, std::nullopt);
        const bool taken = back.take_pad_resume(r, body_entry(100, 100'000), kBody, body_entry(100, 100'000), kBody, {},
                                                std::nullopt);
        return std::pair{taken, back};
    };
    const auto [taken, back] = take_back(record);
    ASSERT_TRUE(taken);
    EXPECT_EQ(back.pad_cache, s.pad_cache);
    EXPECT_TRUE(back.pad_bodies->bodies == s.pad_bodies->bodies);
    EXPECT_EQ(back.player.motion, s.player.motion);
    EXPECT_EQ(back.absolute_position(), s.absolute_position());
    // A record that no longer stands where its take-off puts the ship is not taken back.
    flight::Flight moved = record;
    moved.position[0] += 1;
    const auto [moved_taken, moved_back] = take_back(moved);
    EXPECT_FALSE(moved_taken);
    EXPECT_FALSE(moved_back.pad_bodies);

    const Triple64 before = s.absolute_position();
    s.end_pad_takeoff();
    EXPECT_FALSE(s.pad_bodies || s.pad_cache);
    EXPECT_EQ(s.player.motion.parent, 0);
    EXPECT_EQ(s.player.motion.switch_delay, 0);
    expect_near(s.player.motion.position, before, 4, "ended");
    EXPECT_GT(s.player.motion.velocity[1], 0);  // the lift, along the body's up axis (world +y)
}

TEST(PadTakeoff, TheFreeStepFindsTheShipWhereTheTakeoffLeftIt) {
    // A world's axes from the sine table: rows about the spin axis squared 0.999971.
    const double shortened = std::sqrt(0.999971) * 2147483648.0;
    const auto word = [&](double v) { return static_cast<std::int32_t>(std::lround(v * shortened)); };
    orv_core::frames::Body world = body_entry(100, 15'000'000);
    world.orientation = {{{word(0.6), 0, word(-0.8)}, {0, 0x7FFFFFFF, 0}, {word(0.8), 0, word(0.6)}}};

    OriginalFlight s = OriginalFlight::from_flight(orv_test::player::system_record({0, 0, 0}, {0, 0, 0}), std::nullopt);
    s.player.motion.position = {kBody[0] + 9'000'000, kBody[1], kBody[2] + 12'000'000};  // on the surface
    s.begin_pad_takeoff(world, kBody, world, kBody, {});
    ASSERT_TRUE(s.pad_cache);
    const Triple64 on_pad = s.pad_cache->rotating.position;
    s.end_pad_takeoff();
    // Into the world's rotating frame as the free step near the surface goes (without the
    // hand-off's correction some 400 units nearer the centre).
    s.begin_pad_takeoff(world, kBody, world, kBody, {});
    ASSERT_TRUE(s.pad_cache);
    expect_near(s.pad_cache->rotating.position, on_pad, 4, "rotating");
}

TEST(PadTakeoff, WithoutATakeoff) {
    OriginalFlight s = OriginalFlight::from_flight(orv_test::player::system_record({1, 2, 3}, {0, 0, 0}), std::nullopt);
    const Triple64 position = s.player.motion.position;
    s.move_pad_bodies(kBody, kQuarter);
    EXPECT_EQ(s.player.motion.position, position);
    const auto r = s.step_pad(no_keys(), nullptr, 0.02);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text, "No pad takeoff world to step.");
    EXPECT_EQ(s.keys.clock, 20u);  // what prepare did stays done
    s.end_pad_takeoff();
    EXPECT_EQ(s.player.motion.position, position);
}

TEST(PadTakeoff, TeleportMovesThePadFrame) {
    OriginalFlight s = on_pad();
    const Triple64 relative = s.player.motion.position;
    s.teleport({0, 0, 0});
    EXPECT_EQ(s.player.motion.position, relative);
    expect_near(s.pad_bodies->bodies[2].position, {0, 0, -2'000'000}, 4, "pad frame");
    expect_near(s.absolute_position(), {0, 0, 0}, 4, "ship");
}

TEST(Landed, PoseAndPin) {
    OriginalFlight s = OriginalFlight::from_flight(orv_test::player::system_record({0, 0, 0}, {0, 0, 0}), std::nullopt);
    s.player.motion.position = kShip;
    s.player.motion.velocity = {5, 5, 5};
    s.player.set_speed = 100;
    const BodyPose pose = s.pose_in_body(kBody, kIdentity);
    EXPECT_NEAR(pose.position[2], 2'000'000, 2);
    EXPECT_NEAR(pose.rows[2][2], 1, 1e-9);

    s.pin_to_body(pose, kBody, kQuarter);
    expect_near(s.player.motion.position, {kBody[0] + 2'000'000, 0, kBody[2]}, 4, "pinned");
    EXPECT_EQ(s.player.motion.velocity, Triple32{});
    EXPECT_EQ(s.player.set_speed, 0);
    EXPECT_NEAR(s.player.motion.orientation[2][0], 2147483647, 4);  // the nose turned with the body
}

TEST(Landed, OnlyTurretsAim) {
    struct Case { std::uint8_t view; bool aims; };
    constexpr Case kCases[] = {{4, false}, {2, true}};
    for (const Case& c : kCases) {
        OriginalFlight s = on_pad();
        s.player.view = c.view;
        s.player.motion.gun_mounts = 4;
        s.player.altitude = 55;
        input::OriginalKeyState held = keys({WindowKey::Enter, WindowKey::Comma});
        held.mouse_steering = true;
        held.mouse_position = 9;
        EXPECT_EQ(s.step_landed(held, 46, 0.02), 896u);  // whole granules of the first 994 units
        EXPECT_EQ(s.player.mode, 46);
        EXPECT_EQ(s.player.set_speed, 0);
        EXPECT_EQ(s.player.altitude, 0);
        EXPECT_EQ(s.player.motion.rate, Triple16{});
        EXPECT_EQ(s.player.turret[0] != 0, c.aims) << int{c.view};
    }
}

TEST(Landed, SettleOnAPad) {
    OriginalFlight s = OriginalFlight::from_flight(orv_test::player::system_record({0, 0, 0}, {0, 0, 1}), std::nullopt);
    s.guidance = Guidance{};
    s.gear_down = false;
    s.gear_word = 3;
    s.player.motion.cap = {1, 1, 1};
    s.player.motion.fraction = {1, 1, 1};
    s.settle_autopilot_pad({7, 8, 9}, kQuarter);
    EXPECT_EQ(s.player.motion.position, (Triple64{7, 8, 9}));
    EXPECT_EQ(s.player.motion.orientation, kQuarter);
    EXPECT_EQ(s.player.motion.velocity, Triple32{});
    EXPECT_EQ(s.player.motion.cap, Triple32{});
    EXPECT_EQ(s.player.motion.fraction, (std::array<std::uint16_t, 3>{}));
    EXPECT_EQ(s.player.mode, kModeSettled);
    EXPECT_FALSE(s.guidance.has_value());
    EXPECT_TRUE(s.gear_down);
    EXPECT_EQ(s.gear_word, 65535);
}

TEST(Docking, PortPoint) {
    struct Case { docking::Port port; double scale; Triple64 want; };
    const Case kCases[] = {
        {{{10, 20, 30}, {1.5, -1.5, 0.25}, 0, 0}, 2, {13, 17, 31}},
        {{{10, 20, 30}, {0.25, -0.25, 0}, 0, 0}, 2, {11, 19, 30}},  // halves away from zero
        {{{std::numeric_limits<std::int64_t>::max(), 0, 0}, {1, 1e300, std::nan("")}, 0, 0}, 1,
         {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), 0}},
    };
    for (const Case& c : kCases) EXPECT_EQ(c.port.point(c.scale), c.want);
}

}  // namespace
}  // namespace orvane::original_flight
