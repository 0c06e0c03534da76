/*
 * Works out where a laser beam starts and which way it runs for a given view. The view picks both
 * the mount's axes and the statistics word that holds its muzzle offset; the turret word turns the
 * axes alone.
 */
#include "orvane/combat/beam.hpp"

#include "orvane/flight/flight.hpp"

#include <cmath>
#include <numbers>

namespace orvane::combat {

namespace {

using Vec3 = std::array<double, 3>;

Vec3 mix(const Vec3& a, double ka, const Vec3& b, double kb) {
    return {a[0] * ka + b[0] * kb, a[1] * ka + b[1] * kb, a[2] * ka + b[2] * kb};
}

// A full turn is 65,536, so 0x4000 gives a quarter turn, pi / 2.
double turn_radians(std::uint32_t half) { return half / 65536.0 * 2 * std::numbers::pi; }

// DOS position units to record units for a gun offset: 8 / 9,700.
constexpr double kGunScale = 8.0 / 9700.0;

}  // namespace

Axes mount_axes(const flight::Flight& flight, std::uint8_t view, std::uint32_t turret) {
    const Axes ship = flight.ship_axes();
    const auto& [r, u, f] = ship;
    switch (view) {
    case 1:
        return {r, u, Vec3{-f[0], -f[1], -f[2]}};
    case 2:
    case 3: {
        const double a = turn_radians(turret & 0xFFFF), b = turn_radians(turret >> 16);
        // Azimuth comes first, then elevation about the already turned right row, so the order
        // matters. A quarter turn of azimuth points forward along the ship's right; a positive
        // elevation then tips it away from up.
        const Vec3 f1 = mix(f, std::cos(a), r, std::sin(a));
        const Vec3 r1 = mix(r, std::cos(a), f, -std::sin(a));
        const Vec3 f2 = mix(f1, std::cos(b), u, -std::sin(b));
        const Vec3 u2 = mix(u, std::cos(b), f1, std::sin(b));
        return {r1, u2, f2};
    }
    default:
        return ship;
    }
}

Beam beam(const flight::Flight& flight, const std::optional<orv_core::ships::ShipStats>& stats, std::uint8_t view,
          std::uint32_t turret) {
    Beam out;
    out.axes = mount_axes(flight, view, turret);
    std::uint32_t word = 0;
    if (stats) {
        switch (view) {
        case 1: word = stats->value_36; break;
        case 2: word = stats->value_40; break;
        case 3: word = stats->value_44; break;
        default: word = stats->gun_offset; break;
        }
    }
    // Both halves are signed: 0x0010FFF0 means 16 back and 16 up.
    const auto forward = static_cast<std::int16_t>(word & 0xFFFF);
    const auto up = static_cast<std::int16_t>(word >> 16);
    // The offset follows the ship's rows, not the mount's, so turning a turret leaves its muzzle
    // in place.
    const Axes ship = flight.ship_axes();
    const Vec3 offset = mix(ship[2], forward * kGunScale, ship[1], up * kGunScale);
    for (std::size_t i = 0; i < 3; ++i) out.origin[i] = flight.position[i] + offset[i];
    out.mount = view <= 3 ? view : 0;
    return out;
}

}  // namespace orvane::combat
