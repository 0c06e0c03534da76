#include "orvane/screen/screen.hpp"

#include "support/model_viewer/screen_text.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace orvane::screen {
namespace {

TEST(Countdown, Number) {
    struct Case {
        double seconds;
        const char* want;
    };
    const Case cases[] = {
        {12.3456, "012.346"},
        {1000, "999.999"},
        {0, "000.000"},
        {-3, "000.000"},
        {std::numeric_limits<double>::quiet_NaN(), "000.000"},
        {std::numeric_limits<double>::infinity(), "000.000"},
        {0.0005, "000.001"},
        {9.9996, "010.000"},
    };
    for (const Case& c : cases) EXPECT_EQ(countdown_number(c.seconds), c.want) << c.seconds;
}

// The red glow ink at a point: red full, green and blue raised.
bool inked(const Screen& s, int x, int y) {
    const std::uint32_t w = s.rgb[static_cast<std::size_t>(y * 320 + x)];
    return (w >> 16) == 0xFF && ((w >> 8) & 0xFF) >= 70 && (w & 0xFF) >= 45;
}

TEST(Countdown, CentredGlyphsInGlowInk) {
    Screen s = orv_test::model_viewer::code_font_screen(0);
    s.draw_jump_countdown("AB", 1.5);
    // "AB" is 8 pixels wide from x 156; "A" (0x41) lights column 1 of its top row and
    // column 3 of its second.
    EXPECT_TRUE(inked(s, 157, 126));
    EXPECT_TRUE(inked(s, 159, 127));
    EXPECT_FALSE(inked(s, 156, 126));
    // "001.500" is 28 pixels wide from x 146: "0" (0x30) lights columns 2 and 3 of its
    // top row.
    EXPECT_TRUE(inked(s, 148, 136));
    EXPECT_TRUE(inked(s, 149, 136));
    EXPECT_FALSE(inked(s, 146, 136));
    // The glow around the ink, in the view only.
    const std::uint32_t near = s.rgb[125 * 320 + 157];
    EXPECT_GT(near >> 16, 0u);
    EXPECT_LT(near >> 16, 0xFFu);
    for (std::size_t i = 158 * 320; i < s.rgb.size(); ++i) ASSERT_EQ(s.rgb[i], 0u);

    // A caption byte outside the font starts the line at x 160.
    Screen u = orv_test::model_viewer::code_font_screen(0);
    u.draw_jump_countdown("A\x07", 1.5);
    EXPECT_TRUE(inked(u, 161, 126));
}

}  // namespace
}  // namespace orvane::screen
