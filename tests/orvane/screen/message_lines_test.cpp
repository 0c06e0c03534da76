/*
 * Checks where the message lines land in the band below the 3D view and which palette entries they
 * use. Each test builds a screen, adds a stamp or an entry, sets the scroll, draws a whole frame
 * and probes single pixels. The scroll has to be set before the draw, since it fixes the first
 * line's row.
 */
#include "orvane/screen/screen.hpp"

#include "support/screen/screen_assets.hpp"

#include <gtest/gtest.h>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;

Screen make_screen() {
    // Static, so the cache is built once and outlives the screens made from it.
    static const orv_content::VerifiedCache cache = fixture::verified_cache(fixture::screen_assets(4));
    auto screen = Screen::create(cache);
    EXPECT_TRUE(screen.ok()) << (screen.ok() ? "" : screen.error().text);
    return std::move(*screen);
}

// The low-palette entry shown at (x, y), or none for a word outside the palette.
std::optional<std::uint8_t> colour_at(const Screen& s, int x, int y) {
    return fixture::colour_index(s.rgb[static_cast<std::size_t>(y * 320 + x)]);
}

// A docked frame (whose band right of x 195 is bare panel) with one line: an entry's text,
// or the stamp when `stamp` is set, drawn at y.
Screen frame_with(std::string_view text, bool stamp, std::int32_t y) {
    Screen s = make_screen();
    if (stamp)
        s.stamp = std::string(text);
    else
        s.messages.insert(std::string(text), "", false, 0, false);
    // The first line lands at 158 - scroll: y 150 needs scroll 8, and y 199 needs -41.
    s.messages.scroll = 158 - y;
    s.draw(flight::Flight{}, ViewRecord{}, nullptr);
    return s;
}

constexpr std::uint8_t kPanel = fixture::kPanelPixel;

// A glyph has nine rows, so text at y 150 ends on row 158, the band's first, and text at y 191
// ends on 199, the picture's last. At y 149 it would end on 157, and the probe at (196, 158) would
// catch a stray shadow.
TEST(ScreenMessageLines, Placement) {
    struct Case {
        const char* label;
        std::int32_t y;
        std::uint8_t at_195_158, at_196_158, at_195_199;
    };
    constexpr Case kCases[] = {
        {"y 150: only the last glyph row shows", 150, 15, 15, kPanel},
        {"y 149: skipped, its shadow too", 149, kPanel, kPanel, kPanel},
        {"y 191: the last glyph row on row 199", 191, kPanel, kPanel, 15},
        {"y 198", 198, kPanel, kPanel, 15},
        {"y 199: the loop ends", 199, kPanel, kPanel, kPanel},
    };
    for (const Case& c : kCases) {
        const Screen s = frame_with("Hello", false, c.y);
        EXPECT_EQ(colour_at(s, 195, 158), c.at_195_158) << c.label;
        EXPECT_EQ(colour_at(s, 196, 158), c.at_196_158) << c.label;
        EXPECT_EQ(colour_at(s, 195, 199), c.at_195_199) << c.label;
        EXPECT_EQ(colour_at(s, 194, 199), kPanel) << c.label;
    }
}

TEST(ScreenMessageLines, LinesAfterTheFirstBelowTheBandAreNotDrawn) {
    Screen s = make_screen();
    s.stamp = "Day 1";
    s.messages.insert("First", "", false, 0, false);
    s.messages.scroll = -41;  // the stamp at y 199, the entry at 207
    s.draw(flight::Flight{}, ViewRecord{}, nullptr);
    for (int x = 195; x < 320; ++x) EXPECT_EQ(colour_at(s, x, 199), kPanel) << x;
}

// Characters advance 4 pixels, which gives the probe columns: "WARNING: " has 9, so the prefix
// colour ends at 230 and the rest starts at 195 + 36 = 231; "ATTENTION: " has 11, so the change
// comes at 239. The match needs the exact case and the final space, and a stamp with the same text
// keeps one colour.
TEST(ScreenMessageLines, Colours) {
    struct Case {
        const char* label;
        std::string text;
        bool stamp;
        std::vector<std::pair<int, std::uint8_t>> want;  // (x, colour) in row 182
    };
    const Case cases[] = {
        {"warning", "WARNING: Undercarriage down.", false, {{195, 16}, {230, 16}, {231, 95}, {306, 95}, {308, kPanel}}},
        {"warning as a stamp", "WARNING: Undercarriage down.", true, {{195, 17}, {231, 17}, {306, 17}}},
        {"letter case differs", "Warning: x", false, {{195, 15}, {231, 15}}},
        {"no final space", "WARNING:x", false, {{195, 15}, {230, 15}}},
        {"attention", "ATTENTION: No ships in range.", false, {{195, 16}, {238, 16}, {239, 95}}},
        {"the bare prefix", "ATTENTION: ", false, {{195, 16}, {238, 16}, {240, kPanel}}},
        {"a plain entry", "Game saved.", false, {{195, 15}, {238, 15}}},
        {"a stamp", "Day 1", true, {{195, 17}, {214, 17}, {216, kPanel}}},
        {"nothing", "", false, {{195, kPanel}, {196, kPanel}}},
    };
    for (const Case& c : cases) {
        const Screen s = frame_with(c.text, c.stamp, 182);
        for (const auto& [x, colour] : c.want) EXPECT_EQ(colour_at(s, x, 182), colour) << c.label << " at " << x;
    }
}

}  // namespace
}  // namespace orvane::screen
