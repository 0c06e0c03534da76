// The ship tick: one frame of every non-player ship of the system, the police door and
// launches of an offended starport, the answers to the ships' station requests, laser fire
// between ships and at the player, worlds kept clear, and finished ships removed.
#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/saturating.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/npc/spawn.hpp"
#include "orv_core/npc/vector_math.hpp"
#include "orv_core/traffic/police.hpp"
#include "orv_core/world/frames.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/sector.hpp"
#include "orvane/navigation/navigator.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace orvane::navigation {

namespace vm = orv_core::vector_math;
namespace fixed = orv_core::fixed;
namespace effects = orv_core::effects;
using orv_core::npc::DockEvent;
using orv_core::npc::NpcShip;
using orv_core::npc::Role;
using orv_core::npc::State;

namespace {

// The systems that ORV_REFERENCE_GALAXY keeps out of the ships' jump destinations.
constexpr std::uint32_t kReferenceGalaxy[] = {
    0x16A53717, 0x16A55717, 0x02A55717, 0x02A53716, 0x26A53715,
    0x2AA53715, 0x0AA53715, 0x0EA53715, 0x16A53715, 0x1AA53715,
};

}  // namespace

// The variable only has to exist; its value is not looked at. The span views an array with static
// lifetime, so a caller may keep it.
std::span<const std::uint32_t> reference_systems() {
    if (std::getenv("ORV_REFERENCE_GALAXY") == nullptr) return {};
    return kReferenceGalaxy;
}

// Gives up the bay and pad but keeps the ship's station, and sets the retry delay to 1.0 so that
// it does not ask again at once.
void back_to_transit(NpcShip& ship) {
    ship.state = State::Transit;
    ship.bay.reset();
    ship.pad.reset();
    ship.dock_timer = 0;
    ship.dock_retry = 1.0;
}

// The search ends at the first ship whose key matches, whatever its state. Only an approaching or
// docked holder is sent away; one that is already launching keeps its state.
void send_away_bay_holder(std::vector<NpcShip>& ships, std::uint8_t key) {
    for (NpcShip& ship : ships) {
        if (bay_key(ship.id) != key) continue;
        if (ship.state == State::Approach || ship.state == State::Docked) back_to_transit(ship);
        return;
    }
}

namespace {

// Added to a world's radius to give the distance from its centre at which keep_ships_out_of_worlds
// sets a ship down.
constexpr std::int64_t kWorldMargin = 100'000;
constexpr double kDeath = 0.6;
constexpr double kDockedBase = 172'800.0;  // two days in seconds

bool in(State s, std::initializer_list<State> set) { return std::find(set.begin(), set.end(), s) != set.end(); }

// Relies on the declaration order of State: Dead and everything after it count as not alive, so a
// new live state has to be declared before Dead.
bool alive(const NpcShip& ship) { return ship.state < State::Dead; }
// Docked, launching and jumping ships are alive but cannot be shot at by other ships, locked, or
// counted as obstacles.
bool targetable(const NpcShip& ship) {
    return alive(ship) && !in(ship.state, {State::Docked, State::Launch, State::Jump});
}
// The collision radius wins when it is positive; zero or less falls back to the plain radius.
double reach_radius(const NpcShip& ship) {
    return static_cast<double>(ship.collision_radius > 0 ? ship.collision_radius : ship.radius);
}

// The velocity is held twice, in the ship and in its motion state. Both are cleared, so neither
// copy can carry the ship on.
void stop(NpcShip& ship) {
    ship.speed = 0;
    ship.velocity = {};
    ship.motion.velocity = {};
}

// Writes both copies of the position, which have to agree after a ship is set down somewhere.
void put(NpcShip& ship, const Triple64& at) {
    ship.position = at;
    ship.motion.position = at;
}

// A by-value copy of a ship as it stood before any ship moved in this tick. Leaders and targets
// are read from it, so the result does not depend on which ship steps first.
struct Living {
    std::uint32_t serial = 0;
    Triple64 position{};
    orv_core::npc::Axes axes{};  // right, up, forward
    State state = State::Transit;
};

// Null means that no serial was given or that the ship is not in the snapshot, for example because
// it is dead. The pointer goes into the snapshot and holds only while that is unchanged.
const Living* living(std::span<const Living> snapshot, std::optional<std::uint32_t> serial) {
    if (!serial) return nullptr;
    for (const auto& l : snapshot)
        if (l.serial == *serial) return &l;
    return nullptr;
}

// forward x f0 + up x f1 + right x f2 of the leader's axes, truncated, added.
Triple64 formation_point(const Living& leader, const Triple64& formation) {
    // With forward (0,0,1), right (1,0,0) and a formation of {100, 0, -50}, the offset is (-50, 0,
    // 100): 100 ahead and 50 to the left.
    vm::Vector offset{};
    for (std::size_t i = 0; i < 3; ++i)
        offset[i] = leader.axes[2][i] * static_cast<double>(formation[0]) +
                    leader.axes[1][i] * static_cast<double>(formation[1]) +
                    leader.axes[0][i] * static_cast<double>(formation[2]);
    return vm::offset_truncated(leader.position, offset);
}

// The pose of a ship whose own step set its placed flag, kept so that its escorts can be brought
// along once all ships have stepped.
struct Placed {
    std::uint32_t serial = 0;
    Triple64 position{};
    orv_core::npc::Axes axes{};
    orv_core::physics::Triple32 velocity{};
};

// The two tables the hyperspace steps need, built once per tick when a ship asks.
struct JumpTables {
    std::optional<orv_core::sector::Tables> sectors;
    std::optional<orv_core::galaxy::Tables> galaxy;
    // Set before parsing, so tables that fail to parse are not tried again for every further ship
    // that asks.
    bool tried = false;

    // Fills both tables or neither. A true result is the precondition for jump_words_for, which
    // dereferences them unchecked.
    bool load(const Navigator& n) {
        if (!tried) {
            tried = true;
            auto s = orv_core::sector::Tables::from_bytes(n.galaxy_bytes);
            auto g = orv_core::galaxy::Tables::from_bytes(n.system_bytes);
            if (s && g) {
                sectors.emplace(std::move(*s));
                galaxy.emplace(std::move(*g));
            }
        }
        return sectors && galaxy;
    }
};

// The clock as the DOS engine's date: whole days and the fraction of the day in 2^-32.
struct Date {
    std::uint32_t day = 0;
    std::uint32_t fraction = 0;
};
// A negative clock counts as 0. A clock of 129600 s is 1.5 days and gives day 1 and fraction
// 0x80000000.
Date date_of(double clock) {
    const double days = std::max(clock, 0.0) / 86400.0;
    const double whole = std::floor(days);
    return {.day = orv_core::decimal::to_saturating<std::uint32_t>(whole),
            .fraction = orv_core::decimal::to_saturating<std::uint32_t>((days - whole) * 4294967296.0)};
}

// Call only after load() has returned true. The fuel is a parameter of its own so that LeaveSystem
// can ask a second time with what the first jump would leave.
orv_core::spawn::JumpWords jump_words_for(const JumpTables& t, const Navigator& n, NpcShip& ship,
                                          orv_core::RandomState& random, std::uint8_t fuel) {
    return orv_core::spawn::jump_words(*t.galaxy, *t.sectors, reference_systems(), n.system_code(), random,
                                       ship.damage.mass, static_cast<std::int8_t>(ship.drive), fuel);
}

// The units toward the next second after `ticks` more, saturating; `second` tells
// whether a second passed.
std::uint32_t second_units_after(std::uint32_t units, std::uint32_t ticks, bool& second) {
    // Whole seconds are dropped, not counted: units 10 short of a second plus 25 ticks leave 15
    // and set `second`, and a step across several seconds sets it just the same.
    const std::uint32_t sum = fixed::saturating_add(units, ticks);
    second = sum >= kSecondUnits;
    return sum % kSecondUnits;
}

}  // namespace

// Runs at the start of the tick and again after finished ships are removed, so the slots follow
// the current ships, missiles and decoys.
void Navigator::sync_object_slots() {
    slots.assign(ships);
    slots.sync_missiles(missiles.missiles);
    slots.sync_decoys(decoys);
}

// The indices come out in ascending body order. LeaveSystem uses that order as the round that
// ships fly from port to port.
std::vector<std::size_t> Navigator::place_indices() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < bodies.size(); ++i)
        if (is_port(bodies[i].kind)) out.push_back(i);
    return out;
}

// The order of the steps matters. Snapshots are taken before any ship moves, station requests are
// gathered while ships step and answered afterwards, and ships are removed only near the end,
// because the steps before that address them by index. The returned events begin with those left
// pending from before the tick.
std::vector<ShipEvent> Navigator::tick_ships(std::uint32_t ticks, double dt, const Triple64& player,
                                             std::int64_t player_radius) {
    // 1-2. The player's place and the second count.
    player_at = player;
    sync_object_slots();
    bool second = false;
    second_units = second_units_after(second_units, ticks, second);

    // 3. The police door of an offended starport and its launches.
    const bool wanted_before = legal.wanted;
    if (offended && *offended < bodies.size()) {
        const std::size_t index = *offended;
        auto& port = starport(index);
        // The sign of chase gives the direction: positive heats the port, negative cools it, and 0
        // leaves the heat alone.
        if (legal.chase != 0) {
            // Integer division: 100 ticks change the heat by 25, and fewer than 4 ticks change
            // nothing.
            const std::uint32_t step = ticks / 4;
            if (legal.chase > 0) {
                // The sum is made in 64 bits so that it cannot wrap before the clamp. A heat of
                // 65520 plus 25 ends at 65535, and reaching that limit ends the chase.
                port.heat = static_cast<std::uint16_t>(std::min<std::uint64_t>(std::uint64_t{port.heat} + step, 0xFFFF));
                if (port.heat == 0xFFFF) legal.chase = 0;
            } else {
                // Compared before subtracting, since the values are unsigned and would wrap below
                // zero.
                port.heat = static_cast<std::uint16_t>(port.heat > step ? port.heat - step : 0);
                if (port.heat == 0) legal.chase = 0;
            }
        }
        if (second) {
            // The signed chase passes through an unsigned byte and back without loss: -1 goes in
            // as 255, and 255 comes back as -1.
            auto done = static_cast<std::uint8_t>(legal.chase);
            const auto launches =
                orv_core::police::day(port, bodies[index].flag_bit, done, legal.wanted, 1, random);
            legal.chase = static_cast<std::int8_t>(done);
            // The launches are only queued here, each with the body index of its port.
            for (const auto& l : launches)
                police_launches.push_back(PoliceLaunch{.station = index, .variant = l.variant, .flag = l.order});
        }
        // Set after the heat limits and the police step, both of which can change the chase.
        legal.alert = legal.chase != 0;
    }

    // 4-7.
    std::vector<ShipEvent> events = std::move(pending_events);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly.
    pending_events.clear();
    // Only being docked at a body of kind Station counts here. It holds back missile, attack and
    // laser events, while the wider docked_or_landed keeps pirates idle.
    const bool at_station = docked && *docked < bodies.size() && bodies[*docked].kind == Kind::Station;
    const bool docked_or_landed = docked.has_value() || landed.has_value();
    (void)effects.tick(ticks, player_at, random);
    // The effects are ticked before this return, so they go on even in a system without ships.
    if (ships.empty()) return events;

    // 8. The living ships, and escorts joining their leader's fight.
    std::vector<Living> snapshot;
    for (const auto& s : ships)
        if (alive(s)) snapshot.push_back({.serial = s.id, .position = s.position, .axes = s.axes(), .state = s.state});
    std::vector<std::optional<std::uint32_t>> targets;
    // Copied before the loop below rewrites targets, so each follower gets the target its leader
    // had at the start, whatever the order of the ships.
    for (const auto& s : ships) targets.push_back(s.npc_target);
    for (auto& s : ships) {
        const Living* leader = living(snapshot, s.leader);
        // The leader's state comes from the snapshot. If B escorts A, C escorts B and A attacks,
        // only B joins now; C still sees B as an escort.
        if (!leader || (leader->state != State::Attack && leader->state != State::Pass)) continue;
        const auto leader_serial = leader->serial;
        if (s.state == State::Escort) {
            // Joining the fight ends the escort: without a leader the ship no longer gets a
            // formation point in its step.
            s.state = State::Attack;
            s.leader.reset();
            s.formation = {};
            s.pass = 0;
        }
        // An empty target is copied too. A leader without one aims at the player, and its follower
        // then does the same.
        for (std::size_t k = 0; k < ships.size(); ++k)
            if (ships[k].id == leader_serial) s.npc_target = targets[k];
    }

    // 9. Station views, obstacles and frame candidates.
    std::vector<std::optional<orv_core::npc::Station>> stations;
    // stations[k] belongs to ships[k], so ships must not be added or removed before the stepping
    // loop is done.
    for (const auto& s : ships) stations.push_back(station_snapshot(s));
    std::vector<orv_core::npc::Sphere> spheres;
    for (const Body& b : bodies)
        if (b.radius > 0) spheres.push_back({.centre = b.position, .radius = static_cast<double>(b.radius)});
    for (const auto& s : ships)
        if (targetable(s)) spheres.push_back({.centre = s.position, .radius = reach_radius(s)});
    std::vector<orv_core::frames::FrameBody> candidates;
    for (const Body& b : bodies) {
        // Frame slots are eight bits wide; a body with a larger slot would alias another one and
        // is left out.
        if (b.slot >= 256) continue;
        // A body without a parent reports slot 0.
        const std::uint8_t parent_slot = b.parent ? static_cast<std::uint8_t>(bodies[*b.parent].slot) : std::uint8_t{0};
        candidates.push_back({.position = b.position, .size_exponent = static_cast<std::int16_t>(b.mass_word() >> 16),
                              .slot = static_cast<std::uint8_t>(b.slot), .parent = parent_slot});
    }
    for (const auto& s : ships) {
        if (!alive(s)) continue;
        // The same choice as in reach_radius, kept as an integer because the size exponent is
        // taken from its highest bit.
        const std::int64_t r = s.collision_radius > 0 ? s.collision_radius : s.radius;
        const auto size = r > 0 ? static_cast<std::int16_t>(fixed::highest_bit(static_cast<std::uint64_t>(r))) : 0;
        candidates.push_back({.position = s.position, .size_exponent = static_cast<std::int16_t>(size), .slot = s.slot,
                              .parent = s.frame_parent});
    }

    // 10. Each ship's step.
    std::vector<DockEvent> requests;
    std::vector<Placed> placed;
    JumpTables tables;
    const Date date = date_of(clock);
    for (std::size_t k = 0; k < ships.size(); ++k) {
        NpcShip& s = ships[k];
        // While the player is docked or landed a pirate's whole step is skipped, so it neither
        // moves nor gathers requests.
        if (s.role == Role::Pirate && docked_or_landed) continue;
        const Living* leader = living(snapshot, s.leader);
        std::optional<Triple64> formation;
        if (leader) formation = formation_point(*leader, s.formation);
        const Living* foe = living(snapshot, s.npc_target);
        // Without a target, or with one that is no longer living, the ship aims at the player.
        const Triple64 aim = foe ? foe->position : player;
        // One random stream runs through all ships: each takes it over here and hands it back
        // after its step. Changing the order of ships or of draws changes everything that follows.
        s.missile_rng = random;
        for (std::size_t w = 0; w < s.player_words.size(); ++w)
            s.player_words[w] = orv_core::le::i32(player_context, 4 * w);
        // These three words are bytes 16 to 27 of the player context, directly after the first 16
        // bytes.
        for (std::size_t w = 0; w < 3; ++w) s.combat_velocity[w] = orv_core::le::i32(player_context, 16 + 4 * w);
        // Noted before the step, so that the jump is worked out only on the tick in which the ship
        // begins to flee.
        const bool was_fleeing = s.state == State::Flee;
        s.tick_with_station(ticks, aim, formation, stations[k], requests, dt);
        if (s.placed) {
            s.placed = false;
            placed.push_back({.serial = s.id, .position = s.position, .axes = s.axes(), .velocity = s.motion.velocity});
        }
        // The spark draws from a copy that is written back only when a spark appears. Otherwise
        // the shared stream goes on as if nothing had been drawn.
        auto spark_rng = s.missile_rng;
        if (auto spark = s.smoke_spark(spark_rng)) {
            s.missile_rng = spark_rng;
            effects.push(*spark);
        }
        random = s.missile_rng;
        if (s.frame_due) {
            s.frame_due = false;
            s.update_frame_of_reference(candidates);
        }
        if (s.avoid_due) {
            // Cleared even if the state allows no avoiding, so an old request does not act later.
            s.avoid_due = false;
            if (in(s.state, {State::Transit, State::Depart, State::Escort})) {
                std::vector<orv_core::npc::Sphere> around;
                for (const auto& sphere : spheres) {
                    // The station, the leader and the anchor are things the ship flies to or with,
                    // so they must not count as obstacles. The exact comparison works for the
                    // leader because both positions were copied from the same unmoved ship.
                    if (stations[k] && sphere.centre == stations[k]->centre) continue;
                    if (leader && sphere.centre == leader->position) continue;
                    if (sphere.centre == s.anchor) continue;
                    around.push_back(sphere);
                }
                if (const auto block = orv_core::npc::obstruction_along(s.position, s.forward, s.speed, s.accel,
                                                                        reach_radius(s), around))
                    s.steer_avoid(block->centre, block->reach);
            }
        }
        // The order of the conditions keeps the tables unparsed until a ship really starts to
        // flee.
        if (!was_fleeing && s.state == State::Flee && tables.load(*this)) {
            const auto found = jump_words_for(tables, *this, s, random, s.cargo_fuel);
            if (found.found) {
                s.jump.destination = found.words.destination;
                s.jump.jump_time = found.words.jump_time;
                s.jump.max_range = found.words.max_range;
                // Two 32-bit sums: the DOS engine lets no carry pass from the fraction into the day.
                s.jump_clock = {date.fraction + found.words.jump_time * 0x10000u, date.day + (found.words.jump_time >> 16)};
                // The same time in seconds: 0x8000 gives 43200. A zero time leaves the flee timer
                // as it was.
                if (found.words.jump_time != 0) s.flee = found.words.jump_time * 86400.0 / 65536.0;
                s.cargo_fuel = found.fuel_left;
            }
        }
        // The launch is taken out of the ship even when the player is at a station, so a
        // suppressed launch is not reported later.
        if (auto launch = std::exchange(s.launch, std::nullopt); launch && !at_station)
            events.push_back({ShipEvent::MissileLaunch{.name = s.name, .pylon = launch->pylon,
                                                       .position = launch->position, .axes = launch->axes,
                                                       .launcher_radius = launch->launcher_radius,
                                                       .owner = launch->owner, .target = launch->target,
                                                       .code = launch->code}});
        if (auto ecm = std::exchange(s.ecm_burst, std::nullopt))
            events.push_back({ShipEvent::Ecm{.name = s.name, .kind = static_cast<std::uint8_t>(*ecm ? 1 : 0)}});
        // The exchange stands first so that the flag is cleared even when the event is held back.
        if (std::exchange(s.alert, false) && !at_station) events.push_back({ShipEvent::UnderAttack{.name = s.name}});
    }

    // 11. Escorts follow a leader that was placed.
    for (const auto& p : placed) {
        for (auto& s : ships) {
            if (!alive(s) || s.state != State::Escort || s.leader != p.serial) continue;
            // The state is only a filler, since formation_point reads just the position and axes.
            // The snapshot would not do here: it holds the leader's place from before the move.
            const Living leader{.serial = p.serial, .position = p.position, .axes = p.axes, .state = State::Transit};
            s.place_at(formation_point(leader, s.formation), p.velocity);
            // The escort was moved by its leader, so its own flag must not start another placement
            // in the next tick.
            s.placed = false;
        }
    }

    // 12-14. Station requests, worlds, crashes.
    answer_requests(requests);
    std::vector<std::size_t> crashed;
    keep_ships_out_of_worlds(crashed);
    for (const std::size_t k : crashed) {
        NpcShip& s = ships[k];
        // Copied first, because stop() clears the velocity that the explosion needs.
        const auto velocity = s.velocity;
        s.state = State::Dead;
        s.death = kDeath;
        stop(s);
        explode(s.position, velocity, s.cargo, s.axes(), s.damage.mass);
    }

    // 15. Ships scrambled against the player.
    for (auto& s : ships)
        if (std::exchange(s.turned, false)) events.push_back({ShipEvent::Scrambled{.name = s.name}});

    // 16. Fire between ships.
    struct Target {
        std::uint32_t serial;
        Triple64 position;
        std::int64_t radius;
    };
    // Taken after movement and crashes, so ships fire at the new positions and not at those of the
    // snapshot.
    std::vector<Target> in_sight;
    for (const auto& s : ships)
        if (targetable(s)) in_sight.push_back({s.id, s.position, s.radius});
    struct Hit {
        std::uint32_t target;
        std::uint32_t damage;
        Triple64 point;
    };
    // Hits are gathered first and applied afterwards, so two ships can hit each other in one tick
    // whatever their order.
    std::vector<Hit> hits;
    for (auto& s : ships) {
        if (!s.npc_target || s.state == State::Flee) continue;
        const auto t = std::ranges::find_if(in_sight, [&](const Target& x) { return x.serial == *s.npc_target; });
        if (t == in_sight.end()) continue;
        if (const auto hit = s.fire_at(ticks, t->position, t->radius))
            hits.push_back({t->serial, hit->power, hit->point});
    }
    for (const auto& h : hits) {
        NpcShip* target = find_ship(h.target);
        // If an earlier hit in the list destroyed the ship, later ones do no damage and leave no
        // effect.
        if (!target || !alive(*target)) continue;
        // Copied before the damage is applied, so the effect and the explosion use the speed the
        // ship had when it was hit.
        const auto velocity = target->velocity;
        const std::uint8_t outcome = apply_damage(*target, h.damage);
        effects.push(effects::hit(h.point, velocity, vm::length(velocity), random));
        // Outcome 2 is the ship's destruction: its bay is freed and it explodes with its cargo.
        if (outcome == 2) {
            release_bay_of(*target);
            explode(target->position, velocity, target->cargo, target->axes(), target->damage.mass);
        }
    }

    // 17. Fire at the player.
    if (!at_station) {
        for (auto& s : ships) {
            // A ship that has another ship as its target does not fire at the player.
            if (s.npc_target || (s.role == Role::Pirate && docked_or_landed)) continue;
            if (const auto shot = s.fire(ticks, player, player_radius))
                events.push_back({ShipEvent::Shot{.name = shot->name, .shooter = shot->ship, .damage = shot->power,
                                                  .laser_kind = static_cast<std::uint8_t>(shot->beam ? 1 : 0),
                                                  .laser_code = shot->code}});
        }
    }

    // 18. Ships that left by hyperspace leave a cloud.
    for (const auto& s : ships) {
        // Includes ships that answer_requests set to Escaped earlier in this same tick.
        if (s.state != State::Escaped) continue;
        events.push_back({ShipEvent::Escaped{.name = s.name}});
        effects::Effect cloud{};
        cloud.kind = effects::Kind::Cloud;
        cloud.model = 154;
        cloud.position = s.position;
        cloud.forward = {0, 0, 1};
        cloud.up = {0, 1, 0};
        // Widened before the shift, because 2^32 does not fit in 32 bits.
        cloud.life = std::uint64_t{1} << 32;
        cloud.think = 0;
        cloud.timer = 0xFFFF;
        cloud.size = 0xFFFF;
        cloud.alive = true;
        cloud.exit = false;
        cloud.countdown = -1;
        cloud.shift = 8;
        effects.push(cloud);
    }

    // 19-20. Finished ships leave.
    bool police_left = false;
    // The answer is recorded per index, so the closing-up below does not have to ask a ship again.
    std::vector<bool> finished(ships.size());
    for (std::size_t k = 0; k < ships.size(); ++k) {
        if (!ships[k].finished(player)) continue;
        finished[k] = true;
        // Has to happen while the ship is still in its place, before the closing-up overwrites it.
        release_bay_of(ships[k]);
        police_left = police_left || ships[k].role == Role::Police;
    }
    // The ships that stay close up in their order. A ship that keeps its place is not
    // moved onto itself: a string moved onto itself is left empty, and every ship would
    // lose its name at its first tick.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < ships.size(); ++k) {
        if (finished[k]) continue;
        // With A, B, C, D and B finished, A stays, C moves to 1, D to 2, and the erase drops the
        // last place.
        if (kept != k) ships[kept] = std::move(ships[k]);
        ++kept;
    }
    ships.erase(ships.begin() + static_cast<std::ptrdiff_t>(kept), ships.end());
    sync_object_slots();

    // 21-22. The police alert.
    if (police_left) {
        // A wanted player always gets the event when police leave; otherwise it comes only if the
        // alert was still on.
        if (legal.wanted) {
            legal.alert = false;
            legal.chase = 0;
            legal.wanted = false;
            events.push_back({ShipEvent::AlertOver{}});
        } else {
            legal.chase = 0;
            legal.wanted = false;
            if (std::exchange(legal.alert, false)) events.push_back({ShipEvent::AlertOver{}});
        }
    }
    // Compares with the value from the start of the tick, so it catches the end of the wanted
    // state whichever step brought it about. Hostile police then return to ordinary traffic and
    // forget their station.
    if (wanted_before && !legal.wanted) {
        for (auto& s : ships) {
            if (!alive(s) || s.role != Role::Police || !s.hostile) continue;
            s.hostile = false;
            s.responding = false;
            s.in_combat = false;
            s.state = State::Transit;
            s.station.reset();
        }
    }

    // 23. Locks on ships that are gone from sight.
    const auto lockable = [&](std::optional<std::uint32_t> serial) {
        return serial && std::ranges::any_of(ships, [&](const NpcShip& s) { return s.id == *serial && targetable(s); });
    };
    // Comes after the removal, so a lock is dropped when its ship has gone as well as when it has
    // docked, is launching or is jumping.
    if (!lockable(ship_lock)) ship_lock.reset();
    if (!lockable(missile_lock)) missile_lock.reset();
    return events;
}

// Runs after all ships have stepped and takes the requests in the order they were made, so of two
// ships asking for the same port the earlier one is served first.
void Navigator::answer_requests(std::span<const DockEvent> requests) {
    JumpTables tables;
    const Date date = date_of(clock);
    for (const auto& r : requests) {
        const auto index = static_cast<std::size_t>(r.station);
        // May be null, so each case that touches the ship checks it first. The key comes from the
        // id alone and works without the ship.
        NpcShip* ship = find_ship(r.ship);
        const std::uint8_t key = bay_key(r.ship);
        switch (r.kind) {
            case DockEvent::Kind::RequestDocking: {
                auto& port = starport(index);
                const auto answer = port.request_docking(key, false, 0);
                if (answer.code == orv_core::traffic::kHeld || answer.code == orv_core::traffic::kGiven) {
                    std::optional<Triple64> pad;
                    // Only bodies with the flag bit have pad points; elsewhere the pad stays
                    // empty.
                    if (index < bodies.size() && bodies[index].flag_bit) pad = pad_point(index, answer.bay);
                    // A ship that has meanwhile gone into another state, such as a fight, is not
                    // pulled into an approach.
                    if (ship && (ship->state == State::Transit || ship->state == State::Approach)) {
                        ship->state = State::Approach;
                        ship->bay = answer.bay;
                        ship->pad = pad;
                        ship->dock_retry = 0;
                        ship->dock_wait = 0;
                    }
                } else if (ship && (answer.code == orv_core::traffic::kBusy ||
                                    answer.code == orv_core::traffic::kNoFreeBay)) {
                    ship->dock_retry = 1.0;
                }
                break;
            }
            case DockEvent::Kind::Arrived: {
                auto& port = starport(index);
                if (!ship) break;
                // Only the ship that holds the port's clearance may dock; any other arrival is
                // sent back to transit below and has to ask again.
                if (port.current == key) {
                    port.mode = 3;
                    port.timeout = orv_core::traffic::kClearanceSeconds;
                    // The pad is preferred, then the centre of the body, and the origin if the
                    // index names no body.
                    put(*ship, ship->pad ? *ship->pad : index < bodies.size() ? bodies[index].position : Triple64{});
                    ship->state = State::Docked;
                    stop(*ship);
                    // The stay varies by the ship's phase: 0 gives 172800 s, and pi adds half a
                    // day for 216000 s. The result is kept from going below zero.
                    ship->dock_timer = std::max(0.0, ship->phase / (2 * std::numbers::pi) * 86400.0 + kDockedBase);
                    ship->dock_retry = 0;
                    ship->dock_wait = 0;
                } else if (ship->state == State::Approach || ship->state == State::Docked) {
                    back_to_transit(*ship);
                }
                break;
            }
            case DockEvent::Kind::EndClearance: {
                // Works on the port alone, so it takes effect even if the ship is gone.
                auto& port = starport(index);
                port.timeout = 0;
                port.mode = 0;
                port.current = 0;
                break;
            }
            case DockEvent::Kind::RequestLaunch: {
                auto& port = starport(index);
                if (!ship) break;
                // Launch is granted when the port's mode is below 2 or the ship already holds the
                // clearance; otherwise the ship waits and asks again.
                if (port.mode < 2 || port.current == key) {
                    port.mode = orv_core::traffic::kOpening;
                    port.current = key;
                    port.timeout = orv_core::traffic::kClearanceSeconds;
                    ship->state = State::Launch;
                    ship->dock_wait = 0;
                } else {
                    ship->dock_retry = 1.0;
                }
                break;
            }
            case DockEvent::Kind::ReleaseBay:
                starport(index).release(key);
                break;
            case DockEvent::Kind::LeaveSystem: {
                // If the tables cannot be loaded, the request changes nothing.
                if (!ship || !tables.load(*this)) break;
                bool next_station = false;
                const auto first = jump_words_for(tables, *this, *ship, random, ship->cargo_fuel);
                // Day in the upper half and fraction in the lower: day 1 at noon is 0x180000000.
                const std::uint64_t when = (std::uint64_t{date.day} << 32) | date.fraction;
                if (first.found) {
                    // The second search uses the fuel the first jump would leave. If it also
                    // succeeds, the ship takes on the remaining fuel and flies to the next port;
                    // if not, it jumps now.
                    const auto second = jump_words_for(tables, *this, *ship, random, first.fuel_left);
                    if (second.found) {
                        ship->cargo_fuel = second.fuel_left;
                        next_station = true;
                    } else {
                        auto words = first.words;
                        // Only the destination is replaced; the time and range stay those of the
                        // first search.
                        if (second.probed != 0) words.destination = second.probed;
                        ship->jump_out(words, when);
                        ship->cargo_fuel = first.fuel_left;
                    }
                } else if (ship->jump.jump_time != 0) {
                    // No new jump was found, but a nonzero time shows that one is stored from
                    // earlier, and that one is used.
                    auto words = ship->jump;
                    if (first.probed != 0) words.destination = first.probed;
                    ship->jump_out(words, when);
                } else {
                    next_station = true;
                }
                if (!next_station) break;
                const auto places = place_indices();
                if (places.empty()) {
                    // With no port to fly to, the ship counts as escaped where it is, and
                    // tick_ships leaves a cloud there in the same tick.
                    ship->state = State::Escaped;
                    stop(*ship);
                    break;
                }
                // Goes round the ports: with places 2, 5 and 7, port 5 leads to 7 and 7 back to 2.
                // An index that is not in the list leads to 5, and a single port leads to itself.
                const auto at = std::ranges::find(places, index);
                const std::size_t next = at == places.end()
                                             ? places[1 % places.size()]
                                             : places[(static_cast<std::size_t>(at - places.begin()) + 1) % places.size()];
                ship->anchor = bodies[next].position;
                ship->state = State::Transit;
                ship->station = next;
                ship->bay.reset();
                ship->pad.reset();
                ship->dock_timer = 0;
                ship->dock_retry = 0;
                ship->dock_wait = 0;
                break;
            }
        }
    }
}

// Only lists the crashed ships by index; the caller destroys them, so the indices have to be used
// before any ship is removed.
void Navigator::keep_ships_out_of_worlds(std::vector<std::size_t>& crashed) {
    struct World {
        Triple64 centre;
        std::int64_t radius;
    };
    std::vector<World> worlds;
    for (const Body& b : bodies) {
        // Stars use their radius, planets and moons their second radius. Other bodies get 0 and
        // are left out.
        const std::int64_t r = b.kind == Kind::Star ? b.radius
                               : (b.kind == Kind::Planet || b.kind == Kind::Moon) ? b.second_radius
                                                                                    : 0;
        if (r > 0) worlds.push_back({b.position, r});
    }
    for (std::size_t k = 0; k < ships.size(); ++k) {
        NpcShip& s = ships[k];
        // Ships that are approaching, docked, launching, departing or jumping are left alone, as
        // they may have to be close to a world.
        if (!in(s.state, {State::Transit, State::Trading, State::Hold, State::Escort, State::Attack, State::Pass,
                          State::Evade, State::Flee}))
            continue;
        for (const World& w : worlds) {
            const double limit = static_cast<double>(w.radius) + static_cast<double>(kWorldMargin);
            const vm::Vector d = vm::difference(w.centre, s.position);
            const double distance = vm::length(d);
            if (!(distance < limit)) continue;
            // Tested before the ship is lifted out, since afterwards it would be clear of the
            // ground. The break keeps a ship from being listed twice.
            if (s.hits_ground(w.centre, static_cast<double>(w.radius))) {
                crashed.push_back(k);
                break;
            }
            // At the centre there is no usable direction and the division could be by zero, so a
            // fixed one is taken.
            const vm::Vector direction = distance <= 1 ? vm::Vector{0, 1, 0} : vm::scaled(d, 1.0 / distance);
            // For a radius of 6,000,000 a ship at distance 6,050,000 is moved straight outwards to
            // 6,100,000.
            put(s, vm::offset_rounded(w.centre, vm::scaled(direction, limit)));
            const double inward = vm::dot(s.velocity, direction);
            // Removes only the part that points at the world: with direction (1,0,0), a velocity
            // of (-30,40,0) becomes (0,40,0), so the ship slides along and does not stop.
            if (inward < 0) s.velocity = vm::sum(s.velocity, vm::scaled(direction, -inward));
        }
    }
}

}  // namespace orvane::navigation
