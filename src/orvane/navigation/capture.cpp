// The navigator's capture into a save record and its restore from one.
//
// The capture copies the live world into the record, each keyed map as a list sorted by
// its key, and leaves out references that no longer name anything (a ship target that is
// dead or gone, a warning body that is no station, a frame past the bodies); the list's
// page and selection go in as the list reads them. The restore trusts nothing derived: it
// validates the record, builds a fresh navigator from the cache, regenerates the saved
// system at the saved times, lays the saved state over it and then checks every reference
// into the regenerated bodies; any failure drops what was built. Like a stale `offended`,
// a list position past the rebuilt list is repaired rather than refused, so that every
// record a capture writes restores.
#include "orvane/navigation/navigator.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orvane/navigation/entries.hpp"
#include "orvane/navigation/fresh_starts.hpp"
#include "orvane/navigation/navigator_save.hpp"
#include "orvane/navigation/list_position.hpp"
#include "orvane/navigation/save_lists.hpp"

#include <algorithm>
#include <tuple>

namespace orvane::navigation {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;
using orv_core::text::with_detail;
using orv_core::npc::NpcShip;
using orv_core::npc::State;

namespace {

// Object slots a saved ship may take back; below them the player and the bodies.
constexpr std::uint8_t kFirstShipSlot = 20;
constexpr std::uint8_t kLastShipSlot = 114;

bool living(const NpcShip& ship) { return ship.state != State::Dead && ship.state != State::Escaped; }

bool port_at(std::span<const Body> bodies, std::size_t index) {
    return index < bodies.size() && is_port(bodies[index].kind);
}

SequenceSave sequence_record(const Sequence& s) {
    SequenceSave out{.station = s.station,
                     .state = s.stages.stage,
                     .timeout = s.stages.countdown,
                     .drawn = std::nullopt,
                     .launching = s.launching};
    if (s.stages.reported != 0) out.drawn = std::pair{s.stages.report_stage, s.stages.report_countdown};
    return out;
}

Sequence live_sequence(const SequenceSave& s) {
    Sequence out{.station = s.station, .stages = {}, .launching = s.launching};
    out.stages.stage = s.state;
    out.stages.countdown = s.timeout;
    if (s.drawn) {
        out.stages.reported = 1;
        out.stages.report_stage = s.drawn->first;
        out.stages.report_countdown = s.drawn->second;
    }
    return out;
}

SavedMarket market_record(const StationKey& key, const StationMarket& live) {
    SavedMarket out{.prices = {}, .stock = {}, .day = live.day, .random = live.random, .code = key.code,
                    .station = static_cast<std::size_t>(key.station)};
    for (const auto& good : live.market.goods) {
        out.stock.push_back(good.availability);
        out.prices.push_back(good.price);
    }
    return out;
}

std::vector<orv_core::bbs::BoardTriple> board_list(const std::map<StationKey, orv_core::bbs::Board>& boards) {
    std::vector<orv_core::bbs::BoardTriple> out;
    for (const auto& [key, board] : canonical_list(boards))
        out.push_back({.system = key.code, .station = key.station, .board = board});
    return out;
}

std::map<StationKey, orv_core::bbs::Board> board_map(const std::vector<orv_core::bbs::BoardTriple>& list) {
    std::map<StationKey, orv_core::bbs::Board> out;
    for (const auto& t : list) out.insert_or_assign(StationKey{.code = t.system, .station = t.station}, t.board);
    return out;
}

NavigatorContinuationSave continuation_record(const Navigator& n) {
    NavigatorContinuationSave c;
    c.transit = n.transit;
    c.pursuers = n.pursuers;
    c.player_at = n.player_at;
    // A station's destinations are the navigator's star-map entries as its offers were
    // made: the restore makes them again from the entries and the galaxy tables, so the
    // record carries none (one busy system's boards would otherwise outgrow the save).
    for (const auto& [key, offers] : canonical_list(n.offers)) {
        OffersEntry entry{.code = key.code, .station = key.station, .offers = offers};
        entry.offers.destinations.clear();
        c.offers.push_back(std::move(entry));
    }
    c.boards = board_list(n.boards);
    c.pair_boards = board_list(n.pair_boards);
    if (n.boards_entered && *n.boards_entered < n.entries.size()) c.boards_entered = n.entries[*n.boards_entered].code;
    c.bbs_remembered = n.bbs_remembered;
    c.bbs_jobs = n.bbs_jobs;
    c.calendar_day = n.calendar_day;
    c.crossed = n.crossed;
    c.deadlines = n.deadlines;
    c.expired = n.expired;
    c.memory = Memory{.angle = n.memory_angle};
    c.clearance_at = n.clearance_at;
    c.drift = n.drift;
    c.skips = n.skips;
    if (n.frame && *n.frame < n.bodies.size()) c.frame = n.frame;
    c.script_ship_serial = n.script_ship_serial.value_or(0);
    return c;
}

NavigatorRuntimeSave runtime_record(const Navigator& n) {
    NavigatorRuntimeSave r;
    r.career = n.career;
    r.missiles = n.missiles;
    r.decoys = n.decoys;
    r.next_decoy = n.next_decoy;
    r.effects = n.effects.to_vec();
    if (n.ship_target && std::ranges::any_of(n.ships, [&](const NpcShip& s) { return s.id == *n.ship_target && living(s); }))
        r.ship_target = n.ship_target;
    r.launch_cleared = n.launch_cleared;
    if (n.warned_at && port_at(n.bodies, *n.warned_at)) r.warned_at = n.warned_at;
    r.traffic_carry = n.traffic_carry;
    r.contract_spawned = n.contract_spawned;
    r.continuation = continuation_record(n);
    r.second_units = n.second_units;
    return r;
}

// The fresh navigator of step 2: the developer start, or the record's new-game start.
Result<Navigator> fresh_navigator(const orv_content::AssetLookup& cache, const NavigatorSave& save,
                                  FreshStarts* starts) {
    const FreshStart start = fresh_start_of(save);
    return starts ? starts->copy_of(cache, start) : make_fresh(cache, start);
}

// Cargo canisters of an older record (no runtime) as effects again; one generator from
// zero words serves the whole list.
void restore_canisters(Navigator& n, std::span<const ScriptCanister> canisters) {
    orv_core::RandomState rng{0, 0};
    for (const ScriptCanister& c : canisters) {
        auto effect = orv_core::effects::canister(c.position, c.velocity, {orv_core::effects::Vector{}, c.up, c.forward},
                                                  orv_core::effects::Vector{}, c.cargo, rng);
        effect.forward = c.forward;
        effect.up = c.up;
        effect.tag = c.tag;
        (void)n.effects.push(effect);
    }
}

// Step 15: the continuation laid over, then its references checked. Offers saved without
// destinations take the restored navigator's (an older save's own list stays).
Result<void> restore_continuation(Navigator& n, const orv_content::AssetLookup& cache, const NavigatorSave& save,
                                  const NavigatorContinuationSave& c) {
    n.transit = c.transit;
    n.pursuers = c.pursuers;
    n.player_at = c.player_at;
    n.offers.clear();
    std::optional<std::vector<orv_core::bulletin::Destination>> destinations;
    for (const OffersEntry& e : c.offers) {
        StationOffers offers = e.offers;
        if (offers.destinations.empty()) {
            if (!destinations) destinations = n.offers_destinations(cache);
            offers.destinations = *destinations;
        }
        n.offers.insert_or_assign(StationKey{.code = e.code, .station = e.station}, std::move(offers));
    }
    n.boards = board_map(c.boards);
    n.pair_boards = board_map(c.pair_boards);
    n.boards_entered.reset();
    if (c.boards_entered) {
        const auto known = std::ranges::find_if(n.entries, [&](const Entry& e) { return e.code == *c.boards_entered; });
        if (known == n.entries.end())
            return Error{with_detail("Save's bulletin-board system is not in the galaxy.",
                                     format("`boards_entered` is system {}", *c.boards_entered))};
        n.boards_entered = static_cast<std::size_t>(known - n.entries.begin());
    }
    n.bbs_remembered = c.bbs_remembered;
    n.bbs_jobs = c.bbs_jobs;
    n.calendar_day = c.calendar_day;
    n.crossed = c.crossed;
    n.deadlines = c.deadlines;
    n.expired = c.expired;
    n.memory_angle = c.memory.angle;
    n.clearance_at = c.clearance_at;
    n.drift = c.drift;
    n.skips = c.skips;
    n.frame = c.frame;
    n.script_ship_serial = c.script_ship_serial == 0 ? std::nullopt : std::optional(c.script_ship_serial);

    // Other systems' offers and boards name bodies that are not generated here.
    const auto here_missing = [&](const StationKey& key) {
        return key.code == save.system_code && !(key.station < n.bodies.size() && is_port(n.bodies[key.station].kind));
    };
    const auto station = [&](const StationKey& key) { return format("station {} of {} bodies", key.station, n.bodies.size()); };
    for (const auto& entry : n.offers)
        if (here_missing(entry.first))
            return Error{with_detail("Save's station offers refer to a missing station.", station(entry.first))};
    for (const auto& entry : n.boards)
        if (here_missing(entry.first))
            return Error{with_detail("Save's bulletin board refers to a missing station.", station(entry.first))};
    if (n.frame && *n.frame >= n.bodies.size())
        return Error{with_detail("Save's navigation frame is not in its system.",
                                 format("`frame` is {} of {} bodies", *n.frame, n.bodies.size()))};
    return {};
}

// Step 17: the station docked at and the sequence's station are stations with traffic.
Result<void> station_in_use(Navigator& n, std::size_t index) {
    if (index >= n.bodies.size()) return Error{format("Save's station index {} is not in the system.", index)};
    if (!is_port(n.bodies[index].kind)) return Error{format("Save's docking body {} is not a station.", index)};
    (void)n.starport(index);
    return {};
}

}  // namespace

NavigatorSave Navigator::save_state() const {
    NavigatorSave s;
    s.system_code = system_code();
    s.clock = clock;
    s.start_clock = start_clock;
    s.world_epoch = world_epoch;
    s.new_game = new_game;
    const auto [shown_page, shown_row] = list_position(*this);
    s.page = shown_page;
    s.view = view;
    s.selected = static_cast<std::size_t>(shown_row);
    s.target = target;
    s.locked = locked;
    s.destination = destination;
    s.altitude = altitude;
    s.docked = docked;
    s.legal = legal;
    s.offended = offended;
    s.ship_lock = ship_lock;
    s.missile_lock = missile_lock;
    s.missile_view = missile_view;
    if (sequence) s.sequence = sequence_record(*sequence);
    s.takeoff = takeoff;
    if (landed) s.landed = LandedSave{.state = landed->state, .index = landed->index};
    s.final_leg = final_leg;
    if (spawned) s.spawned = spawned;
    else if (!ships.empty()) s.spawned = system_index;
    s.ships = ships;
    s.traffic = canonical_list(traffic);
    s.random = std::array{random.a, random.b};
    s.deep_space = deep_space;
    for (const auto& [key, live] : markets) s.markets.push_back(market_record(key, live));
    for (const auto& [key, saved] : saved_markets) s.markets.push_back(saved);
    std::ranges::stable_sort(s.markets, [](const SavedMarket& a, const SavedMarket& b) {
        return StationKey{.code = a.code, .station = a.station} < StationKey{.code = b.code, .station = b.station};
    });
    for (const auto& e : effects.to_vec()) {
        if (!e.alive || !e.tag || !e.cargo) continue;
        s.script_canisters.push_back({.tag = *e.tag,
                                      .position = e.position,
                                      .velocity = e.velocity,
                                      .forward = e.forward,
                                      .up = e.up,
                                      .cargo = *e.cargo});
    }
    s.script_sites = script_sites;
    s.runtime = runtime_record(*this);
    return s;
}

Result<Navigator> Navigator::from_save(const orv_content::AssetLookup& cache, const NavigatorSave& save,
                                      FreshStarts* starts) {
    // 1-2. The record's own numbers, then a fresh navigator.
    ORV_TRY_VOID(save.validate());
    ORV_TRY(Navigator n, fresh_navigator(cache, save, starts));

    // 3. The saved system as the current entry.
    if (n.system_code() != save.system_code || n.system_index >= n.entries.size()) {
        const auto known = std::ranges::find_if(n.entries, [&](const Entry& e) { return e.code == save.system_code; });
        if (known != n.entries.end()) {
            n.system_index = static_cast<std::size_t>(known - n.entries.begin());
        } else {
            ORV_TRY(auto entry, generated_entry(cache, save.system_code));
            n.entries.push_back(std::move(entry));
            n.system_index = n.entries.size() - 1;
        }
        n.allegiance = n.current_allegiance();
    }

    // 4. The bodies at the saved creation time and clock.
    const double epoch = save.world_epoch.value_or(save.clock);
    ORV_TRY(auto built, system_with_list(cache, n.entries[n.system_index], day_stamp(epoch), day_stamp(save.clock)));
    n.bodies = std::move(built.bodies);
    n.object_list = std::move(built.objects);

    // 5. The plain fields.
    n.clock = save.clock;
    n.start_clock = save.start_clock;
    n.world_epoch = epoch;
    n.new_game = save.new_game;
    n.view = save.view;
    n.page = static_cast<std::uint32_t>(save.page);
    n.selected = static_cast<std::int32_t>(save.selected);
    n.target = save.target;
    n.locked = save.locked;
    n.destination = save.destination;
    n.altitude = save.altitude;
    n.docked = save.docked;
    n.legal = save.legal;
    n.offended = save.offended && *save.offended < n.bodies.size() ? save.offended : std::nullopt;
    n.ship_lock = save.ship_lock;
    n.missile_lock = save.missile_lock;
    n.missile_view = save.missile_view;
    n.final_leg = save.final_leg;
    n.sequence = save.sequence ? std::optional(live_sequence(*save.sequence)) : std::nullopt;
    n.takeoff = save.takeoff;
    n.landed = save.landed ? std::optional(Landed{.index = save.landed->index, .state = save.landed->state})
                           : std::nullopt;

    // 6-7. No pursuers, missiles or effects; the ships back in their saved object slots.
    n.pursuers.clear();
    n.missiles.missiles.clear();
    n.missiles.next_id = 0;
    n.effects.clear();
    n.ships = save.ships;
    n.slots = orv_core::object_record::ShipSlots::create();
    n.slots.reserve_player();
    for (const NpcShip& ship : n.ships)
        if (ship.slot >= kFirstShipSlot && ship.slot <= kLastShipSlot && !n.slots.entries()[ship.slot])
            n.slots.set(ship.slot, ship.id);
    n.slots.assign(n.ships);
    n.slots.sync_missiles(n.missiles.missiles);
    n.slots.sync_decoys(n.decoys);

    // 8. An older record's canisters.
    if (!save.runtime && !save.script_canisters.empty()) restore_canisters(n, save.script_canisters);

    // 9. Sites on existing bodies, the spawn marker, the generator, deep space.
    n.script_sites.clear();
    for (const ScriptSite& site : save.script_sites)
        if (site.body < n.bodies.size()) n.script_sites.push_back(site);
    const bool spawned = save.spawned || (!save.runtime && !save.ships.empty());
    n.spawned = spawned ? std::optional(n.system_index) : std::nullopt;
    if (save.random) n.random = {(*save.random)[0], (*save.random)[1]};
    if (save.deep_space) {
        n.bodies.clear();
        n.deep_space = true;
    }

    // 10. Markets kept until they are first asked for.
    n.markets.clear();
    n.saved_markets.clear();
    for (const SavedMarket& m : save.markets) {
        if (m.stock.size() != orv_core::market::kGoods || m.prices.size() != orv_core::market::kGoods)
            return Error{with_detail("Save's market has the wrong number of goods.",
                                     format("system {} station {} has {} stock and {} prices", m.code, m.station,
                                            m.stock.size(), m.prices.size()))};
        n.saved_markets.insert_or_assign(StationKey{.code = m.code, .station = m.station}, m);
    }

    // 11-12. Station traffic: the record's alone (a new-game start's port record from step
    // 2 belongs to the start system); without any, no ship keeps a bay.
    n.traffic.clear();
    for (const auto& [index, port] : save.traffic) {
        if (!port_at(n.bodies, index)) return Error{format("Save's traffic record {} is not a station.", index)};
        n.traffic.insert_or_assign(index, port);
    }
    if (save.traffic.empty()) {
        for (NpcShip& ship : n.ships) {
            if (!ship.bay) continue;
            ship.bay.reset();
            ship.pad.reset();
            if (ship.state == State::Approach) ship.state = State::Transit;
        }
    }

    // 13. Bodies generated at the clock; progress counters from zero.
    n.generated_at = save.clock;
    n.drift = {};
    n.skips = 0;
    n.traffic_carry = 0;

    // 14-16. The runtime record, its continuation, else the calendar day from the clocks.
    n.frame.reset();
    if (save.runtime) {
        const NavigatorRuntimeSave& r = *save.runtime;
        n.career = r.career;
        n.missiles = r.missiles;
        n.decoys = r.decoys;
        n.next_decoy = r.next_decoy;
        n.effects = orv_core::effects::Effects::from_saved(r.effects);
        n.ship_target = r.ship_target;
        n.launch_cleared = r.launch_cleared;
        n.warned_at = r.warned_at;
        n.traffic_carry = r.traffic_carry;
        n.contract_spawned = r.contract_spawned;
        n.second_units = r.second_units;
    }
    if (save.runtime && save.runtime->continuation) {
        ORV_TRY_VOID(restore_continuation(n, cache, save, *save.runtime->continuation));
    } else {
        n.calendar_day = navigation::calendar_day(save.clock, save.start_clock);
    }

    // 17-22. References into the regenerated system.
    if (n.docked) ORV_TRY_VOID(station_in_use(n, *n.docked));
    if (n.sequence) ORV_TRY_VOID(station_in_use(n, n.sequence->station));
    if (n.warned_at && !port_at(n.bodies, *n.warned_at))
        return Error{with_detail("Save's landing-warning body is not a station.", format("`warned_at` is {}", *n.warned_at))};
    if (n.ship_target &&
        std::ranges::none_of(n.ships, [&](const NpcShip& s) { return s.id == *n.ship_target && living(s); }))
        return Error{with_detail("Save's ship autopilot target is not alive in its system.",
                                 format("`ship_target` is {}", *n.ship_target))};
    const std::pair<const char*, std::optional<std::size_t>> references[] = {
        {"target", n.target},
        {"locked", n.locked},
        {"docked", n.docked},
        {"landed.index", n.landed ? std::optional(n.landed->index) : std::nullopt},
        {"sequence.station", n.sequence ? std::optional(n.sequence->station) : std::nullopt}};
    for (const auto& [name, body] : references)
        if (body && *body >= n.bodies.size())
            return Error{with_detail("Save refers to a body that is not in its system.",
                                     format("`{}` is {} of {} bodies", name, *body, n.bodies.size()))};
    // The list position is repaired, never refused: the live page and selection are only
    // clamped when the list is read, so a save may hold them past the rebuilt list (a jump
    // to a smaller system, the Galaxy view's selection of a star-map entry that the fresh
    // entry list lacks). The validation has already refused what no game can hold.
    std::tie(n.page, n.selected) = list_position(n);

    // 23. Ships parked in station bays take their bays again.
    std::vector<NpcShip> list = std::move(n.ships);
    n.occupy_station_bays(list);
    n.ships = std::move(list);
    return n;
}

}  // namespace orvane::navigation
