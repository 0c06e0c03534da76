#include "orv_core/world/names.hpp"

#include "support/world/names_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orv_core::names {
namespace {

using orv_test::world::kInsertMark;
using orv_test::world::NamesText;

std::string mark(std::string_view before, std::string_view after) {
    return std::string(before) + std::string(kInsertMark) + std::string(after);
}

// Strings "s0" .. "s509", with two patterns for kind 6 (strings 300 and 301), two for
// kind 16 (302 and 303) and a prefix holding "[" (string 394).
NamesText sample_text() {
    NamesText t;
    t.strings[300] = mark("The ", " Company");
    t.strings[301] = mark("", " & Sons");
    t.strings[302] = mark("", "ville");
    t.strings[303] = mark("New ", "");
    t.strings[394] = "Ab[xy]c";
    t.header[6] = 300;
    t.header[18] = 2;
    t.header[16] = 302;
    t.header[28] = 2;
    t.rest = "Sol";
    return t;
}

TEST(Names, Construction) {
    NamesText short_strings;
    short_strings.strings.pop_back();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> text;
        const char* want;
    };
    const Case kCases[] = {
        {"no header", std::vector<std::uint8_t>(119, 0), "Name text is too short."},
        {"header only", std::vector<std::uint8_t>(120, 0), "Name text must hold 510 strings."},
        {"509 strings", short_strings.bytes(), "Name text must hold 510 strings."},
    };
    for (const auto& c : kCases) {
        auto n = Names::from_bytes(c.text);
        ASSERT_FALSE(n.ok()) << c.what;
        EXPECT_EQ(n.error().text, c.want) << c.what;
    }
    // 510 empty strings and no rest.
    auto empty = std::vector<std::uint8_t>(630, 0);
    auto e = Names::from_bytes(empty);
    ASSERT_TRUE(e.ok());
    EXPECT_TRUE(e->rest().empty());

    const auto bytes = sample_text().bytes();
    auto n = Names::from_bytes(bytes);
    ASSERT_TRUE(n.ok()) << n.error().text;
    EXPECT_EQ(std::string(n->rest().begin(), n->rest().end()), "Sol");
    EXPECT_EQ(n->header(6), 300u);
}

TEST(Names, Generate) {
    const auto bytes = sample_text().bytes();
    const Names n = *Names::from_bytes(bytes);
    struct Case {
        std::uint32_t kind, seed;
        std::optional<std::string> want;
    };
    const Case kCases[] = {
        {0, 0, "????"},
        {0, 0x12345678, "????"},
        {15, 7, "????"},
        {21, 0xFFFFFFFF, "????"},
        {22, 0x12345678, std::nullopt},
        {0xFFFFFFFF, 1, std::nullopt},
        {1, 0x12345678, "s62 s158"},      // a male first name and a surname
        {2, 0x12345678, "s259 s158"},     // a female first name
        {3, 0x12345678, "s53 s126"},
        {3, 499, "s239 s170"},            // the gender bit picks a female name
        {4, 0x12345678, "s158"},
        {5, 0x12345678, "s53"},
        {5, 499, "s239"},
        {6, 0x12345678, "The s119 Company"},
        {6, 0xCAFEF00D, "The s83s Company"},   // a stem with "s"
        {6, 7, "The s83son Company"},          // a stem with "son"
        {16, 0x12345678, "s413ville"},
        {16, 0, "Ab[]cville"},                 // "[" copied, the two bytes after it skipped
        {17, 0, "s0"},                         // header 17 and 29 are 0: string 0, no mark
        {18, 0x12345678, "FM-419"},
        {18, 0xCAFEF00D, "KG-792"},
        {19, 0x12345678, " +244D"},
        {20, 0x12345678, "FM*  4"},
        {20, 7, "LA*  4"},
    };
    for (const auto& c : kCases) EXPECT_EQ(n.generate(c.kind, c.seed), c.want) << c.kind << " " << std::hex << c.seed;

    // Kind 18 is always two capitals, a hyphen and three digits.
    for (std::uint32_t seed = 0; seed < 2000; seed += 7) {
        const std::string r = *n.generate(18, seed * 0x9E3779B9u);
        ASSERT_EQ(r.size(), 6u) << seed;
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(r[0])) && std::isupper(static_cast<unsigned char>(r[1])) &&
                    r[2] == '-' && std::isdigit(static_cast<unsigned char>(r[3])) &&
                    std::isdigit(static_cast<unsigned char>(r[4])) && std::isdigit(static_cast<unsigned char>(r[5])))
            << r;
    }
}

TEST(Names, Surname) {
    const auto bytes = NamesText().bytes();
    const Names n = *Names::from_bytes(bytes);
    struct Case {
        RandomState state;
        const char* want;
        RandomState after;
    };
    const Case kCases[] = {
        // c = A + B + rotl(B, 5) = A for B = 0; d = c >> 16.
        {{0x00010018, 0}, "s79son", {0x00180001, 0}},  // low byte 24: a stem, bit 27 of c clear
        {{0x08000018, 0}, "s79s", {0x00180800, 0}},    // bit 27 set: "s" alone
        {{0x80000018, 0}, "s84son", {0x00188000, 0}},  // d = 0x8000: stem 79 + 5
        {{0x00000019, 0}, "s89", {0x00190000, 0}},     // low byte 25: a full surname
        {{0xFFFF0019, 0}, "s226", {0x0019FFFF, 0}},    // the last surname
    };
    for (const auto& c : kCases) {
        RandomState s = c.state;
        EXPECT_EQ(n.surname(s), c.want) << std::hex << c.state.a;
        EXPECT_EQ(s, c.after) << std::hex << c.state.a;
    }
}

TEST(Names, Expand) {
    NamesText t;
    t.strings[5] = mark("A", "B") + std::string(kInsertMark);
    t.strings[6] = "\xFF\x30";  // an incomplete mark is plain text
    const auto bytes = t.bytes();
    const Names n = *Names::from_bytes(bytes);
    struct Case {
        std::uint32_t index;
        std::optional<std::string_view> insert;
        std::string want;
    };
    const Case kCases[] = {
        {5, "x", "AxBx"},
        {5, std::nullopt, "AB"},
        {5, "[12]3", "A[]3B[]3"},
        {5, "ab[", "Aab[Bab["},  // a "[" at the end skips past the insert's end
        {6, "x", "\xFF\x30"},
        {0, std::nullopt, "s0"},
        {509, std::nullopt, "s509"},
        {512 + 5, std::nullopt, "AB"},  // index & 0x1FF
        // 510 and 511 have no string: the empty text.
        {510, "x", ""},
        {511, std::nullopt, ""},
        {1023, std::nullopt, ""},
    };
    for (const auto& c : kCases) EXPECT_EQ(n.expand(c.index, c.insert), c.want) << c.index;

    // A kind whose header leads to string 510 names nothing.
    NamesText h;
    h.header[7] = 510;
    h.header[19] = 1;
    const auto hb = h.bytes();
    EXPECT_EQ(Names::from_bytes(hb)->generate(7, 1234), "");
}

}  // namespace
}  // namespace orv_core::names
