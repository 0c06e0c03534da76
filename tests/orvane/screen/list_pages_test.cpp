/*
 * Checks the three list pages twice over: the static hit tests that turn a click into a row index,
 * and the drawers that paint those rows. The hit tests need no screen, while the drawer tests
 * paint onto a screen filled with a colour outside the palette and then read text, boxes and pixel
 * counts back from the frame. The positions in both halves belong together, so a change to a
 * page's layout has to be made in its drawer and in its hit test.
 */
#include "orvane/screen/screen.hpp"

#include "support/screen/frame_probe.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/screen/test_screen.hpp"

#include <gtest/gtest.h>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;
using fixture::Box;
using Row = std::optional<std::size_t>;

constexpr std::uint32_t kBlank = 0x00ABCDEF;  // not a palette colour

// Both frames get the blank colour, so a test can tell a pixel that was drawn from one left alone,
// in the 320-wide page as well as in the 640-wide output.
Screen blank_screen() {
    Screen s = fixture::coded_screen();
    std::fill(s.rgb.begin(), s.rgb.end(), kBlank);
    std::fill(s.output.begin(), s.output.end(), kBlank);
    return s;
}

// Reads the page frame, not the expanded output.
std::string text_at(const Screen& s, int x, int y, std::uint8_t colour) {
    return fixture::read_text(s.rgb, x, y, fixture::colour(colour));
}

TEST(ListPageHits, SystemsListScrollsWithTheSelection) {
    struct Case {
        std::int64_t scroll;
        std::size_t count;
        std::int32_t x, y;
        Row row;
    };
    // Rows are 11 pixels high from y 21, and the selection sits sixth: scroll 20 puts row 15 on
    // top, so y 141 gives 15 + 120 / 11 = 25. Near the ends the window stops at the list, so
    // scroll 29 of 30 starts at 19 and scroll 2 at 0. With 8 rows, y 120 falls on row 9, which
    // does not exist.
    for (const Case& c : {Case{20, 30, 10, 21, 15}, Case{20, 30, 50, 141, 25}, Case{7, 8, 50, 21, 0},
                          Case{7, 8, 50, 120, std::nullopt}, Case{20, 30, 191, 50, std::nullopt},
                          Case{20, 30, 50, 142, std::nullopt}, Case{20, 30, 9, 50, std::nullopt},
                          Case{29, 30, 50, 21, 19}, Case{2, 30, 50, 32, 1}})
        EXPECT_EQ(Screen::map_row(c.scroll, c.count, c.x, c.y), c.row) << c.scroll << " " << c.x << "," << c.y;
}

TEST(ListPageHits, NavigationListColumns) {
    EXPECT_EQ(Screen::nav_row(230, 5), Row{9});
    // Column 229 still belongs to the left half, where (139 - 5) / 15 gives 8; from 230 on, 9 is
    // added.
    EXPECT_EQ(Screen::nav_row(229, 139), Row{8});
    EXPECT_EQ(Screen::nav_row(310, 50), std::nullopt);
    EXPECT_EQ(Screen::nav_row(10, 4), std::nullopt);
    EXPECT_EQ(Screen::nav_row(300, 139), Row{17});  // the caller checks it against its rows
}

TEST(ListPageHits, OnlyThePlaceMarkerIsSensitive) {
    // The marker is drawn 9 pixels wide from x 10, to 18, but x 20 still hits, so the sensitive
    // area is a little larger than the picture.
    EXPECT_EQ(Screen::place_row(20, 10), Row{0});
    EXPECT_EQ(Screen::place_row(21, 10), std::nullopt);
    EXPECT_EQ(Screen::place_row(230, 130), Row{17});
    EXPECT_EQ(Screen::place_row(240, 136), std::nullopt);
    EXPECT_EQ(Screen::place_row(10, 16), std::nullopt);  // between two boxes
    EXPECT_EQ(Screen::place_row(10, 20), Row{1});
}

// ---- Drawers ----

TEST(ListPages, SystemsListRowsFollowTheSelection) {
    std::vector<std::string> rows;
    for (int i = 0; i < 30; ++i) rows.push_back("ROW" + std::to_string(i));
    // Forty characters, in a row that the window 15..25 shows, to prove the cut at 30.
    rows[17] = std::string(40, 'W');
    Screen s = blank_screen();
    s.draw_map("LOWER REACH", rows, 20, {}, "");

    EXPECT_EQ(text_at(s, 10, 8, 18), "LOWER REACH");
    // Row 20 is sixth of the eleven shown, 15..25.
    for (int k = 0; k < 11; ++k) {
        const int index = 15 + k;
        const std::string want = index == 17 ? std::string(30, 'W') : rows[static_cast<std::size_t>(index)];
        EXPECT_EQ(text_at(s, 10, 22 + 11 * k, index == 20 ? 18 : 15), want) << index;
    }
    // Row 26 would start at 22 + 11 * 11 = 143. The help line below is in colour 18, so it does
    // not disturb this check.
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(15), {0, 143, 175, 199}), std::nullopt);  // no row 26
    EXPECT_EQ(text_at(s, 10, 146, 18), "MAP ICON/G SYSTEMS  H HYPERSPACE  ENTER");
    // The panel, and the whole page expanded into the output frame.
    EXPECT_EQ(s.rgb[4 * 320 + 4], fixture::colour(1));
    EXPECT_EQ(s.rgb[3 * 320 + 4], kBlank);
    // Output row 12 shows source row 12 * 200 / 480 = 5, and columns 10 and 11 both show source
    // column 5.
    EXPECT_EQ(s.output[12 * 640 + 10], fixture::colour(1));  // source (5, 5)
    EXPECT_EQ(s.output[12 * 640 + 11], fixture::colour(1));

    Screen own = blank_screen();
    // A help text of its own replaces the default line that an empty one brings.
    own.draw_map("", rows, 0, {}, "G GO");
    EXPECT_EQ(text_at(own, 10, 146, 18), "G GO");
    EXPECT_EQ(text_at(own, 10, 22, 18), "ROW0");
}

TEST(ListPages, SystemsPlotPoints) {
    struct Case {
        const char* label;
        PlotPoint point;
        std::uint8_t colour;
        std::optional<Box> box;
    };
    // (0.5, -0.5) lands on (277, 47).
    const Case cases[] = {
        {"highlighted star", {0.5f, -0.5f, 0, true}, 18, Box{276, 46, 278, 48}},
        {"highlighted moon", {0.5f, -0.5f, 2, true}, 18, Box{276, 46, 277, 47}},
        {"star", {0.5f, -0.5f, 0, false}, 14, Box{276, 46, 278, 48}},
        {"planet", {0.5f, -0.5f, 1, false}, 10, Box{276, 46, 277, 47}},
        {"moon", {0.5f, -0.5f, 2, false}, 9, Box{276, 46, 277, 47}},
        {"station", {0.5f, -0.5f, 3, false}, 13, Box{276, 46, 277, 47}},
        {"starport", {0.5f, -0.5f, 4, false}, 13, Box{276, 46, 277, 47}},
        {"kind 5 draws nothing", {0.5f, -0.5f, 5, false}, 14, std::nullopt},
        // Rounded halves go away from zero: 0.25 x 66 + 244 = 260.5.
        {"rounded", {0.25f, 0.0f, 1, false}, 10, Box{260, 79, 261, 80}},
        // Far left and above: held at 0, the square's start too.
        {"saturated", {-10.0f, -10.0f, 0, false}, 14, Box{0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        Screen s = blank_screen();
        const PlotPoint points[] = {c.point};
        s.draw_map("", {}, 0, points, "");
        const Box region = c.box ? *c.box : Box{177, 13, 310, 146};
        // Two pixels of margin let a square that is too large fail, while the help line, also in
        // colour 18, stays outside the search.
        Box around{region.x0 - 2, region.y0 - 2, region.x1 + 2, region.y1 + 2};
        if (c.box) {
            EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(c.colour), around), c.box) << c.label;
        } else {
            // With no square expected, every colour the other cases use is looked for over the
            // whole inside of the plot.
            for (std::uint8_t colour : {9, 10, 13, 14, 18})
                EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(colour), Box{177, 13, 310, 146}), std::nullopt)
                    << c.label;
        }
    }

    Screen s = blank_screen();
    s.draw_map("", {}, 0, {}, "");
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(12)), (Box{243, 79, 245, 81}));
    // The frame's four sides, and nothing of the plot inside it but the centre mark.
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15), {176, 12, 311, 12}), 136u);
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15), {176, 147, 311, 147}), 136u);
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15), {176, 12, 176, 147}), 136u);
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15), {311, 12, 311, 147}), 136u);
    // The inside is 134 pixels square and the centre mark takes 3 * 3 = 9, so one stray pixel
    // would change the count.
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(1), {177, 13, 310, 146}), 134u * 134u - 9u);
}

TEST(ListPages, NavigationListRows) {
    // The five empty rows only fill the left column, so that the last name has index 9 and opens
    // the right one.
    const NavRow rows[] = {
        {.text = "Ember Reach", .cursor = false, .target = false},
        {.text = "quillon's rest", .cursor = true, .target = false},
        {.text = "Tarn", .cursor = true, .target = true},
        {.text = "a name of thirty-two characters!", .cursor = false, .target = false},
        {}, {}, {}, {}, {},
        {.text = "Harrowgate Deep", .cursor = false, .target = false},
    };
    Screen s = blank_screen();
    s.draw_nav_list(rows, "HELP LINE");

    struct Case {
        int x, y;
        std::uint8_t box, text_colour;
        std::string text;
    };
    // Names come out in capitals, cut to 28 characters on the left and 10 on the right. The target
    // changes only the box colour; the text colour follows the cursor.
    const Case cases[] = {
        {10, 0, 12, 15, "EMBER REACH"},
        {10, 15, 18, 18, "QUILLON'S REST"},
        {10, 30, 17, 18, "TARN"},  // the target's box wins over the cursor's
        {10, 45, 12, 15, "A NAME OF THIRTY-TWO CHARACT"},
        {230, 0, 12, 15, "HARROWGATE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(c.box), {c.x, c.y + 5, c.x + 9, c.y + 14}),
                  (Box{c.x, c.y + 5, c.x + 9, c.y + 14}))
            << c.text;
        // The bounding box alone would accept a hollow square; 100 pixels show that it is filled.
        EXPECT_EQ(fixture::count(s.rgb, fixture::colour(c.box), {c.x, c.y + 5, c.x + 9, c.y + 14}), 100u) << c.text;
        EXPECT_EQ(text_at(s, c.x + 15, c.y + 6, c.text_colour), c.text);
    }
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(15), {0, 142, 319, 142}), 320u);
    EXPECT_EQ(text_at(s, 5, 146, 18), "HELP LINE");
    EXPECT_EQ(s.rgb[157 * 320 + 319], fixture::colour(1));
    EXPECT_EQ(s.rgb[158 * 320], kBlank);
    // Unlike the systems list and the places, this drawer leaves the output frame as it was.
    EXPECT_EQ(s.output[0], kBlank);  // not expanded
}

TEST(ListPages, PlacesDrawEighteenAtMost) {
    std::vector<std::string> names;
    for (int i = 0; i < 25; ++i) names.push_back("PLACE" + std::to_string(i));
    Screen s = blank_screen();
    s.draw_places(names, names.size());

    for (std::size_t i = 0; i < 18; ++i) {
        // Nine places to a column, 15 pixels apart: place 10 is second on the right, at (230, 20).
        const int x = i < 9 ? 10 : 230, y = 15 * static_cast<int>(i % 9) + 5;
        EXPECT_EQ(text_at(s, x + 15, y, 17), names[i]);
        EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(fixture::kBoxPixel), {x, y, x + 8, y + 8}),
                  (Box{x, y, x + 8, y + 8}));
    }
    // Counted over the whole frame, so a nineteenth marker would show wherever it was drawn.
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(fixture::kBoxPixel)), 18u * 81u);
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(17), {0, 141, 319, 199}), std::nullopt);
    EXPECT_EQ(s.output[12 * 640 + 2 * 12], fixture::colour(fixture::kBoxPixel));  // source (12, 5)

    // The count limits the names too.
    Screen few = blank_screen();
    few.draw_places(names, 2);
    EXPECT_EQ(fixture::count(few.rgb, fixture::colour(fixture::kBoxPixel)), 2u * 81u);
}

}  // namespace
}  // namespace orvane::screen
