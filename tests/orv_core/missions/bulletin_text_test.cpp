/*
 * Exercises the expansion of bulletin text: bytes in which 0xFF introduces a two-byte code become
 * UTF-8, each code giving way to a variable, a system's name, a generated name or a stored text.
 * Whole inputs go through render_bytes, while expand, var_text, date_day_text and named are also
 * called directly to reach limits that a rendered line would hide. The remaining tests pin the
 * embedded text table and an advert template, both of which hold codes of the same kind. Apart
 * from the constant kZeros, worlds and variables are built inside the tests that need them.
 */
#include "orv_core/missions/bulletin.hpp"

#include "support/missions/bulletin_builders.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace orv_core::bulletin {
namespace {

using namespace std::string_literals;
using orv_test::missions::vars;

const Vars kZeros = vars(Var::integer(0), Var::integer(0), Var::integer(0), Var::integer(0), Var::integer(0));

World dest_world() {
    World w;
    w.name = "Velmora";
    w.system = 0x99;
    w.destinations.push_back({0x42, "Dest", 0, 0});
    return w;
}

TEST(BulletinText, ControlSequences) {
    struct Case {
        // Filled from a C string literal, which ends at the first zero byte, so a case with a 0x00
        // in it would need an explicit length. Some literals are split in two because a hex escape
        // swallows every hex digit after it: "\xBF0" would be one oversized escape.
        std::string bytes;
        Vars vars;
        std::string want;
    };
    const World w = dest_world();
    // Amounts count tenths, so -5 is -0.5. Durations count 1/49710 second: 49710 * 3661 is 3661
    // seconds, or 01:01:01, hours are not wrapped at 24, and a negative one shows as zero. Dates
    // have 1187063 taken off, which makes 1187063 + 365 day 365, or 1-Jan-3251; the smaller 58 is
    // taken as the day itself, and -3 becomes day 0.
    const Case kCases[] = {
        {"plain \xE9t\xE9", kZeros, "plain \xC3\xA9t\xC3\xA9"},
        // A control byte without two bytes after it stays a Latin-1 character.
        {"end\xFF", kZeros, "end\xC3\xBF"},
        {"end\xFF\x30", kZeros, "end\xC3\xBF" "0"},
        {"\xFF\x30\x07", kZeros, "[0x3007]"},
        {"\xFF\x30\x01/\xFF\x30\x02/\xFF\x30\x03",
         vars(Var::integer(-7), Var::system(0x42), Var::seed(4000000000u), Var::integer(0), Var::integer(0)),
         "-7/Dest/4000000000"},
        {"\xFF\x30\x04 \xFF\x30\x05 \xFF\x30\x06",
         vars(Var::integer(-25), Var::integer(-5), Var::integer(1000), Var::integer(0), Var::integer(0)),
         "-2.5 -0.5 100.0"},
        {"\xFF\x30\x04", vars(Var::text_of("x"), Var::integer(0), Var::integer(0), Var::integer(0), Var::integer(0)),
         "0.0"},
        {"\xFF\x30\x10 \xFF\x30\x11 \xFF\x30\x12",
         vars(Var::integer(49710ll * 3661), Var::integer(-5), Var::integer(49710ll * 360000), Var::integer(0),
              Var::integer(0)),
         "01:01:01 00:00:00 100:00:00"},
        {"\xFF\x30\x0D|\xFF\x30\x0E|\xFF\x30\x0F",
         vars(Var::integer(1187063 + 365), Var::integer(-3), Var::integer(58), Var::integer(0), Var::integer(0)),
         "1-Jan-3251|1-Jan-3250|28-Feb-3250"},
        {"\xFF\x30\x16/\xFF\x30\x17/\xFF\x30\x1D",
         vars(Var::integer(0), Var::integer(0), Var::integer(0), Var::seed(12), Var::text_of("Lorr")), "12/Lorr/12"},
        {"\xFF\x30\x19|\xFF\x30\x1A|\xFF\x30\x1B|\xFF\x30\x1C",
         vars(Var::integer(0), Var::text_of("cargo"), Var::system(0x42), Var::seed(5), Var::integer(-9)),
         "cargo|Dest|???|-9"},
        // A text variable holding a control character is expanded one level deeper.
        {"\xFF\x30\x19",
         vars(Var::integer(3), Var::text_of("worth \xC3\xBF\x30\x01"), Var::integer(0), Var::integer(0),
              Var::integer(0)),
         "worth 3"},
        {"\xFF\x85\xFF", vars(Var::integer(0), Var::integer(0), Var::system(0x42), Var::integer(0), Var::integer(0)),
         "Dest"},
        {"\xFF\x85\xFF", vars(Var::integer(0), Var::integer(0), Var::integer(0x42), Var::integer(0), Var::integer(0)),
         "Dest"},
        {"\xFF\x85\xFF", vars(Var::integer(0), Var::integer(0), Var::text_of("x"), Var::integer(0), Var::integer(0)),
         "Velmora"},
        {"\xFF\x85\xFF", vars(Var::integer(0), Var::integer(0), Var::system(0x77), Var::integer(0), Var::integer(0)),
         "Velmora"},
        {"a\xFF\x85\xFE" "b", kZeros, "ab"},
        {"\xFF\x92\x03", kZeros, "???"},
        {"\xFF\x99\x2A", vars(Var::integer(120), Var::integer(0), Var::system(0x42), Var::integer(0), Var::integer(0)),
         "Excellent. $120 will be paid on arrival at the Dest system."},
        {"\xFF\x99\x99", kZeros, "[0x9999]"},
        {"\xFF\x99\x1F", kZeros, "[0x991f]"},  // a row marked unknown answers nothing
        {"\xFF\xA0\x01", kZeros, "[0xa001]"},
    };
    // Codes 0x99xx are looked up as text ids: 0x992A is 39210, whose text is itself expanded with
    // the same variables, giving $120 and Dest. A code that finds no text is printed in hex within
    // brackets.
    for (const auto& c : kCases) EXPECT_EQ(render_bytes(c.bytes, c.vars, w), c.want) << c.bytes;
}

TEST(BulletinText, AmountOfTheMostNegativeInt) {
    // A save may hold any 64-bit Int; its magnitude is taken unsigned, so it cannot overflow.
    const Vars v = vars(Var::integer(std::numeric_limits<std::int64_t>::min()), Var::integer(0), Var::integer(0),
                        Var::integer(0), Var::integer(0));
    // The magnitude is 9223372036854775808, one more than the largest positive value, so negating
    // it as a signed number would be undefined. Its last digit becomes the tenth.
    EXPECT_EQ(render_bytes("\xFF\x30\x04", v, World{}), "-922337203685477580.8");
}

TEST(BulletinText, DateBeyondThirtyTwoBitsSaturates) {
    const Vars v = vars(Var::integer(std::int64_t{1} << 40), Var::integer(0), Var::integer(0), Var::integer(0),
                        Var::integer(0));
    // 1 << 40 must clamp to 0xFFFFFFFF before the first day is subtracted; plain truncation to 32
    // bits would leave 0 and show the first date instead.
    EXPECT_EQ(render_bytes("\xFF\x30\x0D", v, World{}), date_day_text(0xFFFFFFFFu - kFirstDay));
}

TEST(BulletinText, NestingStopsAtDepthFive) {
    // The deeper level reads the bytes back as Latin-1, control bytes and all.
    EXPECT_EQ(expand("\xFF\x30\x01", World{}, kZeros, 5), "\xC3\xBF" "0\x01");
    // One level less deep the code is still replaced, here by the 0 that is the first of kZeros.
    // Together with the line above, this fixes the limit from both sides.
    EXPECT_EQ(expand("\xFF\x30\x01", World{}, kZeros, 4), "0");
    // A text variable that names itself: each level goes one deeper until the fifth.
    const Vars self = vars(Var::integer(0), Var::text_of("<\xC3\xBF\x30\x19>"), Var::integer(0), Var::integer(0),
                           Var::integer(0));
    // Rendering starts at depth 0 and each replacement adds a level, so the text is entered at
    // depths 1 to 5 and contributes five "<". At depth 5 its code is printed as characters, which
    // ends the recursion.
    EXPECT_EQ(render_bytes("\xFF\x30\x19", self, World{}), "<<<<<\xC3\xBF" "0\x19>>>>>");
}

TEST(BulletinText, NamesFromTheGenerator) {
    orv_test::missions::SyntheticNames names;
    World w = dest_world();
    // The world holds just a pointer, so the generator has to outlive each render; it is a local
    // of the test for that reason.
    w.names = &names.names();
    const auto expected = [&](std::uint32_t mode, std::uint32_t seed) {
        return named(&names.names(), static_cast<std::uint8_t>(mode), seed);
    };
    const Vars seeded = vars(Var::integer(0), Var::integer(0), Var::integer(0), Var::seed(777), Var::integer(0));
    EXPECT_EQ(render_bytes("\xFF\x92\x03", seeded, w), expected(3, 777));
    EXPECT_EQ(render_bytes("\xFF\x92\x43", seeded, w), expected(3, 777));  // the mode's low six bits
    EXPECT_NE(expected(3, 777), "???");
    // A text seed is the hash h * 31 + byte of its UTF-8 bytes.
    const Vars texted = vars(Var::integer(0), Var::integer(0), Var::integer(0), Var::text_of("ab"), Var::integer(0));
    // For "ab" the seed is 97 * 31 + 98 = 3105. The low byte of the code, 4, is the mode.
    EXPECT_EQ(render_bytes("\xFF\x92\x04", texted, w), expected(4, 97 * 31 + 98));
    EXPECT_EQ(named(nullptr, 3, 777), "???");
    EXPECT_EQ(named(&names.names(), 40, 777), "???");
}

// Days count from 0 at 1-Jan-3250 in years of 365 days without leap days. The largest value shows
// it: 4294967295 is 11767033 years and 250 days, and day 250 of a year is 8-Sep.
TEST(BulletinText, DayTexts) {
    struct Case {
        std::uint32_t day;
        const char* want;
    };
    constexpr Case kCases[] = {
        {0, "1-Jan-3250"},   {30, "31-Jan-3250"},  {31, "1-Feb-3250"},       {58, "28-Feb-3250"},
        {59, "1-Mar-3250"},  {364, "31-Dec-3250"}, {365, "1-Jan-3251"},      {4294967295u, "8-Sep-11770283"},
    };
    for (const auto& c : kCases) EXPECT_EQ(date_day_text(c.day), c.want) << c.day;
}

TEST(BulletinText, VariableTexts) {
    const World w = dest_world();
    EXPECT_EQ(var_text(Var::integer(-12), w), "-12");
    EXPECT_EQ(var_text(Var::seed(0xFFFFFFFF), w), "4294967295");
    EXPECT_EQ(var_text(Var::system(0x42), w), "Dest");
    EXPECT_EQ(var_text(Var::system(0), w), "Velmora");
    // The text comes back with its control character intact, since expansion belongs to the
    // caller; a system number of 0, above, names the world itself.
    EXPECT_EQ(var_text(Var::text_of("as is \xC3\xBF"), w), "as is \xC3\xBF");
}

// Ids have gaps, so a row's index can't be derived from its id: index 164 holds 39371, not 38963 +
// 164. Known and unknown rows must add up to the total, 118 + 75 = 193.
TEST(BulletinEmbedded, TableRows) {
    const auto rows = embedded_rows();
    EXPECT_EQ(rows.size(), 193u);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const EmbeddedRow& r) { return r.known; }), 118);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const EmbeddedRow& r) { return !r.known; }), 75);
    EXPECT_EQ(rows.front().id, 38963);
    EXPECT_EQ(rows[164].id, 39371);  // the last dialog text
    EXPECT_EQ(rows[165].id, 39977);  // the first mission page
    EXPECT_EQ(rows.back().id, 40048);
    // No id twice.
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j) EXPECT_NE(rows[i].id, rows[j].id) << rows[i].id;
}

// Texts are compared byte for byte, including surrounding quotes, a trailing blank and codes not
// yet expanded. An empty text (40047) differs from no text, which is the answer both for rows
// marked unknown and for ids outside the table.
TEST(BulletinEmbedded, TextsAsStored) {
    struct Case {
        std::uint16_t id;
        std::optional<std::string_view> want;
    };
    const Case kCases[] = {
        {38963, R"("OK - agreed.")"},
        {38967, R"("Hold on while I make room" then hang up.)"},
        {38975, "Hang up."},
        {39002, "Show mission description"},
        {39010, "\"How do I find \xFF\x30\x19?\""},
        {39192, "passage on a fast ship"},
        {39987, "Your delivery has been succesfully completed, thank you."},
        {39992, "We're displeased with your late arrival. It's been noted on your record. "},
        {40047, ""},
        {39183, std::nullopt},
        {39979, std::nullopt},
        {40046, std::nullopt},
        {39995, std::nullopt},  // outside the table
        {1, std::nullopt},
    };
    for (const auto& c : kCases) EXPECT_EQ(embedded(c.id), c.want) << c.id;
}

TEST(BulletinText, AdvertTemplate) {
    const World w = dest_world();
    const Vars v = vars(Var::integer(120), Var::text_of("passage on a fast ship"), Var::system(0x42), Var::seed(5),
                        Var::integer(0));
    // Variable 0 supplies the price, 1 the wanted item and 2 the destination. The ids tested below
    // have no template, and the result is then empty and must not be dereferenced.
    EXPECT_EQ(render_bytes(*advert_template(38938), v, w),
              "WANTED: passage on a fast ship to the Dest system. Will pay $120.");
    EXPECT_FALSE(advert_template(38937));
    EXPECT_FALSE(advert_template(38958));
}

}  // namespace
}  // namespace orv_core::bulletin
