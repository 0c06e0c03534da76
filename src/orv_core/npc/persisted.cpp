/*
 * Carries ships over a hyperspace jump. Control runs from persist through carried_jump to restore:
 * live ships become records placed relative to one point, records whose drive manages the distance
 * pay its fuel and gain a waiting time, and the survivors become live ships about a new point. One
 * member table serves both directions of the JSON form, so a list can be stored between these
 * steps. A ship from hyperspace_arrival takes no part in this and is built straight from a hull
 * description.
 */
#include "orv_core/npc/persisted.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/json/members.hpp"
#include "orv_core/npc/vector_math.hpp"
#include "orv_core/ships/hull_description.hpp"
#include "orv_core/world/hyperspace.hpp"

#include <cmath>

namespace orv_core::json {

// The same codec as the live ship's (npc.cpp): the role by its variant name.
template <>
struct Codec<npc::Role> : NamedCodec<npc::Role, &npc::role_names> {};

}  // namespace orv_core::json

namespace orv_core::npc {

using namespace orv_core::vector_math;

namespace {

using json::member;
constexpr auto kNone = json::Presence::Optional;
constexpr auto kZero = json::Presence::Defaulted;

// Writing and reading both walk this one table, so the two directions cannot drift apart. A new
// field needs an entry here and also its own copy in persist and in restore, which name the fields
// one by one.
const auto kPersistedMembers = json::Members{
    "Persisted",
    member("model", &Persisted::model),
    member("role", &Persisted::role),
    member("name", &Persisted::name),
    member("type_name", &Persisted::type_name),
    member("offset", &Persisted::offset),
    member("velocity", &Persisted::velocity),
    member("forward", &Persisted::forward),
    member("up", &Persisted::up),
    member("radius", &Persisted::radius),
    member("damage", &Persisted::damage),
    member("shield_strength", &Persisted::shield_strength),
    member("rating", &Persisted::rating),
    member("cargo", &Persisted::cargo),
    member("hostile", &Persisted::hostile),
    member("laser", &Persisted::laser, kNone),
    member("guns", &Persisted::guns),
    member("general", &Persisted::general),
    member("pylons", &Persisted::pylons),
    member("bounty", &Persisted::bounty),
    member("max_speed", &Persisted::max_speed),
    member("accel", &Persisted::accel),
    member("turn_rate", &Persisted::turn_rate),
    member("limits", &Persisted::limits, kNone),
    member("motion", &Persisted::motion),
    member("class_flags", &Persisted::class_flags, kZero),
    member("collision_radius", &Persisted::collision_radius, kZero),
    member("drive", &Persisted::drive, kZero),
    member("cargo_fuel", &Persisted::cargo_fuel, kZero),
    member("damaged", &Persisted::damaged, kZero),
    member("jump", &Persisted::jump, kZero),
};
// Counts the entries of the table, not the fields of the struct: a field added to Persisted alone
// still compiles, but is not saved.
static_assert(decltype(kPersistedMembers)::size() == 30);

constexpr double kKeptReach = 2000000.0;
// Fifteen times the reach of persist, so a record fresh from there is well inside; the limit
// matters for lists that come from elsewhere, such as JSON.
constexpr double kRestoreReach = 30000000.0;

}  // namespace

void Persisted::write_json(json::Writer& out) const { kPersistedMembers.write(out, *this); }

Result<Persisted> Persisted::read_json(json::Reader& in) {
    // Absent optional keys read as none or zero; a default record holds exactly those.
    Persisted p;
    ORV_TRY_VOID(kPersistedMembers.read(in, p));
    return p;
}

void Persisted::write_list(json::Writer& out, std::span<const Persisted> list) {
    out.begin_array();
    for (const Persisted& p : list) p.write_json(out);
    out.end_array();
}

Result<std::vector<Persisted>> Persisted::read_list(json::Reader& in) {
    std::vector<Persisted> list;
    // One record that fails to read fails the whole list; the records read before it are discarded
    // with it.
    ORV_TRY_VOID(in.read_list([&](json::Reader& r) -> Result<void> {
        ORV_TRY(Persisted p, Persisted::read_json(r));
        list.push_back(std::move(p));
        return {};
    }));
    return list;
}

std::vector<Persisted> persist(std::span<const NpcShip> ships, const Triple64& reference) {
    std::vector<Persisted> list;
    for (const NpcShip& s : ships) {
        // Since ships that are not hostile stop here, the record below can set its hostile flag to
        // true outright.
        if (s.state == State::Dead || s.state == State::Escaped || !s.hostile) continue;
        if (distance(reference, s.position) > kKeptReach) continue;
        Persisted p{
            .model = s.model,
            .role = s.role,
            .name = s.name,
            .type_name = s.type_name,
            .offset = {},
            .velocity = s.velocity,
            .forward = s.forward,
            .up = s.up,
            .radius = s.radius,
            .damage = s.damage,
            .shield_strength = s.shield_strength,
            .rating = s.rating,
            .cargo = s.cargo,
            .hostile = true,
            .laser = s.laser,
            .guns = s.guns,
            .general = s.general,
            .pylons = s.pylons,
            .bounty = s.bounty,
            .max_speed = s.max_speed,
            .accel = s.accel,
            .turn_rate = s.turn_rate,
            .limits = s.limits,
            .motion = s.motion,
            .class_flags = s.class_flags,
            .collision_radius = s.collision_radius,
            .drive = s.drive,
            .cargo_fuel = s.cargo_fuel,
            .damaged = s.damaged,
            .jump = s.jump,
        };
        // Wrapping subtraction is undone exactly by the wrapping addition in restore, even where
        // the difference overflows. A ship at 1500 with the reference at 1000 gets offset 500, and
        // around a new reference at 9000 it stands at 9500.
        for (std::size_t i = 0; i < 3; ++i) p.offset[i] = fixed::wrapping_sub(s.position[i], reference[i]);
        // Has to follow the copy of the jump words above, which would otherwise overwrite it. The
        // code travels inside those words, as the record has no field for the ship's state.
        p.jump.post_mode = s.ai_state();
        list.push_back(std::move(p));
    }
    return list;
}

std::vector<Persisted> carried_jump(std::vector<Persisted> list, std::int32_t distance, std::uint32_t destination,
                                    std::span<const sector::Drive> drives) {
    std::erase_if(list, [&](Persisted& p) {
        p.jump.destination = destination;
        // Without a positive distance only the destination changes: jump time, range and fuel stay
        // as persist copied them, and no record is dropped.
        if (distance <= 0) return false;
        // The drive class is a signed byte: 128 and above name no drive.
        const auto plan = hyperspace::plan(drives, p.damage.mass, static_cast<std::int8_t>(p.drive), distance,
                                           p.cargo_fuel, true, false);
        if (!plan) return true;
        // These tests also guard the lines below: the time is present before it is read, and a
        // need between 0 and the fuel carried keeps the subtraction inside a byte. With 10 carried
        // and 4 needed, 6 remain.
        if (plan->range < distance || plan->fuel_need < 0 || p.cargo_fuel < plan->fuel_need || !plan->time) return true;
        p.jump.jump_time = *plan->time;
        // The range of the drive for this mass, not the reach left after the jump.
        p.jump.max_range = static_cast<std::uint16_t>(plan->range);
        p.cargo_fuel = static_cast<std::uint8_t>(p.cargo_fuel - plan->fuel_need);
        return false;
    });
    return list;
}

std::vector<NpcShip> restore(std::span<const Persisted> list, const Triple64& reference, std::uint32_t first_id) {
    std::vector<NpcShip> ships;
    std::uint32_t number = 0;
    for (const Persisted& p : list) {
        Vector offset{};
        for (std::size_t i = 0; i < 3; ++i) offset[i] = static_cast<double>(p.offset[i]);
        // Tested before a number is used, so ids stay consecutive: if the second of three records
        // is too far out, the others get first_id and first_id + 1.
        if (length(offset) > kRestoreReach) continue;
        NpcShip s;
        s.id = first_id + number;
        for (std::size_t i = 0; i < 3; ++i) s.position[i] = fixed::wrapping_add(reference[i], p.offset[i]);
        s.anchor = reference;
        s.velocity = p.velocity;
        // Speed is not part of the record; deriving it keeps it in agreement with the velocity, so
        // (3, 4, 0) gives 5.
        s.speed = length(p.velocity);
        s.forward = normalise(p.forward);
        s.up = normalise(p.up);
        s.state = p.jump.jump_time != 0 ? State::Jump : State::Attack;
        // Turns 1/65,536 days into seconds: 32,768 is half a day, or 43,200 seconds. A jump time
        // of 0 gives no wait, in step with the Attack state chosen above.
        s.flee = p.jump.jump_time * 86400.0 / 65536.0;
        s.orbit_radius = 2500000.0;
        s.think_tics = 49710;
        // No generator is passed in, so the seeds come from the ids alone, and the same list with
        // the same first_id gives the same seeds. Within one call the first word differs from ship
        // to ship, because number does.
        s.missile_rng = {(first_id ^ number) ^ 0x5EED1234u, fixed::rotl32(first_id + number, 13) ^ 0x2468ACE0u};
        s.model = p.model;
        s.role = p.role;
        s.name = p.name;
        s.type_name = p.type_name;
        s.radius = p.radius;
        s.damage = p.damage;
        s.shield_strength = p.shield_strength;
        s.rating = p.rating;
        s.cargo = p.cargo;
        s.hostile = p.hostile;
        s.laser = p.laser;
        s.guns = p.guns;
        s.general = p.general;
        s.pylons = p.pylons;
        s.bounty = p.bounty;
        s.max_speed = p.max_speed;
        s.accel = p.accel;
        s.turn_rate = p.turn_rate;
        s.limits = p.limits;
        s.motion = p.motion;
        s.class_flags = p.class_flags;
        s.collision_radius = p.collision_radius;
        s.drive = p.drive;
        s.cargo_fuel = p.cargo_fuel;
        s.damaged = p.damaged;
        s.jump = p.jump;
        ships.push_back(std::move(s));
        ++number;
    }
    return ships;
}

NpcShip hyperspace_arrival(const ships::ShipSpec& spec, std::uint32_t id, const Triple64& arrival,
                           const Triple64& head_for, std::uint64_t station, RandomState& rng) {
    ships::ShipSpec named = spec;
    // Widened to 64 bits before adding 1, so the highest id gives 4294967296 and not 0. Id 4 gives
    // the hull name followed by 5.
    named.name = format("{} {}", spec.name, std::uint64_t{id} + 1);
    // Must come before the assignments below, which replace values create has set. It is handed
    // the numbered name, so type_name is then set from the plain hull name.
    NpcShip s = NpcShip::create(named, Role::Trader, arrival, head_for, rng);
    s.type_name = spec.name;
    s.id = id;
    s.forward = away(head_for, arrival);
    s.state = State::Transit;
    s.station = station;
    s.anchor = head_for;
    // The ship arrives from open space, so it starts without a bay or pad and with its docking
    // timers at zero.
    s.bay.reset();
    s.pad.reset();
    s.dock_timer = 0;
    s.dock_retry = 0;
    s.dock_wait = 0;
    return s;
}

Vector away(const Triple64& first, const Triple64& second) { return unit_or(difference(second, first), {1, 0, 0}); }

}  // namespace orv_core::npc
