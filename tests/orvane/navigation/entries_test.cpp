/*
 * Checks the list of star systems, the texts for distances and the lookups by system code. galaxy
 * gives a base list of four test systems, galaxy_around appends the systems near a given one in
 * the order of neighbours_within, and generated_entry makes a single entry. A system code ties
 * these together: it packs a sector and a star number, from which the sector tables give a
 * position. The tests set up a WorldCache before taking its payloads, or remove an asset from the
 * payloads to see the error or the fallback.
 */
#include "orvane/navigation/entries.hpp"

#include "orv_core/world/sector.hpp"
#include "support/navigation/world_cache.hpp"
#include "support/world/galaxy_blob.hpp"
#include "orvane/targeter/targeter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace orvane::navigation;
using orv_core::sector::Star;
using orv_test::navigation::WorldCache;

// x takes bits 0 to 12, y bits 13 to 25 and the star number the six bits from 26 up. Nothing is
// masked, so x and y must stay below 8192 and star below 64, or they spill into the next field or
// are lost.
constexpr std::uint32_t code_of(std::uint32_t x, std::uint32_t y, std::uint32_t star) { return x | y << 13 | star << 26; }

TEST(NavigationTexts, DistancesAndRanges) {
    struct Case {
        double millimetres;
        const char* want;
    };
    // The unit is chosen before rounding: 999'999'999 mm is just short of 1e9, so it stays in
    // kilometres and then rounds to 1000.0. Megametres drop a zero fraction, while kilometres keep
    // their one decimal.
    for (const Case c : {Case{7.479893535e12, "0.05 AU"}, Case{999999999.0, "1000.0 km"}, Case{1e9, "1 Mm"},
                         Case{2.5e9, "2.5 Mm"}, Case{0.0, "0.0 km"}})
        EXPECT_EQ(describe(c.millimetres), c.want) << c.millimetres;
    // Ranges come in whole hundredths of a light year, so 5 must be padded to 0.05.
    EXPECT_EQ(range_text(1234), "12.34 LY");
    EXPECT_EQ(range_text(5), "0.05 LY");
    EXPECT_EQ(light_years(1000, "ly"), "10.00 ly");
    EXPECT_DOUBLE_EQ(distance({0, 0, 0}, {3, -4, 12}), 13.0);
}

TEST(NavigationEntries, BaseListWithoutHandmadeSystemsIsTheFourTestSystems) {
    const WorldCache world;
    const auto list = galaxy(world.payloads());
    ASSERT_TRUE(list.ok()) << list.error().text;
    ASSERT_EQ(list->size(), 4u);
    for (std::size_t n = 0; n < 4; ++n) {
        const Entry& e = (*list)[n];
        EXPECT_EQ(e.name, "Test-" + std::to_string(n + 1));
        EXPECT_EQ(e.tech, 30u);
        EXPECT_EQ(std::string(e.raw_name.begin(), e.raw_name.begin() + 6), e.name);
        // No sector of the empty density map qualifies: each takes the origin's identifier.
        EXPECT_EQ(e.code, 0u);
    }
    EXPECT_EQ((*list)[1].seed, 0x2468ace1);
    EXPECT_EQ((*list)[2].star_mass, 0x3000000);
    EXPECT_EQ((*list)[2].multiplicity, 2u);
}

TEST(NavigationEntries, TestSystemsTakeDenseSectorsRingByRing) {
    WorldCache world;
    // With every sector dense, the four systems get sectors of their own instead of all falling
    // back to code 0.
    world.galaxy.fill_density(255);
    const auto list = galaxy(world.payloads());
    ASSERT_TRUE(list.ok()) << list.error().text;
    // Around sector (0, 0): ring 1 by rows gives (1, 0), (0, 1), (1, 1); ring 2 then (2, 0).
    std::vector<std::uint32_t> codes;
    for (const Entry& e : *list) codes.push_back(e.code);
    // The order is that of the search and not of the codes, which are 1, 8192, 8193 and 2.
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{code_of(1, 0, 0), code_of(0, 1, 0), code_of(1, 1, 0), code_of(2, 0, 0)}));
}

TEST(NavigationEntries, MissingTablesAndStars) {
    struct Case {
        const char* asset;
        const char* want;
    };
    for (const Case c : {Case{"base:world/system-tables", "no system tables"}, Case{"base:text/names", "no name text"}}) {
        // Each case takes fresh payloads; otherwise the second would still lack the first case's
        // asset and could report that one.
        auto cache = WorldCache().payloads();
        cache.remove(c.asset);
        const auto list = galaxy(cache);
        ASSERT_FALSE(list.ok()) << c.asset;
        EXPECT_EQ(list.error().text, c.want);
    }
    const auto cache = WorldCache().payloads();
    // The code unpacks to x 0x1717 = 5911, y 0x1528 = 5416 and star 0x1AA51717 >> 26 = 6, the
    // numbers in the message.
    const auto missing = generated_entry(cache, 0x1AA51717);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text, "Star 6 of sector 5911,5416 is not in the galaxy tables");

    auto no_strings = WorldCache().payloads();
    no_strings.remove("base:text/system-strings");
    // The sector is a special one, whose stars take their names from the system strings, so the
    // entry cannot be made without them.
    const auto special = generated_entry(no_strings, code_of(100, 8000, 0));
    ASSERT_FALSE(special.ok());
    EXPECT_EQ(special.error().text, "no system strings (cache v22)");
}

// Special sector 0 lies at (100, 8000), sector 1 at (101, 8000). The centre star sits at
// the right edge of sector 0; star 2 of sector 0 and star 0 of sector 1 lie 512 units to
// either side of it; star 1 stays in the middle of sector 0, far off.
WorldCache neighbour_world() {
    WorldCache world;
    // special_star counts three stars to a sector, so index 3 is star 0 of sector 1. Offsets 62,
    // 63 and the next sector's -64 are neighbouring steps of 512 units, which makes the two
    // distances from the centre star equal. Index 1 keeps its default.
    world.galaxy.special_star(0, Star{.attribute = 9, .height = 0, .y_offset = 0, .x_offset = 63, .extra = 0, .type = 1})
        .special_star(2, Star{.attribute = 9, .height = 0, .y_offset = 0, .x_offset = 62, .extra = 0, .type = 2})
        .special_star(3, Star{.attribute = 9, .height = 0, .y_offset = 0, .x_offset = -64, .extra = 0, .type = 3});
    return world;
}

TEST(NavigationEntries, NeighboursByDistanceThenCode) {
    const WorldCache world = neighbour_world();
    const auto bytes = world.galaxy.bytes();
    const auto sectors = orv_core::sector::Tables::from_bytes(bytes);
    ASSERT_TRUE(sectors.ok());
    const std::uint32_t centre = code_of(100, 8000, 0);
    const auto position = sectors->system_position(centre);
    ASSERT_TRUE(position.has_value());

    // The range is not in position units: stars 512 units away lie within 100. The centre itself
    // is left out, so two are found and not three.
    const auto near = neighbours_within(centre, *position, 100, *sectors);
    ASSERT_EQ(near.size(), 2u);
    // Equal distances: the lower code first, though sector 100 is visited before 101.
    EXPECT_EQ(near[0].code, code_of(101, 8000, 0));
    EXPECT_EQ(near[1].code, code_of(100, 8000, 2));
    EXPECT_EQ(near[0].distance, near[1].distance);
    EXPECT_EQ(near[1].star_word, 2u);
    EXPECT_EQ(near[1].position, orv_core::sector::galactic_position(100, 8000, sectors->stars(100, 8000)[2]));

    // A range of 0 does not bring in the centre at its own distance of 0.
    EXPECT_TRUE(neighbours_within(centre, *position, 0, *sectors).empty());
    const auto wide = neighbours_within(centre, *position, 2000, *sectors);
    // The wider range may take in stars of other sectors, so the count is only a lower bound, but
    // star 1 must still come straight after the two near ones.
    ASSERT_GE(wide.size(), 3u);
    EXPECT_EQ(wide[2].code, code_of(100, 8000, 1));
}

TEST(NavigationEntries, NeighbourhoodAppendsNewSystemsInOrder) {
    const auto cache = neighbour_world().payloads();
    const auto base = galaxy(cache);
    ASSERT_TRUE(base.ok());
    const auto around = galaxy_around(cache, code_of(100, 8000, 0), 100);
    ASSERT_TRUE(around.ok()) << around.error().text;
    // The centre is not added, only its two neighbours. They follow the four base entries, hence
    // the indices 4 and 5 below.
    ASSERT_EQ(around->size(), base->size() + 2);
    EXPECT_EQ((*around)[4].code, code_of(101, 8000, 0));
    EXPECT_EQ((*around)[5].code, code_of(100, 8000, 2));
    // Special stars are named from the system strings.
    EXPECT_FALSE((*around)[4].name.empty());

    // A system the sector tables do not know: the base list as it is.
    const auto unknown = galaxy_around(cache, 0x1AA51717, 3000);
    ASSERT_TRUE(unknown.ok());
    EXPECT_EQ(*unknown, *base);
}

TEST(NavigationEntries, SystemEntryFields) {
    const WorldCache world = neighbour_world();
    const auto cache = world.payloads();
    const std::uint32_t code = code_of(100, 8000, 2);
    const auto entry = generated_entry(cache, code);
    ASSERT_TRUE(entry.ok()) << entry.error().text;
    EXPECT_EQ(entry->code, code);
    EXPECT_EQ(entry->multiplicity, 0u);
    const orv_core::sector::Position p = orv_core::sector::galactic_position(100, 8000, Star{.x_offset = 62});
    const auto x = static_cast<std::uint32_t>(p.x), y = static_cast<std::uint32_t>(p.y), z = static_cast<std::uint32_t>(p.z);
    // The sum is taken in unsigned 32-bit arithmetic, where the shift of y and the subtraction of
    // z wrap round; with signed operands it could overflow.
    EXPECT_EQ(static_cast<std::uint32_t>(entry->seed), (y << 16) + x + (y >> 16) - z);

    // Bit 7 of the star word marks a hand-made system: seed 0.
    WorldCache handmade = neighbour_world();
    // 0x82 is the earlier type 2 with bit 7 added and the other fields are unchanged, so the zero
    // seed comes from that bit alone.
    handmade.galaxy.special_star(2, Star{.attribute = 9, .height = 0, .y_offset = 0, .x_offset = 62, .extra = 0, .type = 0x82});
    const auto marked = generated_entry(handmade.payloads(), code);
    ASSERT_TRUE(marked.ok());
    EXPECT_EQ(marked->seed, 0);
}

}  // namespace

namespace {

TEST(NavigationEntries, AllegianceTechAndRangeLabels) {
    using namespace orvane::navigation;
    orv_test::navigation::WorldCache world;
    world.systems.record(0).id = 0x00C0FFEE;
    world.systems.record(0).tech_level = 44;
    // 0xC5 is 197, and 197 >> 6 = 3; the low six bits hold 5 and must not reach the allegiance.
    world.systems.record(0).class_word = 0x00C5;  // allegiance 3 in bits 6..15
    auto cache = world.payloads();
    EXPECT_EQ(allegiance_and_tech(cache, 0x00C0FFEE), (std::pair<std::uint32_t, std::uint32_t>{3, 44}));
    cache.remove("base:world/system-tables");
    // Missing tables give a pair of zeros here, where galaxy returns an error.
    EXPECT_EQ(allegiance_and_tech(cache, 0x00C0FFEE), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));

    // Equal points have no distance; the near form is kilometres, the far form AU.
    EXPECT_EQ(range_label({5, 5, 5}, {5, 5, 5}), orvane::targeter::range_spaced(0, false));
    // The 1 is widened before the shift, since shifting a 32-bit int by 50 is undefined. Only the
    // unit is looked for, not the number in front of it.
    EXPECT_NE(range_label({0, 0, 0}, {0, 0, std::int64_t{1} << 50}).find("AU"), std::string::npos);
    EXPECT_NE(range_label({0, 0, 0}, {0, 0, 5000000}).find("km"), std::string::npos);
}

}  // namespace
