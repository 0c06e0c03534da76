// Laser fire of a non-player ship, at the player or at another ship: the laser rules on
// the ship's own bank, the beam along its nose, the shot mark for drawing, and the hit
// the live world turns into damage.
#include "orv_core/npc/npc.hpp"

#include <algorithm>
#include <variant>

namespace orv_core::npc {

namespace {

constexpr std::int64_t kPlayerHalfSize = 8000;  // the player's cube is never tested larger
constexpr std::uint8_t kHitsPerPass = 3;

// Fires the laser and sets the shot mark; the hit, if any.
std::optional<LaserHit> shoot(NpcShip& ship, std::uint32_t factor, const Triple64& target, std::int64_t half_size) {
    const auto fired = orv_core::laser::fire(*ship.laser, ship.guns, factor);
    const auto* shot = std::get_if<orv_core::laser::Shot>(&fired);
    if (!shot) return std::nullopt;
    const orv_core::laser::Target targets[] = {{.id = 0, .centre = target, .half_size = half_size}};
    const auto hit = orv_core::laser::hit(ship.position, ship.forward, targets);
    ship.shot = ShotMark::of(*ship.laser, hit ? std::optional<double>(hit->distance) : std::nullopt);
    if (!hit) return std::nullopt;
    return LaserHit{
        .name = ship.name,
        .point = hit->point,
        .distance = hit->distance,
        .ship = ship.id,
        .power = shot->power,
        .beam = shot->beam,
        .code = *ship.laser,
    };
}

}  // namespace

std::optional<LaserHit> NpcShip::fire(std::uint32_t factor, const Triple64& target, std::int64_t size) {
    if (state == State::Dead || state == State::Escaped || !hostile || state == State::Trading ||
        state == State::Evade || state == State::Jump || !laser)
        return std::nullopt;
    // A DOS-engine attacker fires only on its run with the player ahead.
    const bool attacker = (state == State::Attack || state == State::Pass) && limits && !npc_target;
    if (attacker && attack_phase != 2) return std::nullopt;
    auto hit = shoot(*this, factor, target, std::min(size, kPlayerHalfSize));
    if (hit && attacker) {
        // At most three hits count in one attack pass.
        if (pass_hits >= kHitsPerPass) return std::nullopt;
        ++pass_hits;
    }
    return hit;
}

std::optional<LaserHit> NpcShip::fire_at(std::uint32_t factor, const Triple64& target, std::int64_t half_size) {
    if (state == State::Evade || state == State::Dead || state == State::Escaped || !laser) return std::nullopt;
    return shoot(*this, factor, target, half_size);
}

}  // namespace orv_core::npc
