#include "orvane/camera/camera.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orvane/flight/flight.hpp"

#include <cmath>
#include <numbers>

namespace orvane::camera {
namespace {

// Combat view: the ship's rows tilted down by 2,549 / 65,536 of a turn.
constexpr double kCombatCos = 0.9702869634726569;
constexpr double kCombatSin = 0.24195703857298922;
// The turret eyes sit this many offset units above (top) or below (bottom) the turret's
// own eye word.
constexpr std::int32_t kTurretRise = 62;

Vec3 add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 scaled(const Vec3& a, double k) { return {a[0] * k, a[1] * k, a[2] * k}; }
Vec3 neg(const Vec3& a) { return scaled(a, -1); }

double angle_radians(std::uint16_t turn) { return turn * (2 * std::numbers::pi / 65536.0); }

// An eye offset word: a signed forward offset in the low half, a signed up offset in the
// high half.
struct Offset {
    double forward = 0;
    double up = 0;
};

Offset offset_of(std::int32_t forward_word, std::int32_t up_word, double scale) {
    const auto units = [scale](std::int32_t w) { return w * 32767.0 / 4096.0 / scale; };
    return {units(forward_word), units(up_word)};
}

Offset eye_word(std::uint32_t word, std::int32_t rise, double scale) {
    const auto forward = static_cast<std::int16_t>(word & 0xFFFF);
    const auto up = static_cast<std::int16_t>(word >> 16);
    return offset_of(forward, std::int32_t{up} + rise, scale);
}

// F' = A sin a + C cos a, X' = A cos a - C sin a; U = B cos e + F' sin e,
// F = F' cos e - B sin e: rows X', U, F.
Axes turned(const Axes& rows, double a, double e) {
    const Vec3 f1 = add(scaled(rows[0], std::sin(a)), scaled(rows[2], std::cos(a)));
    const Vec3 x1 = add(scaled(rows[0], std::cos(a)), scaled(rows[2], -std::sin(a)));
    const Vec3 u = add(scaled(rows[1], std::cos(e)), scaled(f1, std::sin(e)));
    const Vec3 f = add(scaled(f1, std::cos(e)), scaled(rows[1], -std::sin(e)));
    return {x1, u, f};
}

}  // namespace

Camera Camera::create(const flight::Flight& flight, const ViewInputs& inputs,
                      const std::optional<orv_core::ships::ShipStats>& stats, double scale) {
    Vec3 p = flight.position;
    Axes r = flight.ship_axes();
    if (flight.death && flight.death->reference) {
        p = flight.death->reference->position;
        r = flight.death->reference->axes;
    }

    const Offset cockpit = stats ? eye_word(stats->placement, 0, scale) : Offset{};
    const auto cockpit_eye = [&] { return add(p, add(scaled(r[2], cockpit.forward), scaled(r[1], cockpit.up))); };

    switch (inputs.mode) {
    case ViewMode::Front:
        return {cockpit_eye(), r};
    case ViewMode::Rear:
        return {add(p, add(scaled(r[2], -cockpit.forward), scaled(r[1], cockpit.up))), {neg(r[0]), r[1], neg(r[2])}};
    case ViewMode::TopTurret:
    case ViewMode::BottomTurret: {
        const bool top = inputs.mode == ViewMode::TopTurret;
        // The ±62 applies only to a turret eye word that exists.
        const Offset o = stats ? eye_word(top ? stats->value_40 : stats->value_44, top ? kTurretRise : -kTurretRise, scale)
                               : Offset{};
        return {add(p, add(scaled(r[2], o.forward), scaled(r[1], o.up))),
                turned(r, angle_radians(inputs.turret_azimuth), angle_radians(inputs.turret_elevation))};
    }
    case ViewMode::External: {
        const Axes rows = turned(r, angle_radians(inputs.external.yaw), angle_radians(inputs.external.pitch));
        const double d = inputs.external.distance / 256.0 / scale;
        return {add(p, scaled(inputs.orbit ? rows[2] : r[2], d)), rows};
    }
    case ViewMode::Missile:
        if (inputs.missile) {
            const MissileCamera& m = *inputs.missile;
            const Offset o = offset_of(m.forward, m.up, scale);
            return {add(m.position, add(scaled(m.axes[2], o.forward), scaled(m.axes[1], o.up))), m.axes};
        }
        return {cockpit_eye(), r};
    case ViewMode::Combat: {
        const Vec3 u = add(scaled(r[1], kCombatCos), scaled(r[2], kCombatSin));
        const Vec3 f1 = add(scaled(r[2], kCombatCos), scaled(r[1], -kCombatSin));
        const double b = angle_radians(inputs.combat_angle);
        const Vec3 f = add(scaled(r[0], std::sin(b)), scaled(f1, std::cos(b)));
        const Vec3 x = add(scaled(r[0], std::cos(b)), scaled(f1, -std::sin(b)));
        const auto zoom = static_cast<std::int16_t>(static_cast<std::uint32_t>(inputs.combat_zoom) & 0xFFFF);
        const double d = -40.0 * zoom * 8 / scale;
        return {add(p, scaled(f, d)), {x, u, f}};
    }
    }
    return {cockpit_eye(), r};
}

}  // namespace orvane::camera

namespace orvane::camera {

namespace {

using namespace orv_core::fixed;

// A held key's move this frame: (dt x (min(count, 70) + 2)) >> 6 with dt = ms x 994 / 20,
// the frame in game-clock units.
std::uint32_t key_move(const HeldKey& key, std::uint32_t ms) {
    const auto dt = static_cast<std::uint32_t>(std::uint64_t{ms} * 994 / 20);
    return static_cast<std::uint32_t>((std::uint64_t{dt} * (std::min<std::uint32_t>(key.count, 70) + 2)) >> 6);
}

// An angle turned by a pair of keys; both held snap it to 0.
std::uint16_t turned_angle(std::uint16_t angle, const HeldKey& plus, const HeldKey& minus, std::uint32_t ms) {
    if (plus.held) return minus.held ? std::uint16_t{0} : static_cast<std::uint16_t>(angle + key_move(plus, ms));
    if (minus.held) return static_cast<std::uint16_t>(angle - key_move(minus, ms));
    return angle;
}

// The distance moves in steps of 64 move units, each 16 distance units.
std::int32_t distance_step(const HeldKey& key, std::uint32_t ms) {
    return static_cast<std::int32_t>(shl32(key_move(key, ms) & ~std::uint32_t{63}, 4));
}

constexpr std::int32_t kFarthest = -2'147'483'647;

}  // namespace

void ExternalCamera::step(const OrbitKeys& keys, std::uint32_t ms, std::int32_t limit) {
    yaw = turned_angle(yaw, keys[0], keys[1], ms);
    pitch = turned_angle(pitch, keys[2], keys[3], ms);
    if (keys[4].held) {
        if (keys[5].held) {
            distance = kStartDistance;
        } else {
            // In 32 bits as the DOS engine does: a result past the far end wraps positive,
            // and zooming out from 0 by less than a step stays 0; both read as the far end.
            distance = wrapping_sub(distance, distance_step(keys[4], ms));
            if (distance >= 0) distance = kFarthest;
        }
    } else if (keys[5].held) {
        const std::int64_t nearest = -std::int64_t{limit};
        const std::int64_t moved = std::int64_t{distance} + distance_step(keys[5], ms);
        distance = static_cast<std::int32_t>(std::min({moved, nearest, std::int64_t{2'147'483'647}}));
    }
}

void ExternalCamera::step_checked(const OrbitKeys& keys, std::uint32_t ms, std::int32_t limit,
                                  const std::function<bool(const ExternalCamera&)>& clear) {
    ExternalCamera moved = *this;
    moved.step(keys, ms, limit);
    if (moved == *this) return;
    if (clear(moved)) {
        *this = moved;
        return;
    }
    const auto take = [&](auto field) {
        if (this->*field == moved.*field) return;
        ExternalCamera trial = *this;
        trial.*field = moved.*field;
        if (clear(trial)) *this = trial;
    };
    take(&ExternalCamera::yaw);
    take(&ExternalCamera::pitch);
    take(&ExternalCamera::distance);
}

}  // namespace orvane::camera
