/*
 * Pins the arithmetic between the two alpha forms: colours are stored premultiplied and divided by
 * alpha again for ImGui, with rounding at each step.
 */
#include "orv_launcher/draw/color.hpp"

#include <gtest/gtest.h>

namespace orv_launcher::draw {
namespace {

// A colour and the straight-alpha value expected for it. For red 215 at alpha 110, storing gives
// 215 x 110 / 255 = 92.7, so 93, and turning back gives 93 x 255 / 110 = 215.6, so 216.
struct Case {
    Color colour;
    ImU32 straight;
};
// The toolkit blends straight alpha: premultiplied colours are turned back.
const Case kCases[] = {
    {Color::rgb(246, 245, 237), IM_COL32(246, 245, 237, 255)},
    {Color::premultiplied(6, 16, 13, 224), IM_COL32(7, 18, 15, 224)},      // the card colour
    {Color::unmultiplied(215, 222, 210, 110), IM_COL32(216, 223, 211, 110)},  // rounded twice
    {Color::unmultiplied(0, 0, 0, 100), IM_COL32(0, 0, 0, 100)},
    {Color::premultiplied(9, 0, 0, 0), IM_COL32(0, 0, 0, 0)},               // transparent
    {Color::premultiplied(200, 0, 0, 100), IM_COL32(255, 0, 0, 100)},       // held at 255
};

TEST(DrawColor, StraightAlphaForTheToolkit) {
    for (const Case& c : kCases)
        EXPECT_EQ(c.colour.to_imgui(), c.straight) << int(c.colour.r) << "," << int(c.colour.a);
}

TEST(DrawColor, UnmultipliedIsStoredPremultipliedRounded) {
    // 26 x 210 / 255 = 21.4 goes down to 21, while 8 x 210 / 255 = 6.6 goes up to 7.
    EXPECT_EQ(Color::unmultiplied(26, 34, 8, 210), Color::premultiplied(21, 28, 7, 210));
    EXPECT_EQ(Color::unmultiplied(10, 16, 8, 200), Color::premultiplied(8, 13, 6, 200));
}

}  // namespace
}  // namespace orv_launcher::draw
