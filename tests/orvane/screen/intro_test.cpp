#include "orvane/screen/screen.hpp"

#include "support/screen/screen_assets.hpp"

#include <gtest/gtest.h>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;

// A Screen on the synthetic screen cache (glyphs solid blocks 4 wide) without intro
// credits or logo.
Screen bare_screen() {
    static const orv_content::VerifiedCache cache = fixture::verified_cache(fixture::screen_assets(4));
    auto screen = Screen::create(cache);
    EXPECT_TRUE(screen.ok());
    return std::move(*screen);
}

// The credits: `count` strings of one glyph each.
intro_text::IntroText credits(std::size_t count) {
    const fixture::AssetTable table({fixture::intro_credits_asset(std::vector<std::string>(count, "A")),
                                     fixture::char_widths_asset(orv_test::Bytes(256, 4))});
    return *intro_text::IntroText::create(table);
}

// The logo: seven pixels of colours 66..72 in one row, drawn 26 right of and 46 above its place.
indexed::IndexedImage logo() {
    return *indexed::IndexedImage::create(7, 1, 26, -46, false, orv_test::Bytes{66, 67, 68, 69, 70, 71, 72});
}

Screen intro_screen(std::size_t strings = 19) {
    Screen s = bare_screen();
    s.intro_text = credits(strings);
    s.intro_logo = logo();
    return s;
}

std::uint32_t at(const Screen& s, int x, int y) { return s.rgb[static_cast<std::size_t>(y * 320 + x)]; }

TEST(IntroFrame, BackgroundLogoAndOutput) {
    Screen s = intro_screen();
    ASSERT_TRUE(s.draw_intro(nullptr, 1'024, false).ok());
    // Without a model front: the low palette's colour 0 everywhere, no model, no logo yet.
    EXPECT_TRUE(std::all_of(s.rgb.begin(), s.rgb.end(), [](std::uint32_t w) { return w == fixture::colour(0); }));

    ASSERT_TRUE(s.draw_intro(nullptr, 497'100, false).ok());
    EXPECT_EQ(at(s, 183, 112), fixture::colour(0));
    ASSERT_TRUE(s.draw_intro(nullptr, 497'101, false).ok());
    // At 160 - 7 / 2 = 157 and 158, moved by the picture's offsets.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(at(s, 183 + i, 112), fixture::colour(static_cast<std::uint8_t>(66 + i))) << i;
    EXPECT_EQ(at(s, 182, 112), fixture::colour(0));
    // The output frame: row r shows source row r * 200 / 480, each pixel twice.
    for (int r : {0, 268, 269, 479})
        for (int c : {0, 365, 366, 379, 380, 639})
            EXPECT_EQ(s.output[static_cast<std::size_t>(r * 640 + c)], at(s, c / 2, r * 200 / 480)) << r << "," << c;
    EXPECT_EQ(s.output[269 * 640 + 366], fixture::colour(66));  // row 269 shows row 112
}

TEST(IntroFrame, CreditLines) {
    struct Case { const char* label; std::uint32_t t; bool extra; int x, y; std::uint32_t want; };
    const std::uint32_t background = fixture::colour(0);
    const Case cases[] = {
        {"no credit before 534,382", 534'381, false, 90, 15, background},
        {"credit 0 from 534,382", 534'382, false, 90, 15, fixture::colour(15)},
        {"credit 0 gone at its end", 1'031'482, false, 90, 15, background},
        {"V before 149.78 s changes nothing", 7'444'071, true, 10, 60, background},
        {"the extra line in colour 16", 7'444'072, true, 10, 60, fixture::colour(16)},
        {"not without the flag", 7'444'072, false, 10, 60, background},
        {"credits 16 and 17 stay up", 8'289'141, false, 5, 68, fixture::colour(15)},
        {"nothing after the end", 8'289'142, true, 10, 60, background},
    };
    for (const Case& c : cases) {
        Screen s = intro_screen();
        ASSERT_TRUE(s.draw_intro(nullptr, c.t, c.extra).ok()) << c.label;
        EXPECT_EQ(at(s, c.x, c.y), c.want) << c.label;
    }
}

TEST(IntroFrame, Refusals) {
    struct Case { const char* label; std::uint32_t t; bool logo; std::size_t strings; std::string want; };
    const Case cases[] = {
        {"no logo is needed before it shows", 497'100, false, 0, ""},
        {"the logo", 497'101, false, 19, "Cache lacks base:bitmap/primary/066 (R962's bitmap 0x42)."},
        {"no credits are needed without a line", 534'381, true, 0, ""},
        {"the credits", 534'382, true, 0, "Cache lacks the intro credits/widths (cache v27)."},
        {"a credit without its string", 2'174'812, true, 2, "Intro credit 2 has no string."},
        {"nothing is needed after the end", 8'289'142, false, 0, ""},
    };
    for (const Case& c : cases) {
        Screen s = bare_screen();
        if (c.logo) s.intro_logo = logo();
        if (c.strings > 0) s.intro_text = credits(c.strings);
        const auto drawn = s.draw_intro(nullptr, c.t, true);
        if (c.want.empty()) {
            EXPECT_TRUE(drawn.ok()) << c.label;
        } else {
            ASSERT_FALSE(drawn.ok()) << c.label;
            EXPECT_EQ(drawn.error().text, c.want) << c.label;
        }
    }
}

}  // namespace
}  // namespace orvane::screen
