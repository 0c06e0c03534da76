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
constexpr std::uint8_t kText = 16;            // the page text colour of these tests
constexpr std::uint8_t kUpPixel = 101, kDownPixel = 102, kMastheadPixel = 77;

indexed::IndexedImage solid(std::uint32_t width, std::uint32_t height, std::uint8_t pixel) {
    return indexed::IndexedImage::create(width, height, 0, 0, false, std::vector<std::uint8_t>(width * height, pixel))
        .value();
}

Screen issue_screen() {
    Screen s = fixture::coded_screen();
    std::fill(s.rgb.begin(), s.rgb.end(), kBlank);
    s.page_text_colour = kText;
    s.up_arrow = solid(8, 9, kUpPixel);
    s.down_arrow = solid(8, 9, kDownPixel);
    s.primary[3] = solid(41, 5, kMastheadPixel);
    return s;
}

// Lines "LINE A", "LINE B"... each ended by code 13.
std::vector<std::uint8_t> lines(int n) {
    std::vector<std::uint8_t> text;
    for (int i = 0; i < n; ++i) {
        for (char c : std::string("LINE ") + static_cast<char>('A' + i)) text.push_back(static_cast<std::uint8_t>(c));
        text.push_back(13);
    }
    return text;
}

std::optional<Box> picture(const Screen& s, std::uint8_t pixel) { return fixture::drawn(s.rgb, fixture::colour(pixel)); }

TEST(IssuePage, TopOfALongIssue) {
    Screen s = issue_screen();
    s.draw_issue({.text = lines(12), .hint = "MORE", .masthead = 3, .offset = 40});

    EXPECT_EQ(picture(s, kMastheadPixel), (Box{139, 2, 179, 6}));  // (320 - 41) / 2 toward zero
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(fixture::read_text(s.rgb, 10, 40 + 10 * k, fixture::colour(kText)),
                  std::string("LINE ") + static_cast<char>('A' + k));
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(kText)), (Box{10, 40, 32, 138}));
    // Text remains below: the down arrow and the hint in colour 15, from y 145; at the top,
    // no up arrow.
    EXPECT_EQ(picture(s, kDownPixel), (Box{124, 145, 131, 153}));
    EXPECT_EQ(picture(s, kUpPixel), std::nullopt);
    EXPECT_EQ(fixture::read_text(s.rgb, 154, 145, fixture::colour(15)), "MORE");
}

TEST(IssuePage, ScrolledTextIsClippedToTheBox) {
    Screen s = issue_screen();
    s.draw_issue({.text = lines(11), .hint = "MORE", .masthead = 3, .offset = 35});
    // Lines at 35, 45, ..., 135: the first and the last are cut at rows 40 and 139.
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(kText), {0, 0, 319, 145}), (Box{10, 40, 32, 139}));
    EXPECT_EQ(fixture::read_text(s.rgb, 10, 45, fixture::colour(kText)), "LINE B");
    EXPECT_EQ(picture(s, kUpPixel), (Box{136, 145, 143, 153}));
    EXPECT_EQ(picture(s, kDownPixel), (Box{124, 145, 131, 153}));
    EXPECT_EQ(fixture::read_text(s.rgb, 154, 145, fixture::colour(15)), "MORE");
}

TEST(IssuePage, AtTheEndTheHintTakesTheTextColour) {
    Screen s = issue_screen();
    s.draw_issue({.text = lines(1), .hint = "Back\x01up", .masthead = 50, .offset = 30});
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(kText), {0, 0, 319, 144}), std::nullopt);  // above the box
    EXPECT_EQ(picture(s, kUpPixel), (Box{136, 145, 143, 153}));
    EXPECT_EQ(picture(s, kDownPixel), std::nullopt);
    EXPECT_EQ(fixture::read_text(s.rgb, 154, 145, fixture::colour(kText)), "Back?up");
    EXPECT_EQ(picture(s, kMastheadPixel), std::nullopt);  // no bitmap of that number

    // Without the arrow images and the masthead bitmap the rest is drawn.
    Screen bare = issue_screen();
    bare.up_arrow.reset();
    bare.primary[3].reset();
    bare.draw_issue({.text = lines(2), .hint = "UP", .masthead = 3, .offset = 20});
    EXPECT_EQ(fixture::count(bare.rgb, kBlank, {0, 0, 319, 39}), 320u * 40u);
    EXPECT_EQ(fixture::read_text(bare.rgb, 154, 145, fixture::colour(kText)), "UP");
}

}  // namespace
}  // namespace orvane::screen
