#include "orv_core/json/reader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orv_core::json {
namespace {

constexpr std::string_view kViews[] = {"Closed", "System", "Places", "Galaxy"};

Result<std::size_t> parse(std::string_view text, std::string_view expected = {}) {
    return read_document<std::size_t>(text, [&](Reader& r) { return r.read_variant(kViews, expected); });
}

TEST(JsonVariant, ReadsTheNameOrAnObjectHoldingIt) {
    struct Case {
        const char* text;
        std::size_t want;
    };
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
        {R"({"Galaxy": null, "System": null})", "", "expected value at line 1 column 15"},
        {R"({})", "", "expected value at line 1 column 2"},
        {R"({"Galaxy": null)", "", "EOF while parsing an object at line 1 column 15"},
    };
    for (const auto& c : kCases) {
        auto v = parse(c.text, c.expected);
        ASSERT_FALSE(v.ok()) << c.text;
        EXPECT_EQ(v.error().text, c.want) << c.text;
    }
}

}  // namespace
}  // namespace orv_core::json
