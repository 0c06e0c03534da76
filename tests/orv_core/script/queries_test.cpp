/*
 * Checks that a list of script queries survives encoding and decoding, that malformed payloads are
 * refused with a specific message, and that names are looked up without regard to ASCII case. The
 * payload is a 16-bit count followed, for each query, by a 32-bit id and a zero-terminated name,
 * with nothing allowed after the last one.
 */
#include "orv_core/script/queries.hpp"

#include "support/bytes/byte_builder.hpp"
#include "support/text/text_tables.hpp"

#include <gtest/gtest.h>

namespace orv_core::script {
namespace {

using orv_test::ByteBuilder;
using orv_test::Bytes;

TEST(ScriptQueries, DecodeRefusals) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* want;
    };
    // Where the bytes run out decides the message. A missing count or incomplete id is "cut
    // short", while a complete id without a terminated name is "unterminated", even if no name
    // byte follows.
    const Case kCases[] = {
        {"empty", {}, "script queries cut short"},
        {"one byte", {0x00}, "script queries cut short"},
        {"count without a query", {0x01, 0x00}, "script queries cut short"},
        {"id cut short", ByteBuilder().u16(1).raw({1, 2, 3}).take(), "script queries cut short"},
        {"id ends the payload", ByteBuilder().u16(1).u32(5).take(), "unterminated script query"},
        {"name without its zero", ByteBuilder().u16(1).u32(5).text("ab").take(), "unterminated script query"},
        {"a byte after the count 0", {0x00, 0x00, 0x00}, "trailing bytes after the script queries"},
        {"a byte after the last name", ByteBuilder().u16(1).u32(5).cstring("ab").u8(0).take(),
         "trailing bytes after the script queries"},
        {"second query missing", ByteBuilder().u16(2).u32(5).cstring("ab").take(), "script queries cut short"},
    };
    for (const auto& c : kCases) {
        auto r = decode_queries(c.bytes);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().text, c.want) << c.name;
    }
    // A count of 0 is a complete payload, so it gives an empty list and no error.
    auto none = decode_queries(Bytes{0x00, 0x00});
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty());
}

TEST(ScriptQueries, RoundTripAndNames) {
    // Covers the largest 32-bit id, an empty name, and two names differing only in case, which
    // must stay separate and in order.
    const std::vector<Query> queries = {{7, "Cargo"}, {0xFFFFFFFF, ""}, {9, "cargo"}};
    auto bytes = encode_queries(queries);
    ASSERT_TRUE(bytes.ok());
    // Comparing the exact bytes catches an encoder and decoder that agree with each other on a
    // wrong layout.
    EXPECT_EQ(*bytes, ByteBuilder().u16(3).u32(7).cstring("Cargo").u32(0xFFFFFFFF).cstring("").u32(9).cstring("cargo").take());
    auto back = decode_queries(*bytes);
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_EQ(*back, queries);

    // Bytes that are not UTF-8 read as the replacement character.
    auto latin = decode_queries(ByteBuilder().u16(1).u32(1).raw({'A', 0xE9, 'B', 0}).take());
    ASSERT_TRUE(latin.ok());
    // The literal is split because a hex escape takes in every hex digit after it, and B is one.
    EXPECT_EQ((*latin)[0].name, "A\xEF\xBF\xBD" "B");

    // The explicit length 3 keeps the inner zero in the string. Written out, that zero would end
    // the name after "a", so encoding refuses it.
    EXPECT_EQ(encode_queries(std::vector<Query>{{1, std::string("a\0b", 3)}}).error().text, "script query 0 holds a NUL");
}

TEST(ScriptQueries, IdByNameIgnoringAsciiCase) {
    auto table = decode_queries(orv_test::text::query_table({{7, "Cargo"}, {9, "CARGO"}, {3, "caf\xC3\xA9"}}));
    ASSERT_TRUE(table.ok());
    const std::vector<Query>& queries = *table;
    struct Case {
        const char* name;
        std::optional<std::uint32_t> want;
    };
    // The accented letter ends in byte A9 in lower case and 89 in upper case; these are not ASCII
    // and so do not match. A prefix such as "carg" is not enough.
    const Case kCases[] = {
        {"cargo", 7},          // the first of two equal names
        {"cArGo", 7},
        {"CAF\xC3\xA9", 3},    // ASCII letters folded, the rest compared as it stands
        {"CAF\xC3\x89", std::nullopt},
        {"carg", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : kCases) EXPECT_EQ(query_id(queries, c.name), c.want) << c.name;
}

}  // namespace
}  // namespace orv_core::script
