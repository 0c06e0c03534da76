/*
 * Checks that a keyword and a seed pick a packed system id, and that such an id leads to the right
 * system, station and world names. The fixture builds small galaxy, system and name tables in
 * memory, and the tests hand their decoded forms to resolve and to the naming functions. An id
 * packs x in bits 0 to 12, y in bits 13 to 25 and the star's index from bit 26 up. Where a keyword
 * finds nothing, resolve gives back the id it was passed, so odd ids such as 7 mark that outcome.
 */
#include "orv_core/world/system_pick.hpp"

#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/names.hpp"
#include "orv_core/world/sector.hpp"
#include "support/world/galaxy_blob.hpp"
#include "support/world/names_text.hpp"
#include "support/world/sysgen_tables.hpp"
#include "support/world/system_block.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orv_core::system_pick {
namespace {

using orv_test::world::GalaxyBlob;
using orv_test::world::SystemBlock;

// Special sector 0 at (100, 8000): star 0 hand-made, star 1 a small generated single star.
constexpr std::uint32_t kSector = 100 | (8000u << 13);
// Star index 0 leaves the top bits clear, so this id equals the bare sector value; index 1 adds 1
// << 26.
constexpr std::uint32_t kHandmade = kSector;
constexpr std::uint32_t kGenerated = kSector | (1u << 26);

struct Fixture {
    std::vector<std::uint8_t> blob;
    std::vector<std::uint8_t> strings_text = orv_test::world::system_strings();
    std::vector<std::uint8_t> block;
    std::vector<std::uint8_t> name_text;

    // The block is taken by value because add_sysgen_tables writes into it, and the caller's block
    // should stay as it was.
    explicit Fixture(SystemBlock b) {
        GalaxyBlob g;
        g.special_star(0, {1, 0, 0, 0, 0, 0x0080});
        g.special_star(1, {1, 2, 3, 4, 0, 0x0005});
        g.start_mass(5, 200000000).start_mass(6, 200000000);
        blob = g.bytes();
        orv_test::world::add_sysgen_tables(b);
        block = b.bytes();
        orv_test::world::NamesText t;
        t.rest.assign(7700, '\0');
        // The offsets follow from the lengths: "Homestar" takes 8 bytes and a zero, so the next
        // name starts at 7668 + 9 = 7677. Only the characters are copied; the zeros from assign
        // end each name.
        for (const auto& [offset, name] : {std::pair{7668, "Homestar"}, {7677, "Hearth"}, {7686, "Highport"}})
            std::copy_n(name, std::char_traits<char>::length(name), t.rest.begin() + offset);
        name_text = t.bytes();
    }
    sector::Tables sectors() const { return *sector::Tables::from_bytes(blob); }
    sector::Strings strings() const { return *sector::Strings::from_bytes(strings_text); }
    galaxy::Tables systems() const { return *galaxy::Tables::from_bytes(block); }
    names::Names names() const { return *names::Names::from_bytes(name_text); }
};

TEST(SystemPick, KeywordLists) {
    const Fixture f{SystemBlock(329)};
    struct Case {
        const char* keyword;
        std::uint32_t seed, want;
    };
    // The first pick step from (seed, seed): 0 gives output 0, 0x12345678 gives 27,379
    // and 0xFFFFFFFF gives 65,535; the element is (output x n) >> 16.
    const Case kCases[] = {
        {"F edge", 0, 0x1FFF5FF5},
        {"F edge", 0x12345678, 0x17FEDFFE},
        {"F edge", 0xFFFFFFFF, 0x23FFC002},
        {"Imp riot", 0x12345678, 0x33FF7FFF},
        {"Imp riot", 0xFFFFFFFF, 0x2FFF9FFD},
        {"Imp edge", 0xFFFFFFFF, 0x13FF7FFF},
        {"F edg", 0xFFFFFFFF, 0x0BADBEEF},    // not a keyword: the id itself
        {"f edge", 0xFFFFFFFF, 0x0BADBEEF},
    };
    // Seed 0 takes a list's first element and 0xFFFFFFFF its last: with n = 5, (65,535 x 5) >> 16
    // is 4. The keyword must match in full and in case.
    for (const auto& c : kCases)
        EXPECT_EQ(resolve(f.sectors(), f.systems(), 0x0BADBEEF, c.seed, 0, 0, c.keyword), c.want) << c.keyword;
}

TEST(SystemPick, Categories) {
    // 331 records: record 330 starts at block offset 18,252, which no dword address reaches.
    SystemBlock b(331);
    // Records 3 and 330 differ in the rest of the word but share the low nibble 12, so both must
    // count as the same category.
    b.record(3).class_word = 0x00CC;  // low nibble 12
    b.record(330).class_word = 0x034C;
    b.record(10).class_word = 0x0001;  // "A"
    const Fixture f{b};
    const auto sectors = f.sectors();
    const auto systems = f.systems();
    // A record's id has y = 8191 and x = its index + 1, so record 3 sits at x = 4.
    const std::uint32_t id3 = 0x03FFE000 + 4;
    const std::uint32_t id330 = 0x03FFE000 + 331;
    struct Case {
        const char* keyword;
        std::uint32_t seed, want;
    };
    // With two matching records, the lowest and highest seeds reach one each. A capital first
    // letter is accepted, a word all in capitals is not.
    const Case kCases[] = {
        {"impmine", 0, id3},
        {"impmine", 0xFFFFFFFF, id330},
        {"Impmine", 0xFFFFFFFF, id330},
        {"IMPMINE", 0xFFFFFFFF, 7},
        {"A", 0x12345678, 0x03FFE000 + 11},
        {"C", 0x12345678, 7},  // no record of the category
    };
    for (const auto& c : kCases) EXPECT_EQ(resolve(sectors, systems, 7, c.seed, 0, 0, c.keyword), c.want) << c.keyword;
}

TEST(SystemPick, KindOneSearchesNearbySectors) {
    GalaxyBlob g;
    g.fill_density(255);
    const auto sectors = *sector::Tables::from_bytes(g.bytes());
    const auto block = SystemBlock(329).bytes();
    const auto systems = *galaxy::Tables::from_bytes(block);
    const std::uint32_t origin = 5000 | (5000u << 13);
    for (const std::uint32_t mode : {0u, 1u, 2u}) {
        const std::uint32_t want = sectors.search_generated(origin, mode, 0x12345678);
        // If the search found nothing and both calls gave back origin, the next check would pass
        // without showing anything.
        EXPECT_NE(want, origin);
        // Kind 1 goes to the search and the keyword has no say: with kind 0, the same seed and "F
        // edge" give 0x17FEDFFE.
        EXPECT_EQ(resolve(sectors, systems, origin, 0x12345678, 1, mode, "F edge"), want) << mode;
    }
}

TEST(SystemPick, Names) {
    const Fixture f{SystemBlock(329)};
    const auto sectors = f.sectors();
    const auto strings = f.strings();
    const auto systems = f.systems();
    const auto names = f.names();

    EXPECT_EQ(system_name(sectors, strings, kGenerated), "S1");
    EXPECT_EQ(system_name(sectors, strings, kSector | (2u << 26)), "S2");
    EXPECT_EQ(system_name(sectors, strings, kSector | (3u << 26)), "S3");
    EXPECT_EQ(system_name(sectors, strings, 5000 | (5000u << 13)), "");  // no syllables, no stars

    // The default hand-made layout: a star, a world and its station.
    for (const std::uint32_t seed : {0u, 0xFFFFFFFFu}) {
        // Both ends of the seed range must agree, as there is one station and one world to choose
        // from.
        EXPECT_EQ(object_name(sectors, systems, strings, &names, seed, kHandmade), "Highport");
        EXPECT_EQ(place_name(sectors, systems, strings, &names, seed, kHandmade), "Hearth");
    }
    EXPECT_EQ(object_name(sectors, systems, strings, nullptr, 0, kHandmade), "");  // unnamed
    // Tech level 1: no stations or starports.
    EXPECT_EQ(object_name(sectors, systems, strings, &names, 0, kGenerated), "");
    EXPECT_EQ(place_name(sectors, systems, strings, &names, 0, kGenerated), "");
    // A star past the sector's stars has no parameters.
    EXPECT_EQ(place_name(sectors, systems, strings, &names, 0, kSector | (9u << 26)), "");
}

}  // namespace
}  // namespace orv_core::system_pick
