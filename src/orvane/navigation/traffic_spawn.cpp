// Traffic spawning and station bays: the ships that fill a system when the player arrives
// (the pursuers, then the arrival plan or the direct spawn), the boards made once per
// visit, parked ships put into real bays, and the battle state of the last system
// cleared.
#include "orvane/navigation/navigator.hpp"
#include "orvane/navigation/spawn_world.hpp"

#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/sector.hpp"

#include <algorithm>
#include <numeric>

namespace orvane::navigation {

using orv_core::npc::NpcShip;
using orv_core::npc::State;

namespace {

// A spec source that makes nothing when none is given.
orv_core::npc::SpecSource guarded(const orv_core::npc::SpecSource& specs) {
    return [&specs](std::uint32_t model) -> std::optional<orv_core::ships::ShipSpec> {
        if (!specs) return std::nullopt;
        return specs(model);
    };
}

}  // namespace

bool Navigator::spawn_traffic(const orv_content::AssetLookup& cache, const orv_core::npc::SpecSource& specs,
                              const Triple64& position, const orv_core::npc::Vector& forward) {
    return spawn_traffic_with(cache, specs, position, forward, kArrivalSpawn, 0);
}

bool Navigator::respawn_traffic(const orv_content::AssetLookup& cache, const orv_core::npc::SpecSource& specs,
                                const Triple64& position, const orv_core::npc::Vector& forward) {
    spawned.reset();
    return spawn_traffic_with(cache, specs, position, forward, kRespawn, 0);
}

bool Navigator::spawn_traffic_with(const orv_content::AssetLookup& cache, const orv_core::npc::SpecSource& specs,
                                   const Triple64& position, const orv_core::npc::Vector& forward,
                                   std::uint32_t flags, std::uint64_t /*count*/) {
    // 1. Once per visit, and only with the system tables.
    if (spawned == system_index) return false;
    const auto system_payload = cache.payload("base:world/system-tables");
    if (!system_payload) return false;
    const auto systems = orv_core::galaxy::Tables::from_bytes(*system_payload);
    if (!systems) return false;
    const orv_core::galaxy::Details details = systems->details(system_code());

    // 3. One anchor per station and starport, in body order.
    const std::vector<std::size_t> places = place_indices();
    std::vector<orv_core::npc::Anchor> anchors;
    for (const std::size_t p : places)
        anchors.push_back({.station = p,
                           .position = bodies[p].position,
                           .radius = bodies[p].radius,
                           .parking = bodies[p].kind == Kind::Station});

    // 4. The boards, once per visit.
    if (boards_entered != system_index) {
        generate_boards(cache);
        boards_entered = system_index;
    }

    // 5-6. The pursuers open the new list.
    traffic_random = random;
    orv_core::RandomState rng = random;
    std::vector<NpcShip> list = orv_core::npc::restore(pursuers, position, 0);
    pursuers.clear();

    // 7. The arrival plan when the flags ask for it and the spawn world loads; else, or
    // when the plan is empty, the direct spawn.
    const auto spec_of = guarded(specs);
    std::vector<NpcShip> made;
    bool planned = false;
    const bool arrival = (flags & 0xFFFFu) == 0 && (flags & 0xFF0000u) != 0;
    if (arrival) {
        with_spawn_world(cache, [&](const orv_core::spawn::Context& context) {
            const auto plan = plan_traffic(context, details.bytes5to8[1], details.bytes5to8[3], rng);
            if (plan.empty()) return;
            made = orv_core::npc::spawn_plan(position, anchors, plan, spec_of);
            planned = true;
        });
    }
    if (!planned)
        made = orv_core::npc::spawn(position, forward, anchors, details, details.class_word >> 6, rng, flags, spec_of);

    // 8-9. Made ships are numbered after the pursuers; the list is cut at 41.
    list = numbered_after(std::move(list), std::move(made));

    // 10-11. The old ships' bays are freed before the new ships take theirs.
    for (const NpcShip& s : ships) {
        if (!s.bay || !s.station) continue;
        if (const auto port = traffic.find(static_cast<std::size_t>(*s.station)); port != traffic.end())
            port->second.release(bay_key(s.id));
    }
    occupy_station_bays(list);

    // 12-13. The new list and a clean battle state.
    random = rng;
    ships = std::move(list);
    slots.clear();  // the player keeps its slot
    sync_object_slots();
    player_at = position;
    ship_lock.reset();
    missile_lock.reset();
    missile_view.reset();
    effects = orv_core::effects::Effects::create();
    missiles.missiles.clear();
    decoys.clear();

    // 14. Strike targets may be placed again in this system.
    spawned = system_index;
    contract_spawned.clear();
    return !ships.empty();
}

void Navigator::occupy_station_bays(std::vector<NpcShip>& list) {
    std::erase_if(list, [&](NpcShip& s) {
        if (s.state != State::Docked || s.bay || !s.station) return false;
        const auto index = static_cast<std::size_t>(*s.station);
        if (index >= bodies.size() || !is_port(bodies[index].kind)) return true;
        orv_core::traffic::Starport& port = starport(index);
        const auto answer = port.request_docking(bay_key(s.id), false, 0);
        if (answer.code != orv_core::traffic::kHeld && answer.code != orv_core::traffic::kGiven) return true;
        s.bay = answer.bay;
        s.pad = pad_point(index, answer.bay);
        // A parked ship keeps no clearance.
        port.mode = 0;
        port.current = 0;
        port.timeout = 0;
        const auto view = station_snapshot(s);
        s.position = view ? view->bay_point() : bodies[index].position;
        s.state = State::Docked;
        s.velocity = {};
        s.speed = 0;
        s.dock_timer = std::max(s.dock_span, 0.0);
        s.dock_retry = 0;
        s.dock_wait = 0;
        return false;
    });
}

bool Navigator::with_spawn_world(const orv_content::AssetLookup& cache,
                                 const std::function<void(const orv_core::spawn::Context&)>& use) const {
    const auto system_payload = cache.payload("base:world/system-tables");
    const auto galaxy_payload = cache.payload("base:world/galaxy-tables");
    const auto records = cache.payload("base:model/records");
    const auto stats = cache.payload("base:ship/stats");
    const auto gameplay = cache.payload("base:gameplay/tables");
    if (!system_payload || !galaxy_payload || !records || !stats || !gameplay) return false;
    const auto systems = orv_core::galaxy::Tables::from_bytes(*system_payload);
    const auto sectors = orv_core::sector::Tables::from_bytes(*galaxy_payload);
    if (!systems || !sectors) return false;

    const orv_core::objects::Models models{.records = *records, .stats = *stats, .gameplay = *gameplay};
    const std::uint32_t code = system_code();
    const auto market = systems->market(code);
    const auto station_count = static_cast<std::uint32_t>(place_indices().size());
    std::vector<std::uint32_t> places(station_count);
    std::iota(places.begin(), places.end(), 0u);
    const auto excluded = reference_systems();
    const orv_core::spawn::Context context{
        .places = std::move(places),
        .sectors = *sectors,
        .galaxy = *systems,
        .spec = [&models](std::uint32_t model) { return hull_data(models, model); },
        .excluded = std::vector<std::uint32_t>(excluded.begin(), excluded.end()),
        .system = code,
        .size_class = market.class_word >> 6,
        .economy = market.population,
        .tech_level = systems->tech_level(code),
        .station_count = station_count,
    };
    use(context);
    return true;
}

std::vector<orv_core::spawn::Spawned> Navigator::plan_traffic(const orv_core::spawn::Context& context,
                                                              std::uint32_t pirate_level, std::uint32_t trade_level,
                                                              orv_core::RandomState& rng) const {
    const std::vector<std::size_t> places = place_indices();
    std::vector<std::uint32_t> limits;
    std::optional<std::size_t> docked_place;
    for (std::size_t k = 0; k < places.size(); ++k) {
        limits.push_back(bodies[places[k]].port_kind);
        if (docked == places[k]) docked_place = k;
    }
    BayQuota quota(std::move(limits), docked_place);
    return orv_core::spawn::run(context, pirate_level, trade_level, rng,
                                [&quota](std::uint32_t place) { return quota.allow(place); });
}

}  // namespace orvane::navigation
