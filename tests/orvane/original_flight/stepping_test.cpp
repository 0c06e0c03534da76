#include "orvane/original_flight/original_flight.hpp"

#include "orv_core/world/collision.hpp"
#include "orv_core/world/landing.hpp"
#include "orv_core/world/objects.hpp"
#include "orvane/actions/ship_position.hpp"
#include "orvane/flight/flight.hpp"
#include "support/player/landing_world.hpp"
#include "support/player/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <optional>
#include <vector>

namespace orvane::original_flight {
namespace {

using flight::Flight;
using input::WindowKey;
using orv_test::player::keys;
using orv_test::player::no_keys;

constexpr Matrix kIdentity{{{0x7FFFFFFF, 0, 0}, {0, 0x7FFFFFFF, 0}, {0, 0, 0x7FFFFFFF}}};

OriginalFlight at(const Triple64& position, const Triple32& velocity = {}) {
    OriginalFlight s = OriginalFlight::from_flight(orv_test::player::system_record({0, 0, 0}, {0, 0, 0}), std::nullopt);
    s.player.motion.position = position;
    s.player.motion.velocity = velocity;
    return s;
}

TEST(FlightStep, FrameTimes) {
    // A frame steps by whole granules of its time: 128 game-clock units, 256 real ones.
    struct Case { double seconds; std::uint32_t rate; std::uint64_t want_clock; std::uint32_t want_time, want_real; };
    constexpr Case kCases[] = {
        {0.02, 994, 20'000, 896, 768},     // 994 = 7.8 granules, 3.9 real ones
        {0.35, 994, 100'000, 4864, 4864},  // at most 0.1 s
        {-1, 994, 0, 0, 0},
        {0.02, 9942, 20'000, 9856, 768},
    };
    for (const Case& c : kCases) {
        OriginalFlight s = at({});
        s.time_rate = c.rate;
        EXPECT_EQ(s.prepare(no_keys(), c.seconds), c.want_time) << c.seconds;
        EXPECT_EQ(s.clock_us, c.want_clock) << c.seconds;
        EXPECT_EQ(s.player.real_frame_time, c.want_real) << c.seconds;
    }
    // Remainders below a millisecond gather in the clock and make a millisecond later; the
    // time below a granule is carried to the next frame.
    OriginalFlight s = at({});
    EXPECT_EQ(s.prepare(no_keys(), 0.0205), 896u);   // 20 ms of 20.5: 994 units
    EXPECT_EQ(s.prepare(no_keys(), 0.0205), 1024u);  // 21 ms: 1,043.7 and 98 carried
    EXPECT_EQ(s.prepare(no_keys(), 0.0205), 1024u);
    EXPECT_EQ(s.keys.clock, 61u);

    // Over a second of frames of any length the flight steps by all of the second's time
    // but the last granule's part, in game-clock and real units alike.
    struct Frames { double seconds; int count; std::uint32_t rate; };
    constexpr Frames kFrames[] = {{0.005, 200, 994}, {0.016, 63, 994}, {0.02, 50, 994}, {0.005, 200, 9942}};
    for (const Frames& f : kFrames) {
        OriginalFlight t = at({});
        t.time_rate = f.rate;
        std::uint64_t time = 0, real = 0;
        for (int i = 0; i < f.count; ++i) {
            time += t.prepare(no_keys(), f.seconds);
            real += t.player.real_frame_time;
            ASSERT_EQ(t.player.frame_time % 128, 0u) << f.seconds;
        }
        const std::uint64_t ms = t.clock_us / 1000;
        EXPECT_EQ(time, ms * f.rate / 20 / 128 * 128) << f.seconds << " s frames";
        EXPECT_EQ(real, ms * 994 / 20 / 256 * 256) << f.seconds << " s frames";
        // The carries go into the save and come back, each below its granule.
        Flight record;
        t.write(record);
        ASSERT_TRUE(record.resume);
        EXPECT_EQ(record.resume->time_carry, t.time_carry);
        EXPECT_EQ(record.resume->real_carry, t.real_carry);
        record.resume->time_carry += 20 * 128;
        const OriginalFlight back = OriginalFlight::from_flight(record, std::nullopt);
        EXPECT_EQ(back.time_carry, t.time_carry);
        EXPECT_EQ(back.real_carry, t.real_carry);
    }
}

TEST(FlightStep, KeysAndMouse) {
    OriginalFlight s = at({});
    for (int i = 0; i < 3; ++i) s.prepare(keys({WindowKey::Enter, WindowKey::Z}), 0.02);
    // 15 a frame over many: the frames' real time comes in whole granules (768, 1,024, 1,024).
    EXPECT_EQ(s.player.set_speed, 12 + 16 + 16);
    // Pitch-minus: 1 when pressed, then the ticks at 0, 20, 40 and 60 ms.
    EXPECT_EQ(s.steering_keys.held[0], 5u);
    EXPECT_LT(s.player.motion.rate[0], 0);
    EXPECT_EQ(s.player.key_hold, 5u);  // the scan-code keyboard's current key

    // The pointer steers in the classic scheme: the option word's low byte is 1 while
    // left-right is not reversed, and the ship takes it as is.
    input::OriginalKeyState pointer = no_keys();
    pointer.mouse_steering = true;
    pointer.mouse_position = (3u << 16) | 2u;
    pointer.mouse_options = 0x0001;
    OriginalFlight m = at({});
    m.prepare(pointer, 0.02);
    EXPECT_TRUE(m.player.mouse_x_reversed);
    EXPECT_FALSE(m.player.mouse_y_reversed);
    EXPECT_EQ(m.player.mouse_previous, pointer.mouse_position);
    EXPECT_EQ(m.player.motion.rate[0], 3 * 64);   // pitch from y
    EXPECT_EQ(m.player.motion.rate[2], 2 * 64);   // yaw from x, reversed, then subtracted
    m.prepare(no_keys(), 0.02);
    EXPECT_EQ(m.player.mouse_previous, 0u);
    EXPECT_FALSE(m.player.mouse_x_reversed);
}

TEST(FlightStep, PitchKeysOfTheTwoSchemes) {
    // The DOS engine's first pitch bit raises the nose toward the ship's up row (row 1); the
    // modern Up and the classic Z both set it, so the classic A, named pitch up, lowers the
    // nose as the modern Down does.
    struct Case {
        bool classic;
        WindowKey key;
        int nose_up;  // +1: the nose turns toward row 1
    };
    const Case kCases[] = {
        {false, WindowKey::Up, 1}, {false, WindowKey::Down, -1}, {true, WindowKey::Z, 1}, {true, WindowKey::A, -1}};
    for (const Case& c : kCases) {
        OriginalFlight s = at({});
        s.player.motion.orientation = kIdentity;
        const std::vector<WindowKey> held{c.key};
        const auto input = input::original_keys(c.classic, input::SteerMode::Forward, held, 0, 0, false, {});
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(s.step(input, 0.02).ok());
        const std::int32_t nose_y = s.player.motion.orientation[2][1];
        EXPECT_GT(c.nose_up * nose_y, 0x08000000) << (c.classic ? "classic " : "modern ") << static_cast<int>(c.key);
    }
}

TEST(FlightStep, GuidanceTakesTheControls) {
    OriginalFlight s = at({});
    s.guidance = Guidance{{0, 0, 5000}, {0, 0, 1000}, {0, 0, 0}};
    s.player.mode = kModeAutopilot;
    const auto up = keys({WindowKey::Enter, WindowKey::Z});
    ASSERT_TRUE(s.step(up, 0.02).ok());
    EXPECT_EQ(s.player.set_speed, 0);
    EXPECT_EQ(s.player.motion.rate[0], 0);
    EXPECT_EQ(s.keys.clock, 20u);           // the keyboards still run
    EXPECT_EQ(s.steering_keys.held[0], 3u);
    EXPECT_EQ(s.player.motion.cap, (Triple32{0, 0, 5000}));
    EXPECT_GT(s.player.motion.velocity[2], 0);

    // Ending guidance in mode 2 takes the speed as the set speed; in mode 0 it does not.
    const std::int32_t speed = s.player.motion.velocity[2];
    EXPECT_TRUE(s.clear_guidance());
    EXPECT_EQ(s.player.set_speed, speed);
    EXPECT_EQ(s.player.mode, kModeNormal);
    EXPECT_FALSE(s.clear_guidance());
    s.guidance = Guidance{};
    s.player.set_speed = 5;
    EXPECT_TRUE(s.clear_guidance());
    EXPECT_EQ(s.player.set_speed, 5);

    // The autopilot's words: a target straight ahead turns nothing.
    const OriginalFlight still = at({0, 0, 0});
    const Guidance ahead = guidance(still, {0, 0, 1'000'000}, {}, 2);
    EXPECT_EQ(ahead.autopilot, (Triple16{0, 0, 0}));
    EXPECT_GT(ahead.thrust[2], 0);
    const Guidance behind = body_guidance(still, {0, 0, -1'000'000'000}, {}, 100'000'000);
    EXPECT_EQ(behind.autopilot, (Triple16{0x4000, 0, 0x4000}));
}

TEST(FlightStep, Placement) {
    OriginalFlight s = at({5, 6, 7}, {1, 2, 3});
    s.player.set_speed = 9;
    s.teleport({100, 200, 300});
    EXPECT_EQ(s.player.motion.position, (Triple64{100, 200, 300}));
    EXPECT_EQ(s.player.motion.velocity, Triple32{});
    EXPECT_EQ(s.player.set_speed, 0);

    s.player.motion.velocity = {1, 2, 3};
    s.shift({1, 1, 1});
    EXPECT_EQ(s.player.motion.position, (Triple64{1, 1, 1}));
    EXPECT_EQ(s.player.motion.velocity, (Triple32{1, 2, 3}));

    s.player.motion.rate = {1, 1, 1};
    s.player.motion.thrust = {1, 1, 1};
    const Matrix turned{{{0, 0, 1 << 30}, {0, 1 << 30, 0}, {1 << 30, 0, 0}}};
    s.place({0, 0, 0}, turned);
    EXPECT_EQ(s.player.motion.orientation, turned);
    EXPECT_EQ(s.player.motion.rate, Triple16{});
    EXPECT_EQ(s.player.motion.thrust, Triple16{});

    // Facing: nothing for a target less than a unit away; straight up takes x as reference.
    s.face({0, 0, 0});
    EXPECT_EQ(s.player.motion.orientation, turned);
    s.face({0, 1000, 0});
    EXPECT_EQ(s.player.motion.orientation,
              (Matrix{{{0, 0, 2147483647}, {2147483647, 0, 0}, {0, 2147483647, 0}}}));
    s.face({0, 0, 1000});
    EXPECT_EQ(s.player.motion.orientation, (Matrix{{{2147483647, 0, 0}, {0, 2147483647, 0}, {0, 0, 2147483647}}}));

    s.align_to({{{0.5, 0, 0}, {0, -1, 0}, {0, 0, 2}}});
    EXPECT_EQ(s.player.motion.orientation, (Matrix{{{1073741823, 0, 0}, {0, -2147483647, 0}, {0, 0, 2147483647}}}));

    EXPECT_EQ(orvane::axes_looking_at({1, 1, 1}, {1, 1, 5}), (FloatMatrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    const FloatMatrix none = orvane::axes_looking_at({1, 1, 1}, {1, 1, 1});
    for (const auto& row : none)
        for (double c : row) EXPECT_TRUE(std::isfinite(c));
}

TEST(FlightStep, CoRotation) {
    OriginalFlight s = at({1100, 0, 0}, {50, 0, 0});
    s.player.motion.orientation = kIdentity;
    const FloatMatrix quarter{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};  // +x to +y about z
    s.co_rotate({100, 0, 0}, quarter);
    EXPECT_EQ(s.player.motion.position, (Triple64{100, 1000, 0}));
    EXPECT_EQ(s.player.motion.velocity, (Triple32{0, 50, 0}));
    EXPECT_GT(s.player.motion.orientation[0][1], 0x7E000000);  // the side axis now along +y

    s.pad_bodies = orv_core::frames::Bodies{};
    s.co_rotate({100, 0, 0}, quarter);
    EXPECT_EQ(s.player.motion.position, (Triple64{100, 1000, 0}));
}

TEST(FlightStep, ShipPosition) {
    Flight record;
    record.position = {1.5, -0.00005, 1e30};
    EXPECT_EQ(orvane::ship_position(nullptr, record), (Triple64{14550, 0, 9223372036854775807}));
    const OriginalFlight s = at({1, 2, 3});
    EXPECT_EQ(orvane::ship_position(&s, record), (Triple64{1, 2, 3}));
}

// The landing body at `centre` with its two radii; the ship's model has none.
orv_core::frames::Body landing_body(std::int64_t first, std::int64_t second) {
    orv_core::frames::Body b;
    b.orientation = kIdentity;
    b.radius_a = first;
    b.radius_b = second;
    b.model = 100;
    return b;
}

TEST(FlightStep, SurfaceFrameStepAtRest) {
    // Far from the body: the ship comes back to its own absolute position, not to the
    // origin of the private table.
    const Triple64 centre{5'000'000, -3'000'000, 1'000'000};
    OriginalFlight s = at({5'000'000, -3'000'000, 401'000'000});
    s.player.set_speed = 0;
    const Matrix rows = s.player.motion.orientation;
    const auto contact = s.step_landing(no_keys(), landing_body(1000, 1000), centre, 0.02, {}, nullptr);
    ASSERT_TRUE(contact.ok()) << contact.error().text;
    EXPECT_EQ(contact->nearest, 0xFFFFFFFFu);
    EXPECT_EQ(s.player.motion.position, (Triple64{5'000'000, -3'000'000, 401'000'000}));
    EXPECT_EQ(s.player.motion.parent, 0);
    EXPECT_EQ(s.player.motion.rotating, 0);
    EXPECT_EQ(s.player.altitude, 2147483647);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(s.player.motion.orientation[i][j], rows[i][j], 2);
}

TEST(FlightStep, SurfaceFrameKeepsACoastingShipsMotion) {
    // A ship coasting at a few velocity words moves as its words say step after step and
    // keeps them, whichever way the world's frame is turned, in both ways out of the step:
    // still in the world's frame 4,300 km from its centre, just over its surface (only the
    // step's own change is turned back; turned back whole, the position went through the
    // frame's 28-bit fit, 16 mm steps this far out, and the velocity through flooring 1.31
    // products, so the ship stood still or crept along the wrong way), or far from a small
    // world, where the sweep takes it out of the world's frame again (the trip's loss is
    // added back; measured on a trip other than the step's, it gained a word per axis and
    // step). Coasting under the autopilot's empty guidance and on the keys with the engines
    // off goes the same way.
    constexpr std::int32_t k = 0x7FFFFFFF, h = 0x5A82799A;  // 1 and 1 / sqrt(2)
    constexpr Matrix kQuarterTurnY{{{0, 0, -k}, {0, k, 0}, {k, 0, 0}}};
    constexpr Matrix kEighthTurnZ{{{h, h, 0}, {-h, h, 0}, {0, 0, k}}};
    constexpr std::int64_t kOverTheSurface = 4'300'000'000, kFarOut = 100'000'000;
    struct Case {
        const char* label;
        Matrix world;
        Triple32 velocity;
        std::int64_t out;     // the ship's distance from the world's centre
        std::int64_t radius;  // the world's
        bool guided;          // else on the keys, engines off
    };
    const Case kCases[] = {
        {"in the frame, a quarter turn about y", kQuarterTurnY, {-6, 9, -14}, kOverTheSurface, kOverTheSurface - 1'000'000, true},
        {"in the frame, an eighth turn about z", kEighthTurnZ, {11, -5, 7}, kOverTheSurface, kOverTheSurface - 1'000'000, true},
        {"in the frame, unturned", kIdentity, {8, 0, -3}, kOverTheSurface, kOverTheSurface - 1'000'000, true},
        {"in the frame, on the keys", kEighthTurnZ, {-9, 4, 12}, kOverTheSurface, kOverTheSurface - 1'000'000, false},
        {"out of the frame, a quarter turn about y", kQuarterTurnY, {-6, 9, -14}, kFarOut, 1'000'000, true},
        {"out of the frame, an eighth turn about z", kEighthTurnZ, {11, -5, 7}, kFarOut, 1'000'000, true},
        {"out of the frame, unturned", kIdentity, {8, 0, -3}, kFarOut, 1'000'000, true},
        {"out of the frame, on the keys", kEighthTurnZ, {-9, 4, 12}, kFarOut, 1'000'000, false},
    };
    constexpr int kSteps = 100;
    for (const Case& c : kCases) {
        OriginalFlight s = at({c.out * 48 / 100, c.out * 60 / 100, c.out * 64 / 100}, c.velocity);
        if (c.guided)
            s.guidance = Guidance{};
        else
            s.player.flags = orv_core::player::kEnginesOff;
        orv_core::frames::Body world = landing_body(c.radius, c.radius);
        world.orientation = c.world;
        const Triple64 start = s.player.motion.position;
        for (int i = 0; i < kSteps; ++i) {
            const auto contact = s.step_landing(no_keys(), world, {0, 0, 0}, 0.02, {}, nullptr);
            ASSERT_TRUE(contact.ok()) << c.label << ": " << contact.error().text;
        }
        EXPECT_EQ(s.player.motion.velocity, c.velocity) << c.label;
        // A step moves a ship a quarter of a millimetre per velocity word and granule of
        // its time (100 steps of 20 ms: 776 granules): to within a millimetre a step in the
        // world's frame, and to within 3 mm out of it, where the position's way back goes
        // through three floored 1.31 products per axis.
        const double slack = (c.out == kOverTheSurface ? 1 : 3) * kSteps;
        for (std::size_t i = 0; i < 3; ++i) {
            const double want = c.velocity[i] * 776 / 4.0;
            const double moved = static_cast<double>(s.player.motion.position[i] - start[i]);
            EXPECT_NEAR(moved, want, slack) << c.label << ", axis " << i;
        }
    }
}

TEST(FlightStep, Atmosphere) {
    // A near miss of a body whose two radii differ marks the contact as inside its
    // atmosphere. The engines are off, so only the drag moves the velocity.
    struct Case {
        const char* label;
        std::int64_t distance;
        std::int32_t speed;
        bool drag, entered;
    };
    const Case kCases[] = {
        {"fast and low: drag", 1'000'000, 3000, true, true},
        {"slow: the mark only", 1'000'000, 2999, false, true},
        {"high: the mark only", 30'000'000, 3000, false, false},
    };
    for (const Case& c : kCases) {
        OriginalFlight s = at({0, 0, c.distance}, {0, c.speed, 0});
        s.player.flags = orv_core::player::kEnginesOff;
        const auto body = landing_body(c.distance * 6 / 10, c.distance * 7 / 10);
        const auto contact = s.step_landing(no_keys(), body, {0, 0, 0}, 0.02, {}, nullptr);
        ASSERT_TRUE(contact.ok()) << c.label << ": " << contact.error().text;
        EXPECT_EQ(contact->flags, 3) << c.label;
        // v - (v x 994 x 2,048 >> 31) in the rotating frame: 2 less.
        EXPECT_EQ(s.player.motion.velocity[1], c.speed - (c.drag ? 2 : 0)) << c.label;
        const Atmosphere a = s.take_atmosphere();
        EXPECT_EQ(a.entered, c.entered) << c.label;
        EXPECT_EQ(a.speed_word, static_cast<std::uint32_t>(c.speed)) << c.label;
        EXPECT_FALSE(s.atmosphere_hit) << c.label;
    }
}

TEST(FlightStep, FailedContacts) {
    // Touching the body without the models' records.
    OriginalFlight keyed = at({0, 0, 10});
    const auto key_step = keyed.step_landing(no_keys(), landing_body(1'000'000, 1'000'000), {0, 0, 0}, 0.02, {}, nullptr);
    ASSERT_FALSE(key_step.ok());
    EXPECT_EQ(key_step.error().text, "The collision scan needs the models' records for this touch.");
    EXPECT_EQ(keyed.player.motion.parent, 0);  // back in the root frame all the same
    EXPECT_NEAR(static_cast<double>(keyed.player.motion.position[2]), 10, 2);

    OriginalFlight guided = at({0, 0, 10});
    guided.guidance = Guidance{};
    const auto guided_step = guided.step_landing(no_keys(), landing_body(1'000'000, 1'000'000), {0, 0, 0}, 0.02, {}, nullptr);
    ASSERT_FALSE(guided_step.ok());
    EXPECT_EQ(guided_step.error().text, "The autopilot contact needs the models' collision records.");
}

TEST(FlightStep, LandingOnTerrain) {
    // 150 units below a planet whose terrain reaches 100: the surface query touches it.
    const orv_test::player::LandingWorld world;
    const orv_core::surface::Context context = world.context();
    const Triple64 centre{1'000'000, 2'000'000, 3'000'000};
    OriginalFlight s = at({1'000'000, 2'000'000, 3'000'000 - 150});
    s.player.motion.model = orv_test::player::kShipModel;
    const auto contact = s.step_landing(no_keys(), world.planet, centre, 0.02, world.ship, &context);
    ASSERT_TRUE(contact.ok()) << contact.error().text;
    EXPECT_EQ(contact->touched, 2);  // the landing body's entry
    EXPECT_EQ(contact->flags & 0x80, 0x80);
    EXPECT_EQ(s.player.contact_flags, contact->flags);
    EXPECT_EQ(s.player.motion.parent, 0);
    EXPECT_EQ(contact->outcome, 1);
    EXPECT_EQ(contact->surface_code, 6);
    // The contact stops the ship and puts it off the surface, straight away from the centre,
    // and the step brings it back to the root frame.
    EXPECT_EQ(s.player.motion.velocity, Triple32{});
    EXPECT_EQ(s.player.motion.position[0], 1'000'000);
    EXPECT_EQ(s.player.motion.position[1], 2'000'000);
    EXPECT_LT(s.player.motion.position[2], 3'000'000 - 150);

    // Without the ship's collision shape the sweep fails.
    OriginalFlight shapeless = at({1'000'000, 2'000'000, 3'000'000 - 150});
    shapeless.player.motion.model = 21;
    const auto failed = shapeless.step_landing(no_keys(), world.planet, centre, 0.02, world.ship, &context);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text, "The collision scan needs the models' records for this touch.");
}

TEST(FlightStep, ATouchSettlesOnlyAGentleLevelShipWithItsGearDown) {
    // A ship touching bare ground, its entry as the surface-frame step builds it from the
    // flight state (the gear word with it): the touch settles it, at rest and unharmed,
    // only while the gear word reads fully down (65535), at 600 velocity words or less,
    // its up row within about 20 degrees of the ground's normal; any other touch strikes
    // and costs hull.
    const orv_test::player::LandingWorld world;
    orv_core::objects::ModelInfo ship = world.ship;
    std::array<std::uint8_t, orv_core::objects::kStatsSize> stats{};
    stats[6] = 100;  // the s6 word a bounce's damage is reckoned from
    ship.stats = stats;
    struct Case {
        std::uint16_t gear;
        std::int32_t speed;
        double tilt;  // degrees
        bool settles;
    };
    constexpr Case kCases[] = {
        {65535, 600, 0, true},  {65535, 300, 19, true}, {65534, 600, 0, false}, {0, 600, 0, false},
        {65535, 601, 0, false}, {65535, 600, 21, false}, {65535, 0, 40, false},  {0, 601, 21, false},
    };
    for (const Case& c : kCases) {
        const std::string label = std::to_string(c.gear) + " gear, " + std::to_string(c.speed) + " words, " +
                                  std::to_string(static_cast<int>(c.tilt)) + " degrees";
        // Under the world, sinking towards it along +z; level is the up row along -z.
        const Triple64 below{0, 0, -(std::int64_t{1} << 28)};
        OriginalFlight s = at(below, {0, 0, c.speed});
        s.player.motion.model = orv_test::player::kShipModel;
        s.gear_word = c.gear;
        const double a = c.tilt * std::numbers::pi / 180;
        const auto word = [](double v) { return static_cast<std::int32_t>(std::lround(v * 0x7FFFFFFF)); };
        s.player.motion.orientation = {{{0x7FFFFFFF, 0, 0},
                                        {0, word(std::sin(a)), word(-std::cos(a))},
                                        {0, word(std::cos(a)), word(std::sin(a))}}};
        const SurfaceTable built =
            surface_table(896, below, s.player.motion, ship, world.planet, {0, 0, 0}, std::nullopt, s.gear_word);
        std::array<std::uint8_t, 338> mover = orv_core::collision::object_bytes(built.table.bodies[1]);
        const std::array<std::uint8_t, 338> ground = orv_core::collision::object_bytes(built.table.bodies[2]);
        const orv_core::landing::Contact touch = orv_core::landing::contact(
            {mover, ground, ship, {}}, below, orv_core::landing::ContactInfo{0, 0, 300}, 0, true, 1);
        orv_core::frames::Body after = built.table.bodies[1];
        orv_core::collision::store_object(mover, after);
        if (c.settles) {
            EXPECT_EQ(touch.code & 0xC0, 0x40) << label;  // settled, not struck
            EXPECT_EQ(touch.value, 0) << label;
            EXPECT_EQ(after.velocity, Triple32{}) << label;
        } else {
            EXPECT_EQ(touch.code & 0xC0, 0x80) << label;
            EXPECT_GE(touch.value, 100) << label;  // at least the s6 word
        }
    }
}

}  // namespace
}  // namespace orvane::original_flight
