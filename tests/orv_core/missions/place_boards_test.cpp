/*
 * Checks the boards of a place, made of entries and ships, and its list of jobs. generate_place()
 * fills a board through repeated attempt() calls and then adds ships, and daily_place() later
 * changes that board in place; news() and daily_jobs() do the same work for jobs, with rank_job()
 * covering the strike jobs. The calls advance the caller's random state, and attempts also use up
 * remembered words, so results depend on the order of calls. Some tests pick a seed whose first
 * draw forces one kind of entry, while others sweep many seeds and check the range of what comes
 * out.
 */
#include "orv_core/missions/place_boards.hpp"

#include "support/missions/place_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace orv_core::bbs {
namespace {

using orv_test::missions::kBoardHome;
using orv_test::missions::kBoardPoorSystem;
using orv_test::missions::kBoardToday;
using orv_test::missions::PlaceWorld;

// The added 7 and 1 keep both words nonzero for n = 0, and the odd multipliers give a different
// state for each n.
RandomState seeded(std::uint32_t n) { return RandomState{.a = n * 0x9E3779B9u + 7u, .b = n * 0x85EBCA6Bu + 1u}; }

// Seeds whose first rotate-and-add value has the place kind `kind`.
std::vector<RandomState> seeds_of_kind(std::uint32_t kind, std::size_t count) {
    // The top five bits of the draw index this table, so a kind's share is its number of slots out
    // of 32: kind 5 has 11, kind 3 only one. A draw of 0x30000000 gives index 6 and so kind 2. The
    // table has to agree with the choice attempt() makes, or the tests that force a kind would
    // exercise another one.
    constexpr std::uint8_t kKinds[32] = {0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 3, 4, 4, 5, 5, 5,
                                         5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 7, 8, 8, 9, 9};
    std::vector<RandomState> out;
    // The loop ends only when count seeds are found, so kind must be one of 0 to 9, the values in
    // the table.
    for (std::uint32_t n = 0; out.size() < count; ++n) {
        RandomState rng = seeded(n);
        // The draw is made on a copy. The seed handed back is not yet advanced, so attempt()
        // repeats this same draw as its first.
        RandomState probe = rng;
        if (kKinds[probe.rotate_add_step() >> 27] == kind) out.push_back(rng);
    }
    return out;
}
RandomState seed_of_kind(std::uint32_t kind) { return seeds_of_kind(kind, 1).front(); }

bool has_code(const Board& b, std::uint32_t code) {
    return std::any_of(b.entries.begin(), b.entries.end(), [&](const Raw& r) { return r.code == code; });
}

TEST(PlaceBoards, AttemptsAre4TimesPopulationPlusOne) {
    // The entries come before the ships, so the board's entries equal those of exactly that
    // many attempts from the same state, and not those of one attempt more.
    const PlaceWorld world;
    for (const std::uint32_t population : {0u, 2u}) {
        Place place = world.place();
        place.population = population;
        bool one_more_differs = false;
        for (std::uint32_t n = 0; n < 60; ++n) {
            // Both runs need their own remembered words and random state, because attempt()
            // changes both; sharing them would start the second run from where the first one
            // stopped.
            Remembered r1, r2;
            RandomState a = seeded(n), b = seeded(n);
            const Board made = generate_place(place, r1, a);
            Board manual;
            // Population 0 gives one attempt and population 2 gives nine.
            for (std::uint32_t k = 0; k < 4 * population + 1; ++k) attempt(manual, place, r2, b);
            EXPECT_EQ(made.entries, manual.entries) << population << " " << n;
            attempt(manual, place, r2, b);
            // An attempt may add nothing, so one seed cannot always tell n attempts from n + 1. It
            // is enough that one of the 60 seeds shows the difference.
            one_more_differs |= manual.entries != made.entries;
        }
        EXPECT_TRUE(one_more_differs) << population;
    }
}

TEST(PlaceBoards, NeverMoreThan18EntriesOr13Ships) {
    const PlaceWorld world;
    Place place = world.place();
    // These values press on both limits: 4 * 255 + 1 = 1021 attempts compete for 18 entries, and
    // three groups of 40 for 13 ships. The negative commodity lets goods dealers take part.
    place.population = 255;
    place.first_count = place.second_count = place.third_count = 40;
    place.commodities[3] = -1;
    Remembered remembered;
    RandomState rng = seeded(3);
    Board board = generate_place(place, remembered, rng);
    EXPECT_EQ(board.entries.size(), kMaxEntries);
    EXPECT_EQ(board.ships.size(), kMaxShips);
    // The same board is carried through all the days, so even slow growth would pass a limit in
    // the end.
    for (int day = 0; day < 200; ++day) {
        place.day = kBoardToday + static_cast<std::uint32_t>(day);
        daily_place(board, place, remembered, rng);
        ASSERT_LE(board.entries.size(), kMaxEntries);
        ASSERT_LE(board.ships.size(), kMaxShips);
    }
}

TEST(PlaceBoards, FlagIsSetEvenOnAFullBoard) {
    const PlaceWorld world;
    const Place place = world.place();  // allegiance 2
    Board board;
    board.entries.resize(kMaxEntries, Raw{.code = 38947, .args = {}});
    const Board before = board;
    Remembered remembered;
    // Kind 2 is recruitment. With every slot taken, the flag is the only trace the attempt leaves.
    RandomState rng = seed_of_kind(2);
    attempt(board, place, remembered, rng);
    EXPECT_EQ(board.flags, kFederalMilitary);
    EXPECT_EQ(board.entries, before.entries);
}

TEST(PlaceBoards, GoodsDealersNeedANegativeCommodityByte) {
    const PlaceWorld world;
    Place place = world.place();
    Remembered remembered;
    {
        // Without one, a kind-0 draw still sets bit 0, so no genuine dealer comes later.
        Board board;
        RandomState rng = seed_of_kind(0);
        attempt(board, place, remembered, rng);
        EXPECT_EQ(board.flags, kGenuineGoods);
        EXPECT_TRUE(board.entries.empty());
        // Population 200 means 801 attempts for each board, so kind 0 comes up again and again,
        // and the days that follow give the refresh its chance to add a dealer too.
        place.population = 200;
        for (std::uint32_t n = 0; n < 30; ++n) {
            RandomState r = seeded(n);
            Board b = generate_place(place, remembered, r);
            for (int day = 0; day < 30; ++day) daily_place(b, place, remembered, r);
            EXPECT_FALSE(has_code(b, kGoodsCode)) << n;
        }
    }
    // Only the sign counts: other tests use -1 at other positions to the same end.
    place.commodities[7] = -3;
    Board board;
    RandomState rng = seed_of_kind(0);
    attempt(board, place, remembered, rng);
    ASSERT_EQ(board.entries.size(), 1u);
    EXPECT_EQ(board.entries[0], (Raw{.code = kGoodsCode, .args = {0, 0, 0, 0xFFDC0181, 0xFFDC0181}}));  // the seed rotated left by 17
    // The assignment inside the call sets rng back to the kind-0 seed and passes it on by
    // reference. The second attempt therefore draws kind 0 again, and it is the board's state that
    // turns it down, not the draw.
    attempt(board, place, remembered, rng = seed_of_kind(0));
    EXPECT_EQ(board.entries.size(), 1u);  // one genuine dealer per board
}

TEST(PlaceBoards, RecruitmentOnlyForAllegiances1And2) {
    struct Case {
        std::uint32_t allegiance;
        std::uint32_t code;  // 0: none
        std::uint8_t flag;
    };
    constexpr Case kCases[] = {{0, 0, 0}, {1, kImperialCode, kImperialNavy}, {2, kFederalCode, kFederalMilitary},
                               {3, 0, 0}, {9, 0, 0}};
    const PlaceWorld world;
    for (const Case c : kCases) {
        Place place = world.place();
        place.allegiance = c.allegiance;
        Board board;
        Remembered remembered;
        // Kind 2 is drawn for each row, so the allegiance alone decides. The allegiances without
        // recruitment leave no flag behind, unlike a kind-0 draw that finds no goods.
        RandomState rng = seed_of_kind(2);
        attempt(board, place, remembered, rng);
        EXPECT_EQ(board.flags, c.flag) << c.allegiance;
        if (c.code == 0) {
            EXPECT_TRUE(board.entries.empty()) << c.allegiance;
        } else {
            ASSERT_EQ(board.entries.size(), 1u);
            EXPECT_EQ(board.entries[0], (Raw{.code = c.code, .args = {}}));
        }
    }
}

TEST(PlaceBoards, ShipModelsByAllegiance) {
    struct Case {
        std::uint32_t allegiance;
        std::set<std::uint32_t> allowed;
        std::uint32_t must;  // a model that some board must show
    };
    // The allowed set is an upper bound, which an empty board would also meet, so each row names a
    // model that has to turn up. Model 17 is allowed only for allegiance 9, and 70 only for
    // allegiance 7.
    const Case kCases[] = {
        {10, {0, 15, 18}, 0},  // no lists: model 0 in the second (and third) group
        {9, {0, 15, 17, 18}, 17},
        {7, {15, 18, 30, 34, 70, 71}, 70},
    };
    const PlaceWorld world;
    for (const Case& c : kCases) {
        Place place = world.place();
        place.allegiance = c.allegiance;
        std::set<std::uint32_t> seen;
        for (std::uint32_t n = 0; n < 40; ++n) {
            Remembered remembered;
            RandomState rng = seeded(n);
            for (const Ship& s : generate_place(place, remembered, rng).ships) seen.insert(s.model);
        }
        for (const std::uint32_t m : seen) EXPECT_TRUE(c.allowed.contains(m)) << c.allegiance << ": " << m;
        EXPECT_TRUE(seen.contains(c.must)) << c.allegiance;
    }
}

TEST(PlaceBoards, RemovalLeaves7To70DaysAfterToday) {
    const PlaceWorld world;
    Place place = world.place();
    place.population = 40;
    // The extremes start the wrong way round, so the first removal found sets them both.
    std::uint32_t low = 0xFFFFFFFF, high = 0, removals = 0;
    for (std::uint32_t n = 0; n < 800; ++n) {
        Remembered remembered;
        RandomState rng = seeded(n);
        for (const Raw& r : generate_place(place, remembered, rng).entries) {
            // Removal adverts use four codes in a row, and the other entries are passed over.
            if (r.code < kFirstRemovalCode || r.code > kFirstRemovalCode + 3) continue;
            ++removals;
            low = std::min(low, r.args[0]);
            high = std::max(high, r.args[0]);
            EXPECT_GE(r.args[2], 39348u);
            EXPECT_LE(r.args[2], 39355u);
            EXPECT_NE(r.args[1], kBoardPoorSystem);
        }
    }
    EXPECT_GT(removals, 100u);
    // Both ends must be reached exactly, not just respected: 107 and 170 are 7 and 70 days after
    // day 100. That needs many removals, hence the 800 seeds and the larger population.
    EXPECT_EQ(low, 107u);
    EXPECT_EQ(high, 170u);
}

TEST(PlaceBoards, CommodityWantedTakesAMissingGoodWhosePriceDoubles) {
    // Goods 9 and 4 lack, walked from the last good. A draw of 0 passes over nothing, but
    // good 9's doubled price leaves the signed range, so good 4 is taken; a draw of 1 passes
    // over good 9 and takes good 4; a draw of 2 or more finds nothing.
    const PlaceWorld world;
    const Place place = world.place();
    std::size_t made = 0, none = 0;
    for (const RandomState& seed : seeds_of_kind(6, 60)) {
        Remembered remembered;
        Board board;
        RandomState rng = seed;
        attempt(board, place, remembered, rng);
        if (board.entries.empty()) {
            ++none;
            continue;
        }
        ++made;
        // Draws of 0 and 1 both end at good 4, so the entries made differ only in the last
        // argument. That one is compared with rng as the attempt left it, so it has to be read
        // after the call.
        EXPECT_EQ(board.entries[0], (Raw{.code = kGoodsWantedCode, .args = {0x8E04, 600, 0, 0, rng.a}}));
    }
    // Both outcomes must occur among the 60 seeds, or one branch of the loop would go unchecked.
    EXPECT_GT(made, 0u);
    EXPECT_GT(none, 0u);
}

TEST(PlaceBoards, WantedEntry) {
    const PlaceWorld world;
    Board board;
    RandomState rng = seeded(5);
    wanted(board, world.sectors(), kBoardHome, rng, 0x80000006, 2);
    ASSERT_EQ(board.entries.size(), 1u);
    const Raw& r = board.entries[0];
    EXPECT_EQ(r.code, kWantedCode + 1);
    EXPECT_EQ(r.args[0], 1u);
    EXPECT_EQ(r.args[2], 2u);
    // The last argument of the call appears unchanged in args[2] and scaled here: 2 * 40 + 80 =
    // 160.
    EXPECT_EQ(r.args[3], 2u * 40 + 80);
    EXPECT_EQ(r.args[4], 0x80000006u);
    EXPECT_NE(r.args[1], kBoardHome);
    // A near sector: one step at most along each axis.
    const auto dx = static_cast<std::int32_t>(r.args[1] & 0x1FFF) - 100;
    // An id holds x in bits 0 to 12 and y in bits 13 to 25, and the home sector is (100, 8000).
    // The cast comes before the subtraction so that x = 99 gives -1 and not a huge unsigned
    // number.
    const auto dy = static_cast<std::int32_t>((r.args[1] >> 13) & 0x1FFF) - 8000;
    EXPECT_LE(std::abs(dx), 1);
    EXPECT_LE(std::abs(dy), 1);
}

TEST(PlaceBoards, SeenAgainTakesTheHighestRememberedSlot) {
    struct Case {
        Remembered before;
        Remembered after;
        std::uint32_t value;  // 0: no entry
        std::uint32_t word;
    };
    // A zero marks an empty slot, and the last nonzero one is used up: {11, 22, 0, 0} yields 22
    // and leaves {11, 0, 0, 0}. With nothing remembered, the same draw adds no entry.
    const Case kCases[] = {
        {{{11, 22, 33, 44}}, {{11, 22, 33, 0}}, 2, 44},
        {{{11, 22, 0, 0}}, {{11, 0, 0, 0}}, 2, 22},
        {{{11, 0, 0, 0}}, {{0, 0, 0, 0}}, 1, 11},
        {{{0, 0, 0, 0}}, {{0, 0, 0, 0}}, 0, 0},
    };
    const PlaceWorld world;
    const Place place = world.place();
    for (const Case& c : kCases) {
        Remembered remembered = c.before;
        Board board;
        RandomState rng = seed_of_kind(3);
        attempt(board, place, remembered, rng);
        EXPECT_EQ(remembered, c.after) << c.word;
        if (c.value == 0) {
            EXPECT_TRUE(board.entries.empty());
            continue;
        }
        ASSERT_EQ(board.entries.size(), 1u) << c.word;
        EXPECT_EQ(board.entries[0].args[2], c.value);
        EXPECT_EQ(board.entries[0].args[4], c.word);
    }
}

TEST(PlaceBoards, PopulationOfExcludedSystemsIsZero) {
    const PlaceWorld world;
    Place place = world.place();
    EXPECT_EQ(population_of(place, kBoardHome), 6u);
    EXPECT_EQ(population_of(place, kBoardPoorSystem), 2u);
    EXPECT_EQ(population_of(place, 0x12345u), 5u);  // a default record
    // Exclusion outweighs the stored record: the same system gave 6 just above.
    place.excluded = {kBoardHome};
    EXPECT_EQ(population_of(place, kBoardHome), 0u);
}

TEST(PlaceBoards, DailyRefreshEmptiesAndRefillsInPlace) {
    // Over many days every board keeps its entries' positions: an entry only changes in
    // place (emptied to code 0 or replaced), and the flags follow the dealers it holds.
    const PlaceWorld world;
    Place place = world.place();
    // Without a negative commodity no genuine dealer could appear, and the flag check in the loop
    // would never run.
    place.commodities[2] = -1;
    place.population = 7;  // the refresh draw is always below it
    Remembered remembered;
    RandomState rng = seeded(9);
    Board board = generate_place(place, remembered, rng);
    const std::size_t count = board.entries.size();
    ASSERT_GT(count, 0u);
    bool emptied = false;
    for (int day = 0; day < 300; ++day) {
        daily_place(board, place, remembered, rng);
        ASSERT_EQ(board.entries.size(), count);
        emptied |= std::any_of(board.entries.begin(), board.entries.end(), [](const Raw& r) { return r.code == 0; });
        const bool genuine = std::any_of(board.entries.begin(), board.entries.end(),
                                         [](const Raw& r) { return r.code == kGoodsCode && r.args[0] == 0; });
        // Checked in this direction only. A set flag does not prove that a dealer is present,
        // since a kind-0 draw that adds no entry sets it as well.
        if (genuine) {
            EXPECT_NE(board.flags & kGenuineGoods, 0);
        }
    }
    EXPECT_TRUE(emptied);
    // An empty board gets no entries from the refresh, only ships.
    Board empty;
    for (int day = 0; day < 50; ++day) daily_place(empty, place, remembered, rng);
    EXPECT_TRUE(empty.entries.empty());
    EXPECT_FALSE(empty.ships.empty());
}

// --- jobs ---------------------------------------------------------------------------------

TEST(PlaceJobs, DeliveryMoney) {
    const PlaceWorld world;
    const Place place = world.place();
    struct Base {
        std::uint32_t text, spread, money;
    };
    // Each row is a block of text numbers with its base pay. The blocks do not overlap, so a job's
    // text alone tells which row it came from.
    constexpr Base kBases[] = {{39278, 8, 150}, {39286, 4, 550}, {39290, 4, 750}};
    std::set<std::uint32_t> bases_seen;
    for (std::uint32_t n = 0; n < 40; ++n) {
        RandomState rng = seeded(n);
        // A standing of 100 is below the lowest strike threshold, 256.
        for (const Job& j : news(place, rng, 2, 100)) {
            if (j.code != kDeliveryJob) continue;
            const auto base = std::find_if(std::begin(kBases), std::end(kBases), [&](const Base& b) {
                return j.text >= b.text && j.text < b.text + b.spread;
            });
            // This has to stop the test, because base is dereferenced right after it.
            ASSERT_NE(base, std::end(kBases)) << j.text;
            bases_seen.insert(base->text);
            const std::uint32_t draw = j.text - base->text;
            // Pay is the base plus 50 for each step of the text, plus 0, 100 or 200. Text 39288 is
            // step 2 of the second row, so it pays 550 + 100 = 650, or 750 or 850. The subtraction
            // is unsigned, so pay below the formula wraps to a huge number and fails too.
            const std::uint32_t extra = j.money - base->money - 50 * draw;
            EXPECT_TRUE(extra == 0 || extra == 100 || extra == 200) << j.money << " " << j.text;
            EXPECT_GE(j.date, kBoardToday + 10);
            EXPECT_LE(j.date, kBoardToday + 23);
            EXPECT_NE(j.system, kBoardPoorSystem);
        }
    }
    EXPECT_EQ(bases_seen, (std::set<std::uint32_t>{39278, 39286, 39290}));
}

TEST(PlaceJobs, StrikeJobsOpenAboveTheirThresholds) {
    struct Case {
        std::uint32_t standing;
        std::set<std::uint32_t> codes;
    };
    // The standings sit on either side of the thresholds 256, 625 and 1296. The codes do not open
    // in numeric order: 38999 comes first, then 38997, then 38998.
    const Case kCases[] = {
        {256, {}},
        {257, {38999}},
        {625, {38999}},
        {626, {38999, 38997}},
        {1297, {38999, 38997, 38998}},
    };
    const PlaceWorld world;
    const Place place = world.place();
    for (const Case& c : kCases) {
        std::set<std::uint32_t> seen;
        for (std::uint32_t n = 0; n < 40; ++n) {
            RandomState rng = seeded(n);
            for (const Job& j : news(place, rng, 0, c.standing))
                if (j.code != kDeliveryJob) seen.insert(j.code);
        }
        EXPECT_EQ(seen, c.codes) << c.standing;
    }
}

TEST(PlaceJobs, StrikeJobBelowItsThresholdDrawsNothing) {
    const PlaceWorld world;
    const Place place = world.place();
    for (std::uint32_t row = 0; row < 3; ++row) {
        const std::uint32_t threshold = std::array<std::uint32_t, 3>{256, 625, 1296}[row];
        std::vector<Job> jobs;
        RandomState rng = seeded(row);
        const RandomState before = rng;
        rank_job(jobs, place, rng, threshold, row);
        // The comparison is strict, so a standing equal to the threshold returns before the first
        // draw. A stray draw here would shift everything generated afterwards from the same state.
        EXPECT_EQ(rng, before);
        EXPECT_TRUE(jobs.empty());
        rank_job(jobs, place, rng, threshold + 1, row);
        // Only the state is checked: whether the draw also yields a job is left open.
        EXPECT_NE(rng, before);
    }
}

TEST(PlaceJobs, StrikeJobFields) {
    const PlaceWorld world;
    const Place place = world.place();
    std::vector<Job> jobs;
    // Tries seeds until row 2 yields a job; 5000 is well above its threshold of 1296.
    for (std::uint32_t n = 0; jobs.empty(); ++n) {
        RandomState rng = seeded(n);
        rank_job(jobs, place, rng, 5000, 2);
    }
    const Job& j = jobs[0];
    EXPECT_EQ(j.code, 38998u);
    EXPECT_GE(j.text, 39270u);
    EXPECT_LE(j.text, 39277u);
    constexpr std::uint32_t kRewards[8] = {15000, 16000, 17000, 18000, 19000, 20000, 22000, 25000};
    // Text and reward share one index: text 39276 is index 6 and pays 22000, where the even steps
    // of 1000 end.
    EXPECT_EQ(j.money, kRewards[j.text - 39270]);
    EXPECT_GE(j.date, kBoardToday + 14);
    EXPECT_LE(j.date, kBoardToday + 77);
    // Allegiance 2 searches around 0x0AA41718: sector (5912, 5408) or one or two away.
    EXPECT_LE(std::abs(static_cast<std::int32_t>(j.system & 0x1FFF) - 5912), 2);
    // The centre's y comes from 0x0AA41718 >> 13 = 21792, whose low 13 bits are 5408. The mask
    // drops the star index above them.
    EXPECT_LE(std::abs(static_cast<std::int32_t>((j.system >> 13) & 0x1FFF) - 5408), 2);
}

TEST(PlaceJobs, AtMost25AndAgedDaily) {
    const PlaceWorld world;
    Place place = world.place();
    RandomState rng = seeded(1);
    std::vector<Job> jobs = news(place, rng, 15, 2000);
    EXPECT_EQ(jobs.size(), kMaxJobs);
    for (int day = 1; day <= 40; ++day) {
        place.day = kBoardToday + static_cast<std::uint32_t>(day);
        // A copy is needed because daily_jobs() changes the list in place.
        const std::vector<Job> before = jobs;
        daily_jobs(jobs, place, rng, 15, 2000);
        ASSERT_LE(jobs.size(), kMaxJobs);
        // The survivors keep their order and come first; nothing dated before today + 4 stays.
        std::vector<Job> kept;
        for (const Job& j : before)
            if (j.date >= place.day + 4) kept.push_back(j);
        // Must hold before std::equal, which reads kept.size() elements from jobs and would run
        // past the end of a shorter list.
        ASSERT_GE(jobs.size(), kept.size());
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), jobs.begin())) << day;
        // Goes over the whole list, so jobs added today are held to the same date limit as the
        // survivors.
        for (const Job& j : jobs) EXPECT_GE(j.date, place.day + 4);
    }
}

}  // namespace
}  // namespace orv_core::bbs
