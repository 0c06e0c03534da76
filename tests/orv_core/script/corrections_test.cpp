/*
 * Checks byte corrections applied to a script image as it is loaded, and the general routine
 * behind them. A synthetic region holds the expected old bytes plus pointers on both sides of the
 * one place where the data grows, so that moved bytes, relocation offsets, pointer targets and the
 * mission table can each be compared. An image of another size or mission count must load
 * untouched, and one that looks right but holds other bytes must be refused. The last test covers
 * growth, removal and failure on an 18-byte blob.
 */
#include "orv_core/script/corrections.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/script/image.hpp"

#include "support/bytes/byte_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace orv_core::script {
namespace {

using orv_test::Bytes;

// The six corrections, offsets as each applies (after the earlier ones).
struct Row {
    // Valid only once the rows above have been applied: 24328 in the second row is 24322 in the
    // uncorrected region.
    std::uint32_t offset;
    Bytes old_bytes;
    Bytes new_bytes;
};
// Only the first row changes the length. Its 12 new bytes end with the 6 old ones, so in effect 6
// bytes are inserted in front of them.
const Row kRows[] = {
    {1357, {0x17, 0x02, 0x65, 0xA9, 0x00, 0x00}, {0x17, 0x02, 0x63, 0xA9, 0x00, 0x00, 0x17, 0x02, 0x65, 0xA9, 0x00, 0x00}},
    {24328, {0x0A, 0x00, 0x00, 0x00}, {0x01, 0x00, 0x00, 0x00}},
    {24430, {0x78, 0x00, 0x00, 0x00}, {0x0C, 0x00, 0x00, 0x00}},
    {24646, {0xE8, 0x03, 0x00, 0x00}, {0x64, 0x00, 0x00, 0x00}},
    {32510, {0x17, 0x02, 0x00, 0x00}, {0x97, 0x01, 0x00, 0x00}},
    {53208, {0x15, 0x04, 0x00, 0x00, 0x00, 0x00, 0x02, 0x02, 0x00, 0x00, 0x00},
     {0x15, 0x02, 0x02, 0x00, 0x00, 0x00, 0x02, 0x03, 0x00, 0x00, 0x00}},
};
// The later rows keep their length, so this is the only place where offsets shift, and they shift
// by kGrowth.
constexpr std::uint32_t kInsertAt = 1357;
constexpr std::uint32_t kGrowth = 6;
constexpr std::uint32_t kTable = 57140;  // the mission table closes the 57,560-byte region
constexpr std::uint32_t kRecord = 2000;
constexpr std::uint32_t kStateRecord = 3000;

// The tag 0x40000000 marks a word as a pointer into the blob and the rest is the target offset.
// Static pointers carry 0x80000000 instead.
constexpr std::uint32_t blob_word(std::uint32_t target) { return 0x40000000u | target; }

// The uncorrected region: a filler pattern, the old bytes where the corrections expect
// them (the later ones 6 bytes earlier than their offsets), and pointer words on both
// sides of the insertion. Offsets are the uncorrected ones.
struct Region {
    Bytes blob;
    std::map<std::uint32_t, std::uint32_t> pointers;  // relocated offset -> word

    // Sets a word and notes it as relocated, so blob and relocation list cannot disagree. Null
    // pointers go through here too, since their offsets are also listed.
    void put(std::uint32_t at, std::uint32_t word) {
        pointers[at] = word;
        le::set_u32(blob, at, word);
    }
    std::set<std::uint32_t> relocations() const {
        std::set<std::uint32_t> out;
        for (auto [at, w] : pointers) out.insert(at);
        return out;
    }
    Bytes image(std::uint32_t missions) const {
        return Image::encode(blob, kTable, missions, 1, relocations());
    }
};

Region known_region() {
    Region r;
    r.blob.resize(kCorrectedBlobLength);
    // Neighbouring filler bytes differ by 7, so a byte taken 6 places off differs by 42 and is
    // noticed.
    for (std::size_t i = 0; i < r.blob.size(); ++i) r.blob[i] = static_cast<std::uint8_t>(i * 7 + 3);
    for (std::size_t k = 0; k < std::size(kRows); ++k) {
        const Row& row = kRows[k];
        // Row 0 applies to the uncorrected region as it is; the later offsets already include the
        // growth, which is taken off again here.
        const std::uint32_t at = k == 0 ? row.offset : row.offset - kGrowth;
        std::copy(row.old_bytes.begin(), row.old_bytes.end(), r.blob.begin() + at);
    }
    r.put(100, blob_word(5000));    // before the insertion, target after it
    r.put(200, blob_word(1357));    // target at the insertion: not above it, stays
    r.put(204, blob_word(1358));
    r.put(208, blob_word(1000));
    r.put(1353, blob_word(20000));  // ends right where the insertion begins
    r.put(kRecord, 0);              // mission record: no parameters
    // The plain words of the record are written without a relocation, but they must be set, or the
    // filler pattern would be read as counts and states.
    le::set_u32(r.blob, kRecord + 4, 0);
    le::set_u32(r.blob, kRecord + 8, 0);
    le::set_u32(r.blob, kRecord + 12, 0xFFFFFFFF);
    le::set_u32(r.blob, kRecord + 16, 0);
    r.put(kRecord + 20, 0);
    le::set_u32(r.blob, kRecord + 24, 0);
    r.put(kRecord + 28, blob_word(kStateRecord));
    r.put(kStateRecord, 0);         // state 0: no entry, no conditions
    le::set_u32(r.blob, kStateRecord + 4, 0);
    r.put(4000, 0x80000000u);       // a static pointer after the insertion
    r.put(4004, blob_word(100));
    // All missions share one record, which keeps the region small in content while every table
    // entry is still a pointer to be moved.
    for (std::uint32_t m = 0; m < kCorrectedMissionCount; ++m) r.put(kTable + 4 * m, blob_word(kRecord));
    return r;
}

TEST(ScriptCorrections, TheBuiltInTableIsTheSixCorrections) {
    auto table = known_corrections();
    // The sizes must match before the loop, which indexes kRows by the table's length.
    ASSERT_EQ(table.size(), std::size(kRows));
    for (std::size_t k = 0; k < table.size(); ++k) {
        EXPECT_EQ(table[k].offset, kRows[k].offset);
        EXPECT_EQ(Bytes(table[k].old_bytes.begin(), table[k].old_bytes.end()), kRows[k].old_bytes);
        EXPECT_EQ(Bytes(table[k].new_bytes.begin(), table[k].new_bytes.end()), kRows[k].new_bytes);
    }
}

TEST(ScriptCorrections, TheKnownImageReceivesExactlyTheSix) {
    const Region region = known_region();
    auto image = Image::from_bytes(region.image(kCorrectedMissionCount));
    ASSERT_TRUE(image.ok()) << image.error().text;
    const Bytes& blob = image->blob();
    // 57,560 bytes plus the 6 inserted ones.
    ASSERT_EQ(blob.size(), 57566u);

    for (const Row& row : kRows)
        EXPECT_TRUE(std::equal(row.new_bytes.begin(), row.new_bytes.end(), blob.begin() + row.offset)) << row.offset;

    // Relocations at or after the insertion moved by 6; blob targets above it too.
    const std::map<std::uint32_t, std::uint32_t> want = [] {
        // Two rules show here. A relocation moves if it lies at or after 1357: 4004 becomes 4010,
        // though its target 100 stays. A target moves only if it lies above 1357: 1357 stays, 1358
        // becomes 1364, whichever side the pointer itself is on.
        std::map<std::uint32_t, std::uint32_t> w = {
            {100, blob_word(5006)},  {200, blob_word(1357)},          {204, blob_word(1364)},
            {208, blob_word(1000)},  {1353, blob_word(20006)},        {kRecord + 6, 0},
            {kRecord + 26, 0},       {kRecord + 34, blob_word(kStateRecord + 6)},
            {kStateRecord + 6, 0},   {4006, 0x80000000u},             {4010, blob_word(100)},
        };
        for (std::uint32_t m = 0; m < kCorrectedMissionCount; ++m) w[kTable + 6 + 4 * m] = blob_word(kRecord + 6);
        return w;
    }();
    std::set<std::uint32_t> want_offsets;
    for (auto [at, word] : want) {
        want_offsets.insert(at);
        EXPECT_EQ(le::u32(blob, at), word) << at;
    }
    EXPECT_EQ(image->relocations(), want_offsets);
    EXPECT_EQ(image->mission_table(), kTable + 6);

    // Every other byte is the region's own, moved by 6 behind the insertion.
    std::vector<bool> changed(region.blob.size(), false);
    for (std::size_t k = 1; k < std::size(kRows); ++k)
        for (std::size_t i = 0; i < kRows[k].old_bytes.size(); ++i) changed[kRows[k].offset - kGrowth + i] = true;
    for (std::size_t i = 0; i < kRows[0].old_bytes.size(); ++i) changed[kInsertAt + i] = true;
    for (auto [at, w] : region.pointers)
        for (std::uint32_t i = 0; i < 4; ++i) changed[at + i] = true;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < region.blob.size(); ++i)
        if (!changed[i] && blob[i < kInsertAt ? i : i + kGrowth] != region.blob[i]) ++differing;
    EXPECT_EQ(differing, 0u);

    // The records are found through the moved table and pointers.
    auto m = image->mission_struct(104);
    ASSERT_TRUE(m.ok()) << m.error().text;
    EXPECT_EQ(m->offset, kRecord + 6);
    EXPECT_EQ(*image->state(*m, 0), kStateRecord + 6);
}

// The corrections depend on both the blob length and the mission count. Each half of this test
// changes one of them and expects the bytes, and the table offset, to stay as given.
TEST(ScriptCorrections, OtherImagesAreLoadedAsTheyStand) {
    const Region region = known_region();
    auto other_count = Image::from_bytes(region.image(104));
    ASSERT_TRUE(other_count.ok()) << other_count.error().text;
    EXPECT_EQ(other_count->blob(), region.blob);
    EXPECT_EQ(other_count->relocations(), region.relocations());
    EXPECT_EQ(other_count->mission_table(), kTable);

    Region longer = region;
    longer.blob.resize(57964, 0);
    auto other_length = Image::from_bytes(longer.image(kCorrectedMissionCount));
    ASSERT_TRUE(other_length.ok()) << other_length.error().text;
    EXPECT_EQ(other_length->blob(), longer.blob);
    EXPECT_EQ(other_length->mission_table(), kTable);
}

TEST(ScriptCorrections, AMismatchRefusesTheKnownImage) {
    Region first = known_region();
    // Changes the third of the first correction's old bytes from 0x65 to 0x66. The error gives the
    // offset in hex: 0x54d is 1357.
    first.blob[kInsertAt + 2] = 0x66;
    EXPECT_EQ(Image::from_bytes(first.image(kCorrectedMissionCount)).error().text,
              "script correction at 0x54d does not match the imported data");

    // The later old bytes at their table offsets in the uncorrected region are 6 bytes
    // off once the insertion has been made.
    Region unshifted = known_region();
    const Row& second = kRows[1];
    std::copy(second.old_bytes.begin(), second.old_bytes.end(), unshifted.blob.begin() + second.offset);
    // Clears the place the second correction will look at: 24322 here, which the insertion moves
    // to 24328 (0x5f08). Filling 6 bytes stops just short of the copy at 24328.
    std::fill_n(unshifted.blob.begin() + second.offset - kGrowth, kGrowth, 0x55);
    EXPECT_EQ(Image::from_bytes(unshifted.image(kCorrectedMissionCount)).error().text,
              "script correction at 0x5f08 does not match the imported data");
}

TEST(ScriptCorrections, GeneralCorrections) {
    const Bytes aa = {0xAA, 0xAA}, bb = {0xBB, 0xBB}, bbbb = {0xBB, 0xBB, 0xBB, 0xBB}, none = {};
    // Blob: 0..3 a pointer word to 12, 4..5 AA AA, 6..9 a pointer word to 4, 10..13 zeros,
    // 14..17 a pointer word to 14.
    const Bytes base = orv_test::ByteBuilder()
                           .u32(blob_word(12)).raw({0xAA, 0xAA}).u32(blob_word(4)).zeros(4).u32(blob_word(14))
                           .take();
    const std::set<std::uint32_t> relocs = {0, 6, 14};
    // Corrections only borrow their bytes: keep them here.
    const Bytes first_word(base.begin(), base.begin() + 4), word_head = {0x04, 0x00}, aaa = {0xAA, 0xAA, 0xAA};

    struct Case {
        const char* name;
        Correction c;
        // Null means the correction must succeed and the want fields apply; otherwise they are
        // ignored.
        const char* error;
        Bytes want_blob;
        std::set<std::uint32_t> want_relocs;
        std::uint32_t want_table;
    };
    // Growth by 2 at offset 4 moves targets 12 and 14 to 14 and 16, relocations 6 and 14 to 8 and
    // 16, and the table from 10 to 12. Target 4 is not above the offset and stays. Pointer words
    // may be overwritten by the same number of bytes, but a change of length inside one is
    // refused, as it would split the word. Adding 2 to offset 0xFFFFFFFF wraps to 1 in 32 bits, so
    // the range check must not be fooled by that.
    const Case kCases[] = {
        {"same length, copied", {4, aa, bb}, nullptr,
         orv_test::ByteBuilder().u32(blob_word(12)).raw(bb).u32(blob_word(4)).zeros(4).u32(blob_word(14)).take(),
         relocs, 10},
        {"same length over a pointer, copied", {0, first_word, bbbb}, nullptr,
         orv_test::ByteBuilder().raw(bbbb).raw(aa).u32(blob_word(4)).zeros(4).u32(blob_word(14)).take(), relocs, 10},
        {"growth by 2", {4, aa, bbbb}, nullptr,
         orv_test::ByteBuilder().u32(blob_word(14)).raw(bbbb).u32(blob_word(4)).zeros(4).u32(blob_word(16)).take(),
         {0, 8, 16}, 12},
        {"removal of 2", {4, aa, none}, nullptr,
         orv_test::ByteBuilder().u32(blob_word(10)).u32(blob_word(4)).zeros(4).u32(blob_word(12)).take(),
         {0, 4, 12}, 8},
        {"covers a pointer", {6, word_head, aaa}, "script correction at 0x6 covers a relocated pointer", {}, {}, 0},
        {"inserts inside a pointer", {8, none, aa}, "script correction at 0x8 covers a relocated pointer", {}, {}, 0},
        {"runs past the blob", {16, bbbb, aa}, "script correction at 0x10 is outside the region", {}, {}, 0},
        {"offset past 32 bits", {0xFFFFFFFF, aa, bb}, "script correction at 0xffffffff is outside the region", {}, {}, 0},
        {"old bytes differ", {4, bb, aa}, "script correction at 0x4 does not match the imported data", {}, {}, 0},
    };
    for (const auto& c : kCases) {
        // Blob, table and relocations are changed in place, so every case starts from new copies.
        Bytes blob = base;
        std::uint32_t table = 10;
        std::set<std::uint32_t> r = relocs;
        auto result = apply_corrections(blob, table, r, {&c.c, 1});
        if (c.error) {
            ASSERT_FALSE(result.ok()) << c.name;
            EXPECT_EQ(result.error().text, c.error) << c.name;
            // A refused correction must leave all three in step; a moved table with an unmoved
            // blob would point at the wrong bytes.
            EXPECT_EQ(blob, base) << c.name;
            EXPECT_EQ(r, relocs) << c.name;
            EXPECT_EQ(table, 10u) << c.name;
        } else {
            ASSERT_TRUE(result.ok()) << c.name << ": " << result.error().text;
            EXPECT_EQ(blob, c.want_blob) << c.name;
            EXPECT_EQ(r, c.want_relocs) << c.name;
            EXPECT_EQ(table, c.want_table) << c.name;
        }
    }

    // A list that fails part-way leaves everything as it was.
    const Correction two[] = {{4, aa, bbbb}, {0, bb, aa}};
    Bytes blob = base;
    std::uint32_t table = 10;
    std::set<std::uint32_t> r = relocs;
    // The first correction fits and would grow the blob. The second expects BB BB at 0, where a
    // pointer word stands, so the growth already worked out must not reach the caller's data.
    EXPECT_EQ(apply_corrections(blob, table, r, two).error().text,
              "script correction at 0x0 does not match the imported data");
    EXPECT_EQ(blob, base);
    EXPECT_EQ(r, relocs);
}

}  // namespace
}  // namespace orv_core::script
