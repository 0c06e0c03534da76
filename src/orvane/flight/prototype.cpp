// The prototype flight model on the player's record: one station at the origin, a ship
// that turns by yaw and pitch and accelerates along its nose, launch, docking and a food
// trade. A record that carries DOS-engine flight state is left alone by its end-of-step
// rules.
#include "orvane/flight/flight.hpp"

#include "orvane/input/flight_input.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::flight {

namespace {

constexpr double kStep = 0.02;
// At full throttle one step adds 30 x 0.02 = 0.6 units a second.
constexpr double kAcceleration = 30;
// Applied once a step, not once a second: 50 braked steps leave about 4.5% of the speed.
constexpr double kBrakeFactor = 0.94;
constexpr double kSpeedLimit = 250;
constexpr double kBoundary = 1'000'000;
constexpr double kDockingRange = 80;
constexpr double kDockingSpeed = 20;
// The cosine of the angle between nose and station: 0.95 allows about 18 degrees off.
constexpr double kDockingAlignment = 0.95;
constexpr double kUnsafeRange = 45;
constexpr double kPitchLimit = 1.4;
constexpr double kTwoPi = 6.283185307179586;
// At range 60, between the unsafe and docking ranges; `validate` repeats this position as a
// literal.
constexpr Vec3 kDocked{0, 0, -60};
// Lies outside both the unsafe and docking ranges, so the reset doesn't trigger itself again on
// the next step.
constexpr Vec3 kAfterUnsafeApproach{0, 0, -180};
constexpr Vec3 kAfterLaunch{0, 0, -500};
constexpr Vec3 kFreeFlightStart{0, 0, -1500};
constexpr std::uint32_t kBuyPrice = 10;
constexpr std::uint32_t kSellPrice = 9;
// This and the next two limits match the bounds in `validate`; raising one here alone would let
// trading produce a save that is refused.
constexpr std::uint32_t kHoldUnits = 10;
constexpr std::uint32_t kStationUnits = 1000;
constexpr std::uint32_t kCreditLimit = 1'000'000'000;

bool valid_control(double v) { return std::isfinite(v) && std::abs(v) <= 1; }

Vec3 nose(const Flight& f) {
    if (f.axes) return (*f.axes)[2];
    return {std::sin(f.yaw) * std::cos(f.pitch), std::sin(f.pitch), std::cos(f.yaw) * std::cos(f.pitch)};
}

// Sets together what `validate` demands of a docked record; yaw and pitch stay as they were.
void return_to_station(Flight& f) {
    f.mode = Mode::Docked;
    f.position = kDocked;
    f.velocity = {};
    f.docking_requested = false;
}

}  // namespace

Flight Flight::free_flight() {
    Flight f;
    f.mode = Mode::Flight;
    f.docking_requested = false;
    f.position = kFreeFlightStart;
    return f;
}

orv_core::Result<std::optional<std::string_view>> Flight::step(const input::FlightDemand& controls) {
    const double throttle = controls.speed;
    // Checked before anything changes, and before the docked case, so bad input is an error even
    // at the station.
    if (!valid_control(throttle) || !valid_control(controls.yaw) || !valid_control(controls.pitch))
        return orv_core::Error{"Invalid flight control input."};
    if (mode == Mode::Docked) {
        thrust = 0;
        return std::optional<std::string_view>{};
    }
    thrust = throttle;
    // `fmod` keeps the sign of its dividend, so a negative result needs a full turn added: 0.01 -
    // 0.02 = -0.01 becomes about 6.273.
    yaw = std::fmod(controls.yaw * kStep + yaw, kTwoPi);
    if (yaw < 0) yaw += kTwoPi;
    pitch = std::clamp(controls.pitch * kStep + pitch, -kPitchLimit, kPitchLimit);

    // Taken after the turn, so thrust already acts along the new heading.
    const Vec3 n = nose(*this);
    for (std::size_t i = 0; i < 3; ++i) {
        velocity[i] = velocity[i] + n[i] * throttle * kAcceleration * kStep;
        // Braking also scales the thrust just added: full throttle from rest gives 0.6 x 0.94 =
        // 0.564.
        if (controls.brake) velocity[i] *= kBrakeFactor;
    }
    const double s = speed();
    // One factor for all three components keeps the direction: at speed 500 each is halved.
    if (s > kSpeedLimit)
        for (double& v : velocity) v *= kSpeedLimit / s;
    for (std::size_t i = 0; i < 3; ++i) position[i] += velocity[i] * kStep;
    ++ticks;
    return finish_step();
}

std::optional<std::string_view> Flight::finish_step() {
    if (system_flight) return std::nullopt;
    if (std::abs(position[0]) > kBoundary || std::abs(position[1]) > kBoundary || std::abs(position[2]) > kBoundary) {
        return_to_station(*this);
        return "Prototype boundary reached: returned to station.";
    }
    const double range_squared = position[0] * position[0] + position[1] * position[1] + position[2] * position[2];
    const double range = std::sqrt(range_squared);
    const Vec3 n = nose(*this);
    // The part of the way to the station that lies along the nose: from (0, 0, -60) with nose (0,
    // 0, 1) it is 60, and 60 / 60 = 1 is dead ahead.
    const double toward = -(position[0] * n[0] + position[1] * n[1] + position[2] * n[2]);
    // At the origin itself there is no direction, and 0 / 0 would give NaN and fail the test.
    const bool faces_station = range_squared == 0 || toward / range > kDockingAlignment;
    // Must come before the unsafe test, whose range lies inside this one: at range 30 a ship that
    // meets the conditions docks, any other is reset.
    if (range < kDockingRange && docking_requested && faces_station && speed() < kDockingSpeed) {
        return_to_station(*this);
        return "Docked. B buys food, N sells; F5 saves.";
    }
    // The ship stays in flight, and a docking request stays open.
    if (range < kUnsafeRange) {
        position = kAfterUnsafeApproach;
        velocity = {};
        yaw = 0;
        pitch = 0;
        return "Unsafe approach: station safety reset. Slow down and request docking.";
    }
    return std::nullopt;
}

double Flight::speed() const {
    return std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]);
}

orv_core::Result<std::string_view> Flight::launch() {
    if (mode != Mode::Docked) return orv_core::Error{"Already in flight."};
    mode = Mode::Flight;
    // With yaw and pitch 0 the nose points along +z, straight at the station 500 units away.
    position = kAfterLaunch;
    velocity = {};
    yaw = 0;
    pitch = 0;
    return std::string_view{"Launched. Station is ahead; D requests docking."};
}

orv_core::Result<std::string_view> Flight::request_docking() {
    if (mode != Mode::Flight) return orv_core::Error{"Already docked."};
    // A second call cancels the first. Docking itself happens in `finish_step`, once range, speed
    // and heading allow it.
    docking_requested = !docking_requested;
    return std::string_view{docking_requested ? "Docking requested: range <80, speed <20, face station."
                                              : "Docking request cancelled."};
}

orv_core::Result<std::string_view> Flight::buy() {
    // All refusals come before the first change, so a failed trade leaves the record as it was,
    // and the unsigned subtractions can't go below 0.
    if (mode != Mode::Docked) return orv_core::Error{"Trading requires docking."};
    if (cargo >= kHoldUnits) return orv_core::Error{"Cargo hold full."};
    if (stock == 0) return orv_core::Error{"Station out of stock."};
    if (credits < kBuyPrice) return orv_core::Error{"Insufficient credits."};
    credits -= kBuyPrice;
    ++cargo;
    --stock;
    return std::string_view{"Bought one unit of food."};
}

orv_core::Result<std::string_view> Flight::sell() {
    if (mode != Mode::Docked) return orv_core::Error{"Trading requires docking."};
    if (cargo == 0) return orv_core::Error{"No cargo to sell."};
    if (stock >= kStationUnits) return orv_core::Error{"Station storage full."};
    // Credits of 999,999,991 still pass and end exactly at the limit.
    if (credits > kCreditLimit - kSellPrice) return orv_core::Error{"Credit limit reached."};
    credits += kSellPrice;
    --cargo;
    ++stock;
    return std::string_view{"Sold one unit of food."};
}

}  // namespace orvane::flight
