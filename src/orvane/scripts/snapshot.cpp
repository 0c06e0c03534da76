/*
 * Copies the game's state for one script run and writes the run's results back. `Snapshot::take`
 * works out the first free ship serial and canister tag, then fills the views and player values;
 * `Leftover::store` puts back the changed parts and queues the actions. The two are tied through
 * the pending actions and the navigator's script ship serial: what one run stores, the next `take`
 * counts as used.
 */
#include "orvane/scripts/snapshot.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/scripts/commerce.hpp"
#include "orvane/scripts/queries.hpp"

#include <algorithm>
#include <limits>

namespace orvane::scripts {

namespace {

constexpr std::uint32_t kMaxSerial = std::numeric_limits<std::uint32_t>::max();
constexpr std::int32_t kLowestReputation = -128;
constexpr std::int32_t kHighestReputation = 5;

// Stops at the largest value instead of wrapping to 0, which would start the numbering again among
// serials in use.
std::uint32_t after(std::uint32_t serial) { return serial == kMaxSerial ? kMaxSerial : serial + 1; }

// Cuts instead of wrapping: 3,000,000,000 becomes 2,147,483,647 and not a negative number.
std::int32_t as_value(std::uint32_t v) {
    return static_cast<std::int32_t>(std::min<std::uint32_t>(v, std::numeric_limits<std::int32_t>::max()));
}

// The current system's class word >> 6; 0 without parsable system tables.
std::uint32_t class_word_of(const orv_content::AssetLookup& cache, std::uint32_t system) {
    const auto bytes = cache.payload("base:world/system-tables");
    if (!bytes) return 0;
    const auto tables = orv_core::galaxy::Tables::from_bytes(*bytes);
    // The shift drops the low six bits: a class word of 200 gives 3.
    return tables.ok() ? tables->details(system).class_word >> 6 : 0;
}

// The first serial that no ship of the navigator and no pending action holds.
std::uint32_t first_free_serial(const flight::Flight& record, const navigation::Navigator& navigator) {
    std::uint32_t next = 1;
    // Every ship of the list counts, dead ones too: a dead ship keeps its id until the
    // world drops it, and no new ship may share it meanwhile.
    for (const auto& ship : navigator.ships) next = std::max(next, after(ship.id));
    // A pending action can hold a serial before its ship is in the navigator's list. With ships 4
    // and 9 and an action holding 11, the next serial is 12; with neither ships nor actions it is
    // 1.
    for (const Action& action : record.script_actions)
        if (const auto serial = action.ship_serial()) next = std::max(next, after(*serial));
    return next;
}

std::uint32_t first_free_tag(const flight::Flight& record, const navigation::Navigator& navigator) {
    // Optional, so that a largest tag of 0 differs from no tag at all: the first gives 1, the
    // second `kFirstTag`.
    std::optional<std::uint32_t> largest;
    const auto see = [&](std::uint32_t tag) { largest = std::max(largest.value_or(0), tag); };
    for (std::size_t i = 0; i < orv_core::effects::kSlots; ++i) {
        const auto& effect = navigator.effects.slot(i);
        if (effect && effect->alive && effect->tag) see(static_cast<std::uint32_t>(*effect->tag));
    }
    for (const Action& action : record.script_actions)
        if (const auto tag = action.canister_tag()) see(*tag);
    return largest ? after(*largest) : kFirstTag;
}

// Player value 14: where the player is.
std::int32_t location(const flight::Flight& record, const navigation::Navigator& navigator) {
    // The order of the tests decides when several hold: death comes before transit, transit before
    // landed, and landed before docked. A docked index beyond the bodies falls through to 0.
    if (record.death) return kLocationDead;
    if (navigator.transit) return kLocationTransit;
    if (navigator.landed) return navigator.landed->state;
    if (navigator.docked && *navigator.docked < navigator.bodies.size())
        return navigator.bodies[*navigator.docked].kind == navigation::Kind::Starport ? kLocationStarport
                                                                                      : kLocationStation;
    return 0;
}

// Player value 13: the place the player is docked at or landed on.
std::int32_t place_id(const navigation::Navigator& navigator) {
    // Docked is tested before landed here, and the index is checked so that the id names an
    // existing body.
    if (navigator.docked && *navigator.docked < navigator.bodies.size())
        return kFirstPlaceId + static_cast<std::int32_t>(*navigator.docked);
    if (navigator.landed) return kFirstPlaceId + static_cast<std::int32_t>(navigator.landed->index);
    return 0;
}

}  // namespace

Snapshot Snapshot::take(const flight::Flight& record, navigation::Navigator& navigator,
                        const orv_content::AssetLookup& cache, const Commerce& commerce) {
    Snapshot s;
    s.system = navigator.system_code();
    s.class_word = class_word_of(cache, s.system);
    s.next_serial = first_free_serial(record, navigator);
    if (navigator.mission_fixes != 0) {
        // The navigator keeps the last serial handed out, so that a serial whose ship has
        // gone is never handed out again.
        const std::uint32_t last = navigator.script_ship_serial.value_or(0);
        // With 20 as the last serial and live ships up to 7, the next is raised from 8 to 21 and
        // nothing is written. With ships up to 25 it is 26, and the navigator then keeps 25. When
        // no serial has been used, the navigator's optional stays empty.
        s.next_serial = std::max(s.next_serial, after(last));
        if (s.next_serial - 1 != last) navigator.script_ship_serial = s.next_serial - 1;
    }
    s.next_tag = first_free_tag(record, navigator);
    s.ships = ship_views(record, navigator, navigator.player_at);
    s.places = place_views(navigator);
    s.legal = navigator.legal;
    s.clock = navigator.clock;
    s.career = navigator.career;
    // The slots not set here keep the 0 that `values` starts with.
    s.values[kCombatRating] = as_value(navigator.career.ostrel);
    s.values[kReputation] = record.missions.reputation;
    s.values[kPlaceId] = place_id(navigator);
    s.values[kLocation] = location(record, navigator);
    s.values[kCabins] = record.loadout.cabins;
    s.values[kOccupiedCabins] = record.loadout.occupied_cabins;
    // The capacity callback may be unset, and the capacity is then 0.
    s.capacity = commerce.capacity ? commerce.capacity(record) : 0;
    return s;
}

void Leftover::store(flight::Flight& record, navigation::Navigator& navigator) const {
    navigator.legal = legal;
    navigator.career = career;
    // Must follow the line that assigns the whole career, which would otherwise overwrite the
    // rating taken from the player values.
    navigator.career.ostrel = static_cast<std::uint32_t>(std::max(values[kCombatRating], 0));
    record.missions.reputation = std::clamp(values[kReputation], kLowestReputation, kHighestReputation);
    record.script_actions.insert(record.script_actions.end(), actions.begin(), actions.end());
    if (navigator.mission_fixes == 0) return;
    for (const Action& action : actions) {
        const auto serial = action.ship_serial();
        // The serial only rises: from 20, actions with 22 and then 21 leave it at 22. Actions
        // without a ship serial are passed over.
        if (serial && *serial > navigator.script_ship_serial.value_or(0)) navigator.script_ship_serial = *serial;
    }
}

}  // namespace orvane::scripts
