#include "orvane/screen/screen.hpp"

#include "orv_core/base/format.hpp"

#include "support/screen/frame_probe.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/screen/test_screen.hpp"

#include "orvane/indexed/low_palette.hpp"

#include <gtest/gtest.h>

#include <set>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;
using orv_test::Bytes;

constexpr std::uint32_t kBlank = 0xABCDEF;  // no palette colour

// A Screen whose glyphs are solid blocks four pixels wide, without option pictures, with a
// blank RGB frame.
Screen page_screen() {
    const auto palette = indexed::palette_rgb6(fixture::palette_bytes());
    const auto panel = indexed::IndexedImage::create(320, 43, 0, 0, false, Bytes(320 * 43, fixture::kPanelPixel));
    auto screen = Screen::from_assets(fixture::cabin_png(0), fixture::font_bytes(4), *panel, *palette);
    EXPECT_TRUE(screen.ok());
    std::fill(screen->rgb.begin(), screen->rgb.end(), kBlank);
    return std::move(*screen);
}

std::uint32_t at(const Screen& s, int x, int y) { return s.rgb[static_cast<std::size_t>(y * 320 + x)]; }
std::uint32_t c(std::uint8_t index) { return fixture::colour(index); }

using Pixels = std::set<std::pair<int, int>>;
Pixels pixels_of(const Screen& s, std::uint32_t word) {
    Pixels out;
    for (int i = 0; i < 64000; ++i)
        if (s.rgb[static_cast<std::size_t>(i)] == word) out.insert({i % 320, i / 320});
    return out;
}

bool output_matches(const Screen& s) {
    for (int r = 0; r < 480; ++r)
        for (int col = 0; col < 640; ++col)
            if (s.output[static_cast<std::size_t>(r * 640 + col)] != at(s, col / 2, r * 200 / 480)) return false;
    return true;
}

TEST(PrefPages, ListRowUnderAPoint) {
    struct Case { std::int32_t x, y; std::size_t rows; std::optional<std::size_t> want; };
    const Case cases[] = {
        {20, 27, 3, 0},
        {300, 36, 3, 0},
        {301, 30, 3, std::nullopt},
        {19, 30, 3, std::nullopt},
        {100, 26, 3, std::nullopt},
        {100, 47, 3, 2},
        {100, 57, 3, std::nullopt},   // row 3 of three
        {100, 136, 20, 10},
        {100, 137, 20, std::nullopt},  // row 11 is never hit
        {100, 30, 0, std::nullopt},
    };
    for (const Case& k : cases) EXPECT_EQ(Screen::pref_list_row(k.x, k.y, k.rows), k.want) << k.x << "," << k.y;
}

TEST(PrefPages, PreferenceRowUnderAPoint) {
    // Glyphs four pixels wide: "Graphic Detail" (14 characters) at (32, 28) runs to x 103,
    // its place from the box at x 32 over rows 28..36; "Load" at (112, 28) to x 143.
    struct Case { std::int32_t x, y; std::optional<std::size_t> want; };
    const Case cases[] = {
        {32, 28, 0},            // the box's corner
        {40, 30, 0},            // between the box and the label
        {103, 36, 0},           // the label's last column, the shadow's row
        {104, 30, std::nullopt},
        {31, 28, std::nullopt},
        {32, 27, std::nullopt},
        {32, 37, std::nullopt},  // between two rows
        {33, 38, 1},            // "Sound Effects"
        {112, 28, 6},           // "Load"
        {143, 28, 6},
        {144, 28, std::nullopt},
        {-5, -5, std::nullopt},
    };
    const Screen s = page_screen();
    prefs::Prefs state;
    const std::vector<prefs::Row> rows = state.rows();
    for (const Case& k : cases) EXPECT_EQ(s.pref_row(k.x, k.y, rows), k.want) << k.x << "," << k.y;
}

TEST(PrefPages, OptionBoxesAndBullet) {
    struct Case { const char* label; bool chosen; std::int32_t x, y; std::vector<std::tuple<int, int, std::uint32_t>> pixels; };
    const Case cases[] = {
        {"chosen: light, fill, dark", true, 50, 40,
         {{52, 41, c(16)}, {58, 41, c(16)}, {52, 46, c(16)}, {53, 42, c(29)}, {58, 46, c(29)}, {52, 47, c(29)},
          {59, 42, c(26)}, {53, 48, c(26)}, {59, 48, kBlank}, {52, 48, kBlank}, {50, 40, kBlank}, {59, 41, kBlank}}},
        {"not chosen: a black field in a colour-8 outline", false, 50, 40,
         {{52, 41, c(8)}, {53, 42, c(0)}, {59, 42, c(8)}, {53, 48, c(8)}, {52, 47, c(0)}}},
        {"a negative place counts as 0", true, -5, -9, {{2, 1, c(16)}, {3, 2, c(29)}, {9, 2, c(26)}}},
        {"cut at the frame's edges", true, 315, 195, {{317, 196, c(16)}, {319, 197, c(29)}}},
    };
    for (const Case& k : cases) {
        Screen s = page_screen();
        s.prefs_icon(k.x, k.y, k.chosen);
        for (const auto& [x, y, want] : k.pixels) EXPECT_EQ(at(s, x, y), want) << k.label << " at " << x << "," << y;
    }

    // With the screen's pictures, the picture of the state is drawn instead.
    Screen s = page_screen();
    s.check_on = *indexed::IndexedImage::create(2, 1, 0, 0, false, Bytes{40, 41});
    s.check_off = *indexed::IndexedImage::create(1, 1, 0, 0, false, Bytes{42});
    s.prefs_icon(50, 40, true);
    s.prefs_icon(60, 40, false);
    EXPECT_EQ(pixels_of(s, c(40)), (Pixels{{50, 40}}));
    EXPECT_EQ(pixels_of(s, c(41)), (Pixels{{51, 40}}));
    EXPECT_EQ(pixels_of(s, c(42)), (Pixels{{60, 40}}));

    Screen b = page_screen();
    b.prefs_bullet(100, 50);
    EXPECT_EQ(pixels_of(b, c(18)), (Pixels{{101, 50}, {102, 50}, {100, 51}, {101, 51}, {102, 51}, {103, 51},
                                           {100, 52}, {101, 52}, {102, 52}, {103, 52}, {101, 53}, {102, 53}}));
    EXPECT_EQ(pixels_of(b, c(0)), (Pixels{{104, 52}, {103, 53}, {104, 53}, {102, 54}, {103, 54}}));
}

// A note wraps at its spaces to 256 pixels (64 coded glyphs) on the row lines below the rows
// (from the fifth on), breaks a word wider than a line, and cuts a note longer than its
// lines in the middle: its first lines, the last of them ending in "...", then its last
// lines.
TEST(PrefPages, ListPageNote) {
    const auto lines_of = [](const Screen& s) {
        std::vector<std::string> lines;
        for (int y = 28; y <= 128; y += 10)
            lines.push_back(fixture::read_text(s.rgb, 32, y, fixture::colour(16)));
        return lines;
    };
    Screen s = fixture::coded_screen();
    const std::vector<ListRow> rows = {{"one", true}};
    const std::string word60(60, 'w');
    s.draw_pref_list("Load Commander", "Saved commanders:", rows, "help",
                     "Cannot load a.json: " + std::string(70, 'x') + " " + word60 + " end");
    EXPECT_EQ(lines_of(s), (std::vector<std::string>{"", "", "", "", "Cannot load a.json:", std::string(64, 'x'),
                                                      std::string(6, 'x'), word60 + " end", "", "", ""}));
    // Six rows push the note down; eighty words of five letters, ten a line, overfill its
    // five lines: words 1 to 30 and 61 to 80 are shown.
    const auto words = [](int from, int to) {
        std::string out;
        for (int i = from; i <= to; ++i) out += orv_core::format("{}w{:04}", i == from ? "" : " ", i);
        return out;
    };
    s.draw_pref_list("Load Commander", "Saved commanders:", std::vector<ListRow>(6, {"row", false}), "help",
                     words(1, 80));
    EXPECT_EQ(lines_of(s), (std::vector<std::string>{"", "", "", "", "", "", words(1, 10), words(11, 20),
                                                      words(21, 30) + "...", words(61, 70), words(71, 80)}));
    // One line left: the start alone, cut where "..." fits.
    s.draw_pref_list("Load Commander", "Saved commanders:", std::vector<ListRow>(10, {"row", false}), "help",
                     words(1, 80));
    EXPECT_EQ(lines_of(s).back(), words(1, 10) + "...");
}

TEST(PrefPages, ListPage) {
    Screen s = page_screen();
    const std::vector<ListRow> rows = {{"first", false}, {std::string(40, 'x'), true}};
    s.draw_pref_list(std::string(100, 'T'), "Saved commanders:", rows, "Esc to go back");
    // The page over the console panel.
    EXPECT_EQ(at(s, 0, 0), c(3));
    EXPECT_EQ(at(s, 319, 157), c(3));
    EXPECT_EQ(at(s, 0, 158), c(fixture::kPanelPixel));
    // A title passing x 315 ends with the glyph that crosses it (pen 312).
    EXPECT_EQ(at(s, 32, 8), c(17));
    EXPECT_EQ(at(s, 315, 8), c(17));
    EXPECT_EQ(at(s, 316, 8), c(3));
    EXPECT_EQ(at(s, 33, 17), c(0));  // the shadow one pixel right and down
    EXPECT_EQ(at(s, 32, 18), c(16));
    // Row 0 at y 30: its box at (32, 28), text at (48, 28); row 1 shows 30 characters.
    EXPECT_EQ(at(s, 34, 29), c(8));
    EXPECT_EQ(at(s, 48, 28), c(15));
    EXPECT_EQ(at(s, 48 + 30 * 4 - 1, 38), c(15));
    EXPECT_EQ(at(s, 48 + 30 * 4 + 1, 38), c(3));
    EXPECT_EQ(at(s, 34, 39), c(16));  // the chosen row's box
    EXPECT_EQ(at(s, 24, 40), c(18));  // and its bullet at (23, 40)
    EXPECT_EQ(at(s, 24, 30), c(3));   // none beside row 0
    EXPECT_EQ(at(s, 32, 140), c(16));
    EXPECT_TRUE(output_matches(s));
}

TEST(PrefPages, TextBox) {
    struct Case { const char* label; std::string text; bool cursor; int bar, suffix; };
    const Case cases[] = {
        {"an empty name", "", true, 37, 40},
        {"two characters", "ab", true, 45, 48},
        {"no cursor", "ab", false, -1, 48},
    };
    for (const Case& k : cases) {
        Screen s = page_screen();
        s.draw_pref_textbox("Save Commander", "Name for the new save:", k.text, ".json", k.cursor, "hint");
        EXPECT_EQ(at(s, 32, 30), c(15)) << k.label;
        EXPECT_EQ(at(s, 287, 43), c(15)) << k.label;
        EXPECT_EQ(at(s, 33, 31), c(0)) << k.label;
        EXPECT_EQ(at(s, 286, 42), c(0)) << k.label;
        if (!k.text.empty()) {
            EXPECT_EQ(at(s, 36, 33), c(15)) << k.label;
        }
        const Pixels bar = pixels_of(s, c(18));
        Pixels want_bar;
        if (k.bar >= 0)
            for (int y = 33; y <= 40; ++y) want_bar.insert({k.bar, y});
        EXPECT_EQ(bar, want_bar) << k.label;
        EXPECT_EQ(at(s, k.suffix, 33), c(16)) << k.label;
        EXPECT_EQ(at(s, k.suffix - 1, 33), c(0)) << k.label;  // the black field before the suffix
        EXPECT_EQ(at(s, 32, 140), c(16)) << k.label;
        EXPECT_TRUE(output_matches(s)) << k.label;
    }
}

TEST(PrefPages, PreferenceRows) {
    using prefs::Marker;
    const std::vector<prefs::Row> rows = {
        {"plain", {}, 40, 20, Marker::None, false, 15, true},
        {"greyed plain", {}, 40, 40, Marker::None, false, 15, false},
        {"choice on", {}, 40, 60, Marker::Choice, true, 16, true},
        {"toggle off", {}, 40, 80, Marker::Toggle, false, 15, true},
        {"off the left", {}, -17, 100, Marker::None, false, 15, true},
        {"above the top", {}, 40, -1, Marker::None, false, 15, true},
    };
    const std::vector<prefs::Caption> captions = {{"Caption", 200, 20, 17}, {"hidden", -1, 30, 17}};
    struct Case { const char* label; int x, y; std::uint32_t want; };
    const Case cases[] = {
        {"an active plain entry's box is chosen", 43, 22, c(29)},
        {"its text", 56, 20, c(15)},
        {"an inactive entry's box is not chosen", 43, 42, c(0)},
        {"and its text is in colour 8", 56, 40, c(8)},
        {"a checked choice's box", 43, 62, c(29)},
        {"in the row's colour", 56, 60, c(16)},
        {"an unchecked toggle's box", 43, 82, c(0)},
        {"no text when x + 16 is negative", 0, 100, c(3)},
        {"no text when y is negative", 56, 0, c(3)},
        {"a caption", 200, 20, c(17)},
        {"no caption at a negative x", 0, 30, c(3)},
        {"no bullet without the cursor", 32, 63, c(3)},
    };
    Screen s = page_screen();
    s.draw_pref_rows(rows, captions, std::nullopt);
    for (const Case& k : cases) EXPECT_EQ(at(s, k.x, k.y), k.want) << k.label;
    EXPECT_TRUE(output_matches(s));

    // The keyboard cursor's bullet at (x - 9, y + 2) of its row.
    s.draw_pref_rows(rows, captions, 2);
    EXPECT_EQ(at(s, 32, 63), c(18));
    EXPECT_EQ(at(s, 31, 62), c(3));

    // The page of the state: page 0's first caption and rows, the cursor after a key.
    prefs::Prefs state;
    state.keyboard_focus = true;
    state.selected = 1;
    s.draw_prefs(state);
    EXPECT_EQ(at(s, 32, 8), c(17));     // "Commander Tarquell"
    EXPECT_EQ(at(s, 48, 28), c(15));    // "Graphic Detail"
    EXPECT_EQ(at(s, 35, 30), c(29));    // an active plain entry
    EXPECT_EQ(at(s, 24, 40), c(18));    // bullet of row 1 at (23, 40)
    state.keyboard_focus = false;
    s.draw_prefs(state);
    EXPECT_EQ(at(s, 24, 40), c(3));

    // Preferences that could not be written: the refusal in the console's message area from
    // (195, 160), shadowed, in colour 16.
    EXPECT_EQ(at(s, 195, 160), c(fixture::kPanelPixel));
    s.draw_prefs(state, "SETTINGS NOT SAVED: no room");
    EXPECT_EQ(at(s, 195, 160), c(16));
    EXPECT_EQ(at(s, 48, 28), c(15));
    EXPECT_TRUE(output_matches(s));
}

}  // namespace
}  // namespace orvane::screen
