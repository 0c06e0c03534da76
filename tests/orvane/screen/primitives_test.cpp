/*
 * Checks text drawing and measuring, polygon fill and circles pixel by pixel. The drawing tests
 * start from a frame filled with one blank word, draw in another, then gather the pixels holding
 * that word into a set of (x, y) pairs. Expected shapes are such sets, or single points and row
 * summaries where a full set would be unwieldy. Text and circle tests need a Screen for its font
 * and palette, while polygon fill works on a bare vector of 64,000 words.
 */
#include "orvane/screen/screen.hpp"

#include "support/screen/screen_assets.hpp"

#include "orvane/indexed/low_palette.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;
using orv_test::Bytes;

// Must differ from the words the tests draw, because pixels still holding it count as untouched.
constexpr std::uint32_t kBlank = 0xABCDEF;

// A bare Screen whose glyphs are solid blocks `advance` pixels wide (8 at most), with a
// blank RGB frame.
Screen screen_with(std::uint8_t advance) {
    const auto palette = indexed::palette_rgb6(fixture::palette_bytes());
    const auto panel = indexed::IndexedImage::create(320, 43, 0, 0, false, Bytes(320 * 43, 3));
    auto screen = Screen::from_assets(fixture::cabin_png(0), fixture::font_bytes(advance), *panel, *palette);
    // ASSERT macros return without a value, so they cannot be used in a function that returns a
    // Screen.
    EXPECT_TRUE(screen.ok());
    std::fill(screen->rgb.begin(), screen->rgb.end(), kBlank);
    return std::move(*screen);
}

using Pixels = std::set<std::pair<int, int>>;

// The (x, y) of every pixel of the frame that holds `word`.
Pixels pixels_of(const std::vector<std::uint32_t>& rgb, std::uint32_t word) {
    Pixels out;
    // Words are stored row by row, 320 to a row: index 6410 gives 6410 % 320 = 10 and 6410 / 320 =
    // 20, the pixel (10, 20).
    for (int i = 0; i < 64000; ++i)
        if (rgb[i] == word) out.insert({i % 320, i / 320});
    return out;
}

// The block of columns x0..x1 and rows y0..y1.
Pixels block(int x0, int x1, int y0, int y1) {
    Pixels out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.insert({x, y});
    return out;
}

// A character outside printable ASCII becomes one '?', however many UTF-8 bytes it takes, and so
// does each invalid byte.
TEST(ScreenText, FontBytes) {
    struct Case { std::string text; Bytes want; };
    const Case cases[] = {
        {"Az ~", {'A', 'z', ' ', '~'}},
        {"a\tb\x7f", {'a', '?', 'b', '?'}},
        {"caf\xc3\xa9!", {'c', 'a', 'f', '?', '!'}},      // one byte per character
        {"\xe2\x82\xac", {'?'}},                          // three bytes, one character
        {"x\xff\xc3", {'x', '?', '?'}},                   // invalid bytes
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(font_bytes(c.text), c.want) << c.text;
}

TEST(ScreenText, Drawing) {
    struct Case {
        const char* label;
        std::uint8_t advance;
        std::int32_t x, y;
        Bytes bytes;
        std::int32_t first_row, end_row;
        Pixels want;
    };
    // Glyphs are 9 rows high, so y 20 covers rows 20..28. At x -3 and advance 4 the first glyph
    // spans columns -3..0 and keeps column 0; the second spans 1..4. In the row-limit case the
    // text spans rows 150..158, and a first row of 158 leaves one.
    const Case cases[] = {
        {"two glyphs", 4, 10, 20, {'A', 'B'}, 0, 200, block(10, 17, 20, 28)},
        // Pens 299, 307 and 315 start glyphs; the last is cut at column 319; pen 323 stops.
        {"clipped at the right", 8, 299, 20, {'A', 'A', 'A', 'A', 'A'}, 0, 200, block(299, 319, 20, 28)},
        {"control bytes skipped without a gap", 4, 10, 20, {'a', 10, 'b', 200}, 0, 200, block(10, 17, 20, 28)},
        {"bottom rows dropped", 4, 0, 195, {'a'}, 0, 200, block(0, 3, 195, 199)},
        {"row limits", 4, 0, 150, {'a'}, 158, 200, block(0, 3, 158, 158)},
        {"left columns dropped, the pen still advances", 4, -3, 0, {'a', 'b'}, 0, 200, block(0, 4, 0, 8)},
        {"far left", 4, std::numeric_limits<std::int32_t>::min(), 0, {'a'}, 0, 200, {}},
        {"empty", 4, 0, 0, {}, 0, 200, {}},
    };
    for (const Case& c : cases) {
        Screen screen = screen_with(c.advance);
        screen.text_bytes_rows(c.x, c.y, c.bytes, 9, c.first_row, c.end_row);
        EXPECT_EQ(pixels_of(screen.rgb, fixture::colour(9)), c.want) << c.label;
        // Drawn and blank pixels must add up to the whole frame, which rules out stray writes in a
        // third word: two glyphs draw 72 pixels and leave 63,928 blank.
        EXPECT_EQ(pixels_of(screen.rgb, kBlank).size() + c.want.size(), 64000u) << c.label;
    }
}

TEST(ScreenText, TextConvertsBeforeDrawing) {
    Screen screen = screen_with(4);
    // The accented letter's two bytes become one '?', so three glyphs fill columns 0..11. Passed
    // on raw, 195 and 169 lie above the last glyph code, 147, and would be skipped, leaving 8
    // columns.
    screen.text_screen(0, 0, "a\xc3\xa9z", 5);
    EXPECT_EQ(pixels_of(screen.rgb, fixture::colour(5)), block(0, 11, 0, 8));
    screen.text_clipped(0, 195, "ab", 6);
    EXPECT_EQ(pixels_of(screen.rgb, fixture::colour(6)), block(0, 7, 195, 199));
}

TEST(ScreenText, Measures) {
    const Screen screen = screen_with(4);
    EXPECT_EQ(screen.text_width(Bytes{'a', 'b', 'c'}), 12u);
    EXPECT_EQ(screen.text_width(Bytes{147, 32}), 8u);
    // One byte without a glyph makes the whole width 0, not the sum of the others.
    EXPECT_EQ(screen.text_width(Bytes{'a', 10, 'b'}), 0u);
    EXPECT_EQ(screen.text_width(Bytes{'a', 148}), 0u);
    EXPECT_EQ(screen.text_width(Bytes{}), 0u);
    EXPECT_EQ(screen.glyph_advance(31), std::nullopt);
    EXPECT_EQ(screen.glyph_advance(32), std::optional<std::uint8_t>(4));
    EXPECT_EQ(screen.glyph_advance(147), std::optional<std::uint8_t>(4));
    EXPECT_EQ(screen.glyph_advance(148), std::nullopt);
    EXPECT_EQ(screen.font.width(Bytes{'a', 10}).error().text, "Unsupported ORV font byte a");
}

TEST(ScreenFill, Polygons) {
    struct Case { const char* label; std::vector<Point> vertices; Pixels want; };
    // The outline is drawn as well as the fill, so shapes without area still show as a segment or
    // a point. Both stop at row 157, although the vector goes on to row 199.
    const Case cases[] = {
        {"a square: rows 10..19 filled, row 20 and column 20 from the outline",
         {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, block(10, 20, 10, 20)},
        {"two vertices: the segment", {{10, 10}, {10, 20}}, block(10, 10, 10, 20)},
        {"one vertex: a point", {{5, 6}}, block(5, 5, 6, 6)},
        {"below the view", {{10, 160}, {20, 170}, {5, 180}}, {}},
        {"none", {}, {}},
        {"a flat top cut at row 157", {{0, 150}, {3, 150}, {3, 200}, {0, 200}}, block(0, 3, 150, 157)},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> rgb(64000, kBlank);
        Screen::fill_value(rgb, c.vertices, 0x123456);
        EXPECT_EQ(pixels_of(rgb, 0x123456), c.want) << c.label;
    }
}

TEST(ScreenFill, AnApexAboveTheFrameFillsFromRowZero) {
    std::vector<std::uint32_t> rgb(64000, kBlank);
    // Row 0 is a third of the way down from the apex, where the sides stand near x 36.7 and 63.3,
    // so (50, 0) is inside.
    const Point triangle[] = {{50, -20}, {90, 40}, {10, 40}};
    Screen::fill_value(rgb, triangle, 1);
    const Pixels drawn = pixels_of(rgb, 1);
    EXPECT_TRUE(drawn.contains({50, 0}));
    EXPECT_TRUE(drawn.contains({50, 40}));
    EXPECT_FALSE(drawn.contains({50, 41}));
    for (const auto& [x, y] : drawn) EXPECT_GE(y, 0);
}

TEST(ScreenFill, EvenOddAcrossAConcaveShape) {
    // A "U": the notch between columns 4 and 6 of rows 0..4 stays empty.
    std::vector<std::uint32_t> rgb(64000, kBlank);
    const Point u[] = {{0, 0}, {4, 0}, {4, 5}, {6, 5}, {6, 0}, {10, 0}, {10, 10}, {0, 10}};
    Screen::fill_value(rgb, u, 2);
    const Pixels drawn = pixels_of(rgb, 2);
    // Row 2 crosses edges at x 0, 4, 6 and 10, which pair up as 0..4 and 6..10 and leave 5 out.
    // Row 7 crosses just 0 and 10, so 5 is filled.
    EXPECT_FALSE(drawn.contains({5, 2}));
    EXPECT_TRUE(drawn.contains({5, 7}));
    EXPECT_TRUE(drawn.contains({2, 2}));
    EXPECT_TRUE(drawn.contains({8, 2}));
}

TEST(ScreenFill, FarApartVerticesStayDefined) {
    // The x differences and the outline's error terms wrap in 32 bits, as the DOS engine's do.
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    std::vector<std::uint32_t> rgb(64000, kBlank);
    const Point far[] = {{lo, 0}, {hi, 100}, {0, hi}, {hi, lo}};
    Screen::fill_value(rgb, far, 3);
    for (const auto& [x, y] : pixels_of(rgb, 3)) EXPECT_LE(y, 157);
}

TEST(ScreenCircle, Rings) {
    // Rows of the ring: (first row, last row, rows drawn whole).
    struct Case { const char* label; std::int32_t cx, cy, d; int first, last; std::set<int> whole; };
    // Diameter 12 spans rows cy - 6 to cy + 5: 73..84 for cy 79. For cy 160 that would be
    // 154..165, so the ring is cut and closed at 157.
    const Case cases[] = {
        {"a ring of rows 73..84", 159, 79, 12, 73, 84, {73, 84}},
        {"cut at the bottom: closed on row 157", 100, 160, 12, 154, 157, {154, 157}},
    };
    for (const Case& c : cases) {
        Screen screen = screen_with(4);
        screen.circle(c.cx, c.cy, c.d, 12);
        const Pixels drawn = pixels_of(screen.rgb, fixture::colour(12));
        std::map<int, std::vector<int>> rows;
        // The set is ordered by x first, so each row receives its columns in ascending order,
        // which the front and back test below depends on.
        for (const auto& [x, y] : drawn) rows[y].push_back(x);
        ASSERT_FALSE(rows.empty()) << c.label;
        EXPECT_EQ(rows.begin()->first, c.first) << c.label;
        EXPECT_EQ(rows.rbegin()->first, c.last) << c.label;
        for (const auto& [y, xs] : rows) {
            // Whole means no gap between the columns and more than two of them, so that two
            // touching side pixels do not count as a drawn row.
            const bool whole = xs.back() - xs.front() + 1 == static_cast<int>(xs.size()) && xs.size() > 2;
            EXPECT_EQ(whole, c.whole.contains(y)) << c.label << " row " << y;
            if (!whole) {
                EXPECT_EQ(xs.size(), 2u) << c.label << " row " << y;
            }
        }
        EXPECT_FALSE(drawn.contains({c.cx, c.cy})) << c.label;  // nothing inside is touched
    }
    Screen screen = screen_with(4);
    screen.circle(159, 79, 1, 12);
    // Has to be checked before the next circle, which draws in the same colour on the same frame.
    EXPECT_TRUE(pixels_of(screen.rgb, fixture::colour(12)).empty());
    screen.circle(318, 79, 12, 12);  // the right end columns beyond 319 are dropped
    for (const auto& [x, y] : pixels_of(screen.rgb, fixture::colour(12))) EXPECT_LE(x, 319);
}

}  // namespace
}  // namespace orvane::screen
