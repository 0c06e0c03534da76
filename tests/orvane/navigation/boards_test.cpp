/*
 * Checks how a navigator fills its station boards and job list. The first two tests look at single
 * calls of generate_boards: which day the jobs are dated from, and which places receive a board.
 * The scenario then takes one navigator through traffic, a police launch, a strike base and ten
 * midnights, each step starting from the ships, boards and random words the one before left. Along
 * the way the boards go through JSON and back by way of triples and round_trip, and digest
 * condenses the end state into one number.
 */
#include "orvane/navigation/navigator.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/missions/place_boards.hpp"
#include "support/navigation/traffic_system.hpp"
#include "support/npc/spawn_world.hpp"

#include <gtest/gtest.h>

namespace orvane::navigation {
namespace {

using orv_test::navigation::kTrafficHome;
using orv_test::navigation::traffic_cache;
using orv_test::navigation::traffic_navigator;

TEST(GenerateBoards, TheDayTurnsAtMidnightOfTheStartClock) {
    // Start at noon: 43,199 s later is still day 1,187,063, 43,200 s later the next. The
    // draws do not depend on the day, so the next day's jobs are the same a day later.
    auto cache = traffic_cache();
    // Each call starts from a newly made navigator, so the random words are the same at the start
    // and only the clock differs between two results.
    auto jobs_at = [&](double after) {
        Navigator nav = traffic_navigator();
        nav.start_clock = 43'200;
        nav.clock = 43'200 + after;
        nav.generate_boards(cache);
        return nav.bbs_jobs;
    };
    const auto first = jobs_at(0);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(jobs_at(43'199), first);
    auto shifted = first;
    for (auto& j : shifted) ++j.date;
    EXPECT_EQ(jobs_at(43'200), shifted);
    // A job made on the start day is dated at least ten days ahead, so none may be dated before
    // 1,187,073.
    for (const auto& j : first) EXPECT_GE(j.date, 1'187'063u + 10);
}

TEST(GenerateBoards, EveryPlaceWithAMarketGetsABoard) {
    auto cache = traffic_cache();
    Navigator nav = traffic_navigator();
    // The stale board has flags and no entries. It is put under station 9 of the home system,
    // which must lose it, and under system 77, which must keep it.
    const orv_core::bbs::Board stale{.entries = {}, .flags = 3, .ships = {}};
    nav.boards[{.code = kTrafficHome, .station = 9}] = stale;
    nav.boards[{.code = 77, .station = 2}] = stale;
    const auto random = nav.random;
    nav.generate_boards(cache);
    std::vector<std::uint64_t> stations;
    for (const auto& [key, board] : nav.boards) {
        if (key.code != kTrafficHome) continue;
        stations.push_back(key.station);
        ASSERT_TRUE(nav.pair_boards.contains(key));
        EXPECT_EQ(nav.pair_boards.at(key), board);
    }
    // The map is ordered by key, so the stations come out ascending. Station 9 is missing from the
    // list, which shows that the home system's old boards are dropped and not just added to.
    EXPECT_EQ(stations, (std::vector<std::uint64_t>{2, 3, 4}));
    EXPECT_TRUE(nav.boards.contains({.code = 77, .station = 2}));  // another system's stays
    EXPECT_NE(nav.random, random);

    // Without market tables no place has a market, so no board.
    Navigator bare = traffic_navigator();
    bare.market_bytes.clear();
    bare.generate_boards(cache);
    EXPECT_TRUE(bare.boards.empty());
    EXPECT_FALSE(bare.bbs_jobs.empty());
}

// --- the scenario -------------------------------------------------------------------------

std::vector<orv_core::bbs::BoardTriple> triples(const std::map<StationKey, orv_core::bbs::Board>& boards) {
    std::vector<orv_core::bbs::BoardTriple> out;
    // Both the JSON check and the digest go through this order, so a change in canonical_list
    // shows up in the pinned number too.
    for (const auto& [key, board] : canonical_list(boards))
        out.push_back({.system = key.code, .station = key.station, .board = board});
    return out;
}

// A failed read is reported here and gives an empty list, so the caller's comparison fails as well
// unless the list it passed was empty.
std::vector<orv_core::bbs::BoardTriple> round_trip(const std::vector<orv_core::bbs::BoardTriple>& list) {
    orv_core::json::Writer w;
    orv_core::bbs::write_board_triples(w, list);
    auto back = orv_core::json::read_document<std::vector<orv_core::bbs::BoardTriple>>(
        *w.document(), [](orv_core::json::Reader& r) { return orv_core::bbs::read_board_triples(r); });
    EXPECT_TRUE(back.ok());
    return back ? *back : std::vector<orv_core::bbs::BoardTriple>{};
}

// FNV-1a over a text of the ships, boards, jobs and random words.
std::uint64_t digest(const Navigator& nav) {
    // The hash depends on the exact text: field order, separators and the numeric value of each
    // ship state all count. The pair boards are left out, as the scenario compares them with the
    // shown boards directly.
    std::string text;
    for (const auto& s : nav.ships)
        text += orv_core::format("s{} {} {} {} {} {} {};", s.id, s.model, s.name, static_cast<int>(s.state),
                                 s.position[0], s.position[1], s.position[2]);
    for (const auto& t : triples(nav.boards)) {
        text += orv_core::format("b{} {} {};", t.station, t.board.flags, t.board.entries.size());
        for (const auto& e : t.board.entries)
            text += orv_core::format("{} {} {} {} {} {};", e.code, e.args[0], e.args[1], e.args[2], e.args[3], e.args[4]);
        for (const auto& s : t.board.ships) text += orv_core::format("{}/{};", s.seed, s.model);
    }
    for (const auto& j : nav.bbs_jobs)
        text += orv_core::format("j{} {} {} {} {} {};", j.code, j.system, j.date, j.money, j.text, j.word);
    // With the random words in the text, one draw more or less changes the digest even when ships,
    // boards and jobs look the same.
    text += orv_core::format("r{} {};", nav.random.a, nav.random.b);
    std::uint64_t h = 0xCBF29CE484222325ull;
    // The unsigned char keeps bytes above 127 from being sign-extended before the exclusive or,
    // and the product wraps modulo 2^64.
    for (const unsigned char c : text) h = (h ^ c) * 0x100000001B3ull;
    return h;
}

TEST(TrafficScenario, SpawnPoliceStrikeAndTenDays) {
    auto cache = traffic_cache();
    const auto specs = orv_test::npc::fake_specs();
    Navigator nav = traffic_navigator();
    const Triple64 player{4'000'000'000, 95'000'000, 0};

    // Two pursuers followed the player.
    nav.ships.resize(2);
    for (std::uint32_t k = 0; k < 2; ++k) {
        nav.ships[k].id = k;
        nav.ships[k].name = orv_core::format("Marauder {}", k + 1);
        nav.ships[k].hostile = true;
        nav.ships[k].state = orv_core::npc::State::Attack;
        nav.ships[k].position = {player[0] + 100'000 * (k + 1), player[1], player[2]};
    }
    nav.pursuers = orv_core::npc::persist(nav.ships, player);
    // With the list emptied, the two Marauders expected at its front after spawn_traffic can only
    // come from nav.pursuers.
    nav.ships.clear();
    ASSERT_TRUE(nav.spawn_traffic(cache, specs, player, {0, 0, 1}));
    EXPECT_EQ(nav.ships[0].name, "Marauder 1");
    EXPECT_EQ(nav.ships[1].name, "Marauder 2");
    EXPECT_EQ(nav.boards.size(), 3u);
    EXPECT_EQ(nav.pair_boards.size(), 3u);

    nav.police_launches = {{.station = 3, .variant = 2, .flag = 0}};
    const std::size_t before_police = nav.ships.size();
    nav.spawn_police(cache, specs, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
    ASSERT_EQ(nav.ships.size(), before_police + 1);
    EXPECT_EQ(nav.ships.back().role, orv_core::npc::Role::Police);

    const Navigator::StrikeContract contracts[] = {{.contract = 40, .name = "Ashfall Depot"}};
    EXPECT_EQ(nav.place_strike_bases(cache, specs, contracts).size(), 1u);

    for (int day = 1; day <= 10; ++day) {
        // Exactly one day per pass, so one midnight is crossed and tick_days must return one
        // entry.
        nav.clock += 86'400;
        ASSERT_EQ(nav.tick_days(cache).size(), 1u);
        for (const auto* map : {&nav.boards, &nav.pair_boards}) {
            for (const auto& [key, board] : *map) {
                ASSERT_LE(board.entries.size(), orv_core::bbs::kMaxEntries);
                ASSERT_LE(board.ships.size(), orv_core::bbs::kMaxShips);
            }
            const auto list = triples(*map);
            EXPECT_EQ(round_trip(list), list) << day;
        }
        ASSERT_LE(nav.bbs_jobs.size(), orv_core::bbs::kMaxJobs);
        // today() counts from the start day, so 1,187,063 is added to reach the numbering of the
        // job dates; with today() at 10 the bound is 1,187,077.
        for (const auto& j : nav.bbs_jobs) EXPECT_GE(j.date, nav.today() + 1'187'063 + 4);
        // The shown boards follow the refreshed pair boards.
        EXPECT_EQ(nav.boards, nav.pair_boards);
    }
    // Pins the hashed state after the whole run. A change to the order or number of random draws
    // in one of the steps gives another value.
    EXPECT_EQ(digest(nav), 12251076574440115993ull);
}

}  // namespace
}  // namespace orvane::navigation
