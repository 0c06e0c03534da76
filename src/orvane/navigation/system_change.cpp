// System change and body regeneration: the jump into another system (what each field of
// the navigator does then), the entry of the chosen destination, the regeneration of the
// bodies as the clock runs (ships near a body move with it) and the clock advance.
#include "orvane/navigation/navigator.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orvane/navigation/entries.hpp"

#include <algorithm>
#include <limits>
#include <set>

namespace orvane::navigation {

using orv_core::Error;
using orv_core::Result;
namespace fx = orv_core::fixed;
using orv_core::npc::Role;
using orv_core::npc::State;

namespace {

// How far a station carries the ships bound to it, and any other body the ships near it.
constexpr double kStationCarry = 200000000.0;
constexpr double kBodyCarry = 2000000000.0;
// Where a ship arrives without a planet, below a first body that is a station.
constexpr std::int64_t kStationArrival = 80000000;

// Subtracts axis by axis with wrapping, so a difference beyond 64 bits rolls over instead of being
// signed overflow, which is undefined in C++.
Triple64 minus(const Triple64& a, const Triple64& b) {
    return {fx::wrapping_sub(a[0], b[0]), fx::wrapping_sub(a[1], b[1]), fx::wrapping_sub(a[2], b[2])};
}

// Grows with the body's radius but never falls below 200,000,000 for a radius of zero or more: a
// radius of 6,000,000 gives (9,000,000 + 50,000,000) x 4 = 236,000,000. The sum is done in doubles
// and saturates on the way back to an integer.
std::int64_t arrival_offset(std::int64_t radius) {
    return orv_core::decimal::to_i64_saturating((static_cast<double>(radius) * 1.5 + 50000000.0) * 4.0);
}

// The nearest body in `old` passing `wanted` whose position lies within `reach` of `at`
// (at most; the first of equals).
template <class Wanted>
std::optional<std::size_t> nearest_within(const std::vector<Body>& old, const Triple64& at, double reach, Wanted wanted) {
    std::optional<std::size_t> best;
    double best_distance = 0;
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (!wanted(old[i])) continue;
        const double d = distance(old[i].position, at);
        if (d <= reach && (!best || d < best_distance)) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

}  // namespace

// Makes `entries[index]` the current system and returns the player's arrival point in it. An index
// past the entries is refused before anything changes. The ships of the new system are not made
// here: clearing `spawned` leaves that to `spawn_traffic_with`.
Result<Triple64> Navigator::jump(const orv_content::AssetLookup& cache, std::size_t index) {
    if (index >= entries.size()) return Error{"no such system"};
    system_index = index;
    deep_space = false;
    // The epoch stays fixed for the whole visit: `refresh` and `bodies_at` pass it as the first
    // stamp and a later time as the second. Here both stamps are the same moment.
    world_epoch = clock;
    const std::uint64_t stamp = day_stamp(clock);
    ORV_TRY(auto built, system_with_list(cache, entries[index], stamp, stamp));
    bodies = std::move(built.bodies);
    object_list = std::move(built.objects);
    allegiance = current_allegiance();
    generated_at = clock;

    target.reset();
    locked.reset();
    ship_lock.reset();
    offended.reset();
    missile_lock.reset();
    missile_view.reset();
    destination.reset();
    docked.reset();
    // Must be empty even when the jump leads back to the same system, because `spawn_traffic_with`
    // does nothing while `spawned` equals `system_index`. `boards_entered` below guards the boards
    // in the same way.
    spawned.reset();
    frame.reset();
    landed.reset();
    takeoff.reset();
    sequence.reset();
    final_leg = false;
    drift = {};
    boards_entered.reset();
    altitude = std::numeric_limits<std::int32_t>::max();
    skips = 0;
    traffic_carry = 0;
    // A new system knows nothing of the player's doings in the last one.
    legal.chase = 0;
    legal.wanted = false;
    legal.alert = false;
    legal.illegal_fire = false;

    // The pursuers are picked out of the old ships around the player's old position, so this has
    // to come before `ships` is cleared and `player_at` is overwritten. `spawn_traffic_with`
    // restores them at the head of the new list.
    pursuers = orv_core::npc::persist(ships, player_at);
    ships.clear();
    slots = orv_core::object_record::ShipSlots::create();
    slots.reserve_player();
    const std::uint32_t code = entries[index].code;
    // Seeded from the system code alone, so the same system starts with the same words on each
    // jump, until `spawn_traffic_with` replaces them with `random`.
    traffic_random = {code ^ 0x6d5f1b00u, fx::rotl32(code, 13) ^ 0x00d05700u};
    traffic.clear();
    markets.clear();
    offers.clear();
    boards.clear();
    pair_boards.clear();
    effects = orv_core::effects::Effects::create();
    missiles.missiles.clear();
    decoys.clear();
    bbs_jobs.clear();

    const auto arrival = arrival_point(bodies);
    if (!arrival) return Error{"empty system"};
    player_at = *arrival;
    return player_at;
}

// Places the ship off the first planet in body order or, without a planet, off the first body.
// Only the third axis is moved, towards lower values. No bodies means no point, which `jump`
// reports as an error.
std::optional<Triple64> arrival_point(std::span<const Body> bodies) {
    if (bodies.empty()) return std::nullopt;
    const auto planet = std::find_if(bodies.begin(), bodies.end(), [](const Body& b) { return b.kind == Kind::Planet; });
    const Body& anchor = planet != bodies.end() ? *planet : bodies.front();
    const std::int64_t offset = planet == bodies.end() && anchor.kind == Kind::Station ? kStationArrival
                                                                                       : arrival_offset(anchor.radius);
    Triple64 point = anchor.position;
    point[2] = fx::wrapping_sub(point[2], offset);
    return point;
}

Result<JumpResult> Navigator::hyperspace_to_destination_with(const orv_content::AssetLookup& cache, std::uint8_t flag) {
    if (!destination) return Error{"No hyperspace destination: choose a system on the map."};
    // A destination already among the entries is reused, so repeated jumps to one code add no
    // duplicates. Otherwise an entry is generated and appended; that can invalidate `known`, so
    // only the index is carried on.
    auto known = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.code == destination->code; });
    std::size_t index = static_cast<std::size_t>(known - entries.begin());
    if (known == entries.end()) {
        ORV_TRY(auto entry, generated_entry(cache, destination->code));
        entries.push_back(std::move(entry));
        index = entries.size() - 1;
    }
    return hyperspace_with(cache, index, flag);
}

// Rebuilds the bodies for the present clock and carries the ships along by the distance their body
// moved. When the system can't be built, the old bodies stay, but `generated_at` is still set so
// that `advance` doesn't try again on every call within the next second.
void Navigator::refresh(const orv_content::AssetLookup& cache) {
    if (system_index >= entries.size()) {
        generated_at = clock;
        return;
    }
    auto built = system_with_list(cache, entries[system_index], day_stamp(world_epoch), day_stamp(clock));
    // `moved` pairs old and new bodies by index, so lists of different length can't be compared.
    if (!built || built->bodies.size() != bodies.size()) {
        generated_at = clock;
        return;
    }
    const std::vector<Body>& fresh = built->bodies;
    const auto moved = [&](std::size_t i) { return minus(fresh[i].position, bodies[i].position); };
    // The movement of the frame's body adds up in `drift` over successive refreshes; `jump` sets
    // it back to zero.
    if (frame && *frame < bodies.size()) drift = plus(drift, moved(*frame));

    // The ids are collected before any ship is moved because a follower may stand ahead of its
    // leader in the list.
    std::set<std::uint32_t> shuttles;
    for (const auto& s : ships)
        if (s.role == Role::Shuttle && s.state == State::Transit) shuttles.insert(s.id);
    const auto is_station = [](const Body& b) { return b.kind == Kind::Station; };
    for (auto& s : ships) {
        const bool holding = s.role == Role::Shuttle && s.state == State::Hold;
        // Shuttles in transit, ships led by one and shuttles on hold are tied to stations. The
        // rest follow the nearest body other than a star, and stay put when none is in reach.
        const bool bound = shuttles.contains(s.id) || (s.leader && shuttles.contains(*s.leader)) || holding;
        if (!bound) {
            const auto near = nearest_within(bodies, s.position, kBodyCarry, [](const Body& b) { return b.kind != Kind::Star; });
            if (near) {
                s.position = plus(s.position, moved(*near));
                // The anchor gets the same shift as the position, which keeps the ship's offset
                // from it unchanged.
                s.anchor = plus(s.anchor, moved(*near));
            }
            continue;
        }
        // An anchor belongs to a station only if it equals the station's old position exactly.
        // That is why a matched anchor is set to the fresh position itself below: the next refresh
        // can then find it again.
        std::optional<std::size_t> anchored;
        for (std::size_t i = 0; i < bodies.size() && !anchored; ++i)
            if (is_station(bodies[i]) && bodies[i].position == s.anchor) anchored = i;
        if (holding) {
            // A shuttle waiting at its station moves only with that station.
            if (anchored) {
                s.position = plus(s.position, moved(*anchored));
                s.anchor = fresh[*anchored].position;
            }
            continue;
        }
        // Position and anchor are handled separately: the ship moves with the station it is near,
        // while its anchor follows the station it names, which may be another one.
        if (const auto near = nearest_within(bodies, s.position, kStationCarry, is_station))
            s.position = plus(s.position, moved(*near));
        if (anchored) s.anchor = fresh[*anchored].position;
    }
    // Replaced only after the ship loop, since `moved` and the searches above still read the old
    // positions.
    bodies = std::move(built->bodies);
    object_list = std::move(built->objects);
    generated_at = clock;
}

void Navigator::advance(const orv_content::AssetLookup& cache, double seconds) {
    clock += seconds;
    // Bodies are rebuilt at most once per call, after a full second or when the clock has gone
    // back. If generated at 100, a clock of 100.9 keeps them, while 101.0 or 99.9 rebuilds them.
    if (clock < generated_at || clock >= generated_at + 1.0) refresh(cache);
    (void)tick_days(cache);
}

// Gives the bodies of this visit at another time without touching the navigator's own list.
Result<std::vector<Body>> Navigator::bodies_at(const orv_content::AssetLookup& cache, double t) const {
    if (system_index >= entries.size()) return Error{"no such system"};
    return bodies_since(cache, entries[system_index], day_stamp(world_epoch), day_stamp(t));
}

}  // namespace orvane::navigation
