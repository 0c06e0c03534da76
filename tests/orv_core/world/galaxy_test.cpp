/*
 * Builds synthetic system table blocks with SystemBlock, parses them through Tables::from_bytes
 * and checks what lookups return. A system id first becomes an index: 0 or more for a listed
 * record, -1 for an excluded sector, -2 to -8 for a distance class. The accessors then read the
 * record chosen by that index. Edits to a SystemBlock have to come before its bytes are taken,
 * because the tables are parsed from that copy.
 */
#include "orv_core/world/galaxy.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/world/system_key.hpp"
#include "support/world/system_block.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace orv_core::galaxy {
namespace {

using orv_test::world::SystemBlock;

// Packs x into bits 0 to 12, y into bits 13 to 25 and the star into the six bits above, so x and y
// have to stay below 8,192 and the star below 64. With x = 1, y = 8,191 and star 0 this gives
// 0x03FFE001, the id of record 0 in a SystemBlock.
constexpr std::uint32_t id_of(std::uint32_t x, std::uint32_t y, std::uint32_t star) {
    return x | (y << 13) | (star << 26);
}

TEST(GalaxyTables, Validation) {
    // No zero id anywhere a record could start within the block.
    SystemBlock unterminated(329);
    unterminated.terminator(5);
    // 380 is the last i whose four bytes fit: 432 + 54 x 380 = 20,952, while 381 would start at
    // 21,006, past the 20,984 bytes.
    for (std::uint32_t i = 330; i <= 380; ++i) unterminated.poke_u32(432 + 54 * i, 1);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> block;
        const char* want;  // nullptr: accepted
    };
    // The search for the zero code comes before the size test, as the right size depends on the
    // record count. So 435 zero bytes are reported as having no zero code: the first id takes
    // bytes 432 to 435, and the last of them is absent.
    const Case kCases[] = {
        {"329 records, 20,984 bytes", SystemBlock(329).bytes(), nullptr},
        {"330 records", SystemBlock(330).bytes(), nullptr},
        {"328 records", SystemBlock(328).bytes(), "The galaxy table has 328 records, fewer than the original's 329."},
        {"no records", SystemBlock(0).bytes(), "The galaxy table has 0 records, fewer than the original's 329."},
        {"no terminating zero", unterminated.bytes(), "The galaxy table has no terminating zero code."},
        {"too short for a record", std::vector<std::uint8_t>(435, 0), "The galaxy table has no terminating zero code."},
        {"empty", {}, "The galaxy table has no terminating zero code."},
        {"one byte long", SystemBlock(329).grow(1).bytes(), "The system tables block has the wrong size."},
        {"one byte short", SystemBlock(329).grow(-1).bytes(), "The system tables block has the wrong size."},
    };
    for (const auto& c : kCases) {
        auto t = Tables::from_bytes(c.block);
        if (c.want == nullptr) {
            ASSERT_TRUE(t.ok()) << c.what << ": " << t.error().text;
        } else {
            ASSERT_FALSE(t.ok()) << c.what;
            EXPECT_EQ(t.error().text, c.want) << c.what;
        }
    }
    EXPECT_EQ(SystemBlock(329).bytes().size(), 20984u);
    const auto block = SystemBlock(329).bytes();
    EXPECT_EQ(Tables::from_bytes(block)->records(), 329u);
}

TEST(GalaxyTables, CountUpTo1024Records) {
    EXPECT_EQ(Tables::count(SystemBlock(1024).bytes()), 1024u);
    EXPECT_FALSE(Tables::count(SystemBlock(1025).bytes()).has_value());
    // A window cut short after the zero id is enough.
    auto window = SystemBlock(3).bytes();
    // 432 + 162 + 4 = 598 bytes end just after the zero id that closes three records. With one
    // byte less that id is incomplete, and count gives no value rather than 3.
    window.resize(432 + 54 * 3 + 4);
    EXPECT_EQ(Tables::count(window), 3u);
    window.pop_back();
    EXPECT_FALSE(Tables::count(window).has_value());

    const auto big = SystemBlock(1024).bytes();
    auto t = Tables::from_bytes(big);
    ASSERT_TRUE(t.ok()) << t.error().text;
    EXPECT_EQ(t->records(), 1024u);
}

TEST(GalaxyTables, IndexOfListedAndExcludedSystems) {
    SystemBlock b(329);
    b.record(7).id = b.record(2).id;  // the first match wins
    b.excluded(2, id_of(6000, 6000, 0));
    const auto bytes = b.bytes();
    const Tables t = *Tables::from_bytes(bytes);
    EXPECT_EQ(t.index(0x03FFE000 + 1), 0);
    EXPECT_EQ(t.index(0x03FFE000 + 329), 328);
    EXPECT_EQ(t.index(0x03FFE000 + 3), 2);
    EXPECT_EQ(t.index(id_of(6000, 6000, 0)), -1);
    EXPECT_EQ(t.index(id_of(6000, 6000, 9)), -1);  // any star of the sector
}

// A table asked many times finds its records by a sorted list instead of a walk: the
// answers stay those of the walk, the first of repeated ids included.
TEST(GalaxyTables, ManyLookupsAnswerAsTheFirstFew) {
    SystemBlock b(329);
    b.record(7).id = b.record(2).id;
    b.record(328).id = b.record(0).id;
    b.record(100).id = 0x7FFFFFFF;
    b.excluded(2, id_of(6000, 6000, 0));
    const auto bytes = b.bytes();
    // The edits above took 0x03FFE000 + 8, + 329 and + 101 away from records 7, 328 and 100, so
    // these three ids are now unlisted. 0x7FFFFFFF sits in record 100, out of id order, so a
    // sorted list has to remember each record's index in the table.
    const std::uint32_t ids[] = {0x03FFE000 + 1,   0x03FFE000 + 3,   0x03FFE000 + 8,     0x03FFE000 + 329,
                                 0x03FFE000 + 101, 0x7FFFFFFF,       id_of(6000, 6000, 4), id_of(5914, 5412, 3),
                                 id_of(1, 1, 0),   0xFFFFFFFF,       0};
    std::vector<std::int32_t> walked;
    // A fresh table for each id makes every answer that table's first lookup.
    for (const std::uint32_t id : ids) walked.push_back(Tables::from_bytes(bytes)->index(id));
    EXPECT_EQ(walked[0], 0);
    EXPECT_EQ(walked[1], 2);
    EXPECT_EQ(walked[5], 100);

    // One table takes all 44 lookups, 4 rounds of 11 ids, so a switch of search method on the way
    // must not change an answer.
    const Tables asked = *Tables::from_bytes(bytes);
    for (int round = 0; round < 4; ++round)
        for (std::size_t k = 0; k < std::size(ids); ++k) EXPECT_EQ(asked.index(ids[k]), walked[k]) << round << " " << ids[k];
}

TEST(GalaxyTables, RegionClasses) {
    const auto bytes = SystemBlock(329).bytes();
    const Tables t = *Tables::from_bytes(bytes);
    struct Case {
        std::uint32_t x, y, star;
        std::int32_t want;
    };
    // d is dx squared plus dy squared, measured from (5912, 5412). Some rows lie on either side of
    // a class edge: 288 gives -6 and 17 x 17 = 289 gives -7; 139 x 139 = 19,321 is still -7 and
    // 140 x 140 = 19,600 is -8.
    constexpr Case kCases[] = {
        {5914, 5412, 0, -2},  // d = 4
        // The star index & 7 is added to both distances (kept): dx = 5, dy = 3, d = 34.
        {5914, 5412, 3, -4},
        {5912, 5412, 7, -5},  // d = 98
        {5912, 5412, 8, -2},  // star 8 adds 0
        {5912, 5412, 0, -2},
        {5915, 5412, 0, -3},  // d = 9
        {5912, 5408, 0, -3},  // d = 16
        {5917, 5412, 0, -4},  // d = 25
        {5919, 5412, 0, -5},  // d = 49
        {5922, 5412, 0, -6},  // d = 100
        {5924, 5424, 0, -6},  // d = 288
        {5929, 5412, 0, -7},  // d = 289
        {5773, 5412, 0, -7},  // d = 19,321
        {6052, 5412, 0, -8},  // d = 19,600
        {1, 1, 0, -8},
    };
    for (const auto& c : kCases) EXPECT_EQ(t.index(id_of(c.x, c.y, c.star)), c.want) << c.x << "," << c.y << "," << c.star;
}

// A system that no record lists reads the record its key chooses: ids that share the key
// (they differ only in star index bits above the lowest three) index alike.
TEST(GalaxyTables, UnlistedSystemsIndexByTheirKey) {
    SystemBlock b(329);
    b.excluded(1, id_of(6000, 6000, 0));
    const auto bytes = b.bytes();
    const Tables t = *Tables::from_bytes(bytes);
    for (const std::uint32_t id : {id_of(5914, 5412, 3), id_of(5912, 5412, 7), id_of(6000, 6000, 2), id_of(1, 1, 0),
                                   id_of(5922, 5412, 1)}) {
        // Adding 8 to the star index keeps its lowest three bits: star 3 becomes 11, with 3 in
        // those bits both times.
        const std::uint32_t twin = id + (8u << 26);
        ASSERT_EQ(default_record_key(id), default_record_key(twin));
        EXPECT_EQ(t.index(id), t.index(twin)) << id;
    }
    EXPECT_NE(default_record_key(id_of(5914, 5412, 3)), default_record_key(id_of(5914, 5412, 4)));
}

TEST(GalaxyTables, AccessorsReadTheSelectedRecord) {
    SystemBlock b(329);
    auto& r = b.record(3);
    r.population = 9;
    // Above 127, so reading the byte as signed would show up as -56.
    r.tech_level = 200;
    r.danger = 7;
    r.class_word = 0x1234;
    for (std::uint8_t i = 0; i < 31; ++i) r.stock[i] = static_cast<std::uint8_t>(i + 1);
    r.details6 = {11, 12, 13};
    r.detail9 = 14;
    r.tail = {1, 2, 3, 4, 5, 6, 7, 8};
    b.excluded(0, id_of(6000, 6000, 0));
    const auto bytes = b.bytes();
    const Tables t = *Tables::from_bytes(bytes);
    const std::uint32_t listed = r.id;

    EXPECT_EQ(t.tech_level(listed), 200);
    // A negative index plus 8 gives the default record. The default tech levels seen here are the
    // record number plus one, so the level returned tells which record was read.
    EXPECT_EQ(t.tech_level(id_of(5912, 5412, 0)), 7);  // class -2: default record 6
    EXPECT_EQ(t.tech_level(id_of(1, 1, 0)), 1);        // class -8: default record 0
    EXPECT_EQ(t.tech_level(id_of(6000, 6000, 4)), 8);  // excluded: default record 7

    const MarketInputs m = t.market(listed);
    EXPECT_EQ(m.population, 9u);
    EXPECT_EQ(m.danger, 7u);
    EXPECT_EQ(m.class_word, 0x1234u);
    // The market has 37 goods but the record only 31 stock bytes. Entry 32 comes from the third
    // byte of details6, and the other entries past 30 stay 0.
    std::array<std::uint8_t, 37> stock{};
    for (std::uint8_t i = 0; i < 31; ++i) stock[i] = static_cast<std::uint8_t>(i + 1);
    stock[32] = 13;  // good 31 kind 0, good 32 kind 13, then four zeros
    EXPECT_EQ(m.stock, stock);

    const Details d = t.details(listed);
    EXPECT_EQ(d.tail, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(d.bytes5to8, (std::array<std::uint32_t, 4>{200, 11, 12, 13}));
    EXPECT_EQ(d.byte9, 14u);
    EXPECT_EQ(d.class_word, 0x1234u);
}

TEST(GalaxyTables, Control) {
    struct Case {
        std::uint8_t nibbles;
        std::uint16_t class_word;
        Control want;  // first faction word 100, second 200
    };
    // The high nibble is the first faction's influence, the low one the second's. The allegiance
    // class is the class word shifted right by six: 0x40 and 0x7F give 1, 0x80 gives 2. On a tie
    // the second faction dominates for classes 0 and 2.
    constexpr Case kCases[] = {
        {0x53, 0, {5, 3, 0, 5, 100, 200}},
        {0x35, 0, {3, 5, 0, 5, 200, 100}},
        {0x44, 0x40, {4, 4, 1, 4, 100, 200}},  // a tie goes to the first faction for class 1
        {0x44, 0x7F, {4, 4, 1, 4, 100, 200}},
        {0x44, 0x80, {4, 4, 2, 4, 200, 100}},
        {0x44, 0x00, {4, 4, 0, 4, 200, 100}},
    };
    for (const auto& c : kCases) {
        SystemBlock b(329);
        b.record(0).control = c.nibbles;
        b.record(0).class_word = c.class_word;
        const auto bytes = b.bytes();
        const Control got = Tables::from_bytes(bytes)->control(b.record(0).id, 100, 200);
        const auto fields = [](const Control& k) {
            return std::array<std::uint32_t, 6>{k.first_influence, k.second_influence, k.allegiance_class,
                                                k.dominant_influence, k.dominant_faction, k.other_faction};
        };
        EXPECT_EQ(fields(got), fields(c.want)) << std::hex << int{c.nibbles} << " " << c.class_word;
    }
}

TEST(GalaxyTables, DwordAddressMapping) {
    // N = 329: 18,251 is the last byte of the terminating record, then the first
    // excluded code. N = 330: the last byte of record 329, then the zero id.
    SystemBlock b329(329);
    b329.excluded(0, 0x11111111);
    const auto bytes329 = b329.bytes();
    const Tables t329 = *Tables::from_bytes(bytes329);
    SystemBlock b330(330);
    b330.excluded(0, 0x11111111);
    b330.record(329).tail[7] = 0xAB;
    const auto bytes330 = b330.bytes();
    const Tables t330 = *Tables::from_bytes(bytes330);

    struct Case {
        const char* what;
        const Tables& t;
        std::uint32_t address;
        std::optional<std::uint32_t> want;
    };
    // Addresses follow the layout of 329 records; for N = 330 those from 18,252 on move up by 54,
    // the size of the extra record, so both tables give the same excluded code there. Words are
    // little-endian: a 0 byte and three 0x11 bytes read as 0x11111100. The last row checks the
    // bounds arithmetic, as 0xFFFFFFFF + 54 would wrap to 53 in 32 bits.
    const Case kCases[] = {
        {"N = 329: 18,251 is the block offset", t329, 18251, 0x11111100},
        {"N = 329: 18,252 is the first excluded code", t329, 18252, 0x11111111},
        {"N = 330: 18,251 is the block offset", t330, 18251, 0xAB},
        {"N = 330: 18,252 reads block offset 18,306", t330, 18252, 0x11111111},
        {"N = 329: the last whole word", t329, 20980, 0},
        {"N = 329: past the block", t329, 20981, std::nullopt},
        {"N = 330: past the block", t330, 20981, std::nullopt},
        {"largest address", t330, 0xFFFFFFFF, std::nullopt},
    };
    for (const auto& c : kCases) EXPECT_EQ(c.t.dword(c.address), c.want) << c.what;
}

TEST(GalaxyTables, SystemRecordsInTableOrder) {
    // 331 records: record 330 starts at block offset 18,252, which no dword address reaches.
    SystemBlock b(331);
    b.record(330).class_word = 0x1234;
    const auto bytes = b.bytes();
    const Tables t = *Tables::from_bytes(bytes);
    std::uint32_t i = 0;
    for (const auto record : t.system_records()) {
        ASSERT_EQ(record.size(), Tables::kRecordSize);
        EXPECT_EQ(le::u32(record, 0), 0x03FFE000u + i + 1) << i;
        ++i;
    }
    // Counting the steps checks the iteration apart from what size() reports.
    EXPECT_EQ(i, 331u);
    EXPECT_EQ(t.system_records().size(), 331u);
    const auto last = *std::next(t.system_records().begin(), 330);
    EXPECT_EQ(le::u16(last, 10), 0x1234u);
}

}  // namespace
}  // namespace orv_core::galaxy
