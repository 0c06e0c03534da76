/*
 * Runs the prototype flight rules on single records: one step of 0.02 time units under given
 * controls, the docking and boundary rules at its end, launching, docking requests and trading. A
 * step or trade that is refused must leave the record exactly as it was, which is checked by
 * comparing whole records. A step that succeeds yields an optional message, so tests look first at
 * whether it was accepted and then at whether it said anything.
 */
#include "orvane/flight/flight.hpp"

#include "orvane/input/flight_input.hpp"
#include "support/player/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace orvane::flight {
namespace {

using input::FlightDemand;

// Yaw is kept from 0 to below this value, so a turn past either end is brought back by one full
// circle.
constexpr double kTwoPi = 6.283185307179586;

// Builds on free_flight() so that the mode and the remaining fields suit a ship in flight; without
// a velocity the ship is at rest.
Flight flying_at(const Vec3& position, const Vec3& velocity = {}) {
    Flight f = Flight::free_flight();
    f.position = position;
    f.velocity = velocity;
    return f;
}

TEST(PrototypeFlight, BadControlsChangeNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each numeric control gets a bad value in turn. NaN needs its own row because comparisons
    // with it are false, so a plain test for above 1 or below -1 would let it through.
    const FlightDemand kBad[] = {{1.0000001, 0, 0, false}, {0, nan, 0, false}, {0, 0, -1.5, false},
                                 {std::numeric_limits<double>::infinity(), 0, 0, false}};
    for (const FlightDemand& d : kBad) {
        Flight f = Flight::free_flight();
        const auto r = f.step(d);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().text, "Invalid flight control input.");
        // The whole record is compared, so not even the tick count may advance on a refusal.
        EXPECT_EQ(f, Flight::free_flight());
    }
    // The limits themselves, 1 and -1, are accepted.
    Flight f = Flight::free_flight();
    EXPECT_TRUE(f.step({1, -1, 1, false}).ok());
}

TEST(PrototypeFlight, Steps) {
    struct Case {
        const char* label;
        Flight start;
        FlightDemand controls;
        std::function<void(const Flight&)> check;
    };
    // Full throttle adds 0.6 to the speed in one step, and the move already uses it: z goes from
    // -1500 to -1499.988. With the brake held, 0.564 is left, 0.94 of that gain. The speed limit
    // also acts before the move, so 300 becomes 250 and y advances by 5. A full yaw control turns
    // by 0.02: 6.28 becomes 6.30, which wraps to about 0.0168. Pitch is clamped, not wrapped. When
    // axes are set, the thrust follows them, here along x.
    const Case kCases[] = {
        {"docked: no move, thrust 0", Flight{}, {1, 1, 1, false},
         [](const Flight& f) {
             EXPECT_EQ(f.position, (Vec3{0, 0, -60}));
             EXPECT_EQ(f.thrust, 0);
             EXPECT_EQ(f.ticks, 0u);
         }},
        {"full throttle from rest", Flight::free_flight(), {1, 0, 0, false},
         [](const Flight& f) {
             EXPECT_DOUBLE_EQ(f.speed(), 0.6);
             EXPECT_EQ(f.thrust, 1);
             EXPECT_EQ(f.ticks, 1u);
             EXPECT_DOUBLE_EQ(f.position[2], -1500 + 0.6 * 0.02);
         }},
        {"full throttle with the brake", Flight::free_flight(), {1, 0, 0, true},
         [](const Flight& f) { EXPECT_DOUBLE_EQ(f.speed(), 0.564); }},
        {"300 is cut to 250 before the move", flying_at({0, 0, -1500}, {0, 300, 0}), {0, 0, 0, false},
         [](const Flight& f) {
             EXPECT_DOUBLE_EQ(f.speed(), 250);
             EXPECT_DOUBLE_EQ(f.position[1], 5);
         }},
        {"yaw wraps past 2 pi", [] { Flight f = Flight::free_flight(); f.yaw = 6.28; return f; }(), {0, 1, 0, false},
         [](const Flight& f) { EXPECT_NEAR(f.yaw, 6.30 - kTwoPi, 1e-12); }},
        {"yaw wraps below 0", Flight::free_flight(), {0, -1, 0, false},
         [](const Flight& f) { EXPECT_DOUBLE_EQ(f.yaw, kTwoPi - 0.02); }},
        {"pitch stops at 1.4", [] { Flight f = Flight::free_flight(); f.pitch = 1.39; return f; }(), {0, 0, 1, false},
         [](const Flight& f) { EXPECT_EQ(f.pitch, 1.4); }},
        {"pitch stops at -1.4", [] { Flight f = Flight::free_flight(); f.pitch = -1.39; return f; }(), {0, 0, -1, false},
         [](const Flight& f) { EXPECT_EQ(f.pitch, -1.4); }},
        {"the nose from the axes", [] { Flight f = Flight::free_flight(); f.axes = Axes{{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}}; return f; }(),
         {1, 0, 0, false}, [](const Flight& f) { EXPECT_DOUBLE_EQ(f.velocity[0], 0.6); }},
    };
    for (const Case& c : kCases) {
        // The table is const and step() changes the record, so each case runs on a copy.
        Flight f = c.start;
        const auto r = f.step(c.controls);
        ASSERT_TRUE(r.ok()) << c.label;
        // The outer result tells whether the controls were accepted, the inner optional whether
        // there is a message; none of these cases produces one.
        EXPECT_FALSE(r->has_value()) << c.label;
        c.check(f);
    }
}

// The rules judge the position after the move. A moving ship therefore starts back by speed times
// 0.02: at 19.9 it starts at -79.398 and is tested at -79.
TEST(PrototypeFlight, EndOfStepRules) {
    constexpr const char* kBoundary = "Prototype boundary reached: returned to station.";
    constexpr const char* kDockedText = "Docked. B buys food, N sells; F5 saves.";
    constexpr const char* kUnsafe = "Unsafe approach: station safety reset. Slow down and request docking.";
    struct Case {
        const char* label;
        Vec3 position;
        double speed;        // along +z, the nose's way: toward the station
        bool requested;
        const char* message;  // null: none
        Vec3 want_position;
        Mode want_mode;
    };
    // Docking needs an open request, a range below 80 and a speed below 20; at exactly 20 the ship
    // just flies on. At 44 from the station, without a request or too fast, it is put back to z
    // -180 and stays in flight. Crossing 1,000,000 docks it at the station.
    const Case kCases[] = {
        {"the boundary", {1'000'000.5, 0, 0}, 0, false, kBoundary, {0, 0, -60}, Mode::Docked},
        {"docking at range 79, speed 19.9", {0, 0, -79 - 19.9 * 0.02}, 19.9, true, kDockedText, {0, 0, -60}, Mode::Docked},
        {"speed 20 is too fast", {0, 0, -79 - 20 * 0.02}, 20, true, nullptr, {0, 0, -79}, Mode::Flight},
        {"too fast and too close", {0, 0, -44 - 20 * 0.02}, 20, true, kUnsafe, {0, 0, -180}, Mode::Flight},
        {"no request: within 45 resets", {0, 0, -44}, 0, false, kUnsafe, {0, 0, -180}, Mode::Flight},
        {"no request: 50 away is fine", {0, 0, -50}, 0, false, nullptr, {0, 0, -50}, Mode::Flight},
    };
    for (const Case& c : kCases) {
        Flight f = flying_at(c.position, {0, 0, c.speed});
        f.docking_requested = c.requested;
        const auto r = f.step({0, 0, 0, false});
        ASSERT_TRUE(r.ok()) << c.label;
        EXPECT_EQ(r->has_value(), c.message != nullptr) << c.label;
        // The guard keeps an empty optional from being dereferenced after the line above has
        // failed. The first star opens the result, the second the message.
        if (c.message && r->has_value()) { EXPECT_EQ(**r, c.message) << c.label; }
        // Adding the step's movement to the start is subject to rounding, hence the tolerance.
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(f.position[i], c.want_position[i], 1e-9) << c.label;
        EXPECT_EQ(f.mode, c.want_mode) << c.label;
        // A request left open would make the docked record fail validate().
        if (c.want_mode == Mode::Docked) { EXPECT_FALSE(f.docking_requested) << c.label; }
    }
    // A record of the DOS-engine flight is left alone.
    Flight system = orv_test::player::system_record({2'000'000, 0, 0}, {0, 0, 0});
    EXPECT_FALSE(system.finish_step().has_value());
    EXPECT_EQ(system.position[0], 2'000'000);
}

TEST(PrototypeFlight, LaunchAndDockingRequests) {
    Flight f;
    const auto launched = f.launch();
    ASSERT_TRUE(launched.ok());
    EXPECT_EQ(*launched, "Launched. Station is ahead; D requests docking.");
    // The launch point lies outside both the docking range of 80 and the reset range of 45.
    EXPECT_EQ(f.position, (Vec3{0, 0, -500}));
    EXPECT_EQ(f.mode, Mode::Flight);
    EXPECT_EQ(f.launch().error().text, "Already in flight.");
    EXPECT_EQ(*f.request_docking(), "Docking requested: range <80, speed <20, face station.");
    // The same call toggles: a second request withdraws the first.
    EXPECT_EQ(*f.request_docking(), "Docking request cancelled.");
    EXPECT_EQ(Flight{}.request_docking().error().text, "Already docked.");
}

TEST(PrototypeFlight, Trade) {
    struct Case {
        const char* label;
        bool buy;
        std::function<void(Flight&)> change;
        const char* want;  // success or error text
        bool ok;
    };
    // The default record is docked with 1000 credits, a stock of 50 and no cargo, so a row changes
    // just what its refusal depends on. Buying costs 10 and selling brings 9: from 999,999,991 a
    // sale lands exactly on the limit of 1,000,000,000, and from 999,999,992 it would pass it by
    // one and is refused.
    const Case kCases[] = {
        {"buy in flight", true, [](Flight& f) { f.mode = Mode::Flight; }, "Trading requires docking.", false},
        {"buy with a full hold", true, [](Flight& f) { f.cargo = 10; }, "Cargo hold full.", false},
        {"buy from an empty station", true, [](Flight& f) { f.stock = 0; }, "Station out of stock.", false},
        {"buy with 9 tenths", true, [](Flight& f) { f.credits = 9; }, "Insufficient credits.", false},
        {"buy with exactly 10 tenths", true, [](Flight& f) { f.credits = 10; }, "Bought one unit of food.", true},
        {"sell in flight", false, [](Flight& f) { f.mode = Mode::Flight; }, "Trading requires docking.", false},
        {"sell nothing", false, [](Flight&) {}, "No cargo to sell.", false},
        {"sell into a full station", false, [](Flight& f) { f.cargo = 1; f.stock = 1000; }, "Station storage full.", false},
        {"sell past the limit", false, [](Flight& f) { f.cargo = 1; f.credits = 999'999'992; }, "Credit limit reached.", false},
        {"sell up to the limit", false, [](Flight& f) { f.cargo = 1; f.credits = 999'999'991; }, "Sold one unit of food.", true},
    };
    for (const Case& c : kCases) {
        Flight f;
        c.change(f);
        // The snapshot shows that a refused trade touches neither credits, cargo nor stock.
        const Flight before = f;
        const auto r = c.buy ? f.buy() : f.sell();
        ASSERT_EQ(r.ok(), c.ok) << c.label;
        if (!c.ok) {
            EXPECT_EQ(r.error().text, c.want) << c.label;
            EXPECT_EQ(f, before) << c.label;
            continue;
        }
        EXPECT_EQ(*r, c.want) << c.label;
    }
    // The table checks only the texts of successful trades; the amounts that change hands are
    // checked from here on.
    Flight bought;
    bought.credits = 10;
    ASSERT_TRUE(bought.buy().ok());
    EXPECT_EQ(bought.credits, 0u);
    EXPECT_EQ(bought.cargo, 1u);
    EXPECT_EQ(bought.stock, 49u);
    Flight sold;
    sold.cargo = 1;
    sold.credits = 999'999'991;
    ASSERT_TRUE(sold.sell().ok());
    EXPECT_EQ(sold.credits, 1'000'000'000u);
    EXPECT_EQ(sold.stock, 51u);
}

}  // namespace
}  // namespace orvane::flight
