/*
 * Checks how a mission script image is parsed, encoded and read back. Bytes, built from a whole
 * script or word by word, go through Image::from_bytes, which refuses a bad header, a bad
 * relocated word or a mission without a record. Faults deeper in the records pass loading and come
 * out only when the accessor that meets them is called. A pointer is a tagged word: 0x40000000
 * marks a blob offset, 0x80000000 a static word, and a plain zero is Null. Refusals are compared
 * by exact text, so a changed message or hex offset fails here.
 */
#include "orv_core/script/image.hpp"

#include "orv_core/base/format.hpp"

#include "support/bytes/byte_builder.hpp"
#include "support/script/script_builder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv_core::script {
namespace {

using orv_test::ByteBuilder;
using orv_test::Bytes;
using orv_test::script::Code;
using orv_test::script::ScriptBlob;

// A one-mission script whose state 0 enters code ending at once.
orv_test::script::BuiltScript small_script() {
    // The counts 2, 1 and 3 differ, so an accessor that reads a neighbouring word of the record
    // fails the field checks further down.
    orv_test::script::Mission m;
    m.param_count = 2;
    m.exit_state = 1;
    m.local_count = 3;
    m.static_base = 0;
    m.params = Code().op(6).word(1).op(6).word(2);
    // The two states cover both forms: state 0 has entry code and no conditions, state 1 has no
    // entry code and one condition.
    m.states = {{Code().end(), {}}, {std::nullopt, {Code().constant(1).end()}}};
    return orv_test::script::build_script({m}, 4);
}

// Acceptance becomes the text "ok", so a table can list accepted and refused images in the same
// column.
std::string error_of(const Bytes& bytes) {
    auto r = Image::from_bytes(bytes);
    return r ? std::string("ok") : r.error().text;
}

TEST(ScriptImage, EncodeAndParseGiveBackTheSameImage) {
    auto built = small_script();
    auto image = Image::from_bytes(built.image());
    ASSERT_TRUE(image.ok()) << image.error().text;
    // Loading leaves the tagged words as stored; encoding the loaded blob could not give back the
    // same bytes otherwise.
    EXPECT_EQ(image->blob(), built.blob.blob);
    EXPECT_EQ(image->relocations(), built.blob.relocations);
    EXPECT_EQ(image->mission_table(), built.layout.mission_table);
    EXPECT_EQ(image->mission_count(), 1u);
    EXPECT_EQ(image->static_words(), 4u);
    EXPECT_EQ(Image::encode(image->blob(), image->mission_table(), 1, 4, image->relocations()), built.image());

    // The stored layout, byte for byte, for a tiny image.
    ScriptBlob b;
    // One relocated word serves as the whole blob: the mission table at 0, whose entry points at
    // offset 0 itself. After the magic come table offset 0, one mission, no static words, one
    // relocation (at 0), blob length 4 and the tagged word.
    b.blob_pointer(0);
    EXPECT_EQ(b.image(0, 1, 0),
              ByteBuilder().text("ORSC").u32(0).u32(1).u32(0).u32(1).u32(0).u32(4).u32(0x40000000).take());
}

TEST(ScriptImage, HeaderAndLengthRefusals) {
    // Header fields: mission-table offset 0, then the three counts.
    auto header = [](std::uint32_t missions, std::uint32_t statics, std::uint32_t relocations) {
        // Ends after the fixed 20 bytes (magic and four words). Each case appends the relocations,
        // the blob length and the blob itself, or leaves some out to cut the image short there.
        return ByteBuilder().text("ORSC").u32(0).u32(missions).u32(statics).u32(relocations);
    };
    struct Case {
        const char* name;
        Bytes bytes;
        const char* want;
    };
    // The order of the checks decides which message wins. With 19 bytes the mission count is
    // already readable as zero, yet the image is reported as cut short. With 65,537 relocations
    // none follow, yet the count is refused before the missing data is noticed.
    const Case kCases[] = {
        {"empty", {}, "not a mission script image"},
        {"three bytes", ByteBuilder().text("ORS").take(), "not a mission script image"},
        {"wrong magic", ByteBuilder().text("ORSD").zeros(40).take(), "not a mission script image"},
        {"19 bytes", ByteBuilder().text("ORSC").zeros(15).take(), "mission scripts cut short"},
        {"20 bytes, no blob length", header(1, 0, 0).take(), "mission scripts cut short"},
        {"static words 1,025", header(1, 1025, 0).u32(0).take(), "bad mission script header"},
        {"no missions", header(0, 0, 0).u32(0).take(), "bad mission script header"},
        {"1,025 missions", header(1025, 0, 0).u32(0).take(), "bad mission script header"},
        {"65,537 relocations", header(1, 0, 65537).take(), "bad mission script header"},
        {"relocations cut short", header(1, 0, 2).u32(0).take(), "mission scripts cut short"},
        {"blob length missing", header(1, 0, 1).u32(0).take(), "mission scripts cut short"},
        {"blob cut short", header(1, 0, 0).u32(8).zeros(7).take(), "mission script blob cut short"},
        {"trailing byte", header(1, 0, 0).u32(4).zeros(5).take(), "trailing bytes after the mission scripts"},
    };
    for (const auto& c : kCases) EXPECT_EQ(error_of(c.bytes), c.want) << c.name;
}

TEST(ScriptImage, LargestHeaderCountsAreAccepted) {
    // 65,536 relocations, all on zero words but the mission table's one entry at 0.
    ScriptBlob b;
    b.blob_pointer(4);
    // Starts at 1 because the table entry is already the first relocation: 1 + 65,535 makes
    // 65,536, one below the refused count. The 1,024 static words sit at their limit too.
    for (int i = 1; i < 65536; ++i) b.null_pointer();
    auto image = Image::from_bytes(b.image(0, 1, 1024));
    ASSERT_TRUE(image.ok()) << image.error().text;
    EXPECT_EQ(image->relocations().size(), 65536u);
}

TEST(ScriptImage, PointerChecksAfterLoading) {
    // Each case: the blob starts with the mission table's entry (Blob 4), then the word
    // under test at offset 4 (relocated unless said otherwise).
    struct Case {
        const char* name;
        std::uint32_t word;
        std::uint32_t static_words;
        const char* want;
    };
    // The static bit is tested first: 0xC0000000 has both bits, so what remains, 0x40000000, is
    // taken as a static position and refused against one static word. The blob is 8 bytes long, so
    // target 8 is already outside; an offset must be below the length.
    const Case kCases[] = {
        {"zero word", 0, 0, "ok"},
        {"blob 0", 0x40000000, 0, "ok"},
        {"static 0 with one static word", 0x80000000, 1, "ok"},
        {"static 0 without static words", 0x80000000, 0, "pointer at 0x4 leaves the static words"},
        {"blob target at the length", 0x40000008, 0, "pointer at 0x4 leaves the region"},
        {"neither bit", 0x12345678, 0, "bad pointer at 0x4"},
        {"both bits, static 0x40000000", 0xC0000000, 1, "pointer at 0x4 leaves the static words"},
    };
    for (const auto& c : kCases) {
        ScriptBlob b;
        b.blob_pointer(4);
        // The relocation has to be recorded before the word is appended, while here() is still 4;
        // afterwards it would name the end of the blob.
        b.relocations.insert(b.here());
        b.word(c.word);
        EXPECT_EQ(error_of(b.image(0, 1, c.static_words)), c.want) << c.name;
    }

    ScriptBlob outside;
    outside.blob_pointer(0);
    outside.relocations.insert(2);  // straddles the blob's end
    EXPECT_EQ(error_of(outside.image(0, 1, 0)), "pointer at 0x2 outside the region");

    // A relocated zero is a valid Null pointer, so this image passes the pointer checks and is
    // refused only because a mission table entry must be a blob pointer.
    ScriptBlob null_mission;
    null_mission.null_pointer();
    EXPECT_EQ(error_of(null_mission.image(0, 1, 0)), "mission 0 has no struct");

    ScriptBlob past_table;  // the second mission's entry lies past the blob
    past_table.blob_pointer(0);
    EXPECT_EQ(error_of(past_table.image(0, 2, 0)), "mission 1 has no struct");

    // One static word is declared so that the pointer itself is in range; the refusal then comes
    // from the mission table check.
    ScriptBlob static_mission;
    static_mission.static_pointer(0);
    EXPECT_EQ(error_of(static_mission.image(0, 1, 1)), "mission 0 has no struct");
}

TEST(ScriptImage, PointerReads) {
    ScriptBlob b;
    b.blob_pointer(0);          // 0: the mission table
    b.word(0);                  // 4: zero, not relocated
    b.word(7);                  // 8: not relocated
    b.blob_pointer(0);          // 12: Blob 0
    b.static_pointer(0);        // 16: Static 0
    auto image = Image::from_bytes(b.image(0, 1, 1));
    ASSERT_TRUE(image.ok()) << image.error().text;

    // An unrelocated zero still reads as Null, while the unrelocated 7 at offset 8 is an error.
    EXPECT_EQ(*image->pointer(4), Pointer::null());
    EXPECT_EQ(*image->pointer(12), Pointer::blob(0));
    EXPECT_EQ(*image->pointer(16), Pointer::static_word(0));
    EXPECT_EQ(image->pointer(8).error().text, "no pointer at 0x8");
    // The bounds check comes before the relocation lookup: offset 17 is not relocated either, but
    // a four-byte read there would end at 21 in a 20-byte blob.
    EXPECT_EQ(image->pointer(17).error().text, "script read past the region at 0x11");
    EXPECT_EQ(*image->raw(8), 7u);
    // Raw and signed reads return the stored word with its tag bit, not a decoded pointer.
    EXPECT_EQ(*image->dword(16), static_cast<std::int32_t>(0x80000000u));
    EXPECT_EQ(image->raw(18).error().text, "script read past the region at 0x12");
    EXPECT_EQ(image->byte(20).error().text, "script read past the region at 0x14");

    EXPECT_EQ(debug_text(Pointer::null()), "Null");
    EXPECT_EQ(debug_text(Pointer::blob(12)), "Blob(12)");
    EXPECT_EQ(debug_text(Pointer::static_word(3)), "Static(3)");
}

TEST(ScriptImage, MissionsStatesAndConditions) {
    auto built = small_script();
    auto image = Image::from_bytes(built.image());
    ASSERT_TRUE(image.ok()) << image.error().text;
    const auto& l = built.layout;

    auto m = image->mission_struct(0);
    ASSERT_TRUE(m.ok()) << m.error().text;
    EXPECT_EQ(m->offset, l.missions[0]);
    // Holds because the builder places the parameter code at the very start of the blob.
    EXPECT_EQ(m->params, Pointer::blob(0));
    EXPECT_EQ(m->param_count, 2);
    EXPECT_EQ(m->exit_state, 1);
    EXPECT_EQ(m->local_count, 3);
    EXPECT_EQ(m->static_base, Pointer::static_word(0));
    EXPECT_EQ(m->word24, 0);
    EXPECT_EQ(image->mission(1).error().text, "no mission 1");
    EXPECT_EQ(image->mission_struct(1).error().text, "no mission 1");

    EXPECT_EQ(*image->state(*m, 0), l.states[0][0]);
    EXPECT_EQ(*image->state(*m, 1), l.states[0][1]);
    EXPECT_EQ(image->state(*m, -1).error().text, "bad state -1");
    EXPECT_EQ(*image->entry(l.states[0][0]), l.entries[0][0]);
    // Missing entry code is a successful read that yields no offset, not an error.
    EXPECT_EQ(*image->entry(l.states[0][1]), std::nullopt);
    EXPECT_EQ(*image->conditions(l.states[0][1]), 1u);
    EXPECT_EQ(*image->condition(l.states[0][1], 0), l.conditions[0][1][0]);

    // The word after state 1's pointer is the mission table's first entry: a Blob pointer
    // to the record, which `state` takes; one further lies past the blob.
    EXPECT_TRUE(image->state(*m, 2).ok());
    // The record holds 28 bytes and the four-byte state pointers follow it, so state 3 is read at
    // 28 + 3 * 4 past the record's start. No state count bounds the index; only the end of the
    // blob stops it.
    EXPECT_EQ(image->state(*m, 3).error().text,
              orv_core::format("script read past the region at {:#x}", l.missions[0] + 28 + 12));
}

TEST(ScriptImage, RecordFaults) {
    // Every relocated word here is valid by itself, so the image loads. The record starts at 4,
    // which puts its state pointers at 4 + 28 = 32.
    ScriptBlob b;
    b.blob_pointer(4);      // 0: mission table
    b.null_pointer();       // 4: mission record: params
    b.word(0).word(0).word(0xFFFFFFFF).word(0);
    b.null_pointer();       // 24: static base
    b.word(0);
    b.null_pointer();       // 32: state 0: Null
    b.static_pointer(0);    // 36: state 1: Static 0
    b.blob_pointer(48);     // 40: state 2: record at 48
    b.word(0);
    b.static_pointer(0);    // 48: state record: entry Static 0
    b.word(static_cast<std::uint32_t>(-2));  // conditions -2
    b.null_pointer();       // 56: condition 0 pointer Null
    auto image = Image::from_bytes(b.image(0, 1, 1));
    ASSERT_TRUE(image.ok()) << image.error().text;
    auto m = image->mission_struct(0);
    ASSERT_TRUE(m.ok()) << m.error().text;

    EXPECT_EQ(image->state(*m, 0).error().text, "expected a script pointer at 0x20, found Null");
    EXPECT_EQ(image->state(*m, 1).error().text, "expected a script pointer at 0x24, found Static(0)");
    EXPECT_EQ(*image->state(*m, 2), 48u);
    EXPECT_EQ(image->entry(48).error().text, "state 0x30 entry is Static(0)");
    EXPECT_EQ(image->conditions(48).error().text, "state 0x30 has -2 conditions");
    // Condition pointers start 8 bytes into the state record, after the entry and the count: 48 +
    // 8 = 56, or 0x38. The count of -2 does not stop this read, so checking the index against
    // conditions() is left to the caller.
    EXPECT_EQ(image->condition(48, 0).error().text, "expected a script pointer at 0x38, found Null");
}

}  // namespace
}  // namespace orv_core::script
