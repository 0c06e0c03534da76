/*
 * Checks how neighbour() turns a mode and a random state into a system id, looking at the id and
 * at the number of draws. The tests keep a second copy of the state, step it by hand as often as
 * the call should have drawn, and compare the two, so a surplus or missing draw fails even where
 * the id is right.
 */
#include "orv_core/missions/neighbour.hpp"

#include "orv_core/world/sector.hpp"
#include "support/npc/spawn_world.hpp"

#include <gtest/gtest.h>

#include <set>

namespace orv_core::bbs {
namespace {

using orv_test::npc::kHomeSystem;
using orv_test::npc::system_id;

// Unsigned arithmetic wraps, and as both multipliers are odd, no two values of n give the same
// state.
RandomState seeded(std::uint32_t n) { return RandomState{.a = n * 0x9E3779B9u, .b = n * 0x85EBCA6Bu + 1u}; }

TEST(Neighbour, OtherModesGiveZeroWithoutADraw) {
    const orv_test::npc::SpawnWorld world;
    for (const std::uint32_t mode : {3u, 4u, 0xFFFFFFFFu}) {
        RandomState rng = seeded(1);
        const RandomState before = rng;
        EXPECT_EQ(neighbour(world.sectors(), kHomeSystem, mode, rng), 0u);
        EXPECT_EQ(rng, before);
    }
}

TEST(Neighbour, ModeZeroPicksAnotherStarOfTheSameSector) {
    const orv_test::npc::SpawnWorld world;
    std::set<std::uint32_t> seen;
    for (std::uint32_t n = 0; n < 200; ++n) {
        RandomState rng = seeded(n);
        RandomState copy = rng;
        copy.rotate_add_step();
        seen.insert(neighbour(world.sectors(), kHomeSystem, 0, rng));
        EXPECT_EQ(rng, copy);  // one draw
    }
    EXPECT_EQ(seen, (std::set<std::uint32_t>{0, system_id(100, 1), system_id(100, 2)}));
}

TEST(Neighbour, NearSectorsAndSparseOnes) {
    // Of the home's near sectors only (101, 8000) holds stars; the others count below 1,024.
    const orv_test::npc::SpawnWorld world;
    std::set<std::uint32_t> seen;
    for (std::uint32_t n = 0; n < 300; ++n) {
        RandomState rng = seeded(n);
        RandomState copy = rng;
        const std::uint32_t s1 = copy.rotate_add_step();
        const std::uint32_t s2 = copy.rotate_add_step();
        const auto steps = sector::search_offsets(1);
        // The draw's top 16 bits are scaled to 0..11: 0x80000000 gives 0x8000 * 12 >> 16 = 6. dx
        // and dy use separate draws, so they can come from different rows.
        const std::int32_t dx = steps[((s1 >> 16) * 12) >> 16].dx;
        const std::int32_t dy = steps[((s2 >> 16) * 12) >> 16].dy;
        const std::uint32_t found = neighbour(world.sectors(), kHomeSystem, 1, rng);
        if (dx == 1 && dy == 0) {
            copy.rotate_add_step();
            // The low 26 bits are the sector and the bits above them the star, here one of three.
            EXPECT_EQ(found & 0x3FFFFFF, system_id(101, 0));
            EXPECT_LT(found >> 26, 3u);
        } else if (dx == 0 && dy == 0) {
            copy.rotate_add_step();
            EXPECT_NE(found, kHomeSystem);
        } else {
            // A sparse sector ends the search after two draws, so copy is not stepped a third
            // time.
            EXPECT_EQ(found, 0u);
        }
        EXPECT_EQ(rng, copy);
        seen.insert(found);
    }
    EXPECT_TRUE(seen.contains(system_id(101, 2)));
}

}  // namespace
}  // namespace orv_core::bbs
