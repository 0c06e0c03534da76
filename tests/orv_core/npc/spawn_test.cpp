/*
 * Checks how ships are made for a system, from the draw of a model through its outfit to whole
 * groups and the full run over a system. Because the results are random, the tests repeat a call
 * over many fixed seeds and assert what must hold for each of them, often with a counter that
 * proves the interesting case came up at all. Where the number of draws matters, a second
 * generator with the same state is stepped by hand and compared afterwards. That comparison guards
 * the sequence: one draw more or less would change everything drawn later from the same generator.
 */
#include "orv_core/npc/spawn.hpp"

#include "orv_core/world/galaxy.hpp"
#include "support/npc/ships.hpp"
#include "support/npc/spawn_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace orv_core::spawn {
namespace {

using orv_test::npc::SpawnWorld;

// Gives each n its own repeatable state: the multiplier is odd, so no two values of n share the
// same a, and n = 0 still starts from a = 17.
RandomState seeded(std::uint32_t n) { return RandomState{.a = 0x1234567u * n + 17u, .b = 0x9E3779B9u ^ n}; }

// The set folds repeated models into one, as the lists may hold duplicates. The count must not
// exceed the length of the list, since the iterator is advanced without a check.
std::set<std::uint32_t> first_models(std::size_t list, std::size_t count) {
    const auto models = model_list(list);
    return {models.begin(), models.begin() + static_cast<std::ptrdiff_t>(count)};
}

TEST(TraderModel, EconomyBelowFourNarrowsTheRange) {
    const SpawnWorld world;
    struct Row {
        std::uint32_t economy;
        std::size_t range;
    };
    // List 1 has 18 entries, so economy 4 already reaches all of them, while economy 2 stops after
    // the first nine.
    for (const Row row : {Row{0, 1}, Row{1, 4}, Row{2, 9}, Row{3, 13}, Row{4, 18}}) {
        Context ctx = world.context(1);
        ctx.size_class = 0;
        ctx.economy = row.economy;
        std::set<std::uint32_t> seen;
        for (std::uint32_t n = 0; n < 400; ++n) {
            RandomState rng = seeded(n);
            seen.insert(trader_model(ctx, rng));
        }
        // Equality works both ways: a model from beyond the range fails, and so does one within it
        // that 400 seeds never drew.
        EXPECT_EQ(seen, first_models(1, row.range)) << "economy " << row.economy;
    }
}

TEST(TraderModel, EconomyZeroAndSizeClassBeyondTheLists) {
    const SpawnWorld world;
    Context ctx = world.context(1);
    ctx.size_class = 0;
    ctx.economy = 0;
    RandomState rng = seeded(3);
    // The copy is taken before the call and stepped once, so equality afterwards means exactly one
    // draw was used, even though a range of one leaves nothing to choose.
    RandomState drawn = rng;
    drawn.pick_step();
    EXPECT_EQ(trader_model(ctx, rng), 28u);  // the first of list 1, and still one draw
    EXPECT_EQ(rng, drawn);
    ctx.economy = 10;
    ctx.size_class = 9;  // list 19: empty
    EXPECT_EQ(trader_model(ctx, rng), 0u);
}

TEST(Outfit, WithoutHullDataNothingAndNoDraw) {
    const SpawnWorld world;
    Context ctx = world.context(1);
    ctx.spec = orv_test::npc::fake_hulls({34});
    RandomState rng = seeded(1);
    const RandomState before = rng;
    EXPECT_FALSE(outfit(1, 34, ctx, rng));
    // An unchanged generator shows that the missing hull is noticed before anything is drawn.
    EXPECT_EQ(rng, before);
}

TEST(Outfit, PoliceHullsTakeSeedZeroAndTheTechLevelAsQuality) {
    const SpawnWorld world;
    Context ctx = world.context(1);
    ctx.spec = [](std::uint32_t) {
        return std::optional<HullData>{HullData{.mass = 50, .capacity = 2000, .missile_mountings = 6, .drive_word = 0x8000}};
    };
    struct Row {
        std::uint16_t tech;
        std::uint8_t code;  // the missile code of (tech << 8) >> 12
    };
    // For tech level 0x3F the sum is 0x3F00 >> 12 = 3, whose code is 0x82. The last row is above
    // 0xFF yet expects a different code from 0xFF, so large levels do not simply end at the last
    // code.
    for (const Row row : {Row{0x01, 0xC0}, Row{0x3F, 0x82}, Row{0xFF, 0x84}, Row{0x1C1, 0x83}}) {
        ctx.tech_level = row.tech;
        for (std::uint32_t n = 0; n < 20; ++n) {
            RandomState rng = seeded(n);
            const auto fitted = outfit(14, 30, ctx, rng);
            ASSERT_TRUE(fitted);
            EXPECT_EQ(fitted->seed, 0u);
            EXPECT_EQ(fitted->kind, 14);
            EXPECT_EQ(fitted->missiles[0], 0);
            // An empty slot holds 0 and is skipped: the check is on the code of what was fitted,
            // not on how many were.
            for (const std::uint8_t m : fitted->missiles)
                if (m != 0) {
                    EXPECT_EQ(m, row.code) << "tech " << row.tech;
                }
        }
    }
}

TEST(Outfit, FuelAndExtraFuelByKind) {
    // Bit 15 of the drive word: no hyperdrive mass; the drive field is the word's low byte.
    const SpawnWorld world;
    Context ctx = world.context(1);
    struct Row {
        std::uint16_t capacity;
        std::uint16_t drive_word;
        std::uint8_t kind;
        std::uint8_t fuel;
    };
    // The second row adds up to 255, the largest value the 8-bit fuel field can hold. In the last
    // row the low byte 3 selects a drive with a load of 5, and with bit 15 clear the drive's mass
    // is charged against a capacity of 0.
    const Row rows[] = {
        {1000, 0x8000, 1, 175},       // no fuel load, any free capacity: exactly 175 extra
        {1000, 0x8008, 1, 80 + 175},  // class 8 carries 80 tonnes
        {1000, 0x8008, 13, 80},       // kind 13 has no extra-fuel factor
        // A capacity driven negative still takes the whole fuel load (an unsigned "at
        // most c") and the wrapped product still gives 175 extra.
        {0, 0x0303, 1, 5 + 175},
    };
    for (const Row& row : rows) {
        ctx.spec = [row](std::uint32_t) {
            return std::optional<HullData>{
                HullData{.mass = 50, .capacity = row.capacity, .missile_mountings = 0, .drive_word = row.drive_word}};
        };
        for (std::uint32_t n = 0; n < 20; ++n) {
            RandomState rng = seeded(n);
            const auto fitted = outfit(row.kind, 30, ctx, rng);
            ASSERT_TRUE(fitted);
            EXPECT_EQ(fitted->fuel, row.fuel) << "capacity " << row.capacity << " kind " << int{row.kind};
            EXPECT_EQ(fitted->equipment & 0xFFFF, 0u);
            EXPECT_NE(fitted->equipment & 0x4000'0000u, 0u);
            EXPECT_EQ(fitted->load % 32, 0);  // an even tonnage times 16
            if (row.capacity == 0) {
                // Free capacity is unsigned, so a small negative result shows up as a value in the
                // upper half of the 16-bit range.
                EXPECT_GE(fitted->free_capacity, 0x8000) << "wrapped below zero";
            }
        }
    }
}

TEST(Outfit, AtMostTenMissilesFromSlotOneUp) {
    const SpawnWorld world;
    Context ctx = world.context(1);
    // Thirty mountings are far more than the ten missiles a ship may carry, so the limit comes
    // from the slots and not from the hull.
    ctx.spec = [](std::uint32_t) {
        return std::optional<HullData>{HullData{.mass = 50, .capacity = 5000, .missile_mountings = 30, .drive_word = 0x8000}};
    };
    bool saw_ten = false;
    for (std::uint32_t n = 0; n < 200; ++n) {
        RandomState rng = seeded(n);
        const auto fitted = outfit(10, 40, ctx, rng);
        ASSERT_TRUE(fitted);
        const auto filled = std::count_if(fitted->missiles.begin() + 1, fitted->missiles.end(),
                                          [](std::uint8_t m) { return m != 0; });
        EXPECT_EQ(fitted->missiles[0], 0);
        // With k slots filled in total, finding slots 1 to k all non-zero proves that there is no
        // gap between them.
        for (std::ptrdiff_t slot = 1; slot <= filled; ++slot) EXPECT_NE(fitted->missiles[slot], 0);
        saw_ten = saw_ten || filled == 10;
    }
    EXPECT_TRUE(saw_ten);
}

TEST(Create, KindBeyondTheListsDrawsModelZero) {
    const SpawnWorld world;
    Context ctx = world.context(1);
    // Kind 19 has an empty list and so ends up with model 0; leaving that model without hull data
    // makes the creation fail after its single model draw.
    ctx.spec = orv_test::npc::fake_hulls({0});
    RandomState rng = seeded(2);
    RandomState drawn = rng;
    drawn.pick_step();
    EXPECT_FALSE(create(19, ctx, rng));
    EXPECT_EQ(rng, drawn);
    const auto police = create(14, ctx, rng);
    ASSERT_TRUE(police);
    EXPECT_TRUE(police->model == 30 || police->model == 34);
}

TEST(Run, TradeLevelZeroStillMakesEveryCountDraw) {
    const SpawnWorld world;
    const Context ctx = world.context(0, {2});
    RandomState rng = seeded(5);
    RandomState drawn = rng;
    for (int i = 0; i < 5; ++i) drawn.pick_step();  // traders, unused, parked, pirates, unused
    EXPECT_TRUE(run(ctx, 0, 0, rng, [](std::uint32_t) { return true; }).empty());
    // A count that comes out as zero still uses its draw, which keeps the sequence the same length
    // whatever the trade level is.
    EXPECT_EQ(rng, drawn);
}

TEST(Run, NoStationsNoArrivingTraders) {
    const SpawnWorld world;
    const Context ctx = world.context(0);
    for (std::uint32_t n = 0; n < 30; ++n) {
        RandomState rng = seeded(n);
        // The callback grants every bay, so the absence of docked ships comes from the lack of
        // stations and not from a refusal.
        for (const Spawned& s : run(ctx, 0, 255, rng, [](std::uint32_t) { return true; })) {
            EXPECT_NE(s.entry, Entry::Arriving);
            EXPECT_NE(s.entry, Entry::Docked);
        }
    }
}

TEST(Run, RefusedBaysGiveNoBayShips) {
    const SpawnWorld world;
    const Context ctx = world.context(2);
    std::size_t asked = 0;
    std::size_t docked = 0;
    for (std::uint32_t n = 0; n < 30; ++n) {
        RandomState rng = seeded(n);
        // The callback is asked for a bay by station index, and its answer decides whether the
        // ship exists. Counting the questions shows that ships were really turned away.
        const auto refused = run(ctx, 0, 0, rng, [&](std::uint32_t) { ++asked; return false; });
        EXPECT_TRUE(std::none_of(refused.begin(), refused.end(), [](const Spawned& s) { return s.entry == Entry::Docked; }));
        RandomState again = seeded(n);
        // The same seed is run again with only station 1 granting bays, so each ship that remains
        // must be docked there.
        for (const Spawned& s : run(ctx, 0, 0, again, [](std::uint32_t a) { return a == 1; })) {
            ASSERT_EQ(s.entry, Entry::Docked);
            EXPECT_EQ(s.placed, 1u);
            EXPECT_EQ(s.anchor, 1u);
            EXPECT_EQ(s.has_bounty_code, 0);
            ++docked;
        }
    }
    EXPECT_GT(asked, 0u);
    EXPECT_GT(docked, 0u);
}

TEST(Run, ArrivingTradersHaveARouteToAReachableNeighbour) {
    const SpawnWorld world;
    const Context ctx = world.context(2);
    std::size_t arriving = 0;
    for (std::uint32_t n = 0; n < 30; ++n) {
        RandomState rng = seeded(n);
        for (const Spawned& s : run(ctx, 0, 60, rng, [](std::uint32_t) { return true; })) {
            if (s.entry != Entry::Arriving) continue;
            ++arriving;
            EXPECT_EQ(s.has_route, 1u);
            EXPECT_EQ(s.placed, 1u);
            EXPECT_LT(s.anchor, 2u);
            EXPECT_NE(s.system, orv_test::npc::kHomeSystem);
            EXPECT_NE(s.system, orv_test::npc::kPoorSystem);
        }
    }
    EXPECT_GT(arriving, 0u);
}

TEST(Trader, NoNeighbourInFourTriesNoShip) {
    const SpawnWorld world;
    Context open = world.context(2);
    Context closed = world.context(2);
    // Shuts out systems 0 to 2 of sectors 100 and 101: i = 4, for example, gives sector 101,
    // system 1.
    for (std::uint32_t i = 0; i < 6; ++i)
        closed.excluded.push_back(orv_test::npc::system_id(i < 3 ? 100 : 101, i % 3));
    std::size_t made = 0;
    for (std::uint32_t n = 0; n < 60; ++n) {
        RandomState a = seeded(n);
        RandomState b = seeded(n);
        // Both contexts start from equal seeds and differ only in the excluded systems, so the
        // successes counted here show that the exclusion is what stops the other trader.
        made += trader(open, a) ? 1 : 0;
        EXPECT_FALSE(trader(closed, b));
    }
    EXPECT_GT(made, 0u);
}

TEST(Pirates, GroupsEndAtAHullWithoutData) {
    const SpawnWorld world;
    Context ctx = world.context(0);
    ctx.spec = orv_test::npc::fake_hulls();
    for (std::uint32_t n = 0; n < 200; ++n) {
        RandomState rng = seeded(n);
        const auto group = pirates(ctx, rng);
        ASSERT_LE(group.size(), 4u);
        for (std::size_t i = 0; i < group.size(); ++i) {
            // Order matters in a group: the leader comes first and the wingmen follow. A group may
            // also be empty, which is why the leader's bounty code is checked separately.
            EXPECT_EQ(group[i].entry, i == 0 ? Entry::Leader : Entry::Wingman);
            EXPECT_EQ(group[i].has_bounty_code, 1);
            EXPECT_EQ(group[i].placed, 0u);
        }
        if (!group.empty()) {
            EXPECT_GE(group[0].bounty_code, 2);
        }
    }
    // Without any hull data there are no pirates at all.
    ctx.spec = [](std::uint32_t) { return std::optional<HullData>{}; };
    for (std::uint32_t n = 0; n < 50; ++n) {
        RandomState rng = seeded(n);
        EXPECT_TRUE(pirates(ctx, rng).empty());
    }
}

TEST(DockedStay, LongestStay) {
    // The top four bits count whole days and the other 28 bits, times 16, are divided by 49,700.
    // All bits set gives 15 x 86,400 = 1,296,000 seconds plus 0xFFFFFFF0 / 49,700, about 86,418
    // more.
    EXPECT_DOUBLE_EQ(docked_stay(0xFFFFFFFF), 1'296'000.0 + 4'294'967'280.0 / 49'700.0);
    EXPECT_DOUBLE_EQ(docked_stay(0x10000000), 86'400.0);
    EXPECT_DOUBLE_EQ(docked_stay(0), 0.0);
}

TEST(Candidate, ExcludedAndPoorSystemsAreNotFound) {
    const SpawnWorld world;
    std::size_t found = 0;
    for (std::uint32_t n = 0; n < 100; ++n) {
        RandomState rng = seeded(n);
        const Candidate c = candidate(world.galaxy(), world.sectors(), {}, orv_test::npc::kHomeSystem, rng, 100, 3, 80, 1);
        if (c.found) {
            ++found;
            EXPECT_EQ(c.system, c.probed);
            EXPECT_NE(c.system, orv_test::npc::kPoorSystem);
            EXPECT_GT(c.range, 0);
            EXPECT_LT(c.fuel_left, 80);
        }
        RandomState again = seeded(n);
        // Running the same seed again with the system just probed on the excluded list must probe
        // it once more and reject it. The probed field is therefore filled in even when nothing is
        // found.
        const std::uint32_t excluded[] = {c.probed};
        const Candidate none =
            candidate(world.galaxy(), world.sectors(), excluded, orv_test::npc::kHomeSystem, again, 100, 3, 80, 1);
        EXPECT_FALSE(none.found);
        EXPECT_EQ(none.probed, c.probed);
    }
    EXPECT_GT(found, 0u);
}

TEST(JumpWords, TheAttemptsCandidateAsTheWordsOfALeavingShip) {
    const SpawnWorld world;
    std::size_t found = 0, missed = 0;
    for (std::uint32_t n = 0; n < 100; ++n) {
        // Two generators in the same state let both functions make their own draws, so their
        // results can be compared field by field.
        RandomState a = seeded(n), b = seeded(n);
        const Candidate c = jump_words_attempt(world.galaxy(), world.sectors(), {}, orv_test::npc::kHomeSystem, a, 100, 3, 80);
        const JumpWords w = jump_words(world.galaxy(), world.sectors(), {}, orv_test::npc::kHomeSystem, b, 100, 3, 80);
        EXPECT_EQ(a, b);  // the same draws
        EXPECT_EQ(w.found, c.found);
        EXPECT_EQ(w.probed, c.probed);
        if (c.found) {
            ++found;
            EXPECT_EQ(w.words, (object_record::HyperspaceWords{.destination = c.system, .jump_time = c.time,
                                                               .max_range = c.range, .post_mode = 0}));
            EXPECT_EQ(w.fuel_left, c.fuel_left);
        } else {
            ++missed;
            // A miss must leave no trace of the rejected system in the words; it is reported only
            // through the probed field.
            EXPECT_EQ(w.words, object_record::HyperspaceWords{});
            EXPECT_EQ(w.fuel_left, 0);
        }
    }
    EXPECT_GT(found, 0u);
    // With no fuel no destination is in reach: nothing found, words all zero.
    RandomState rng = seeded(7);
    const JumpWords none = jump_words(world.galaxy(), world.sectors(), {}, orv_test::npc::kHomeSystem, rng, 100, 3, 0);
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.words, object_record::HyperspaceWords{});
}

}  // namespace
}  // namespace orv_core::spawn
