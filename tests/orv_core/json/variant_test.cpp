/*
 * Checks how Reader::read_variant and read_newtype_variant choose one name out of a fixed list and
 * what they report when they cannot. Two helpers run a whole text through read_document, so each
 * expected result is either an index into the name list, with the carried integer for the newtype
 * form, or the full error text with its position. Tables of cases then drive both helpers. Names
 * must match in case, and the reported column is part of what is checked.
 */
#include "orv_core/json/newtype.hpp"
#include "orv_core/json/reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace orv_core::json {
namespace {

constexpr std::string_view kViews[] = {"Closed", "System", "Places", "Galaxy"};

// Leaving expected out selects the plain "expected value" message for a text that is neither a
// string nor an object; a given expected text replaces it, as the two rows for 2 in FailureTexts
// show.
Result<std::size_t> parse(std::string_view text, std::string_view expected = {}) {
    return read_document<std::size_t>(text, [&](Reader& r) { return r.read_variant(kViews, expected); });
}

TEST(JsonVariant, ReadsTheNameOrAnObjectHoldingIt) {
    struct Case {
        const char* text;
        std::size_t want;
    };
    // The result is the position in kViews, not in this table: "Places" is entry 2. Blanks and a
    // line break inside the object make no difference.
    constexpr Case kCases[] = {
        {R"("Closed")", 0},
        {R"("Galaxy")", 3},
        {R"({"Places": null})", 2},
        {"{ \"System\" :\n null }", 1},
    };
    for (const auto& c : kCases) {
        auto v = parse(c.text);
        ASSERT_TRUE(v.ok()) << c.text << ": " << v.error().text;
        EXPECT_EQ(*v, c.want) << c.text;
    }
}

TEST(JsonVariant, FailureTexts) {
    struct Case {
        const char* text;
        const char* expected;  // the caller's text for other kinds; "" for "expected value"
        const char* want;
    };
    // An unknown name is reported at its closing quote: "system" with its quotes is 8 characters,
    // hence column 8, and the opening brace moves the quoted key in the next row on to column 9.
    constexpr Case kCases[] = {
        {R"("system")", "",
         "unknown variant `system`, expected one of `Closed`, `System`, `Places`, `Galaxy` at line 1 column 8"},
        {R"({"galaxy": null})", "",
         "unknown variant `galaxy`, expected one of `Closed`, `System`, `Places`, `Galaxy` at line 1 column 9"},
        {R"(2)", "", "expected value at line 1 column 1"},
        {R"(  null)", "", "expected value at line 1 column 3"},
        {R"([ "Galaxy" ])", "", "expected value at line 1 column 1"},
        {R"(true)", "", "expected value at line 1 column 1"},
        {R"(2)", "variant identifier", "invalid type: integer `2`, expected variant identifier at line 1 column 1"},
        {R"(null)", "variant identifier", "invalid type: null, expected variant identifier at line 1 column 4"},
        // The object form: a null value, one key only, no empty object.
        {R"({"Galaxy": 5})", "", "invalid type: integer `5`, expected unit at line 1 column 12"},
        {R"({"Galaxy": null, "System": null})", "", "unknown field `System`, expected only `Galaxy` at line 1 column 25"},
        {R"({})", "", "expected value at line 1 column 2"},
        {R"({"Galaxy": null)", "", "EOF while parsing an object at line 1 column 15"},
    };
    for (const auto& c : kCases) {
        auto v = parse(c.text, c.expected);
        ASSERT_FALSE(v.ok()) << c.text;
        EXPECT_EQ(v.error().text, c.want) << c.text;
    }
}

// A newtype enumeration of two variants, each carrying an integer of its own width.
constexpr std::string_view kValues[] = {"Small", "Wide"};

Result<std::pair<std::size_t, std::int64_t>> parse_newtype(std::string_view text) {
    return read_document<std::pair<std::size_t, std::int64_t>>(text, [](Reader& r) -> Result<std::pair<std::size_t, std::int64_t>> {
        // read_newtype_variant hands back the index alone, so the callback leaves the carried
        // integer here.
        std::int64_t value = 0;
        auto index = read_newtype_variant(r, kValues, [&](Reader& e, std::size_t k) -> Result<void> {
            // Each variant reads with its own width before widening to 64 bits, so 256 is refused
            // for Small although value could hold it.
            if (k == 0) {
                ORV_TRY(value, e.read_integer<std::uint8_t>());
            } else {
                ORV_TRY(value, e.read_integer<std::int64_t>());
            }
            return {};
        });
        // The error has to move into a Result of the pair type, since index is a Result of another
        // type.
        if (!index) return std::move(index).error();
        return std::pair{*index, value};
    });
}

TEST(JsonNewtypeVariant, ReadsTheObjectFormOnly) {
    struct Case {
        const char* text;
        std::size_t want_index;
        std::int64_t want_value;
        const char* want_error;  // "" when it reads
    };
    constexpr Case kCases[] = {
        {R"({"Small": 7})", 0, 7, ""},
        {R"({ "Wide" : -9223372036854775808 })", 1, INT64_MIN, ""},
        {R"("Small")", 0, 0, "invalid type: unit variant, expected newtype variant at line 1 column 7"},
        {R"("small")", 0, 0, "unknown variant `small`, expected `Small` or `Wide` at line 1 column 7"},
        {R"({"Small": 256})", 0, 0, "invalid value: integer `256`, expected u8 at line 1 column 13"},
        {R"({"Small": 1, "Wide": 2})", 0, 0, "unknown field `Wide`, expected only `Small` at line 1 column 19"},
        {R"({"Small": null})", 0, 0, "invalid type: null, expected u8 at line 1 column 14"},
        {R"(5)", 0, 0, "expected value at line 1 column 1"},
        {R"([7])", 0, 0, "expected value at line 1 column 1"},
    };
    for (const auto& c : kCases) {
        auto v = parse_newtype(c.text);
        if (std::string_view(c.want_error).empty()) {
            ASSERT_TRUE(v.ok()) << c.text << ": " << v.error().text;
            EXPECT_EQ(v->first, c.want_index) << c.text;
            EXPECT_EQ(v->second, c.want_value) << c.text;
        } else {
            ASSERT_FALSE(v.ok()) << c.text;
            EXPECT_EQ(v.error().text, c.want_error) << c.text;
        }
    }
}

}  // namespace
}  // namespace orv_core::json
