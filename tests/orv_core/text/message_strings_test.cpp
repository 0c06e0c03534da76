/*
 * Tests the tables of in-game messages: reading them, finding a string by its 16-bit id, turning
 * its bytes into plain UTF-8 text and encoding tables again. A payload is a plain run of tables up
 * to its end, with no count in front. Messages::from_bytes checks the whole run first, and get
 * then returns views into the payload, which must stay alive as long as they are used. Control
 * codes remain in the stored strings, and plain removes or translates them.
 */
#include "orv_core/text/message_strings.hpp"

#include "orv_core/base/format.hpp"
#include "support/bytes/byte_builder.hpp"
#include "support/text/text_tables.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orv_core::message_strings {
namespace {

using orv_test::ByteBuilder;
using orv_test::Bytes;
using orv_test::bytes_of;

// A table of `count` strings "s0", "s1", ...
ByteBuilder& table(ByteBuilder& b, std::uint8_t id, std::uint16_t count) {
    // A table starts with three bytes, its id and a 16-bit count. Taking the builder by reference
    // lets a caller append several tables to one payload.
    b.u8(id).u16(count);
    for (std::uint16_t i = 0; i < count; ++i) b.cstring(orv_core::format("s{}", i));
    return b;
}
Bytes one_table(std::uint8_t id, std::uint16_t count) {
    ByteBuilder b;
    return table(b, id, count).take();
}

// The marker keeps an absent string apart from an empty one, which the lookups below must tell
// apart.
std::string text_of(const std::optional<View>& v) { return v ? std::string(v->begin(), v->end()) : "<none>"; }

TEST(MessageTables, ReaderRefusals) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* want;
    };
    // Ids go up to 63 and counts from 1 to 512, the ranges that the 6 table bits and 9 string bits
    // of a message id can address. As nothing announces the number of tables, a stray byte at the
    // end is taken for the start of another header.
    const Case kCases[] = {
        {"empty", {}, "no message tables"},
        {"two header bytes", {0x00, 0x01}, "message table header cut short"},
        {"a stray byte after a table", ByteBuilder().raw(one_table(1, 1)).u8(2).take(), "message table header cut short"},
        {"table 64", one_table(64, 3), "bad message table 0x40 of 3"},
        {"count 0", ByteBuilder().u8(3).u16(0).take(), "bad message table 0x3 of 0"},
        {"513 strings", one_table(5, 513), "bad message table 0x5 of 513"},
        {"no string bytes", ByteBuilder().u8(0).u16(1).take(), "unterminated message string"},
        {"string without its zero", ByteBuilder().u8(0).u16(2).cstring("a").text("b").take(), "unterminated message string"},
        {"repeated table", ByteBuilder().raw(one_table(9, 1)).raw(one_table(9, 2)).take(), "message table 0x9 repeated"},
    };
    for (const auto& c : kCases) {
        auto r = Messages::from_bytes(c.bytes);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().text, c.want) << c.name;
    }
}

TEST(MessageTables, LookupByMessageId) {
    ByteBuilder b;
    table(b, 0, 2);
    table(b, 12, 3);
    table(b, 18, 3);
    // 512 strings fill the table, so that the highest id, 0xFFFF, finds a string.
    table(b, 63, 512);
    b.u8(1).u16(1).u8(0);  // table 1: one empty string
    const Bytes payload = b.take();
    auto m = Messages::from_bytes(payload);
    ASSERT_TRUE(m.ok()) << m.error().text;
    EXPECT_EQ(m->tables().size(), 5u);

    struct Case {
        std::uint16_t id;
        const char* want;
    };
    // Bit 15 must be set; bits 9 to 14 give the table and bits 0 to 8 the string. For 0x9801,
    // 0x1801 is 12 x 512 + 1: table 12, string 1. 0xA401 names table 18 in the same way, but is
    // looked up in table 12.
    const Case kCases[] = {
        {0x8000, "s0"},        // table 0, string 0
        {0x8001, "s1"},
        {0x8002, "<none>"},    // past the count
        {0x7FFF, "<none>"},    // bit 15 clear, though table 63 has 512 strings
        {0x0000, "<none>"},
        {0xFFFF, "s511"},      // table 63, string 511
        {0x9801, "s1"},        // table 12
        {0xA401, "s1"},        // table 18 reads table 12
        {0xA402, "s2"},
        {0xA403, "<none>"},
        {0x8200, ""},          // table 1's empty string
        {0x8400, "<none>"},    // table 2 is missing
    };
    for (const auto& c : kCases) EXPECT_EQ(text_of(m->get(c.id)), c.want) << std::hex << c.id;
    EXPECT_EQ(m->text(0x8200), std::optional<std::string>(""));
    EXPECT_EQ(m->text(0x8400), std::nullopt);

    // The views point into the payload: nothing is copied.
    EXPECT_EQ(m->get(0x8000)->data(), payload.data() + 3);

    // Table 18 is never reached without table 12.
    const Bytes only18 = orv_test::text::message_tables({{18, {"a", "b"}}});
    auto m18 = Messages::from_bytes(only18);
    ASSERT_TRUE(m18.ok());
    // The payload does have a table 18 with a string 1, yet the lookup goes to table 12 and finds
    // nothing.
    EXPECT_EQ(m18->get(0xA401), std::nullopt);
}

TEST(MessageTables, PlainText) {
    struct Case {
        Bytes bytes;
        const char* want;
    };
    // 0x0D becomes a newline, while 0x0A is dropped. 0x01 and 0xFD take one following byte with
    // them and 0xFE takes two. 0xFF becomes an ellipsis and swallows the digits after it, two in
    // one row and one in the other. Bytes from 0x80 up to 0xFC are code points of the same number,
    // so 0xE9 becomes the two UTF-8 bytes C3 A9.
    const Case kCases[] = {
        {{}, ""},
        {{0x41, 0x0D, 0x42}, "A\nB"},
        {{0xFF, 0x30, 0x37, 0x78}, "\xE2\x80\xA6x"},
        {{0xFF, 0x35, 0x78}, "\xE2\x80\xA6x"},
        {{0x01, 0x41, 0x78}, "x"},
        {{0xE9}, "\xC3\xA9"},
        {{0x80, 0xFC, 0x7F}, "\xC2\x80\xC3\xBC\x7F"},
        {{0x41, 0x02, 0x1F, 0x0A, 0x42}, "AB"},              // other control bytes dropped
        {{0xFD, 0x41, 0x78}, "x"},
        {{0xFE, 0x41, 0x42, 0x78}, "x"},
        {{0x61, 0xFE, 0x41}, "a"},                           // operands run past the end
        {{0x61, 0x01}, "a"},
        {{0x61, 0xFF}, "a\xE2\x80\xA6"},                     // the ellipsis still comes
        {{0x61, 0xFF, 0x30}, "a\xE2\x80\xA6"},
    };
    for (const auto& c : kCases) EXPECT_EQ(plain(c.bytes), c.want);
}

TEST(MessageTables, EncoderAndRoundTrip) {
    const std::vector<Table> tables = {{5, {bytes_of("ab"), {}}}, {0, {bytes_of("x")}}, {63, {bytes_of("\xFF\x30\x31")}}};
    auto bytes = encode(tables);
    ASSERT_TRUE(bytes.ok());
    // Tables are written in the order given, not sorted by id, and control bytes go in unchanged.
    EXPECT_EQ(*bytes, ByteBuilder().u8(5).u16(2).cstring("ab").u8(0).u8(0).u16(1).cstring("x").u8(63).u16(1).cstring("\xFF\x30\x31").take());
    auto m = Messages::from_bytes(*bytes);
    ASSERT_TRUE(m.ok());
    // 0x8A00 is table 5, string 0, since 0x0A00 is 5 x 512; 0xFE00 is table 63, string 0.
    EXPECT_EQ(text_of(m->get(0x8A00)), "ab");
    EXPECT_EQ(text_of(m->get(0xFE00)), "\xFF\x30\x31");

    const std::vector<Table> with_nul = {{1, {bytes_of("ok"), Bytes{'a', 0, 'b'}}}};
    EXPECT_EQ(encode(with_nul).error().text, "message string holds a NUL");
    EXPECT_EQ(encode(std::vector<Table>{{64, {bytes_of("a")}}}).error().text, "bad message table 0x40");
    EXPECT_EQ(encode(std::vector<Table>{{2, {}}}).error().text, "bad message table 0x2");
    // Empty strings are allowed, so here it is the count of 513 that is refused.
    EXPECT_EQ(encode(std::vector<Table>{{2, std::vector<Bytes>(513)}}).error().text, "bad message table 0x2");
    EXPECT_TRUE(encode(std::vector<Table>{{2, std::vector<Bytes>(512)}}).ok());
    // No tables give no bytes, which the reader refuses as "no message tables".
    EXPECT_EQ(*encode(std::vector<Table>{}), Bytes{});
    // Repeated ids are the reader's to refuse.
    EXPECT_TRUE(encode(std::vector<Table>{{1, {{}}}, {1, {{}}}}).ok());
}

}  // namespace
}  // namespace orv_core::message_strings
