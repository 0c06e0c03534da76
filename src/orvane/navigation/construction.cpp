// Making a navigator: the developer start at Sol, a new game at one of the DOS game's
// start locations, and the initial state both share.
#include "orvane/navigation/navigator.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orvane/navigation/entries.hpp"

#include <algorithm>
#include <limits>

namespace orvane::navigation {

using orv_core::Error;
using orv_core::Result;

namespace {

// A start's system, port and ship, in the DOS game's terms.
struct StartRow {
    // Start types 1 to 3 take just the code from this and need that code in the galaxy list; types
    // 0, 4 and 5 also have start_entry build their system entry from it.
    StartLocation location;
    std::uint32_t slot;         // the start starport's object slot
    std::uint32_t ship;         // model index
    std::int32_t cash;          // tenths of a credit
    std::int32_t cargo_adjust;  // added to the model's cargo space
    std::uint8_t player_state;
    std::uint8_t player_index;
    // Also decides where the player sits: with a bay the seat is the port's position plus the pad
    // offset, without one (row 3) it is the port's position itself.
    bool bay;                   // a bay is allocated at the port
};

// Start types 0..3; types 4 and 5 use the row of type 0.
constexpr StartRow kStarts[] = {
    {{0x17170200, 0x15287600, 0xffff2200, 6, 8}, 106, 31, 10000, -16, 48, 87, true},
    {{0x17176a00, 0x15243200, 0xffffcc00, 1, 136}, 110, 23, 1000, -16, 48, 107, true},
    {{0x17188000, 0x1524a000, 0xffff9400, 0, 136}, 95, 23, 1000, -13, 48, 61, true},
    {{0x1715e000, 0x151ee000, 0, 0, 136}, 112, 38, 1000, -32, 42, 111, false},
};
// Types above this are refused before kStarts is indexed. Types 4 and 5 pass the check although
// the table has four rows, so the row lookup has to bound the index itself.
constexpr std::uint8_t kLastStartType = 5;
// In hundredths of a light year, as galaxy_around takes it: 3000 is 30 light years.
constexpr std::int32_t kStartRadius = 3000;
// The fine that start type 3 owes in allegiances 1 and 2.
constexpr std::uint32_t kOutlawFine = 700000;
constexpr std::uint8_t kOutlawStart = 3;
// A station counts as the home port of a world within 10 of its radii.
constexpr double kHomeRatio = 10.0;

// A missing payload gives an empty vector and no error, so whoever reads these bytes later must
// handle tables that do not parse, as current_allegiance does.
std::vector<std::uint8_t> copy_of(const orv_content::AssetLookup& cache, std::string_view id) {
    const auto bytes = cache.payload(id);
    return bytes ? std::vector<std::uint8_t>(bytes->begin(), bytes->end()) : std::vector<std::uint8_t>{};
}

}  // namespace

// Picks the station with the smallest ratio of distance to world radius, taken over the planets
// and moons. The comparison is strict, so a ratio of exactly 10 does not qualify and equal ratios
// keep the earlier body. A station 50,000 from a world of radius 6,000 has ratio 8.3 and
// qualifies; with radius 4,000 the ratio is 12.5 and it does not.
std::optional<std::size_t> home_station(std::span<const Body> bodies) {
    std::optional<std::size_t> best;
    double best_ratio = kHomeRatio;
    for (std::size_t s = 0; s < bodies.size(); ++s) {
        if (bodies[s].kind != Kind::Station) continue;
        // Stays infinite in a system without planets or moons, so no station passes the limit and
        // the fallback below decides.
        double ratio = std::numeric_limits<double>::infinity();
        for (const Body& w : bodies) {
            if (w.kind != Kind::Planet && w.kind != Kind::Moon) continue;
            // Radii below 2 count as 1, which keeps the division away from zero and negative
            // radii.
            const double radius = w.radius < 2 ? 1.0 : static_cast<double>(w.radius);
            ratio = std::min(ratio, distance(bodies[s].position, w.position) / radius);
        }
        if (ratio < best_ratio) {
            best = s;
            best_ratio = ratio;
        }
    }
    if (best) return best;
    // The kinds form the outer loop so that a station anywhere in the list is preferred to a
    // starport that comes before it.
    for (Kind k : {Kind::Station, Kind::Starport})
        for (std::size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i].kind == k) return i;
    return std::nullopt;
}

// Parses the system tables anew on each call. The result 0 stands both for allegiance 0 and for
// tables or an index that cannot be used, so callers cannot tell these apart.
std::uint32_t Navigator::current_allegiance() const {
    const auto systems = orv_core::galaxy::Tables::from_bytes(system_bytes);
    if (!systems || system_index >= entries.size()) return 0;
    return allegiance_of(*systems, entries[system_index].code);
}

// Fills in what both kinds of start share and takes over the list and the bodies. The dock, the
// clocks and the new-game state are left for the caller to set on the result.
Result<Navigator> Navigator::assemble(const orv_content::AssetLookup& cache, std::vector<Entry> list, std::size_t index,
                                      std::vector<Body> body_list) {
    if (index >= list.size()) return Error{"no such system"};
    Navigator nav;
    nav.entries = std::move(list);
    nav.system_index = index;
    nav.bodies = std::move(body_list);
    nav.market_bytes = copy_of(cache, "base:market/tables");
    nav.galaxy_bytes = copy_of(cache, "base:world/galaxy-tables");
    nav.system_bytes = copy_of(cache, "base:world/system-tables");
    // Reads system_bytes, entries and system_index from the navigator, so it has to come after
    // those three are set.
    nav.allegiance = nav.current_allegiance();
    // Pad tables are optional here: if they are absent or do not parse, the navigator keeps its
    // default ones. for_new_game is stricter and puts its own parsed table over this one.
    if (const auto bytes = cache.payload("base:gameplay/pads")) {
        if (auto table = orv_core::pads::Pads::from_bytes(*bytes)) nav.pads = std::move(*table);
    }
    nav.slots.reserve_player();
    const std::uint32_t code = nav.entries[index].code;
    // Both seeds come from the system code alone, so a given system starts with the same pair each
    // time. Code 1 gives 0x6d5f1b01 and 0x00d07700, its second word being 1 rotated to 0x2000
    // before the exclusive or.
    nav.traffic_random = {code ^ 0x6d5f1b00u, orv_core::fixed::rotl32(code, 13) ^ 0x00d05700u};
    return nav;
}

Result<Navigator> Navigator::create(const orv_content::AssetLookup& cache) {
    ORV_TRY(auto list, galaxy(cache));
    if (list.empty()) return Error{"no star systems"};
    const auto sol = std::find_if(list.begin(), list.end(), [](const Entry& e) { return e.name == "Sol"; });
    // Without an entry named Sol the first system is used, which is why an empty list is rejected
    // above.
    const std::size_t index = sol == list.end() ? 0 : static_cast<std::size_t>(sol - list.begin());
    // Must run before the list is moved into assemble on the next line, since it reads
    // list[index].
    ORV_TRY(auto built, system_with_list(cache, list[index], 0, 0));
    ORV_TRY(auto nav, assemble(cache, std::move(list), index, std::move(built.bodies)));
    // Stays empty when the system has neither a station nor a starport, so a navigator made here
    // is not certain to be docked.
    nav.docked = home_station(nav.bodies);
    return nav;
}

Result<Navigator> Navigator::for_new_game(const orv_content::AssetLookup& cache, std::uint8_t start_type) {
    return for_new_game(cache, start_type, {});
}

// Everything that can fail is done before the navigator's start state is filled in: the system is
// found or made, its bodies are generated, the port is located, a bay is taken and the ship's seat
// and cargo are worked out. An error on the way returns without a navigator. Traffic is spawned
// last, when dock, clock and starport record are in place.
Result<Navigator> Navigator::for_new_game(const orv_content::AssetLookup& cache, std::uint8_t start_type,
                                          const orv_core::npc::SpecSource& specs) {
    if (start_type > kLastStartType) return Error{orv_core::format("Unsupported source start type {}.", start_type)};
    const StartRow& row = kStarts[start_type < std::size(kStarts) ? start_type : 0];
    const std::uint32_t code = row.location.code();

    ORV_TRY(auto list, galaxy_around(cache, code, kStartRadius));
    auto known = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.code == code; });
    // These three types start in a system the galaxy list must already hold. The other types build
    // their entry from the start location and put it over a listed entry with the same code, or
    // append it if there is none.
    if (start_type == 1 || start_type == 2 || start_type == 3) {
        if (known == list.end()) return Error{orv_core::format("start system {:#x} is not in the galaxy table", code)};
    } else {
        ORV_TRY(auto entry, start_entry(cache, row.location));
        if (known != list.end()) {
            *known = std::move(entry);
        } else {
            // Appending may reallocate the vector and invalidate known, so it is pointed at the
            // new last element afterwards.
            list.push_back(std::move(entry));
            known = list.end() - 1;
        }
    }
    const std::size_t index = static_cast<std::size_t>(known - list.begin());

    // The stamp comes from the same kStartClock that the navigator's clocks are set to below, so
    // the generated bodies and the clock agree on the day.
    const std::uint64_t stamp = day_stamp(kStartClock);
    ORV_TRY(auto built, system_with_list(cache, list[index], stamp, stamp));
    // Both conditions are needed: a body of another kind in that slot is not accepted as the start
    // port.
    const auto port = std::find_if(built.bodies.begin(), built.bodies.end(),
                                   [&](const Body& b) { return is_port(b.kind) && b.slot == row.slot; });
    if (port == built.bodies.end())
        return Error{orv_core::format("{} has no starport in slot {:#x}", list[index].name, row.slot)};
    const std::size_t port_index = static_cast<std::size_t>(port - built.bodies.begin());

    const auto pad_bytes = cache.payload("base:gameplay/pads");
    if (!pad_bytes) return Error{"no pad tables (cache v26)"};
    ORV_TRY(auto pad_table, orv_core::pads::Pads::from_bytes(*pad_bytes));
    // This local record is copied into nav.traffic further down, so the player's bay has to be
    // allocated first for the copy to show it as taken.
    orv_core::traffic::Starport record(static_cast<std::int16_t>(port->port_kind));
    std::uint16_t bay = 0;
    if (row.bay) {
        const auto answer = record.allocate(kPlayerBayKey);
        if (answer.code == 2) return Error{"the start starport has no free bay"};
        bay = answer.bay;
    }

    const auto records = cache.payload("base:model/records");
    if (!records) return Error{"no model records"};
    const auto stats = cache.payload("base:ship/stats");
    if (!stats) return Error{"no ship statistics"};
    const auto gameplay = cache.payload("base:gameplay/tables");
    if (!gameplay) return Error{"no gameplay tables"};
    const orv_core::objects::Models models{.records = *records, .stats = *stats, .gameplay = *gameplay};
    // A model without info falls back to a default ModelInfo, so its default radii feed the pad
    // offset and the start still goes ahead.
    const auto info = models.info(row.ship).value_or(orv_core::objects::ModelInfo{});
    Triple64 seat = port->position;
    if (row.bay) {
        const std::int64_t height = info.radii()[1];
        ORV_TRY(const auto offset, port->pad_offset(pad_table, bay, orv_core::decimal::to_i32_saturating(
                                                                            static_cast<double>(height)),
                                                    false));
        seat = plus(seat, offset);
    }
    // An unknown model counts as space 0, and the sum is held at 0 or more: with the adjustment
    // -32, a space of 40 leaves 8 and a space of 20 leaves 0, not -12.
    const std::int32_t cargo =
        std::max<std::int32_t>(orv_core::fixed::wrapping_add(models.cargo_space(row.ship).value_or(0), row.cargo_adjust), 0);

    // The iterator port is read again below for its axes. It relies on the bodies being moved all
    // the way into the navigator, which hands over their storage; a copy on that path would leave
    // it dangling.
    ORV_TRY(auto nav, assemble(cache, std::move(list), index, std::move(built.bodies)));
    nav.object_list = std::move(built.objects);
    nav.docked = port_index;
    nav.pads = std::move(pad_table);
    // All four times start equal, so no time has passed between the generation of the system and
    // the start of play.
    nav.clock = nav.start_clock = nav.world_epoch = nav.generated_at = kStartClock;
    nav.calendar_day = 0;
    nav.traffic.insert_or_assign(port_index, record);
    nav.new_game = NewGameState{.seat = seat,
                                .cash = row.cash,
                                .ship = row.ship,
                                .cargo = cargo,
                                .acceleration = 994,
                                .bay = bay,
                                .start_type = start_type,
                                .player_state = row.player_state,
                                .player_index = row.player_index,
                                .bought = false};
    nav.player_at = seat;
    if (start_type == kOutlawStart) {
        nav.altitude = std::numeric_limits<std::int32_t>::max();
        nav.legal.fines[1] = kOutlawFine;
        nav.legal.fines[2] = kOutlawFine;
    }
    // The player faces out of the start port.
    nav.spawn_traffic_with(cache, specs, seat, port->axes[2], kArrivalSpawn, 0);
    return nav;
}

}  // namespace orvane::navigation
