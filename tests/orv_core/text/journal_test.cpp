/*
 * Exercises two binary formats in both directions: the journal's table of articles and the list of
 * journal stories. Payloads built byte by byte go to the readers, whose exact error texts are
 * compared, and the encoders' output is compared with hand-built bytes before being read back.
 * Packed article text has its own decoder, checked on single groups and against the test builder's
 * packer. Journal hands out views into the payload, so the bytes must outlive it.
 */
#include "orv_core/text/journal.hpp"

#include "orv_core/base/format.hpp"
#include "support/bytes/byte_builder.hpp"
#include "support/text/journal_builder.hpp"
#include "support/text/text_tables.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orv_core::journal {
namespace {

using orv_test::ByteBuilder;
using orv_test::Bytes;
using orv_test::bytes_of;

// Copies a view into an owned string, so that gtest can compare and print it.
std::string str(View v) { return std::string(v.begin(), v.end()); }

// A journal table of `count` articles "a0", "a1", ...
Bytes articles(std::uint16_t count) {
    ByteBuilder b;
    // The 16-bit count comes first, low byte first, followed by the articles, each ended by a zero
    // byte.
    b.u16(count);
    for (std::uint16_t i = 0; i < count; ++i) b.cstring(orv_core::format("a{}", i));
    return b.take();
}

TEST(Journal, ReaderRefusalsAndCounts) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* want;
    };
    // The 4097 case carries all its articles, so only the limit on the count can refuse it. An
    // article error names the zero-based index: with three announced, the one without its zero
    // byte is article 2.
    const Case kCases[] = {
        {"empty", {}, "journal count cut short"},
        {"one byte", {0x01}, "journal count cut short"},
        {"count 0", {0x00, 0x00}, "bad journal article count 0"},
        {"count 4097", articles(4097), "bad journal article count 4097"},
        {"no article bytes", {0x01, 0x00}, "journal article 0 unterminated"},
        {"last article unterminated", ByteBuilder().u16(3).cstring("a").cstring("b").text("c").take(),
         "journal article 2 unterminated"},
        {"trailing byte", ByteBuilder().u16(1).cstring("a").u8(0).take(), "trailing bytes after the journal"},
    };
    for (const auto& c : kCases) {
        auto r = Journal::from_bytes(c.bytes);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().text, c.want) << c.name;
    }
    const Bytes payload = articles(4096);  // the journal borrows it
    auto most = Journal::from_bytes(payload);
    ASSERT_TRUE(most.ok());
    EXPECT_EQ(most->size(), 4096u);
    // 4096 is the largest accepted count, so the last valid index is 4095; asking for 4096 gives
    // no article instead of an error.
    EXPECT_EQ(str(most->article(4095)->head), "a4095");
    EXPECT_EQ(most->article(4096), std::nullopt);
}

TEST(Journal, ArticleParts) {
    struct Case {
        const char* text;
        const char* head;
        const char* middle;
        const char* rest;
    };
    // The first two newlines separate head, middle and rest, and belong to none of them. Later
    // ones stay in the rest: of "\n\n\n" two are used up and one remains. A part that is not there
    // is empty.
    const Case kCases[] = {
        {"", "", "", ""},
        {"A", "A", "", ""},
        {"A\n", "A", "", ""},
        {"A\nB", "A", "B", ""},
        {"A\nB\n", "A", "B", ""},
        {"A\nB\nC\nD", "A", "B", "C\nD"},
        {"\n\n\n", "", "", "\n"},
    };
    for (const auto& c : kCases) {
        const Bytes payload = orv_test::text::journal_table({c.text});
        auto j = Journal::from_bytes(payload);
        ASSERT_TRUE(j.ok()) << c.text;
        auto a = j->article(0);
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(str(a->head), c.head) << c.text;
        EXPECT_EQ(str(a->middle), c.middle) << c.text;
        EXPECT_EQ(str(a->rest), c.rest) << c.text;
    }
}

TEST(Journal, DecodeStoredArticles) {
    struct Case {
        Bytes stored;
        Bytes want;
    };
    // Four stored bytes form one 32-bit group, high byte first: four top bits, then four 7-bit
    // values. 0x0830A1C4 has top bits 0 and the values 0x41, 0x42, 0x43 and 0x44. The top bits
    // supply bit 7 of the characters, so 0xF0000000 gives four times 0x80. A zero character ends
    // the text, even in the middle of a group.
    const Case kCases[] = {
        {{0x08, 0x30, 0xA1, 0xC4}, {0x41, 0x42, 0x43, 0x44}},
        {{0xF0, 0x00, 0x00, 0x00}, {0x80, 0x80, 0x80, 0x80}},
        {{0x08, 0x30, 0xA1, 0xC4, 0x12, 0x34}, {0x41, 0x42, 0x43, 0x44}},  // the short group is dropped
        {{0x00, 0x00, 0x00, 0x41}, {}},                                      // the first byte is 0
        {{0x08, 0x30, 0x80, 0x00, 0xFF, 0xFF}, {0x41, 0x42}},                // ends at its first zero
        {{0x08, 0x30, 0xA1}, {}},
        {{}, {}},
    };
    for (const auto& c : kCases) EXPECT_EQ(decode(c.stored), c.want);

    // The test builder packs the way the DOS game does.
    const Bytes text = bytes_of("Caf\xE9 news\x0A\xFF!");
    // The text is twelve bytes, three full groups, and mixes characters with and without bit 7. A
    // high bit given to the wrong character would show up here.
    EXPECT_EQ(decode(orv_test::text::pack_article(text)), text);
}

TEST(Journal, Encoder) {
    const std::vector<Bytes> list = {bytes_of("one\ntwo"), {}};
    auto bytes = encode(list);
    ASSERT_TRUE(bytes.ok());
    // The encoder stores article bytes as they are, without the packing that decode undoes. An
    // empty article is just its zero byte.
    EXPECT_EQ(*bytes, ByteBuilder().u16(2).cstring("one\ntwo").u8(0).take());
    auto j = Journal::from_bytes(*bytes);
    ASSERT_TRUE(j.ok());
    EXPECT_EQ(j->size(), 2u);

    // A zero byte inside an article would end it early for the reader, so the encoder refuses it
    // and names the article's index.
    EXPECT_EQ(encode(std::vector<Bytes>{bytes_of("a"), Bytes{'b', 0}}).error().text, "journal article 1 holds a NUL");
    EXPECT_EQ(encode(std::vector<Bytes>(65536)).error().text, "too many journal articles");
    // The encoder's limit is what the 16-bit count can hold, 65535, and not the reader's 4096. It
    // also writes a count of 0, which Journal::from_bytes refuses.
    EXPECT_TRUE(encode(std::vector<Bytes>(65535)).ok());
    EXPECT_EQ(*encode(std::vector<Bytes>{}), (Bytes{0, 0}));
}

TEST(JournalStories, ReaderRefusals) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* want;
    };
    // A story starts with a type byte and two 16-bit values, and this header is read before the
    // type is judged: type 2 with a full header is a bad type, without it the data is cut short. A
    // grid row takes five 32-bit values and a pair two.
    const Case kCases[] = {
        {"empty", {}, "journal stories cut short"},
        {"one byte", {0x01}, "journal stories cut short"},
        {"trailing byte after count 0", {0x00, 0x00, 0x00}, "trailing bytes after the journal stories"},
        {"header cut short", ByteBuilder().u16(1).u8(1).u16(2).u8(0).take(), "journal stories cut short"},
        {"tag 2 with its header", ByteBuilder().u16(1).u8(2).u16(0).u16(0).u8(1).u16(0).u16(0).i32(0).i32(0).take(),
         "bad journal story type 2"},
        {"tag 2 without its header", ByteBuilder().u16(1).u8(2).u16(0).take(), "journal stories cut short"},
        {"grid row count cut short", ByteBuilder().u16(1).u8(0).u16(0).u16(0).u8(1).take(), "journal stories cut short"},
        {"grid row cut short", ByteBuilder().u16(1).u8(0).u16(0).u16(0).u16(1).i32(1).i32(2).take(),
         "journal stories cut short"},
        {"pair cut short", ByteBuilder().u16(1).u8(1).u16(0).u16(0).i32(1).take(), "journal stories cut short"},
        {"second story missing", ByteBuilder().u16(2).u8(1).u16(0).u16(0).i32(1).i32(2).take(),
         "journal stories cut short"},
        {"trailing byte after a story", ByteBuilder().u16(1).u8(1).u16(0).u16(0).i32(1).i32(2).u8(0).take(),
         "trailing bytes after the journal stories"},
    };
    for (const auto& c : kCases) {
        auto r = decode_stories(c.bytes);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().text, c.want) << c.name;
    }
    // Unlike the article table, a story list may be empty.
    auto none = decode_stories(Bytes{0, 0});
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty());
}

TEST(JournalStories, LayoutAndRoundTrip) {
    // The values reach the edges of their fields: 0x8001 and 0xFFFF must stay unsigned in 16 bits,
    // while -1 and 0x80000000 must keep their sign in 32.
    const std::vector<Story> stories = {
        {7, 0x8001, Grid{}},
        {0xFFFF, 2, Grid{{{1, -1, 3, 4, 670}, {-1, -1, -1, -1, -1}}}},
        {3, 0, Pair{12, 4}},
        {0, 0, Pair{-1, static_cast<std::int32_t>(0x80000000u)}},
    };
    auto bytes = encode_stories(stories);
    ASSERT_TRUE(bytes.ok());
    // Type 0 is a grid, with a 16-bit row count before its rows; type 1 is a pair. The grid with
    // two rows takes 7 + 2 x 20 = 47 bytes.
    const Bytes want = ByteBuilder()
                           .u16(4)
                           .u8(0).u16(7).u16(0x8001).u16(0)                  // a grid without rows: 7 bytes
                           .u8(0).u16(0xFFFF).u16(2).u16(2)
                           .i32(1).i32(-1).i32(3).i32(4).i32(670).i32(-1).i32(-1).i32(-1).i32(-1).i32(-1)
                           .u8(1).u16(3).u16(0).i32(12).i32(4)               // a pair: 13 bytes
                           .u8(1).u16(0).u16(0).i32(-1).u32(0x80000000u)
                           .take();
    EXPECT_EQ(*bytes, want);
    auto back = decode_stories(*bytes);
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_EQ(*back, stories);

    EXPECT_EQ(encode_stories(std::vector<Story>(65536, Story{0, 0, Pair{}})).error().text, "too many journal stories");
    // 65536 rows are one more than the 16-bit row count can hold. The bad grid is the second
    // story, so the error names index 1.
    Grid huge;
    huge.rows.resize(65536);
    EXPECT_EQ(encode_stories(std::vector<Story>{Story{}, Story{0, 0, huge}}).error().text,
              "journal story 1 has too many rows");
}

}  // namespace
}  // namespace orv_core::journal
