// Live markets and the small lookups of the docked services: the current system's trade
// conditions, each station's market made on first use and carried forward day by day,
// the point in front of the player's station, the bulletin destinations, the player's
// profile and the fine owed here.
#include "orvane/navigation/navigator.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/world/galaxy.hpp"

#include <algorithm>

namespace orvane::navigation {

using orv_core::Error;
using orv_core::Result;

namespace {

// The number of goods comes from the market's own array, so the restore loop follows if that array
// changes size.
constexpr std::size_t kGoodsMade = std::tuple_size_v<decltype(orv_core::market::Market::goods)>;

// The words a market's generator starts from, shared with a peek at the market.
orv_core::RandomState market_seed(std::uint32_t code, std::size_t station) {
    return station_seed(code, station, kMarketSalt);
}

}  // namespace

orv_core::market::Inputs Conditions::inputs() const {
    return {.stock = goods,
            .population = static_cast<std::uint32_t>(population),
            .danger = static_cast<std::uint32_t>(danger)};
}

// Looks the current system up by its code in tables read anew at each call. Missing or unreadable
// tables are an error here, while offers_destinations answers them with an empty list.
Result<Conditions> Navigator::conditions(const orv_content::AssetLookup& cache) const {
    const auto bytes = cache.payload("base:world/system-tables");
    if (!bytes) return Error{"no system tables"};
    ORV_TRY(const auto systems, orv_core::galaxy::Tables::from_bytes(*bytes));
    const auto in = systems.market(system_code());
    Conditions c;
    c.population = in.population;
    c.danger = in.danger;
    c.goods = in.stock;
    return c;
}

std::optional<orv_core::market::Tables> Navigator::market_tables() const {
    auto tables = orv_core::market::Tables::from_bytes(market_bytes);
    if (!tables) return std::nullopt;
    return std::move(*tables);
}

// Finds the station's market in three steps: a saved one is made live if recent enough, otherwise
// a missing one is generated for today, and then it is stepped forward to today. The caller gets a
// copy, so changing it does not change the live market.
Result<orv_core::market::Market> Navigator::market(const orv_content::AssetLookup& cache, std::size_t index) {
    const std::uint32_t day = today();
    ORV_TRY(const auto trade, conditions(cache));
    const auto tables = market_tables();
    if (!tables) return Error{"this cache has no market tables (cache v20)"};
    const auto inputs = trade.inputs();
    const StationKey key{.code = system_code(), .station = index};

    if (const auto saved = saved_markets.find(key); saved != saved_markets.end()) {
        // A saved market not seen for longer than kMarketAbsence days is made anew below
        // rather than brought forward a day at a time.
        if (!markets.contains(key) && std::uint64_t{saved->second.day} + kMarketAbsence >= day) {
            StationMarket live{.market = {}, .day = saved->second.day, .random = saved->second.random};
            // The saved lists may differ in length; goods past the shortest keep their default
            // values.
            const std::size_t n = std::min({saved->second.prices.size(), saved->second.stock.size(), kGoodsMade});
            for (std::size_t k = 0; k < n; ++k)
                live.market.goods[k] = {.availability = saved->second.stock[k], .price = saved->second.prices[k]};
            markets.emplace(key, std::move(live));
        }
        // Dropped whether it was used or not, so a stale record cannot come back on a later call.
        saved_markets.erase(saved);
    }
    auto live = markets.find(key);
    if (live == markets.end()) {
        // The seed comes from the system and station, not from the day. The state then stays with
        // the market, so its daily steps continue the same sequence of draws.
        StationMarket made{.market = {}, .day = day, .random = market_seed(key.code, index)};
        ORV_TRY(made.market, orv_core::market::Market::generate(*tables, inputs, made.random));
        live = markets.emplace(key, std::move(made)).first;
    }
    StationMarket& m = live->second;
    // A market last stepped on day 10 and asked for on day 13 runs days 11, 12 and 13. The 64-bit
    // counter lets the loop end even when today is the largest 32-bit day.
    for (std::uint64_t d = std::uint64_t{m.day} + 1; d <= day; ++d) ORV_TRY_VOID(m.market.daily(*tables, inputs, m.random));
    // If the clock is behind the market, its day stays put, so days already stepped are not run
    // twice.
    m.day = std::max(m.day, day);
    return m.market;
}

// Takes the docked body, else the first station in the list, else the first starport; none if
// there is neither.
std::optional<std::pair<std::string, Triple64>> Navigator::station() const {
    std::optional<std::size_t> index;
    if (docked && *docked < bodies.size()) index = docked;
    for (Kind k : {Kind::Station, Kind::Starport}) {
        if (index) break;
        const auto it = std::find_if(bodies.begin(), bodies.end(), [&](const Body& b) { return b.kind == k; });
        if (it != bodies.end()) index = static_cast<std::size_t>(it - bodies.begin());
    }
    if (!index) return std::nullopt;
    const Body& b = bodies[*index];
    if (const auto p = port_for(b)) return std::pair{b.name, p->point(2.0 * p->radius + p->distance + 2000000.0)};
    Triple64 point = b.position;
    // Without a port the point is the body's position with its third coordinate lowered. For a
    // body other than a station, a radius of 10,000,000 gives 3 × (15,000,000 + 50,000,000) =
    // 195,000,000.
    const std::int64_t drop =
        b.kind == Kind::Station
            ? 60000000
            : orv_core::decimal::to_i64_saturating(3.0 * (static_cast<double>(b.radius) * 1.5 + 50000000.0));
    point[2] = orv_core::fixed::wrapping_sub(point[2], drop);
    return std::pair{b.name, point};
}

// Lists every entry in order, the current system included if it is among them.
std::vector<orv_core::bulletin::Destination> Navigator::offers_destinations(const orv_content::AssetLookup& cache) const {
    std::vector<orv_core::bulletin::Destination> out;
    const auto bytes = cache.payload("base:world/system-tables");
    if (!bytes) return out;
    const auto systems = orv_core::galaxy::Tables::from_bytes(*bytes);
    if (!systems) return out;
    for (const Entry& e : entries) {
        const auto in = systems->market(e.code);
        out.push_back({.code = e.code, .name = e.name, .population = in.population, .danger = in.danger});
    }
    return out;
}

orv_core::status::Profile Navigator::profile(std::string_view commander) const {
    // Reduced to a valid index for the legal records; the profile itself is still given the full
    // allegiance value.
    const std::uint32_t a = allegiance % orv_core::npc::kAllegiances;
    const orv_core::status::Standing standing{.federal_points = career.federal,
                                              .imperial_points = career.imperial,
                                              .combat_score = career.ostrel,
                                              .offence_bits = legal.records[a]};
    std::array<std::uint32_t, 12> words{};
    for (std::size_t k = 0; k < 3; ++k) words[k] = legal.fines[k];
    // The fines fill words 0 to 2 and the medals go to one word from 6 on, so allegiance 1 uses
    // word 7. With 12 words, the reduced allegiance may be at most 5.
    words[6 + a] = career.medals;
    const std::string system = system_index < entries.size() ? entries[system_index].name : std::string();
    return orv_core::status::Profile::make(commander, system, allegiance, standing, words);
}

std::uint32_t Navigator::fine_here() const { return legal.owed(allegiance); }

}  // namespace orvane::navigation
