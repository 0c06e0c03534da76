#include "orvane/screen/screen.hpp"

#include "support/screen/frame_probe.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/screen/test_screen.hpp"

#include <gtest/gtest.h>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;
using fixture::Box;

constexpr std::uint32_t kBlank = 0x00ABCDEF;  // not a palette colour
constexpr std::uint8_t kColour = 16;

Screen page_screen() {
    Screen s = fixture::coded_screen();
    std::fill(s.rgb.begin(), s.rgb.end(), kBlank);
    return s;
}

map_pages::PageText coded(std::vector<std::uint8_t> bytes, std::int32_t x, std::int32_t y, std::int32_t wrap = 0) {
    return {.text = std::string(bytes.begin(), bytes.end()), .x = x, .y = y, .wrap = wrap, .colour = kColour};
}

std::vector<std::uint8_t> operator""_b(const char* s, std::size_t n) { return {s, s + n}; }

TEST(MapPage, TextCodesMoveThePen) {
    struct Case {
        const char* label;
        map_pages::PageText text;
        std::vector<std::pair<std::pair<int, int>, std::string>> runs;  // where each run landed
        std::size_t glyphs;  // every glyph of the case drawn, no other
    };
    const Case cases[] = {
        {"new line back at the text's x", coded("AB\rCD"_b, 10, 95), {{{10, 95}, "AB"}, {{10, 105}, "CD"}}, 4},
        {"31 sets x and y", coded({'A', 31, 20, 130, 'E'}, 10, 20), {{{10, 20}, "A"}, {{40, 130}, "E"}}, 2},
        {"254 as 31", coded({'A', 254, 20, 130, 'E'}, 10, 20), {{{10, 20}, "A"}, {{40, 130}, "E"}}, 2},
        {"a final 31 draws nothing more", coded({'A', 'B', 31}, 10, 20), {{{10, 20}, "AB"}}, 2},
        {"30 sets x only", coded({'A', 30, 50, 'E'}, 10, 20), {{{10, 20}, "A"}, {{100, 20}, "E"}}, 2},
        {"253 as 30, then a new line", coded({253, 50, 'E', 13, 'F'}, 10, 20), {{{100, 20}, "E"}, {{10, 30}, "F"}}, 2},
        {"1 skips its argument, others are dropped", coded({'A', 1, 'Z', 'B', 2, 5, 'C'}, 10, 20),
         {{{10, 20}, "ABC"}}, 3},
        {"bytes outside the font show as ?", coded({'A', 127, 200, 'B'}, 10, 20), {{{10, 20}, "A??B"}}, 4},
        {"runs wrap at the text's width", coded("AB CD\rEF"_b, 10, 20, 4),
         {{{10, 20}, "AB "}, {{10, 30}, "CD"}, {{10, 40}, "EF"}}, 7},
    };
    for (const Case& c : cases) {
        Screen s = page_screen();
        s.draw_map_page({.entries = {}, .texts = {c.text}, .picture = std::nullopt});
        std::size_t glyphs = 0;
        for (const auto& [at, text] : c.runs) {
            EXPECT_EQ(fixture::read_text(s.rgb, at.first, at.second, fixture::colour(kColour)), text) << c.label;
            glyphs += text.size();
        }
        // Each coded glyph's top row has three ink pixels; spaces too.
        std::size_t tops = 0;
        for (std::size_t i = 0; i + 2 < s.rgb.size(); ++i)
            tops += s.rgb[i] == fixture::colour(kColour) && s.rgb[i + 1] == fixture::colour(kColour) &&
                    s.rgb[i + 2] == fixture::colour(kColour) && (i < 320 || s.rgb[i - 320] != fixture::colour(kColour));
        EXPECT_EQ(tops, c.glyphs) << c.label;
        EXPECT_EQ(glyphs, c.glyphs) << c.label;
        // Shadowed: colour 0 one pixel right of and below the first glyph's top-left ink.
        const auto [x, y] = c.runs.front().first;
        EXPECT_EQ(s.rgb[static_cast<std::size_t>((y + 1) * 320 + x + 3)], fixture::colour(0)) << c.label;
    }
}

TEST(MapPage, PictureThenImagesThenTexts) {
    Screen s = page_screen();
    s.primary[12] = indexed::IndexedImage::create(3, 2, 0, 0, false, std::vector<std::uint8_t>(6, 90)).value();
    std::vector<std::uint8_t> picture(50'560);
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i % 128);

    map_pages::Page page;
    page.picture = picture;
    // An entry off the view still draws; numbers past the table or without a bitmap do not.
    page.entries = {{.visible = 0, .x = 0, .y = 0, .extent = 0, .body = 1, .left = 30, .top = 40, .icon = 12},
                    {.visible = 1, .x = 0, .y = 0, .extent = 0, .body = 2, .left = 60, .top = 40, .icon = 13},
                    {.visible = 1, .x = 0, .y = 0, .extent = 0, .body = 3, .left = 90, .top = 40, .icon = 500}};
    page.texts = {coded("AB"_b, 31, 40)};
    s.draw_map_page(page);

    for (std::size_t i : {std::size_t{0}, std::size_t{127}, std::size_t{128}, std::size_t{50'559}})
        EXPECT_EQ(s.rgb[i], fixture::colour(static_cast<std::uint8_t>(i % 128))) << i;
    EXPECT_EQ(s.rgb[50'560], kBlank);  // the console rows stay as the composer drew them
    // The image at (30, 40), the text over it.
    EXPECT_EQ(s.rgb[40 * 320 + 30], fixture::colour(90));
    EXPECT_EQ(s.rgb[41 * 320 + 30], fixture::colour(90));
    EXPECT_EQ(s.rgb[40 * 320 + 31], fixture::colour(kColour));
    EXPECT_EQ(s.rgb[40 * 320 + 60], fixture::colour(static_cast<std::uint8_t>((40 * 320 + 60) % 128)));
    EXPECT_EQ(s.rgb[40 * 320 + 90], fixture::colour(static_cast<std::uint8_t>((40 * 320 + 90) % 128)));

    // No picture: the frame stays as it was under the texts; a short picture covers its own length.
    Screen bare = page_screen();
    bare.draw_map_page({.entries = {}, .texts = {}, .picture = std::vector<std::uint8_t>{5, 6}});
    EXPECT_EQ(bare.rgb[1], fixture::colour(6));
    EXPECT_EQ(fixture::count(bare.rgb, kBlank), 64'000u - 2u);
}

}  // namespace
}  // namespace orvane::screen
