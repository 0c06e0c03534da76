// The autopilot's geometry: approach points, the acceleration snap, the detour around
// worlds and the braking before a world.
#include "orvane/navigation/autopilot.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/npc/vector_math.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvane::navigation {

namespace decimal = orv_core::decimal;
namespace fixed = orv_core::fixed;
namespace vm = orv_core::vector_math;
using orv_core::autopilot::Guidance;
using orv_core::physics::Triple32;

namespace {

// The DOS velocity word in millimetres a second: 49,700 clock units a second over the
// engine's 512.
constexpr double kWordSpeed = 97.0703125;
constexpr std::int64_t kStationApproach = 4'096'000;
constexpr std::int64_t kStarportApproachFactor = 786'432'000;  // x 2^-38: 6,144,000 mm per unit up row
constexpr double kMillion = 1'000'000.0;
constexpr double kTwo31 = 2'147'483'648.0;
constexpr double kDetourMargin = 5'000'000.0;
constexpr double kDetourReach = 0.999;
constexpr std::int32_t kGravitySpan = 49'700;
constexpr std::int32_t kFarAway = 2'147'483'647;

struct RateExponent {
    std::uint32_t rate;
    std::int32_t exponent;
};
constexpr RateExponent kRateExponents[] = {
    {9'942, 3},
    {99'420, 7},
    {994'200, 10},
    {9'942'000, 12},
};

bool is_world(Kind k) { return k == Kind::Star || k == Kind::Planet || k == Kind::Moon; }

}  // namespace

std::optional<std::uint32_t> station_approach_of(std::uint32_t choice) {
    // The range test comes first because the choice is unsigned: 4 - 5 would wrap to a huge
    // setting. 1, 2 and 3 give 3, 2 and 1.
    if (choice < 1 || choice > 3) return std::nullopt;
    return 4 - choice;
}

std::optional<std::uint32_t> starport_approach_of(std::uint32_t choice) {
    if (choice < 1 || choice > 4) return std::nullopt;
    return 5 - choice;
}

Triple64 approach_point(const Body& body, std::optional<std::uint32_t> station_setting,
                        std::optional<std::uint32_t> starport_setting) {
    if (body.kind == Kind::Station) {
        const double d = station_setting ? *station_setting * kMillion : static_cast<double>(kStationApproach);
        const vm::Vector u = vm::unit_or(body.axes[2], {0, 0, 1}, 1e-12);
        return vm::offset_rounded(body.position, vm::scaled(u, d));
    }
    if (body.kind == Kind::Starport) {
        const auto& up = body.composed_matrix[1];
        Triple64 p = body.position;
        for (std::size_t i = 0; i < 3; ++i) {
            // With a setting of 4, a component at half scale (2^30) gives 2,000,000 mm. Without a
            // setting the product stays below 2^61, and the grid rounds down: a component of 1
            // gives 0, but -1 gives -1,024.
            std::int64_t step = 0;
            if (starport_setting) {
                step = decimal::to_saturating<std::int64_t>(up[i] / kTwo31 * *starport_setting * kMillion);
            } else {
                // The DOS engine's product, shifted and put on its 1,024 grid: the shift
                // floors, so a downward row reaches a little further than an upward one.
                step = ((std::int64_t{up[i]} * kStarportApproachFactor) >> 38) & ~std::int64_t{1023};
            }
            p[i] = fixed::wrapping_add(p[i], step);
        }
        return p;
    }
    return body.position;
}

std::optional<std::int32_t> acceleration_exponent(std::uint32_t rate) {
    for (const auto& row : kRateExponents)
        if (row.rate == rate) return row.exponent;
    return std::nullopt;
}

bool snaps(std::int32_t exponent, std::int32_t distance_shift, const Triple32& target_velocity,
           const Triple32& ship_velocity) {
    Triple32 difference{};
    for (std::size_t i = 0; i < 3; ++i) difference[i] = fixed::wrapping_sub(target_velocity[i], ship_velocity[i]);
    const std::int32_t s = orv_core::autopilot::normalise_velocity(difference);
    // At exponent 7 and a small velocity difference the margin is 7 + 1 + 2 = 10, so a distance
    // shift of 15 or less snaps. A normalised shift above 2 widens the reach.
    const std::int64_t margin = std::int64_t{exponent} + exponent / 4 + std::max(s, 2);
    return std::int64_t{distance_shift} - margin <= 5;
}

std::optional<Triple64> waypoint_detour(bool on, std::span<const Body> bodies, const Triple64& ship,
                                        const Triple64& aim, std::size_t target) {
    if (!on || bodies.empty()) return std::nullopt;
    // difference(a, b) runs from a to b, so d is the way from ship to aim. Under 1 mm it has no
    // usable direction, and dd is a divisor below.
    const vm::Vector d = vm::difference(ship, aim);
    const double dd = vm::dot(d, d);
    if (dd < 1) return std::nullopt;

    const Body* blocker = nullptr;
    double blocker_f = 0;
    double blocker_clearance = 0;
    double nearest = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const Body& b = bodies[i];
        if (!is_world(b.kind) || i == target) continue;
        const vm::Vector c = vm::difference(ship, b.position);
        // f tells where along the way, 0 at the ship and 1 at the aim, the path passes nearest the
        // body. Worlds behind the ship or level with the aim are no obstacle.
        const double f = vm::dot(c, d) / dd;
        if (!(f > 0 && f < kDetourReach)) continue;
        const double radius = static_cast<double>(b.radius);
        // The margin is a tenth of the radius but at least 5,000,000 mm: a radius of 20,000,000
        // clears at 25,000,000 and one of 80,000,000 at 88,000,000.
        const double clearance = radius + std::max(0.1 * radius, kDetourMargin);
        const vm::Vector closest = vm::sum(vm::scaled(d, f), vm::scaled(c, -1));
        if (!(vm::length(closest) < clearance)) continue;
        const double from_ship = vm::length(c);
        // Of several blockers the one closest to the ship wins; on a tie the earlier in the list
        // stays.
        if (blocker && !(from_ship < nearest)) continue;
        blocker = &b;
        blocker_f = f;
        blocker_clearance = clearance;
        nearest = from_ship;
    }
    if (!blocker) return std::nullopt;

    const double J = blocker_clearance;
    const vm::Vector away = vm::difference(blocker->position, ship);  // S - C
    const double N = vm::length(away);
    if (N < J) {
        // Inside the clearance sphere: out along the radius and on along the way.
        const vm::Vector n = vm::scaled(away, 1.0 / std::max(N, 1e-9));
        // Removing the part along n leaves the sideways part of the way. If the path runs straight
        // in or out nothing is left, so an axis well off n supplies the side.
        vm::Vector t = vm::sum(d, vm::scaled(n, -vm::dot(n, d)));
        if (vm::dot(t, t) < 1) {
            const vm::Vector axis = std::fabs(n[0]) < 0.9 ? vm::Vector{1, 0, 0} : vm::Vector{0, 1, 0};
            t = vm::sum(axis, vm::scaled(n, -vm::dot(axis, n)));
        }
        // dir gains 1 along n, so a step of J - N times dir lifts the ship at least to the
        // clearance; the minimum keeps the step from shrinking to nothing near its edge.
        const vm::Vector dir = vm::sum(n, vm::scaled(t, 1.0 / std::max(vm::length(t), 1e-9)));
        return vm::offset_truncated(ship, vm::scaled(dir, std::max(J - N, kDetourMargin)));
    }
    // Beside the world at the clearance, on the side the way passes.
    vm::Vector w = vm::sum(vm::scaled(d, blocker_f), vm::scaled(vm::difference(ship, blocker->position), -1));
    // The path runs through the centre, so it favours no side; an axis that is not dominant in d
    // is made perpendicular to d instead.
    if (vm::dot(w, w) < 1) {
        const vm::Vector axis =
            std::max(std::fabs(d[1]), std::fabs(d[2])) > std::fabs(d[0]) ? vm::Vector{1, 0, 0} : vm::Vector{0, 1, 0};
        w = vm::sum(axis, vm::scaled(d, -vm::dot(axis, d) / dd));
    }
    return vm::offset_truncated(blocker->position, vm::scaled(w, J / std::max(vm::length(w), 1e-9)));
}

std::optional<Guidance> braking_guidance(bool on, const Body& body, const orv_core::physics::Motion& motion,
                                         const orv_core::thrust::Limits& limits, const Triple64& ship,
                                         const Triple64& aim, const Triple32& target_velocity,
                                         const Guidance& ordinary) {
    if (!on) return std::nullopt;
    const vm::Vector o = vm::difference(ship, aim);
    const double u = vm::length(o);
    const vm::Vector n = vm::scaled(o, 1.0 / std::max(u, 1e-9));

    vm::Vector closing{};
    for (std::size_t i = 0; i < 3; ++i)
        closing[i] = static_cast<double>(fixed::wrapping_sub(motion.velocity[i], target_velocity[i]));
    const double c = vm::dot(closing, n) * kWordSpeed;
    if (!(c > 0)) return std::nullopt;

    const auto retro = orv_core::autopilot::retro_thrust(limits, motion.orientation, n);
    double a = retro.measure;
    if (ship != body.position) {
        // The probe starts at rest, and 49,700 clock units are one second, so the velocity it
        // picks up is the acceleration of gravity in words. Its part towards the aim is then taken
        // off the retro thrust.
        orv_core::physics::Motion probe{};
        probe.parent = 1;
        for (std::size_t i = 0; i < 3; ++i) probe.position[i] = fixed::wrapping_sub(ship[i], body.position[i]);
        if (probe.gravity(body.mass_word(), kGravitySpan)) {
            const vm::Vector g{static_cast<double>(probe.velocity[0]), static_cast<double>(probe.velocity[1]),
                               static_cast<double>(probe.velocity[2])};
            a -= vm::dot(g, n) * kWordSpeed;
        }
    }
    // c * c / (2 * a) is the stopping distance: 100,000 mm/s slowed by 10,000 mm/s each second
    // needs 500,000 mm. With a at or below 0 thrust cannot overcome gravity, so braking starts at
    // once.
    if (a > 0 && u - static_cast<double>(body.radius) > c * c / (2 * a)) return std::nullopt;

    Guidance out = ordinary;
    // Asks for the largest change against the way to the aim on each axis; turn and distance shift
    // keep the ordinary values.
    for (std::size_t i = 0; i < 3; ++i) out.velocity_change[i] = n[i] > 0 ? -kFarAway : kFarAway;
    out.thrust = retro.thrust;
    return out;
}

}  // namespace orvane::navigation
