// Number text never follows the C library's locale: under a locale with a decimal comma the
// system still writes and reads a decimal point.
#include "orv_core/base/decimal.hpp"
#include "orv_core/base/float_text.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "support/text/decimal_comma.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace orv_core {
namespace {

TEST(NumberText, IgnoresTheLocale) {
    orv_test::DecimalCommaLocale german;
    ASSERT_TRUE(german.active()) << "the de_DE.UTF-8 locale that the build makes was not found";
    // The C library itself now writes and reads a decimal comma: what the code must not use.
    char written[16];
    std::snprintf(written, sizeof written, "%.2f", 0.3);
    ASSERT_STREQ(written, "0,30");
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0);

    EXPECT_EQ(float_text::fixed(0.3, 2), "0.30");
    EXPECT_EQ(float_text::fixed(-1234.5, 6), "-1234.500000");
    EXPECT_EQ(format("{:.2}", 0.125), "0.12");  // ties to even on the exact binary value
    EXPECT_EQ(float_text::json(0.5), "0.5");
    EXPECT_EQ(decimal::parse_f64("1.5"), 1.5);

    struct Case {
        const char* text;
        std::string want;  // the value read, as JSON writes it, or the failure
    };
    const Case kCases[] = {
        {"[1.5]", "1.5"},
        {"[2.5e-3]", "0.0025"},
        {"[1e-400]", "0.0"},  // below the smallest double: zero, as the C library reads it
        {"[1.5e400]", "number out of range at line 1 column 8"},
        {"[-2.5E+2]", "-250.0"},
    };
    for (const Case& c : kCases) {
        auto read = json::read_document<double>(c.text, [](json::Reader& r) -> Result<double> {
            ORV_TRY_VOID(r.begin_array("a sequence"));
            ORV_TRY(const double v, r.read_f64());
            ORV_TRY_VOID(r.end_array());
            return v;
        });
        EXPECT_EQ(read.ok() ? float_text::json(*read) : read.error().text, c.want) << c.text;
    }
    // A number in a failure text.
    json::Reader r("[7.5]");
    ASSERT_TRUE(r.begin_array("a sequence").ok());
    auto integer = r.read_integer<std::uint8_t>();
    ASSERT_FALSE(integer.ok());
    EXPECT_EQ(integer.error().text, "invalid type: floating point `7.5`, expected u8 at line 1 column 4");
}

}  // namespace
}  // namespace orv_core
