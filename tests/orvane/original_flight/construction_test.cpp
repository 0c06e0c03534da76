/*
 * Checks the conversion between a saved Flight record, in floating-point units, and
 * OriginalFlight, in integer words. from_flight builds the words from a record and optional hull
 * statistics; apply writes them back and also stores the exact words in the record's resume part.
 * A later from_flight takes those resume words only while the rest of the record still agrees with
 * them, and otherwise rebuilds the state from the plain fields. The tests cover each direction,
 * then the round trip, then the ways a record can stop agreeing.
 */
#include "orvane/original_flight/original_flight.hpp"

#include "orvane/flight/flight.hpp"
#include "support/player/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace orvane::original_flight {
namespace {

using flight::Flight;
using orv_test::player::hull;
using orv_test::player::system_record;

// Packs a thrust range as one word, maximum in the low half and minimum in the high half.
// range(4905, -4905) is 0xECD71329, and the 0xECD73FDE in the first case is 16350 with -4905.
// Going through uint16_t keeps a negative value's sign bits out of the other half.
constexpr std::uint32_t range(std::int16_t maximum, std::int16_t minimum) {
    return std::uint32_t{static_cast<std::uint16_t>(maximum)} | (std::uint32_t{static_cast<std::uint16_t>(minimum)} << 16);
}

TEST(FlightState, ThrustRanges) {
    struct Case {
        const char* label;
        std::function<void(Flight&)> change;
        std::optional<orv_core::ships::ShipStats> hull;
        // One packed range per axis, with the forward axis last.
        std::array<std::uint32_t, 3> want;
        std::uint32_t want_class;
        std::int16_t want_forward;
    };
    // The lateral range is the size of the hull's minimum, used both ways: -2725 gives 2725 to
    // -2725. The thruster class follows from it, and the cases sit on its limits: 2724 is class 0,
    // 2725 is class 1 and 4905 is class 2. Without a hull the defaults apply, and damaged
    // thrusters replace the hull's ranges with their own maximum and minimum pairs.
    const Case kCases[] = {
        {"defaults", [](Flight&) {}, std::nullopt, {range(4905, -4905), range(4905, -4905), 0xECD73FDE}, 2, 16350},
        {"statistics: lateral 4,905", [](Flight&) {}, hull(12000, -4905),
         {range(4905, -4905), range(4905, -4905), range(12000, -4905)}, 2, 12000},
        {"statistics: lateral 2,725", [](Flight&) {}, hull(9000, -2725),
         {range(2725, -2725), range(2725, -2725), range(9000, -2725)}, 1, 9000},
        {"statistics: lateral 2,724", [](Flight&) {}, hull(9000, -2724),
         {range(2724, -2724), range(2724, -2724), range(9000, -2724)}, 0, 9000},
        {"damaged thrusters over statistics",
         [](Flight& f) { f.damage.thrusters = std::array<std::int16_t, 6>{0, 4905, 0, 4905, 16350, -4905}; },
         hull(9000, -2724), {range(0, 4905), range(0, 4905), range(16350, -4905)}, 0, 16350},
        {"the engine failed, whatever else",
         [](Flight& f) {
             // The thruster values of 1 would show up in the ranges if the failed engine did not
             // take precedence over them.
             f.damage.engine_failed = true;
             f.damage.thrusters = std::array<std::int16_t, 6>{1, 1, 1, 1, 1, 1};
         },
         hull(9000, -2724), {0, 0, 0}, 0, 0},
    };
    for (const Case& c : kCases) {
        Flight f = orv_test::player::in_flight();
        c.change(f);
        const OriginalFlight s = OriginalFlight::from_flight(f, c.hull);
        EXPECT_EQ(s.player.thrust_range, c.want) << c.label;
        EXPECT_EQ(s.thruster_class, c.want_class) << c.label;
        EXPECT_EQ(s.forward_thrust_max, c.want_forward) << c.label;
    }
}

TEST(FlightState, FromAPlainRecord) {
    // Positions scale by 9,700 to the unit, so 1.5 becomes 14,550, and 1e6 becomes 9.7 billion,
    // which needs the 64-bit words. The velocity points along +z while the nose points along +x,
    // so the two can be told apart below.
    Flight f = system_record({1.5, -2, 1e6}, {0, 0, 1});
    f.yaw = 1.5707963267948966;  // facing +x
    f.ship = 33;
    const OriginalFlight s = OriginalFlight::from_flight(f, hull(16000, -4000, 5));
    const auto& m = s.player.motion;
    // The rows are the ship's axes in world space, nose last, with 2147483647 standing for 1.
    EXPECT_EQ(m.orientation, (orv_core::physics::Matrix{{{0, 0, -2147483647}, {0, 2147483647, 0}, {2147483647, 0, 0}}}));
    EXPECT_EQ(m.position, (Triple64{14550, -19400, 9'700'000'000}));
    EXPECT_EQ(m.velocity, (Triple32{0, 0, 99}));  // 9,700 / 97.0703125 = 99.93, truncated
    EXPECT_EQ(m.model, 33u);
    EXPECT_EQ(m.gun_mounts, 5);
    EXPECT_EQ(m.drift, 60);
    EXPECT_EQ(m.craft, 1);
    EXPECT_EQ(m.parent, 0);
    EXPECT_EQ(s.player.set_speed, 0);  // the velocity along the nose (+x)
    EXPECT_EQ(s.player.mode, 0);
    EXPECT_EQ(s.player.reference_counter, 13);
    EXPECT_EQ(s.player.view, 4);
    EXPECT_EQ(s.player.altitude, 2147483647);
    EXPECT_EQ(s.player.controls_enabled, 1);
    EXPECT_EQ(s.gear_word, 65535);
    EXPECT_TRUE(s.gear_down);
    EXPECT_EQ(s.time_rate, 994u);
    EXPECT_EQ(s.keys.current, 255);

    // With the nose back on +z the whole velocity lies along it. The set speed is rounded to 100
    // although the velocity word was truncated to 99. A set speed in the record takes the place of
    // the derived one, negative values included.
    f.yaw = 0;
    EXPECT_EQ(OriginalFlight::from_flight(f, std::nullopt).player.set_speed, 100);  // 99.93 rounded
    f.set_speed = -42;
    EXPECT_EQ(OriginalFlight::from_flight(f, std::nullopt).player.set_speed, -42);
}

TEST(FlightState, TimeAcceleration) {
    const OriginalFlight s = OriginalFlight::from_flight(Flight{}, std::nullopt);
    // Each step is ten times the one before, up to step 4; higher steps stay at that rate.
    constexpr std::uint32_t kWant[] = {994, 9942, 99420, 994200, 9942000, 9942000, 9942000, 9942000};
    for (std::uint32_t step = 0; step < 8; ++step) EXPECT_EQ(s.with_time_acceleration(step).time_rate, kWant[step]) << step;
}

TEST(FlightState, WriteBack) {
    struct Case {
        const char* label;
        orv_core::physics::Matrix rows;
        std::int16_t thrust, forward_max;
        double want_yaw, want_pitch, want_thrust;
    };
    constexpr std::int32_t one = 0x40000000;  // 0.5
    // Only the nose row is filled in, since yaw and pitch come from it alone, and at half length
    // it still gives the right angles. Thrust is a share of the forward maximum: 8175 of 16350 is
    // 0.5. With a maximum of 0, a thrust of -5 comes back as -1, the end of the range.
    const Case kCases[] = {
        {"facing -x: yaw 3 pi / 2, not negative", {{{0, 0, 0}, {0, 0, 0}, {-one, 0, 0}}}, 0, 16350,
         4.71238898038469, 0, 0},
        {"steeply up: pitch stops at 1.4", {{{0, 0, 0}, {0, 0, 0}, {0, 2147483647, 0}}}, 8175, 16350, 0, 1.4, 0.5},
        {"steeply down", {{{0, 0, 0}, {0, 0, 0}, {0, -2147483647 - 1, 0}}}, -5, 0, 0, -1.4, -1},
        {"forward maximum 1 divides by 1", {{{0, 0, 0}, {0, 0, 0}, {0, 0, one}}}, 1, 1, 0, 0, 1},
    };
    for (const Case& c : kCases) {
        OriginalFlight s = OriginalFlight::from_flight(Flight{}, std::nullopt);
        s.player.motion.orientation = c.rows;
        s.player.motion.thrust[2] = c.thrust;
        s.forward_thrust_max = c.forward_max;
        Flight f;
        s.apply(f);
        EXPECT_NEAR(f.yaw, c.want_yaw, 1e-12) << c.label;
        EXPECT_NEAR(f.pitch, c.want_pitch, 1e-12) << c.label;
        EXPECT_EQ(f.thrust, c.want_thrust) << c.label;
        EXPECT_EQ(f.ticks, 1u) << c.label;
        EXPECT_EQ(f.gear, 65535) << c.label;
    }

    // The way back divides by the same 9,700: 4850 becomes 0.5. Velocity words are multiplied by
    // 97.0703125 first, undoing the division made on the way in.
    OriginalFlight s = OriginalFlight::from_flight(Flight{}, std::nullopt);
    s.player.motion.position = {9700, -19400, 4850};
    s.player.motion.velocity = {100, 0, -1};
    s.player.set_speed = 77;
    Flight f;
    s.apply(f);
    EXPECT_EQ(f.position, (flight::Vec3{1, -2, 0.5}));
    EXPECT_EQ(f.velocity, (flight::Vec3{100 * 97.0703125 / 9700, 0, -97.0703125 / 9700}));
    EXPECT_EQ(f.set_speed, 77);
    ASSERT_TRUE(f.resume.has_value());
    EXPECT_EQ(f.resume->motion, s.player.motion);

    // While the autopilot flies the words carry its guidance, and a record read back gives
    // the same flight state.
    s.guidance = Guidance{.cap = {1, 2, 3}, .thrust = {4, -5, 6}, .autopilot = {-7, 8, 9}};
    s.apply(f);
    ASSERT_TRUE(f.resume.has_value());
    EXPECT_EQ(f.resume->guidance, s.guidance);
    EXPECT_EQ(OriginalFlight::from_flight(f, std::nullopt).guidance, s.guidance);
}

// A state that has flown a few frames, so that its words are not the defaults.
OriginalFlight flown() {
    Flight f = system_record({10, 20, -30}, {0.5, 0, 2});
    OriginalFlight s = OriginalFlight::from_flight(f, hull(16000, -4000, 2));
    const auto up = orv_test::player::keys({orvane::input::WindowKey::Enter, orvane::input::WindowKey::Comma});
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(s.step(up, 0.02).ok());
    // Values set by hand to differ from those a plain record gives (view 4, gear down, gear word
    // 65535), so that a lost word cannot pass unnoticed.
    s.player.view = 2;
    s.player.turret = {5, -6};
    s.player.combat = true;
    s.speed_word = 1234;
    s.gear_down = false;
    s.gear_word = 100;
    s.collision_radius = 77;
    return s;
}

TEST(FlightState, ResumeWordsComeBack) {
    const OriginalFlight s = flown();
    Flight saved = system_record({0, 0, 0}, {0, 0, 0});
    s.apply(saved);
    // Going through the JSON text shows that the saved doubles survive exactly; a change in the
    // last digit would make from_flight drop the resume words.
    const auto loaded = orv_test::player::from_json<Flight>(orv_test::player::json_text(saved));
    ASSERT_TRUE(loaded.ok()) << loaded.error().text;
    const OriginalFlight back = OriginalFlight::from_flight(*loaded, hull(16000, -4000, 2));
    EXPECT_EQ(back.player.motion, s.player.motion);
    // Writing the restored state out once more compares the words that are not checked one by one.
    Flight again = *loaded;
    back.apply(again);
    EXPECT_EQ(again.resume, saved.resume);  // all 17 words
    EXPECT_EQ(back.player.view, 2);
    EXPECT_FALSE(back.gear_down);
}

TEST(FlightState, ResumeWordsDropped) {
    struct Case {
        const char* label;
        std::function<void(Flight&)> change;
    };
    // Each change breaks one condition for taking the resume words. nextafter moves a double by
    // the smallest possible step, and 1e-9 of position is about a hundred-thousandth of one
    // integer unit, so the comparison has to be made on the exact doubles and not on the converted
    // words.
    const Case kCases[] = {
        {"a velocity component nudged", [](Flight& f) { f.velocity[1] = std::nextafter(f.velocity[1], 1.0); }},
        {"a position component nudged", [](Flight& f) { f.position[2] += 1e-9; }},
        {"no axes", [](Flight& f) { f.axes.reset(); }},
        {"an axis nudged", [](Flight& f) { (*f.axes)[0][0] = std::nextafter((*f.axes)[0][0], 2.0); }},
        {"no set speed", [](Flight& f) { f.set_speed.reset(); }},
        {"another ship", [](Flight& f) { f.ship = 21; }},
        {"a parent frame", [](Flight& f) { f.resume->motion.parent = 3; }},
    };
    for (const Case& c : kCases) {
        Flight saved = system_record({0, 0, 0}, {0, 0, 0});
        flown().apply(saved);
        c.change(saved);
        const OriginalFlight back = OriginalFlight::from_flight(saved, std::nullopt);
        // These are the values FromAPlainRecord expects: one mismatch drops the whole set of
        // words, not just the field that changed.
        EXPECT_EQ(back.player.mode, 0) << c.label;
        EXPECT_EQ(back.player.reference_counter, 13) << c.label;
        EXPECT_EQ(back.player.view, 4) << c.label;
        EXPECT_EQ(back.player.altitude, 2147483647) << c.label;
        EXPECT_FALSE(back.player.combat) << c.label;
        EXPECT_TRUE(back.gear_down) << c.label;
        EXPECT_EQ(back.gear_word, 65535) << c.label;
        EXPECT_EQ(back.player.motion.parent, 0) << c.label;
        EXPECT_EQ(back.player.motion.drift, 60) << c.label;
    }
}

}  // namespace
}  // namespace orvane::original_flight
