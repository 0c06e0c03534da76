/*
 * Keeps the list of missiles in flight and turns what happens to them into events and damage.
 * `spec` derives a missile's handling from its kind, `launch` appends a missile with that
 * handling, and the tick moves each one against a target list built once per call. Missiles that
 * are finished, by a tick or by an ECM pulse, are marked `Spent` and erased only after the loop
 * over the list. Missile ids tie events to missiles, so `validate` insists that they are unique in
 * a loaded field.
 */
#include "orvane/missile/field.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/json/members.hpp"
#include "orv_core/npc/vector_math.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace orvane::missile {

using orv_core::missile::kPlayerId;
using orv_core::missile::kThrustScale;
using orv_core::missile::State;
using orv_core::npc::NpcShip;
namespace npc = orv_core::npc;

namespace {

// ECM hardening by model 0..13: 0 both kinds destroy it, 2 only the naval one, 1 neither.
constexpr std::uint8_t kHardening[14] = {0, 0, 0, 0, 1, 0, 0, 2, 1, 2, 2, 1, 1, 1};
constexpr double kTurnUnit = 0.004793689962142629;  // pi / 655.36: a 16-bit angle unit per 20 ms
constexpr std::size_t kMostMissiles = 4096;

using orv_core::json::member;

// One member list serves both writing and reading, so the two cannot drift apart; the strings are
// the keys in saved data, and changing one makes existing saves unreadable.
const auto kFieldMembers = orv_core::json::Members{
    "MissileField",
    member("missiles", &MissileField::missiles),
    member("next_id", &MissileField::next_id),
};

bool finite(const orv_core::missile::Vector& v) {
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

}  // namespace

std::optional<Spec> MissileField::spec(std::uint8_t kind, const std::optional<orv_core::ships::ShipStats>& stats,
                                       std::int64_t radius) {
    // Indexes 0 to 9 become models 4 to 13, the same range that `validate` accepts.
    const std::uint32_t n = kind & 0x0F;
    if (n >= 10) return std::nullopt;
    const std::uint32_t model = n + 4;
    if (!stats) return Spec::ballistic(model, radius);
    const double f = std::max<std::int32_t>(stats->forward_thrust(), 0);
    const std::int32_t s = stats->reverse_thrust();
    // Sideways thrust and turn rate both come from the size of the reverse thrust, capped at
    // 32767; the cap does not touch `reverse` itself. A reverse thrust of -800 gives a = 800 and a
    // turn of 100 units, about 0.479. A positive reverse thrust still counts here, but yields 0
    // for `reverse`.
    const double a = std::min(orv_core::fixed::unsigned_abs(s), 32767u);
    return Spec{
        .model = model,
        .damage = orv_core::missile::model_damage(model),
        .forward = f * kThrustScale,
        .reverse = std::min(s, 0) * kThrustScale,
        .side = a * kThrustScale,
        .turn = a * 0.125 * kTurnUnit,
        .radius = radius,
    };
}

void MissileField::launch(const Spec& spec, std::uint8_t kind, std::uint32_t owner, LaunchTarget target,
                          const Triple64& position, const Axes& axes, std::uint64_t pylon,
                          std::int64_t launcher_radius) {
    // The state follows from bit 6 and the index: kind 0x83 gives 19, 0xC0 gives 22 and 0xC3 gives
    // 20. `validate` lists the same three values, so a new one has to be added there too.
    std::uint8_t ai_state = 19;
    if ((kind & 0x40) != 0) ai_state = (kind & 0x0F) == 0 ? 22 : 20;
    // An unknown launcher radius, 0 or less, falls back to the missile's own. For a radius of
    // 20000 and pylon 3 the offset is +16384 along the first axis and -20000 along the second; an
    // even pylon flips the sideways sign.
    const double drop = static_cast<double>(launcher_radius > 0 ? launcher_radius : spec.radius);
    const double lateral = launcher_radius >= 18000 ? 16384.0 : 8192.0;
    const double side = pylon % 2 == 1 ? 1.0 : -1.0;
    orv_core::missile::Vector d{};
    for (std::size_t i = 0; i < 3; ++i) d[i] = lateral * side * axes[0][i] - drop * axes[1][i];
    Missile m;
    m.spec = spec;
    m.ai_state = ai_state;
    m.id = next_id;
    m.owner = owner;
    if (target.set) m.target = target.id;
    m.position = orv_core::vector_math::offset_rounded(position, d);
    m.velocity = d;  // the launcher's own velocity is not added
    m.axes = axes;
    // Divides the scale back out, so the thrust starts at the unscaled forward figure along the
    // third axis.
    m.thrust = {0, 0, spec.forward / kThrustScale};
    missiles.push_back(m);
    next_id += 1;
}

std::vector<MissileEvent> MissileField::tick_with_options(std::span<NpcShip> ships, const std::optional<Target>& player,
                                                          std::span<const Decoy> decoys, double dt, bool skip_owner,
                                                          bool swept) {
    std::vector<MissileEvent> events;
    if (missiles.empty()) return events;

    // Listed once: damage done in this call leaves a ship on the list.
    std::vector<Target> targets;
    // Ships in these states cannot be hit or chased in this call. The entries are copies, so every
    // missile sees the same positions.
    for (const NpcShip& s : ships) {
        using npc::State;
        if (s.state == State::Docked || s.state == State::Launch || s.state == State::Jump ||
            s.state == State::Dead || s.state == State::Escaped)
            continue;
        targets.push_back({.position = s.position, .velocity = s.velocity, .radius = s.radius, .id = s.id});
    }
    if (player) targets.push_back(*player);
    for (const Decoy& d : decoys) targets.push_back({.position = d.position, .velocity = {}, .radius = d.radius, .id = d.id});

    // Each event is made in its place in the list: a whole event moved in would make GCC 12
    // (-O2 and above) take the ship hit's name for unset.
    for (Missile& m : missiles) {
        const auto outcome = m.tick_with(targets, skip_owner, swept, dt);
        if (!outcome) continue;
        if (outcome->kind == orv_core::missile::Outcome::Kind::Expired) {
            events.emplace_back(std::in_place_type<Expired>, Expired{m.id, outcome->target});
            continue;
        }
        // The player's id is compared first, then the top bit marks a decoy, and what remains is
        // looked up among the ships.
        const std::uint32_t hit = outcome->target.value_or(0);
        if (hit == kPlayerId) {
            events.emplace_back(std::in_place_type<PlayerHit>, PlayerHit{m.id, outcome->damage});
        } else if ((hit & 0x80000000u) != 0) {
            events.emplace_back(std::in_place_type<DecoyHit>, DecoyHit{m.id, hit});
        } else {
            const auto ship = std::find_if(ships.begin(), ships.end(), [&](const NpcShip& s) { return s.id == hit; });
            if (ship == ships.end()) continue;
            // Stays 1 for a ship killed by an earlier missile in this same call; its shields and
            // hull are then left alone.
            std::uint8_t result = 1;
            if (ship->state != npc::State::Dead && ship->state != npc::State::Escaped) {
                // The shield and hull words compare with the low 16 bits of the damage.
                const auto d = static_cast<std::uint16_t>(std::min<std::uint32_t>(outcome->damage, 2147483647u));
                auto& dmg = ship->damage;
                if (dmg.shields >= d) {
                    dmg.shields = static_cast<std::uint16_t>(dmg.shields - d);
                    ship->flash = 0.25;
                    result = 0;
                } else {
                    // What the shields cannot absorb goes on to the hull. With shields 100, hull
                    // 300 and damage 250, r is 150 and the hull drops to 150; a hull of 150 or
                    // less would mean the ship is destroyed.
                    const auto r = static_cast<std::uint16_t>(d - dmg.shields);
                    dmg.shields = 0;
                    ship->smoke_timeout = 10;
                    if (dmg.hull <= r) {
                        dmg.hull = 0;
                        ship->state = npc::State::Dead;
                        ship->flash = 0.0;
                        ship->death = 0.6;
                        result = 2;
                    } else {
                        dmg.hull = static_cast<std::uint16_t>(dmg.hull - r);
                    }
                }
            }
            events.emplace_back(std::in_place_type<ShipHit>, ShipHit{ship->name, m.id, hit, outcome->damage, result});
        }
    }
    std::erase_if(missiles, [](const Missile& m) { return m.state == State::Spent; });
    return events;
}

std::vector<EcmLoss> MissileField::ecm_with(bool naval, bool nn500) {
    std::vector<EcmLoss> lost;
    for (Missile& m : missiles) {
        if (m.state != State::Flying) continue;
        const std::uint32_t model = m.spec.model;
        bool destroyed = false;
        // The range test must precede the table lookup, which has entries for models 0 to 13 only.
        if (model >= 14 || (model == 8 && nn500))
            destroyed = true;
        else
            destroyed = kHardening[model] == 0 || (naval && kHardening[model] == 2);
        if (!destroyed) continue;
        // Position and axes are copied out now, since the missile itself is erased below.
        m.state = State::Spent;
        lost.push_back({m.position, m.axes, m.id, model});
    }
    std::erase_if(missiles, [](const Missile& m) { return m.state == State::Spent; });
    return lost;
}

std::uint32_t MissileField::retarget(std::uint32_t chased, std::uint32_t decoy, orv_core::RandomState& rng) {
    std::uint32_t changed = 0;
    for (Missile& m : missiles) {
        // These tests come before the draw, so missiles that do not qualify use up no random
        // numbers. Moving the draw ahead of them would change the sequence for everything drawn
        // later from `rng`.
        if (m.state != State::Flying || m.target != chased || !orv_core::missile::retargetable(m.spec.model)) continue;
        if ((rng.xor_step() & 0x1000) != 0) {
            m.target = decoy;
            ++changed;
        }
    }
    return changed;
}

bool MissileField::validate() const {
    if (missiles.size() > kMostMissiles) return false;
    std::unordered_set<std::uint32_t> ids;
    for (const Missile& m : missiles) {
        // A missile already holding `next_id` would share its id with the next launch, so that is
        // refused along with duplicates.
        if (m.id == next_id || !ids.insert(m.id).second) return false;
        const Spec& s = m.spec;
        if (s.model < 4 || s.model > 13) return false;
        // Finiteness needs its own test: a NaN compares false with everything and would slip
        // through the sign checks below.
        if (!std::isfinite(s.forward) || !std::isfinite(s.reverse) || !std::isfinite(s.side) || !std::isfinite(s.turn))
            return false;
        if (s.forward < 0 || s.reverse > 0 || s.side < 0 || s.turn < 0 || s.radius < 0) return false;
        if (!finite(m.velocity) || !finite(m.thrust) || !finite(m.axes[0]) || !finite(m.axes[1]) || !finite(m.axes[2]))
            return false;
        if (!std::isfinite(m.age) || !std::isfinite(m.guidance) || m.age < 0 || m.guidance < 0) return false;
        if (m.ai_state != 19 && m.ai_state != 20 && m.ai_state != 22) return false;
    }
    return true;
}

void MissileField::write_json(orv_core::json::Writer& out) const { kFieldMembers.write(out, *this); }

orv_core::Result<MissileField> MissileField::read_json(orv_core::json::Reader& in) {
    MissileField f;
    // This checks only that the data can be read; ranges and ids are left to `validate`, which the
    // caller has to run separately.
    ORV_TRY_VOID(kFieldMembers.read(in, f));
    return f;
}

void write_decoys(orv_core::json::Writer& out, std::span<const Decoy> decoys) {
    out.begin_array();
    for (const Decoy& d : decoys) d.write_json(out);
    out.end_array();
}

orv_core::Result<std::vector<Decoy>> read_decoys(orv_core::json::Reader& in) {
    std::vector<Decoy> decoys;
    // A decoy that cannot be read ends the whole read with its error, so no partial list is
    // returned.
    ORV_TRY_VOID(in.read_list([&](orv_core::json::Reader& r) -> orv_core::Result<void> {
        ORV_TRY(Decoy d, Decoy::read_json(r));
        decoys.push_back(d);
        return {};
    }));
    return decoys;
}

}  // namespace orvane::missile
