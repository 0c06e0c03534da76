// The place boards and jobs of the current system: made once per visit from the
// navigator's random words (99 steps per place, the same count a market takes, before
// each board) and refreshed each day from a copy of them.
#include "orvane/navigation/navigator.hpp"
#include "orvane/navigation/spawn_world.hpp"

#include "orv_core/missions/place_boards.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/sector.hpp"

#include <algorithm>

namespace orvane::navigation {

namespace {

// The scripts' day number of calendar day 0.
constexpr std::uint32_t kFirstDay = 1'187'063;
constexpr int kStepsPerPlace = 99;

struct BoardTables {
    orv_core::galaxy::Tables systems;
    orv_core::sector::Tables sectors;
};

std::optional<BoardTables> board_tables(const orv_content::AssetLookup& cache) {
    const auto system_payload = cache.payload("base:world/system-tables");
    const auto galaxy_payload = cache.payload("base:world/galaxy-tables");
    if (!system_payload || !galaxy_payload) return std::nullopt;
    auto systems = orv_core::galaxy::Tables::from_bytes(*system_payload);
    auto sectors = orv_core::sector::Tables::from_bytes(*galaxy_payload);
    if (!systems || !sectors) return std::nullopt;
    return BoardTables{.systems = std::move(*systems), .sectors = std::move(*sectors)};
}

// The place record of the current system; the market and the seed are the place's own.
// The first group of ships in port weighs the number of places, the second and third
// the record's bytes 6 and 8.
orv_core::bbs::Place system_place(const BoardTables& t, std::uint32_t code, std::size_t places, std::uint32_t day) {
    const auto market = t.systems.market(code);
    const auto details = t.systems.details(code);
    const auto excluded = reference_systems();
    orv_core::bbs::Place place{.commodities = {},
                               .market = {},
                               .excluded = std::vector<std::uint32_t>(excluded.begin(), excluded.end()),
                               .galaxy = t.systems,
                               .sectors = t.sectors,
                               .system = code,
                               .population = market.population,
                               .danger = static_cast<std::int32_t>(market.danger),
                               .allegiance = details.class_word >> 6,
                               .day = day,
                               .seed = 0,
                               .first_count = static_cast<std::uint32_t>(places),
                               .second_count = details.bytes5to8[1],
                               .third_count = details.bytes5to8[3]};
    for (std::size_t k = 0; k < place.commodities.size(); ++k)
        place.commodities[k] = static_cast<std::int8_t>(market.stock[k]);
    return place;
}

// The job counts of the system: its first control word, and the second's surplus over it.
std::pair<std::uint32_t, std::uint32_t> job_counts(const BoardTables& t, std::uint32_t code) {
    const auto control = t.systems.control(code, 0, 0);
    const std::uint32_t surplus =
        control.second_influence > control.first_influence ? control.second_influence - control.first_influence : 0;
    return {control.first_influence, surplus};
}

}  // namespace

void Navigator::generate_boards(const orv_content::AssetLookup& cache) {
    const auto tables = board_tables(cache);
    if (!tables) return;
    const std::uint32_t code = system_code();
    const std::vector<std::size_t> places = place_indices();
    orv_core::bbs::Place place = system_place(*tables, code, places.size(), today() + kFirstDay);

    std::erase_if(boards, [&](const auto& kv) { return kv.first.code == code; });
    std::erase_if(pair_boards, [&](const auto& kv) { return kv.first.code == code; });
    for (const std::size_t p : places) {
        for (int k = 0; k < kStepsPerPlace; ++k) random.xor_step();
        const auto market = peek_market(cache, p);
        if (!market) continue;
        place.market = market->goods;
        place.seed = bodies[p].words[4];
        const orv_core::bbs::Board board = orv_core::bbs::generate_place(place, bbs_remembered, random);
        const StationKey key{.code = code, .station = p};
        boards.insert_or_assign(key, board);
        pair_boards.insert_or_assign(key, board);
    }
    const auto [count, standing] = job_counts(*tables, code);
    bbs_jobs = orv_core::bbs::news(place, random, count, standing);
}

void Navigator::daily_boards(const orv_content::AssetLookup& cache, std::uint32_t day) {
    const auto tables = board_tables(cache);
    if (!tables) return;
    const std::uint32_t code = system_code();
    const std::vector<std::size_t> places = place_indices();
    orv_core::bbs::Place place = system_place(*tables, code, places.size(), day + kFirstDay);

    orv_core::RandomState rng = random;
    const auto [count, standing] = job_counts(*tables, code);
    orv_core::bbs::daily_jobs(bbs_jobs, place, rng, count, standing);
    for (const std::size_t p : places) {
        for (int k = 0; k < kStepsPerPlace; ++k) rng.xor_step();
        const auto market = peek_market(cache, p);
        if (!market) continue;
        place.market = market->goods;
        place.seed = bodies[p].words[4];
        const StationKey key{.code = code, .station = p};
        orv_core::bbs::Board& board = pair_boards[key];
        orv_core::bbs::daily_place(board, place, bbs_remembered, rng);
        if (const auto shown = boards.find(key); shown != boards.end()) shown->second = board;
    }
    random = rng;
}

}  // namespace orvane::navigation
