/*
 * Picks a body, moves the ship near it and sets the autopilot going, in two steps that share the
 * run state. The first step makes the folders, may begin a launch and may place the ship; the name
 * it returns is what the second step later turns into the status line. Bodies and the flight model
 * count in position words while the player record counts in units of 9,700 words, so each crossing
 * multiplies or divides by kRecordUnit. The placed ship is held both in the record and in
 * state.original, and both are set from the same point.
 */
#include "orvane/capture/flight_captures.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orvane/actions/flight_model.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/capture/shots.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

namespace orvane {

using orv_core::Result;

namespace {

// Position words per unit of the player record's position.
constexpr double kRecordUnit = 9'700.0;

// Each coordinate becomes a double before the subtraction, so bodies far apart cannot overflow the
// 64-bit integers.
double distance(const navigation::Triple64& a, const navigation::Triple64& b) {
    double sum = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    return std::sqrt(sum);
}

// The docked body's position, zero when not docked.
navigation::Triple64 reference_point(const navigation::Navigator& nav) {
    if (nav.docked && *nav.docked < nav.bodies.size()) return nav.bodies[*nav.docked].position;
    return {};
}

// Puts the ship three radii out from `index` with the autopilot engaged on it.
Result<void> place_at_planet(const Options& opts, RunState& state, std::size_t index) {
    navigation::Navigator& nav = *state.navigator;
    const navigation::Body& body = nav.bodies[index];
    // Must come before nav.docked is reset below: reference_point reads it, and would otherwise
    // give the origin and put the ship on another side of the body.
    const std::array<double, 3> at = three_radii_position(body, reference_point(nav));

    flight::Flight& player = state.player;
    player.mode = flight::Mode::Flight;
    player.system_flight = true;
    player.position = at;
    player.velocity = {};
    nav.docked.reset();

    const model_viewer::ModelViewer* front = state.model_viewer ? &*state.model_viewer : nullptr;
    const std::span<const std::optional<orv_core::ships::ShipStats>> table =
        front ? std::span(front->ship_stats) : std::span<const std::optional<orv_core::ships::ShipStats>>{};
    // A failure returns here with the record already moved and undocked, but with state.original
    // and the lock untouched.
    ORV_TRY(original_flight::OriginalFlight flight,
            source_flight_model(*state.cache, table, player, static_cast<std::uint32_t>(state.time_accel),
                                opts.dev ? StatsSource::Table : StatsSource::Cache));
    navigation::Triple64 words{};
    // Back from record units to words: 10,000 units become 97,000,000. The rounding saturates, so
    // a value too large for 64 bits is clamped.
    for (std::size_t i = 0; i < 3; ++i) words[i] = orv_core::decimal::round_saturating<std::int64_t>(at[i] * kRecordUnit);
    flight.teleport(words);
    flight.face(body.position);
    flight.apply(player);
    state.original.emplace(std::move(flight));

    // The lock is set first because engage_locked takes no target of its own. Its result is
    // dropped, so the ship stays placed whatever it answers.
    nav.locked = index;
    (void)nav.engage_locked();
    return {};
}

}  // namespace

std::optional<std::size_t> capture_planet_target(const navigation::Navigator& navigator,
                                                 const navigation::Triple64& reference,
                                                 std::optional<std::string_view> wanted) {
    const std::string name = wanted ? orv_core::text::ascii_lower(*wanted) : std::string{};
    std::optional<std::size_t> best;
    double nearest = 0;
    for (std::size_t i = 0; i < navigator.bodies.size(); ++i) {
        const navigation::Body& body = navigator.bodies[i];
        const bool qualifies = wanted ? (body.kind == navigation::Kind::Planet || body.kind == navigation::Kind::Moon) &&
                                            orv_core::text::ascii_lower(body.name) == name
                                      : body.kind == navigation::Kind::Planet;
        if (!qualifies) continue;
        const double d = distance(reference, body.position);
        // The first qualifying body is taken through !best, so the starting 0 in nearest is never
        // compared. Distances 5, 3, 3 give index 1.
        if (!best || d < nearest) {
            best = i;
            nearest = d;
        }
    }
    return best;
}

std::array<double, 3> three_radii_position(const navigation::Body& body, const navigation::Triple64& reference) {
    std::array<double, 3> d{};
    for (std::size_t i = 0; i < 3; ++i)
        d[i] = static_cast<double>(reference[i]) - static_cast<double>(body.position[i]);
    // The floor of 1 avoids a division by zero when the reference is the body's own centre; d is
    // then all zero and the result is that centre.
    const double length = std::max(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1.0);
    const double r = static_cast<double>(body.radius);
    // The second operand is a minimum for small bodies. A planet of radius 10,000,000 gets
    // 97,500,000, not 30,000,000; from radius 100,000,000 up, 3r wins. For a port that happens
    // from 10,000,000.
    const double radius = navigation::is_port(body.kind) ? std::max(3 * r, 30'000'000.0)
                                                         : std::max(3 * r, (1.5 * r + 50'000'000.0) * 1.5);
    std::array<double, 3> at{};
    for (std::size_t i = 0; i < 3; ++i)
        at[i] = (static_cast<double>(body.position[i]) + d[i] * radius / length) / kRecordUnit;
    return at;
}

Result<std::optional<std::string>> set_up_flight_captures(const Options& opts, RunState& state) {
    for (const auto* folder : {&opts.capture, &opts.capture_start, &opts.capture_traffic, &opts.capture_planet})
        if (*folder) ORV_TRY_VOID(make_capture_folder(**folder));
    // Not exclusive with the planet capture: with both options the launch is begun first and the
    // ship is then placed.
    if (opts.capture && state.navigator) (void)state.navigator->begin_launch();
    if (!opts.capture_planet || !state.navigator) return std::optional<std::string>{};

    // An unset variable gives null, which must not reach string_view's constructor; it becomes
    // nullopt, meaning the nearest planet.
    const char* wanted = std::getenv(kCapturePlanetBody);
    const std::optional<std::size_t> target =
        capture_planet_target(*state.navigator, reference_point(*state.navigator),
                              wanted ? std::optional<std::string_view>(wanted) : std::nullopt);
    if (!target) return std::optional<std::string>{};
    ORV_TRY_VOID(place_at_planet(opts, state, *target));
    return std::optional<std::string>(state.navigator->bodies[*target].name);
}

void finish_flight_captures(const Options& opts, RunState& state, const std::optional<std::string>& planet) {
    // The result of begin_launch was dropped at set-up, so the take-off record is what tells here
    // whether a launch is under way.
    if (opts.capture && state.navigator && state.navigator->takeoff) {
        state.player.mode = flight::Mode::Flight;
        state.player.system_flight = true;
        // The launch begun on a pad leaves the port: the first frame's launch completion
        // seats the ship for the take-off, as after the launch key.
        state.world_order.docked_before = true;
    }
    if (opts.capture_planet && planet)
        state.status_line = orv_core::format("Capture: autopilot to {} from three radii.", *planet);
}

}  // namespace orvane
