// Combat in the live world: damage to ships and its consequences, effects of hits and
// explosions, missiles, chaff, the legal reaction to the player's fire, the ship lock and
// engaging the autopilot.
#include "orv_core/fixed/saturating.hpp"
#include "orv_core/npc/vector_math.hpp"
#include "orvane/navigation/navigator.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::navigation {

namespace vm = orv_core::vector_math;
namespace effects = orv_core::effects;
using orv_core::npc::NpcShip;
using orv_core::npc::Role;
using orv_core::npc::State;

namespace {

constexpr double kFlash = 0.25;
constexpr std::uint8_t kSmoke = 10;
constexpr double kDeath = 0.6;
constexpr std::size_t kMaxDecoys = 16;
// A starport's zone: floor(log2 d) - 13 below 19, that is d below 2^32.
constexpr double kZoneLimit = 4294967296.0;
constexpr std::uint32_t kScriptRemoval = 0xFFFFFFFF;

// Relies on the order of State: Dead and everything declared after it count as not alive.
bool alive(const NpcShip& ship) { return ship.state < State::Dead; }

// The zone band of a distance: max(0, floor(log2 d) - 13); 0 for d below 1.
int band(double d) {
    // Written as a negation so that a NaN distance also gives 0.
    if (!(d >= 1)) return 0;
    // For example 20,000 has floor(log2) 14 and so band 1, 40,000 has band 2, and everything below
    // 16,384 is band 0.
    return std::max(0, static_cast<int>(std::floor(std::log2(d))) - 13);
}

}  // namespace

// Changes only the ship's own record. Score, bay release and explosion are left to the callers.
void destroy(NpcShip& ship) {
    ship.damage.shields = 0;
    ship.damage.hull = 0;
    ship.smoke_timeout = kSmoke;
    ship.state = State::Dead;
    ship.flash = 0;
    ship.death = kDeath;
}

// Returns 0 when the shields took it all, 1 when the hull was hit and 2 when the ship was
// destroyed. It does not test whether the ship is alive, so callers do that first.
std::uint8_t apply_damage(NpcShip& ship, std::uint32_t damage) {
    // The DOS engine cuts the damage to its low 16 bits after capping it at 2^31 - 1, so
    // 65,536 deals nothing. Kept: every hit's effect depends on it.
    const auto d = static_cast<std::uint16_t>(std::min<std::uint32_t>(damage, 0x7FFFFFFF));
    // With shields 100 and hull 50, damage 100 empties the shields and returns 0; 130 leaves hull
    // 20 and returns 1; 150 leaves a rest of 50, which the hull does not exceed, so the ship is
    // destroyed.
    if (ship.damage.shields >= d) {
        ship.damage.shields = static_cast<std::uint16_t>(ship.damage.shields - d);
        ship.flash = kFlash;
        return 0;
    }
    const std::uint16_t rest = static_cast<std::uint16_t>(d - ship.damage.shields);
    ship.damage.shields = 0;
    if (ship.damage.hull > rest) {
        ship.damage.hull = static_cast<std::uint16_t>(ship.damage.hull - rest);
        ship.smoke_timeout = kSmoke;
        return 1;
    }
    destroy(ship);
    return 2;
}

// The pointer leads into ships itself, so changes made through it take effect there; an unknown
// serial gives null.
NpcShip* Navigator::find_ship(std::uint32_t serial) {
    for (auto& ship : ships)
        if (ship.id == serial) return &ship;
    return nullptr;
}

// Does nothing unless the ship has both a bay and a station.
void Navigator::release_bay_of(const NpcShip& ship) {
    if (ship.bay && ship.station) starport(static_cast<std::size_t>(*ship.station)).release(bay_key(ship.id));
}

void Navigator::explode(const Triple64& position, const orv_core::npc::Vector& velocity, std::uint16_t cargo,
                        const Axes& axes, std::uint16_t mass) {
    auto burst = effects::explosion(position, velocity, cargo, axes, random);
    // Light ships get a smaller shift on their Explosion effects only; the other effects in the
    // burst stay as they are.
    if (mass < 10)
        for (auto& e : burst)
            if (e.kind == effects::Kind::Explosion) e.shift = -1;
    push_burst(std::move(burst));
}

// Applies the damage and then its consequences: offence, score, police or military turning
// hostile, and on a kill the bay, contract and bounty. Effects are added by damage_ship_at. Only
// an unknown serial gives an empty result.
std::optional<Attack> Navigator::player_attack(std::uint32_t serial, std::uint32_t damage) {
    NpcShip* ship = find_ship(serial);
    if (!ship) return std::nullopt;
    Attack a{};
    // Taken before the damage, so that the blow that kills still counts as an offence.
    const bool was_alive = alive(*ship);
    // A hit on a dead ship reports 1 and changes nothing, which keeps its rating and bounty from
    // being credited twice.
    a.outcome = was_alive ? apply_damage(*ship, damage) : std::uint8_t{1};
    a.destroyed = a.outcome == 2;
    a.rating = ship->rating;
    if (was_alive && (ship->role == Role::Trader || ship->role == Role::Shuttle || ship->role == Role::Police ||
                      ship->role == Role::Military)) {
        // Each hit on one of these roles adds an offence, not just the first, and the counter
        // stops at its maximum instead of wrapping.
        legal.wanted = true;
        legal.offences = orv_core::fixed::saturating_add(legal.offences, 1);
        mark_offended(player_at);
        a.offended = true;
    }
    if (a.destroyed) {
        const std::uint32_t old = career.ostrel;
        // Summed in 64 bits and clamped, so the score stops at 0 or 4,294,967,295 and cannot wrap.
        const std::int64_t sum = std::int64_t{old} + ship->rating;
        career.ostrel = static_cast<std::uint32_t>(std::clamp<std::int64_t>(sum, 0, 0xFFFFFFFF));
        // True when the upper 16 bits of the score changed: 65,530 plus 10 crosses 65,536 and
        // counts, 65,540 plus 10 does not.
        a.score_step = (old ^ career.ostrel) >= 65536;
    }
    // Tested again after the damage, so a destroyed ship does not turn. One already hostile is
    // left alone, which keeps its pass and flee values.
    if (alive(*ship) && !ship->hostile && (ship->role == Role::Police || ship->role == Role::Military)) {
        ship->hostile = true;
        ship->state = State::Attack;
        ship->pass = 0;
        ship->flee = 0;
        ship->responding = true;
        a.turned = true;
    }
    if (a.destroyed) {
        release_bay_of(*ship);
        a.contract = ship->contract;
        a.bounty = ship->bounty;
    }
    return a;
}

std::optional<Attack> Navigator::damage_ship_at(std::uint32_t serial, std::uint32_t damage,
                                                const std::optional<Triple64>& at) {
    const NpcShip* ship = find_ship(serial);
    if (!ship) return std::nullopt;
    // Copied before the attack, so the effects use the ship as it was when the shot struck,
    // whatever player_attack changes in it.
    const Triple64 position = ship->position;
    const auto velocity = ship->velocity;
    const Axes axes = ship->axes();
    const std::uint16_t cargo = ship->cargo;
    const std::uint16_t mass = ship->damage.mass;
    const auto attack = player_attack(serial, damage);
    // Without a given hit point the effect sits at the ship's position. The attack has a value
    // here because the same serial was just found.
    effects.push(effects::hit(at.value_or(position), velocity, vm::length(velocity), random));
    if (attack->outcome == 2) explode(position, velocity, cargo, axes, mass);
    return attack;
}

// 255 marks an unknown serial, apart from the outcomes 0 to 2.
std::uint8_t Navigator::damage_ship(std::uint32_t serial, std::uint32_t damage) {
    const auto attack = damage_ship_at(serial, damage, std::nullopt);
    return attack ? attack->outcome : std::uint8_t{255};
}

// Goes round player_attack, so it brings no offence, score or bounty. True means this call
// destroyed the ship; a ship already dead gives false and does not explode again.
bool Navigator::script_damage(std::uint32_t serial, std::uint32_t damage) {
    NpcShip* ship = find_ship(serial);
    if (!ship || !alive(*ship)) return false;
    // The scripts remove a ship by dealing it 4,294,967,295, which the damage rule would
    // cut to 65,535 and a strong ship would survive: that value destroys outright.
    if (damage == kScriptRemoval) {
        destroy(*ship);
    } else if (apply_damage(*ship, damage) != 2) {
        return false;
    }
    explode(ship->position, ship->velocity, ship->cargo, ship->axes(), ship->damage.mass);
    release_bay_of(*ship);
    return true;
}

// Debris from a burst at or below the surface of a planet or moon gets that body as its parent;
// elsewhere the burst passes through unchanged.
std::optional<std::size_t> Navigator::push_burst(std::vector<effects::Effect> burst) {
    if (!burst.empty() && !bodies.empty()) {
        // The first effect's position stands for the whole burst.
        const Triple64 point = burst.front().position;
        const Body* deepest = nullptr;
        double depth = 0;
        for (const Body& b : bodies) {
            if ((b.kind != Kind::Planet && b.kind != Kind::Moon) || (b.mass_word() & 0xFFFF) == 0) continue;
            const double inside = vm::distance(b.position, point) - static_cast<double>(b.radius);
            // The value is negative below the surface and 0 on it, so the smallest wins: -500
            // beats -20 where two bodies overlap.
            if (inside <= 0 && (!deepest || inside < depth)) {
                deepest = &b;
                depth = inside;
            }
        }
        if (deepest)
            for (auto& e : burst)
                if (e.kind == effects::Kind::Debris)
                    e.parent = effects::Parent{.centre = deepest->position, .mass = deepest->mass_word()};
    }
    return effects.push_burst(burst);
}

void Navigator::tick_effects(std::uint32_t ticks, double /*dt*/) { (void)effects.tick(ticks, player_at, random); }

void Navigator::launch_missile(const orv_core::missile::Spec& spec, std::uint8_t kind, std::uint32_t owner,
                               std::uint32_t target_serial, const Triple64& position, const Axes& axes,
                               std::uint64_t pylon, std::int64_t launcher_radius) {
    // Owner 0 stands for the player, whom the missiles know as 0xFFFFFFFF.
    missiles.launch(spec, kind, owner == 0 ? 0xFFFFFFFFu : owner, missile::LaunchTarget{.set = true, .id = target_serial},
                    position, axes, pylon, launcher_radius);
    sync_object_slots();
    // Guards the back() below, which needs a list that is not empty. The last entry is taken as
    // the missile just launched.
    if (missiles.missiles.empty()) return;
    const std::uint32_t id = missiles.missiles.back().id;
    if (owner == 0) missile_view = id;
    if (NpcShip* ship = find_ship(target_serial)) {
        // Ships in the listed states keep what they are doing, and one already evading stays with
        // its earlier missile. Any other ship starts to evade this one and may try its ECM afresh.
        switch (ship->state) {
            case State::Approach: case State::Docked: case State::Launch: case State::Depart:
            case State::Evade: case State::Dead: case State::Escaped:
                break;
            default:
                ship->state = State::Evade;
                ship->missile_target = id;
                ship->ecm_attempted = false;
        }
    }
}

// Unlike launch_missile, this passes the owner on unchanged, leaves the missile view alone and
// does not make the target evade.
void Navigator::launch_npc_missile(const orv_core::missile::Spec& spec, std::uint8_t code, std::uint32_t owner,
                                   std::uint32_t target_serial, const Triple64& position, const Axes& axes,
                                   std::uint64_t pylon, std::int64_t launcher_radius) {
    missiles.launch(spec, code, owner, missile::LaunchTarget{.set = true, .id = target_serial}, position, axes, pylon,
                    launcher_radius);
    sync_object_slots();
}

std::uint32_t Navigator::deploy_chaff(const Triple64& position, std::int64_t radius) {
    // The offset starts decoy ids in the upper half of the range: counter 5 gives 0x80000005.
    const std::uint32_t id = next_decoy + 0x80000000u;  // wraps
    ++next_decoy;
    // New decoys go on at the back, so the front one dropped here is the oldest.
    if (decoys.size() >= kMaxDecoys) decoys.erase(decoys.begin());
    decoys.push_back(orv_core::missile::Decoy{.id = id, .position = position, .radius = radius});
    return id;
}

// The legal record decides whether the shot earns a notice; a starport is marked as offended only
// if it does.
std::optional<FireWarning> Navigator::player_fired(const Triple64& position) {
    bool in_zone = false;
    for (const Body& b : bodies)
        if (b.kind == Kind::Starport && vm::distance(b.position, position) < kZoneLimit) in_zone = true;
    auto notice = legal.player_fired(in_zone, allegiance);
    if (!notice) return std::nullopt;
    mark_offended(position);
    return FireWarning{.notice = std::move(*notice), .extra = false};
}

// Marks the starport with the lowest zone band, and within a band the nearest. With none in the
// zone, the earlier mark stays.
void Navigator::mark_offended(const Triple64& position) {
    std::optional<std::size_t> nearest;
    int nearest_band = 0;
    double nearest_distance = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        if (bodies[i].kind != Kind::Starport) continue;
        const double d = vm::distance(bodies[i].position, position);
        if (!(d < kZoneLimit)) continue;
        const int b = band(d);
        if (!nearest || b < nearest_band || (b == nearest_band && d < nearest_distance)) {
            nearest = i;
            nearest_band = b;
            nearest_distance = d;
        }
    }
    if (nearest) offended = nearest;
}

// Docking at a Station rules combat out. Otherwise one ship is enough, if it is attacking or
// passing, in combat, hostile and not after another NPC.
bool Navigator::combat_mode() const {
    if (docked && *docked < bodies.size() && bodies[*docked].kind == Kind::Station) return false;
    return std::ranges::any_of(ships, [](const NpcShip& s) {
        return (s.state == State::Attack || s.state == State::Pass) && s.in_combat && s.hostile && !s.npc_target;
    });
}

// A body and a ship are not targeted together, so each engage method clears the other's target. A
// refusal changes nothing.
const Body* Navigator::engage_body(std::size_t index) {
    if (autopilot_barred() || index >= bodies.size()) return nullptr;
    target = index;
    ship_target.reset();
    // autopilot_notice drops a text equal to the last one; forgetting it lets the same notice
    // appear for the new target.
    last_notice.reset();
    locked = index;
    clear_autopilot_progress();
    return &bodies[index];
}

// Goes through engage_body so that the bar and the index are checked again at this moment.
const Body* Navigator::engage_locked() {
    if (!locked) return nullptr;
    return engage_body(*locked);
}

// Leaves the locked body in place, so engage_locked can return to it later.
const NpcShip* Navigator::engage_ship(std::uint32_t serial) {
    if (autopilot_barred()) return nullptr;
    const NpcShip* ship = find_ship(serial);
    if (!ship || !alive(*ship) || ship->state == State::Docked || ship->state == State::Launch ||
        ship->state == State::Jump)
        return nullptr;
    target.reset();
    last_notice.reset();
    pending_notice.reset();
    ship_target = serial;
    clear_autopilot_progress();
    return ship;
}

// A lock on a ship no longer in the list gives null but is not cleared, and a dead ship still in
// the list is returned.
const NpcShip* Navigator::locked_ship() const {
    if (!ship_lock) return nullptr;
    for (const auto& ship : ships)
        if (ship.id == *ship_lock) return &ship;
    return nullptr;
}

const NpcShip* Navigator::cycle_ship_lock(std::int32_t step) {
    std::vector<const NpcShip*> eligible;
    for (const auto& ship : ships)
        if (alive(ship)) eligible.push_back(&ship);
    if (eligible.empty()) {
        ship_lock.reset();
        return nullptr;
    }
    const auto n = static_cast<std::int64_t>(eligible.size());
    // With no lock, or a lock on a ship not among the living, counting starts from the first: step
    // 1 then picks the second ship.
    std::int64_t e = 0;
    if (ship_lock)
        for (std::int64_t i = 0; i < n; ++i)
            if (eligible[static_cast<std::size_t>(i)]->id == *ship_lock) {
                e = i;
                break;
            }
    // Adding n before the second remainder keeps backward steps in range: with 3 ships, place 0
    // and step -1 give 2.
    const std::int64_t place = ((e + step) % n + n) % n;
    const NpcShip* chosen = eligible[static_cast<std::size_t>(place)];
    ship_lock = chosen->id;
    return chosen;
}

// Null once the viewed missile has left the list or stopped flying; the stored id stays.
const orv_core::missile::Missile* Navigator::viewed_missile() const {
    if (!missile_view) return nullptr;
    for (const auto& m : missiles.missiles)
        if (m.id == *missile_view && m.state == orv_core::missile::State::Flying) return &m;
    return nullptr;
}

// Lets a text through once until another replaces it or a new target is engaged, so a repeated
// call does not queue it again.
void Navigator::autopilot_notice(const std::string& text) {
    if (last_notice == text) return;
    last_notice = text;
    pending_notice = text;
}

}  // namespace orvane::navigation
