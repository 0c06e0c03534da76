/*
 * Checks the galaxy tables, star generation, positions, names, distances and the string table
 * against worked values. Most tests start from a default GalaxyBlob, overwrite a few entries,
 * parse the bytes through tables_of and query the result, while packed star ids come from id_of.
 * Cases sit in local arrays whose text labels the row that failed. Many expectations lean on the
 * blob's defaults, such as special sectors 0 and 48 lying at (100, 8000) and (148, 8000) with
 * three and two stars, so a change to those defaults shifts results in several tests at once.
 */
#include "orv_core/world/sector.hpp"

#include "support/world/galaxy_blob.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orv_core::sector {
namespace {

using orv_test::world::GalaxyBlob;

// Packs x into bits 0 to 12, y into bits 13 to 25 and the star index into bits 26 to 31. Nothing
// is masked, so x and y must stay below 8192 and star below 64, or they spill into the next field.
constexpr std::uint32_t id_of(std::uint32_t x, std::uint32_t y, std::uint32_t star) {
    return x | (y << 13) | (star << 26);
}

// Uses EXPECT because the ASSERT macros only compile in functions returning void. The error text
// is evaluated only when the check fails.
Tables tables_of(const GalaxyBlob& blob) {
    auto t = Tables::from_bytes(blob.bytes());
    EXPECT_TRUE(t.ok()) << t.error().text;
    return *t;
}

// Every non-special sector at the full density of 255 (also the bytes after the map
// that the last row of blocks reads as its lower neighbours).
GalaxyBlob full_galaxy() {
    GalaxyBlob blob;
    blob.fill_density(255);
    for (std::size_t i = 18484; i < 18612; ++i) blob.put_u8(i, 255);
    return blob;
}

TEST(SectorTables, Validation) {
    struct Case {
        const char* what;
        GalaxyBlob blob;
        const char* want;  // nullptr: accepted
    };
    // Each bad blob breaks one rule, except the last row, which breaks two to fix the order of the
    // checks. The duplicate key row gives entry 7 the coordinates of entry 0. An index value equal
    // to its neighbour is accepted and means a special sector without stars.
    const Case kCases[] = {
        {"default", GalaxyBlob(), nullptr},
        {"one byte short", GalaxyBlob().resize(18915), "galaxy tables have the wrong size"},
        {"one byte long", GalaxyBlob().resize(18917), "galaxy tables have the wrong size"},
        {"empty", GalaxyBlob().resize(0), "galaxy tables have the wrong size"},
        {"index starts at 1", GalaxyBlob().special_index(0, 1), "galaxy tables: the special sector index is not consistent"},
        {"index decreases", GalaxyBlob().special_index(5, 0), "galaxy tables: the special sector index is not consistent"},
        {"index ends at 116", GalaxyBlob().special_index(49, 116), "galaxy tables: the special sector index is not consistent"},
        {"index ends at 118", GalaxyBlob().special_index(49, 118), "galaxy tables: the special sector index is not consistent"},
        {"equal neighbours pass", GalaxyBlob().special_index(1, 0), nullptr},
        {"duplicate key", GalaxyBlob().special_key(7, 100, 8000), "galaxy tables: the special sector keys are not valid"},
        {"x of 8192", GalaxyBlob().special_key(3, 8192, 1), "galaxy tables: the special sector keys are not valid"},
        {"y of 8192", GalaxyBlob().special_key(3, 1, 8192), "galaxy tables: the special sector keys are not valid"},
        {"x and y of 8191", GalaxyBlob().special_key(3, 8191, 8191), nullptr},
        {"index checked before keys", GalaxyBlob().special_index(0, 1).special_key(7, 100, 8000),
         "galaxy tables: the special sector index is not consistent"},
    };
    for (const auto& c : kCases) {
        auto t = Tables::from_bytes(c.blob.bytes());
        if (c.want == nullptr) {
            EXPECT_TRUE(t.ok()) << c.what << ": " << t.error().text;
        } else {
            // Must stop the test here, since the next line reads an error that a successful result
            // does not hold.
            ASSERT_FALSE(t.ok()) << c.what;
            EXPECT_EQ(t.error().text, c.want) << c.what;
        }
    }
}

TEST(SectorTables, StarCount) {
    // Cell (0, 0) = 0, (1, 0) = 64, (0, 1) = 128: the interpolation inside block (0, 0).
    GalaxyBlob gradient;
    // Cells are 64 sectors wide and a density counts 256 per unit. At (32, 0) the value is halfway
    // to 64, so 32 * 256 = 8192; at (0, 16) it is a quarter of 128, again 32. At (32, 32) the four
    // corners 0, 64, 128 and 0 average 48, giving 12288.
    gradient.density(1, 0, 64).density(0, 1, 128);
    // A uniform density of 4: count 1,024. Its modulation word is picked by
    // ((x << 9) + count) ^ cross: word 32 for x = 0, word 48 for x = 1.
    GalaxyBlob uniform;
    // The words are 16.16 factors, so 0x20000 doubles 1024 to 2048 while the default word 48
    // leaves it unchanged. The word numbers fit a division by 32: 1024 / 32 = 32 for x = 0 and
    // (512 + 1024) / 32 = 48 for x = 1.
    uniform.fill_density(4).modulation(32, 0x20000);
    const GalaxyBlob plain;
    struct Case {
        const char* what;
        // Held by reference, so the blobs named above must outlive the loop.
        const GalaxyBlob& blob;
        std::uint32_t x, y, level, want;
    };
    // In the rows for levels 8 and 15 the factor is 0xFFFF - w, so level 15 gives 1024 * 0xF7FF >>
    // 16 = 991. The star count is the result shifted right by 10, hence 3 << 10 for the special
    // sector, which shows its stars at level 0 but not at level 1.
    const Case kCases[] = {
        {"empty density", plain, 5, 5, 0, 0},
        {"along x", gradient, 32, 0, 16, 8192},
        {"along y", gradient, 0, 16, 16, 8192},
        {"cross term", gradient, 32, 32, 20, 12288},
        {"modulation word 32", uniform, 0, 0, 0, 2048},
        {"modulation word 48", uniform, 1, 0, 0, 1024},
        {"level above 15", uniform, 0, 0, 16, 1024},
        {"level 8", uniform, 1, 0, 8, 767},  // w = 0x4000: 1024 * 0xBFFF >> 16
        {"level 15", uniform, 1, 0, 15, 991},   // w = 0x800
        {"x beyond the galaxy", uniform, 8192, 0, 0, 0},
        {"y beyond the galaxy", uniform, 0, 8192, 0, 0},
        {"special sector, level 0", plain, 100, 8000, 0, 3 << 10},
        {"special sector, level 1", plain, 100, 8000, 1, 0},
    };
    for (const auto& c : kCases) EXPECT_EQ(tables_of(c.blob).star_count(c.x, c.y, c.level), c.want) << c.what;
}

TEST(SectorTables, GeneratedStars) {
    GalaxyBlob blob;
    // 8 * 256 = 2048, and 2048 >> 10 = 2.
    blob.fill_density(8);  // two stars a sector
    // The two tables get separate ranges, 0x40 to 0x5F and 0x80 to 0x9F, so an expected byte shows
    // its source: 0x40 and 0x9B in the first star are low entry 0 and high entry 27.
    for (std::uint8_t i = 0; i < 32; ++i) blob.low_byte(i, static_cast<std::uint8_t>(0x40 + i)).high_byte(i, static_cast<std::uint8_t>(0x80 + i));
    const Tables t = tables_of(blob);
    // Seeded with rotl(K, 16) and K for K = 2 << 16 | 1, three steps dropped.
    const auto stars = t.stars(1, 2);
    ASSERT_EQ(stars.size(), 2u);
    EXPECT_EQ(stars[0].bytes(), (std::array<std::uint8_t, 8>{9, 0, 0x75, 0xE1, 0xCF, 0, 0x40, 0x9B}));
    EXPECT_EQ(stars[1].bytes(), (std::array<std::uint8_t, 8>{9, 0, 0xC4, 0xC0, 0xEE, 0, 0x4C, 0x91}));
    EXPECT_EQ(t.stars(1, 2), stars);  // the same however often it is asked for
    EXPECT_TRUE(t.stars(8192, 2).empty());
}

TEST(SectorTables, FullDensityIsClampedTo62Stars) {
    // A density of 255 gives 65,280: 63 stars before the clamp.
    GalaxyBlob blob;
    blob.fill_density(255);
    const Tables t = tables_of(blob);
    EXPECT_EQ(t.star_count(10, 10, 0) >> 10, 63u);
    EXPECT_EQ(t.stars(10, 10).size(), 62u);
    // With 62 stars the last valid index is 61, although the id's six bits could carry 63.
    EXPECT_TRUE(t.system_position(id_of(10, 10, 61)).has_value());
    EXPECT_FALSE(t.system_position(id_of(10, 10, 62)).has_value());
}

TEST(SectorTables, SpecialStarsAndPositions) {
    GalaxyBlob blob;
    // The third field is the y offset and the fourth the x offset: star 0 has 63 and -64 and lands
    // at y 0xFE00 and x 0x0000 within its sector.
    blob.special_star(0, {0x1234, 0, 63, -64, 0x55, 0x0107})
        .special_star(1, {0, 1, 0, 0, 0, 0})
        .special_star(2, {0, -1, -64, 63, 0, 0});
    blob.fill_density(8);
    const Tables t = tables_of(blob);
    const auto stars = t.stars(100, 8000);
    ASSERT_EQ(stars.size(), 3u);
    EXPECT_EQ(stars[0], (Star{0x1234, 0, 63, -64, 0x55, 0x0107}));
    EXPECT_EQ(t.stars(148, 8000).size(), 2u);
    // Both coordinates have to match a key, as the lookup one row further down shows.
    EXPECT_EQ(t.special_index(148, 8000), 48u);
    EXPECT_FALSE(t.special_index(148, 8001).has_value());
    EXPECT_FALSE(t.special_free(100, 8000));
    EXPECT_TRUE(t.special_free(100, 8001));

    struct Case {
        std::uint32_t id;
        std::optional<Position> want;
    };
    // An offset o lands at (o + 64) * 512 inside the sector, so -49 gives 15 * 512 = 0x1E00. A
    // height h above 0 gives 512 h - 511, so 117 becomes 59393, while other heights give 512 h, so
    // -60 becomes -30720. The sector number fills the bits from 16 up.
    const Case kCases[] = {
        // Offsets -64, 0 and 63 land at 0x0000, 0x8000 and 0xFE00 within the sector.
        {id_of(100, 8000, 0), Position{0x640000, 0x1F40FE00, 0}},
        {id_of(100, 8000, 1), Position{0x648000, 0x1F408000, 1}},  // 512 h - 511 for h > 0
        {id_of(100, 8000, 2), Position{0x64FE00, 0x1F400000, -512}},
        {id_of(100, 8000, 3), std::nullopt},  // index equal to the count
        // A generated star of sector (1, 2): offsets -49 and -31, height 117.
        {id_of(1, 2, 0), Position{0x11E00, 0x24200, 59393}},
        {id_of(1, 2, 1), Position{0x15C00, 0x20000, -30720}},
        {id_of(1, 2, 2), std::nullopt},
    };
    for (const auto& c : kCases) EXPECT_EQ(t.system_position(c.id), c.want) << std::hex << c.id;
}

TEST(SectorTables, SystemNames) {
    GalaxyBlob blob;
    // Entry 2 fills all four bytes of its slot, leaving no room for a terminator, so reading a
    // syllable must stop at four bytes.
    const char* kSyllables[] = {"aa", "bh", "xyzw", "dv", "ec", "fj", "gq", "hx", "ie", "jl", "ks", "lz", "mg", "nn", "ou", "pb",
                                "qi", "rp", "sw", "td", "uk", "vr", "wy", "xf", "ym", "zt", "aa", "bh", "co", "dv", "ec", "fj"};
    for (std::uint32_t i = 0; i < 32; ++i) blob.syllable(i, kSyllables[i]);
    const auto strings_bytes = orv_test::world::system_strings();
    const auto strings = Strings::from_bytes(strings_bytes);
    ASSERT_TRUE(strings.ok());

    GalaxyBlob gateway_special = blob;
    // These are the coordinates packed in 0x1AA51717: x = 0x1717 = 5911, y = 0x1528 = 5416, star
    // 6. Once the sector is special, its string number replaces the fixed name: first index 0 plus
    // star 6 gives S6.
    gateway_special.special_key(0, 5911, 5416);
    GalaxyBlob silent;  // every syllable empty

    struct Case {
        const char* what;
        const GalaxyBlob& blob;
        std::uint32_t id;
        std::optional<std::string> want;
    };
    // Special names use the sector's first index plus the star, so sector 48 gives 115 + 1 = S116.
    // Generated names join three syllables and capitalise the first letter, which has to cope with
    // an empty result.
    const Case kCases[] = {
        {"Gateway", blob, 0x1AA51717, "Gateway"},
        {"Gateway's sector made special", gateway_special, 0x1AA51717, "S6"},
        {"syllables 16, 12 and 2 (four bytes, no NUL)", blob, 0x14008003, "Qimgxyzw"},
        {"syllables 3, 2 and 10", blob, id_of(100, 200, 0), "Dvxyzwks"},
        {"special sector 0, star 1", blob, id_of(100, 8000, 1), "S1"},
        {"special sector 48, star 1", blob, id_of(148, 8000, 1), "S116"},
        {"all syllables empty", silent, id_of(100, 200, 0), ""},
    };
    for (const auto& c : kCases) EXPECT_EQ(tables_of(c.blob).system_name(c.id, *strings), c.want) << c.what;
}

TEST(SectorTables, StartMass) {
    struct Case {
        const char* what;
        std::uint32_t entry0, entry1;
        std::uint8_t byte;
        std::uint32_t want;
    };
    // With high as the straddling word, the values fit entry0 + (((high - entry0) >> 16) * (byte &
    // 0xF8) << 8). For the negative span high is 0x100, the difference -0xFF00 shifts down to -1,
    // and 0x10000 - 0xF800 = 0x800. The shift therefore has to keep the sign.
    const Case kCases[] = {
        // The high word is read one byte into entry 0: entry 1's low byte becomes its top
        // byte (0x01000000, not 1).
        {"straddling read", 0, 1, 0xF8, 0xF80000},
        {"low three bits of the byte ignored", 0, 1, 0x07, 0},
        {"general", 1000, 0x12345678, 0x08, 0x3BFFBE8},
        {"negative span", 0x10000, 0, 0xFF, 0x800},
    };
    for (const auto& c : kCases) {
        GalaxyBlob blob;
        blob.start_mass(0, c.entry0).start_mass(1, c.entry1);
        EXPECT_EQ(tables_of(blob).start_mass(0, c.byte), c.want) << c.what;
    }
    // Entry 4,360 is the last whose straddling read fits in the tables.
    GalaxyBlob last;
    // Entry 4,360 starts at 18908 and its second read covers 18909 to 18912. For entry 4,361 that
    // read would end at 18916, one past the last byte of the 18,916, so the answer is 0.
    last.put_u32(1468 + 4 * 4360, 77);
    const Tables t = tables_of(last);
    EXPECT_EQ(t.start_mass(4360, 0), 77u);
    EXPECT_EQ(t.start_mass(4361, 0), 0u);
    EXPECT_EQ(t.start_mass(0xFFFFFFFF, 0), 0u);
}

TEST(SectorTables, Drives) {
    GalaxyBlob blob;
    // The second value is negative to show that the field is read as signed, and 14 is the last
    // drive entry.
    blob.drive(3, {100, -200, 300, 400}).drive(14, {1, 2, 3, 4});
    const Tables t = tables_of(blob);
    EXPECT_EQ(t.drive(3), (Drive{100, -200, 300, 400}));
    EXPECT_EQ(t.drive(14), (Drive{1, 2, 3, 4}));
    EXPECT_EQ(t.drive(0), Drive{});
    EXPECT_FALSE(t.drive(15).has_value());
}

TEST(SectorTables, SearchGenerated) {
    const std::uint32_t origin = id_of(3000, 3000, 0);
    const std::uint32_t seed = 0x12345678;
    GalaxyBlob quiet_origin = full_galaxy();  // no stars within two sectors of the origin
    // Sector 3000 falls in cell 46 (3000 / 64 = 46.9) and is interpolated with cell 47. Clearing
    // all four corners empties sectors 2944 to 3007 on both axes, which covers the neighbours
    // within two.
    for (std::uint32_t c = 46; c <= 47; ++c)
        for (std::uint32_t r = 46; r <= 47; ++r) quiet_origin.density(c, r, 0);
    GalaxyBlob lone_special = full_galaxy();  // special sector 48 holds one star
    // The index ends at 117, so starting sector 48 at 116 leaves it one star.
    lone_special.special_index(48, 116);
    GalaxyBlob lone_in_empty;  // the same in an empty galaxy
    lone_in_empty.special_index(48, 116);
    const std::uint32_t lone = id_of(148, 8000, 0);

    struct Case {
        const char* what;
        const GalaxyBlob& blob;
        std::uint32_t origin, mode, seed, want;
    };
    const GalaxyBlob full = full_galaxy();
    const GalaxyBlob empty;
    // Sector numbers wrap in 13 bits, so an offset of -1 appears as 8191 in the expected ids. The
    // star numbers depend on the seed and the full density, so a change in the number or order of
    // random draws shows up here.
    const Case kCases[] = {
        {"mode 0: a star of the origin's sector", full, origin, 0, seed, id_of(3000, 3000, 26)},
        {"mode 1: a near neighbour", full, origin, 1, seed, id_of(3001, 2999, 5)},
        {"mode 2: a far neighbour", full, origin, 2, seed, id_of(3002, 2998, 5)},
        {"other modes give the origin", full, origin, 3, seed, origin},
        // The only pick in the origin's sector is the origin; the later attempts search
        // sector (0, 0) (kept from the DOS engine).
        {"mode 0, later attempts in sector (0, 0)", lone_special, lone, 0, seed, id_of(0, 0, 36)},
        {"mode 0, nothing else anywhere", lone_in_empty, lone, 0, seed, lone},
        // Later attempts take the offsets alone as sector numbers (kept).
        {"mode 1, later attempt at (1, 1)", quiet_origin, origin, 1, 0x12345678, id_of(1, 1, 38)},
        {"mode 1, later attempt at (0, -1)", quiet_origin, origin, 1, 1, id_of(0, 8191, 33)},
        {"mode 1, later attempt at (-1, 0)", quiet_origin, origin, 1, 99, id_of(8191, 0, 56)},
        {"empty galaxy gives the origin", empty, origin, 1, seed, origin},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(tables_of(c.blob).search_generated(c.origin, c.mode, c.seed), c.want) << c.what;
}

TEST(SectorDistance, Cases) {
    struct Case {
        const char* what;
        Position a, b;
        std::int32_t want;
    };
    // The values fit differences shifted right by 8, then root * 51380 >> 14: one sector is 256
    // and gives 802, and 3 by 4 sectors have root 1280 and give 4014. The wrapping difference
    // becomes -1, stays -1 after the shift, and its root of 1 gives 3.
    const Case kCases[] = {
        {"a point to itself", {5, 6, 7}, {5, 6, 7}, 0},
        {"one sector along x", {0, 0, 0}, {0x10000, 0, 0}, 802},
        {"one sector along -y", {0, 0, 0}, {0, -0x10000, 0}, 802},
        {"one sector along z", {0, 0, 0}, {0, 0, 0x10000}, 802},
        {"3 by 4 sectors", {0, 0, 0}, {3 << 16, 4 << 16, 0}, 4014},
        {"100 sectors", {0, 0, 0}, {100 << 16, 0, 0}, 80281},
        {"200 sectors (halved once)", {0, 0, 0}, {200 << 16, 0, 0}, 160562},
        // The product by 51,380 wraps for roots of 41,797 and more.
        {"two axes near the top wrap negative", {0, 0, 0}, {0x7FFF00, 0x7FFF00, 0}, -116826},
        // A sum of squares past 2^31 - 1 counts as 0.
        {"negative sum gives 0", {0, 0, 0}, {0x7FFF00, 0x7FFF00, 0x7FFF00}, 0},
        // The difference wraps in 32 bits.
        {"wrapping difference", {INT32_MIN, 0, 0}, {INT32_MAX, 0, 0}, 3},
    };
    for (const auto& c : kCases) EXPECT_EQ(distance(c.a, c.b), c.want) << c.what;
}

TEST(SystemStrings, Construction) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> text;
        bool ok;
    };
    // Takes the bytes by value, so each row edits its own copy of good.
    auto with = [](std::vector<std::uint8_t> t, auto change) { change(t); return t; };
    const auto good = orv_test::world::system_strings();
    // In the 266 row an inserted x moves the first NUL to index 3, where it is erased, joining two
    // strings while the total size stays the same. The row ending in x still has 267 NULs but
    // leaves an unterminated tail.
    const Case kCases[] = {
        {"267 strings", good, true},
        {"266 strings", with(good, [](auto& t) { t.insert(t.begin(), {'x'}); t.erase(t.begin() + 3); }), false},
        {"one NUL short", std::vector<std::uint8_t>(good.begin() + 3, good.end()), false},
        {"268 strings", with(good, [](auto& t) { t.push_back(0); }), false},
        {"last byte not a NUL", with(good, [](auto& t) { t.push_back('x'); }), false},
        {"empty", {}, false},
        {"267 empty strings", std::vector<std::uint8_t>(267, 0), true},
    };
    for (const auto& c : kCases) {
        auto s = Strings::from_bytes(c.text);
        EXPECT_EQ(s.ok(), c.ok) << c.what;
        if (!s.ok()) {
            EXPECT_EQ(s.error().text, "the system strings are not 267 terminated strings") << c.what;
        }
    }
    auto s = Strings::from_bytes(good);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s->get(0), "S0");
    EXPECT_EQ(s->get(266), "S266");
    EXPECT_FALSE(s->get(267).has_value());
}

}  // namespace
}  // namespace orv_core::sector
