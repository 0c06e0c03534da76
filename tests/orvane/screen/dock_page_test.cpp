#include "orvane/screen/screen.hpp"

#include "orv_core/base/format.hpp"
#include "support/screen/frame_probe.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/screen/test_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;
using fixture::Box;
using station::DockRow;
using S = station::Screen;

constexpr std::uint32_t kBlank = 0x00ABCDEF;  // not a palette colour
constexpr std::uint8_t kButtonPixel = 100, kUpPixel = 101, kDownPixel = 102;

indexed::IndexedImage solid(std::uint8_t pixel) {
    const std::vector<std::uint8_t> pixels(8 * 9, pixel);
    return indexed::IndexedImage::create(8, 9, 0, 0, false, pixels).value();
}

Screen page_screen() {
    Screen s = fixture::coded_screen();
    std::fill(s.rgb.begin(), s.rgb.end(), kBlank);
    s.row_button = solid(kButtonPixel);
    s.up_arrow = solid(kUpPixel);
    s.down_arrow = solid(kDownPixel);
    return s;
}

std::string text_at(const Screen& s, int x, int y, std::uint8_t colour) {
    return fixture::read_text(s.rgb, x, y, fixture::colour(colour));
}

// The top-left corner of the 8x9 picture of `pixel` inside the region, if drawn.
std::optional<std::pair<int, int>> picture_at(const Screen& s, std::uint8_t pixel, Box region = {}) {
    const auto box = fixture::drawn(s.rgb, fixture::colour(pixel), region);
    if (!box) return std::nullopt;
    return std::pair{box->x0, box->y0};
}

DockRow row(std::string text, std::vector<station::DockColumn> columns = {},
            std::optional<std::string> detail = std::nullopt, std::uint8_t state = 0) {
    return {.text = std::move(text), .columns = std::move(columns), .detail = std::move(detail), .state = state};
}

station::DockView view_of(S screen, std::vector<DockRow> rows, std::size_t scroll = 0) {
    station::DockView v;
    v.title = "Velder Dock Title";
    v.row_count = scroll + rows.size();
    v.rows = std::move(rows);
    v.scroll = scroll;
    v.cargo = 3;
    v.capacity = 20;
    v.cash = 1234;
    v.cabins_occupied = 1;
    v.cabins = 2;
    v.screen = screen;
    return v;
}

TEST(DockPage, UpgradesRowsButtonsColumnsAndFigures) {
    Screen s = page_screen();
    s.draw_dock(view_of(S::Upgrades, {row("PULSE", {{242, "400", 125}, {302, "1t", 125}}, std::nullopt, 1),
                                      row("BEAM", {{242, "900", 125}}, std::nullopt, 0)}));
    EXPECT_EQ(text_at(s, 5, 6, 15), "Velder Dock Title");
    EXPECT_EQ(text_at(s, 152, 16, 15), "PULSE");
    EXPECT_EQ(text_at(s, 242, 16, 125), "400");
    EXPECT_EQ(text_at(s, 302, 16, 125), "1t");
    EXPECT_EQ(text_at(s, 152, 26, 15), "BEAM");
    EXPECT_EQ(text_at(s, 242, 26, 125), "900");
    // Fit on both rows; Remove only on the fitted one.
    EXPECT_EQ(picture_at(s, kButtonPixel, {124, 15, 143, 23}), (std::pair{124, 15}));
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(kButtonPixel), {136, 15, 143, 23}), 72u);
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(kButtonPixel), {124, 25, 131, 33}), 72u);
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(kButtonPixel), {136, 25, 143, 33}), 0u);
    // The back button and its text, from y 145; no arrows with every row shown from the top.
    EXPECT_EQ(picture_at(s, kButtonPixel, {190, 140, 319, 199}), (std::pair{200, 145}));
    EXPECT_EQ(text_at(s, 210, 145, 15), "Go Back...");
    EXPECT_FALSE(picture_at(s, kUpPixel));
    EXPECT_FALSE(picture_at(s, kDownPixel));
    // The figures, from x 5 and y 135 and 145.
    EXPECT_EQ(text_at(s, 5, 135, 67), "Cargo");
    EXPECT_EQ(text_at(s, 44, 135, 15), "3 : 20");
    EXPECT_EQ(text_at(s, 82, 135, 67), "Cash");
    EXPECT_EQ(text_at(s, 5, 145, 67), "Cabins");
    EXPECT_EQ(text_at(s, 44, 145, 15), "1 : 2");
    EXPECT_EQ(text_at(s, 72, 145, 15), "$123.4");
}

// A row's value that would run into the next column ends three blank columns before it;
// values that fit stay at their columns.
TEST(DockPage, ValuesEndBeforeTheNextColumn) {
    Screen s = page_screen();
    s.draw_dock(view_of(S::Ships, {row("HULL", {{228, "$1234567", 125}, {258, "$99", 125}, {306, "9", 125}})}));
    EXPECT_EQ(text_at(s, 224, 16, 125), "$1234567");  // 32 pixels: from 258 - 32 - 2
    EXPECT_EQ(text_at(s, 258, 16, 125), "$99");
    EXPECT_EQ(text_at(s, 306, 16, 125), "9");
}

// A row's values stand three blank columns clear of its label's line; a title that would
// run into the first header keeps the words that fit before it and ends in "...".
TEST(DockPage, ValuesClearTheLabelAndTheTitleClearsTheHeaders) {
    Screen s = page_screen();
    // 38 glyphs of 4 pixels from x 140 end at 292: "$0" from 294 on.
    s.draw_dock(view_of(S::Repairs, {row(std::string(38, 'R'), {{292, "$0", 125}})}));
    EXPECT_EQ(text_at(s, 294, 16, 125), "$0");
    EXPECT_EQ(text_at(s, 5, 6, 15), "Velder Dock Title");

    // 113 pixels before "Buy Sell Item" at 120, three blank columns kept.
    station::DockView market = view_of(S::Market, {});
    market.title = "Aaaa Bbbb Cccc Dddd Eeee Ffff Stockmarket";
    s = page_screen();
    s.draw_dock(market);
    EXPECT_EQ(text_at(s, 5, 6, 15), "Aaaa Bbbb Cccc Dddd Eeee...");
    EXPECT_FALSE(fixture::drawn(s.rgb, fixture::colour(15), {113, 6, 119, 14}));
}

// Each header at its column, its top row at y 4; in the test font (4 pixels a glyph) one
// that would run into the next column starts early enough to leave three blank columns
// before it, and the last one ends by x 316, its last ink on column 314 ("Cap."); where the
// line holds more than fits that way ("$ for Removal" and "Wt"), the texts are drawn back
// from its end, each three blank columns before the next.
TEST(DockPage, HeadersPerScreen) {
    struct Header { int x; const char* text; };
    struct Case { S screen; std::vector<Header> headers; };
    const Case cases[] = {
        {S::Market, {{120, "Buy Sell Item"}, {209, "Price per t"}, {255, "Stock"}, {286, "Cargo"}}},
        {S::Upgrades, {{110, "Fit Remove"}, {152, "Item"}, {220, "$ to Fit"}, {254, "$ for Removal"}, {308, "Wt"}}},
        {S::Repairs, {{120, "Repair"}, {152, "Item"}, {286, "Cost"}}},
        {S::Ships, {{108, "Buy View"}, {142, "Ship"}, {228, "Cost"}, {258, "Pt.Exchg"}, {300, "Cap."}}},
        {S::Reply, {{120, "Suggested Responses"}}},
        {S::Briefing, {{120, "Suggested Responses"}}},
        {S::Services, {}},
        {S::Police, {}},
    };
    for (const Case& c : cases) {
        // Compared with the texts drawn one by one at their places.
        Screen s = page_screen(), want = page_screen();
        s.draw_dock(view_of(c.screen, {}));
        for (const Header& h : c.headers) want.text_bytes_rows(h.x, 4, font_bytes(h.text), 16, 0, 200);
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 320; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * 320 + x);
                ASSERT_EQ(s.rgb[i] == fixture::colour(16), want.rgb[i] == fixture::colour(16))
                    << static_cast<int>(c.screen) << " at " << x << "," << y;
            }
        EXPECT_EQ(fixture::count(s.rgb, fixture::colour(16)) != 0, !c.headers.empty()) << static_cast<int>(c.screen);
    }
}

// The cash ends at x 96, or stands after the cabins' "1 : 2" (x 44..63) where it is wider.
TEST(DockPage, CashEndsAtX96) {
    struct Case { std::int32_t cash; int x; const char* text; };
    const Case cases[] = {{-25, 76, "$-2.5"}, {1'234'567, 66, "$123456.7"}, {0, 80, "$0.0"},
                          {std::numeric_limits<std::int32_t>::min(), 66, "$-214748364.8"}};
    for (const Case& c : cases) {
        Screen s = page_screen();
        station::DockView v = view_of(S::Services, {});
        v.cash = c.cash;
        s.draw_dock(v);
        EXPECT_EQ(text_at(s, c.x, 145, 15), c.text) << c.cash;
        const int end = c.x + 4 * static_cast<int>(std::strlen(c.text));
        EXPECT_FALSE(fixture::drawn(s.rgb, fixture::colour(15), {end, 145, 123, 153})) << c.cash;
    }
}

TEST(DockPage, NoRowsScrolled) {
    Screen s = page_screen();
    s.draw_dock(view_of(S::Repairs, {}, 3));
    EXPECT_EQ(text_at(s, 5, 6, 15), "Velder Dock Title");
    EXPECT_EQ(text_at(s, 120, 4, 16), "Repair");
    EXPECT_EQ(picture_at(s, kUpPixel), (std::pair{136, 145}));
    EXPECT_FALSE(picture_at(s, kDownPixel));
    EXPECT_EQ(text_at(s, 148, 145, 15), "");
    EXPECT_EQ(text_at(s, 5, 145, 67), "Cabins");
}

TEST(DockPage, MoreRowsBelow) {
    std::vector<DockRow> rows;
    for (int i = 0; i < 20; ++i) rows.push_back(row(orv_core::format("R{}", i), {{292, "$10", 125}}));
    Screen s = page_screen();
    s.draw_dock(view_of(S::Repairs, rows));
    EXPECT_EQ(text_at(s, 140, 16, 15), "R0");
    EXPECT_EQ(text_at(s, 140, 136, 15), "R12");  // 13 rows of 10
    EXPECT_EQ(text_at(s, 292, 136, 125), "$10");
    EXPECT_EQ(picture_at(s, kDownPixel), (std::pair{124, 145}));
    EXPECT_EQ(text_at(s, 148, 145, 15), "More...");
    EXPECT_FALSE(picture_at(s, kUpPixel));
    // 13 row buttons and the back button.
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(kButtonPixel)), 14u * 72u);
}

TEST(DockPage, MenuRowsWithDetails) {
    Screen s = page_screen();
    s.draw_dock(view_of(S::Services, {row("Launch", {}, "(Ask first)"), row("Yard", {}, "(Hulls)")}));
    EXPECT_EQ(text_at(s, 140, 16, 15), "Launch");
    EXPECT_EQ(text_at(s, 140, 26, 125), "(Ask first)");
    EXPECT_EQ(text_at(s, 140, 49, 15), "Yard");  // 33 below
    EXPECT_EQ(text_at(s, 140, 59, 125), "(Hulls)");
    EXPECT_FALSE(picture_at(s, kButtonPixel, {190, 140, 319, 199})) << "no back button on Services";
}

TEST(DockPage, JournalRowsWrapFromX5WithoutFigures) {
    Screen s = page_screen();
    // 311 pixels hold 77 glyphs of the test font.
    const std::string first(70, 'A'), second(20, 'B');
    s.draw_dock(view_of(S::Journal, {row("Gazette", {{200, "Weekly", 16}}), row(first + " " + second)}));
    EXPECT_EQ(text_at(s, 5, 16, 15), "Gazette");
    EXPECT_EQ(text_at(s, 200, 16, 16), "Weekly");
    EXPECT_EQ(text_at(s, 5, 49, 15), first);
    EXPECT_EQ(text_at(s, 5, 59, 15), second);
    EXPECT_EQ(text_at(s, 5, 135, 67), "");
    EXPECT_EQ(text_at(s, 5, 145, 67), "");
    EXPECT_FALSE(fixture::drawn(s.rgb, fixture::colour(kButtonPixel), {120, 10, 150, 140}));
}

// A title longer than a page without headers ends in "..." by x 316, as one that would run
// into the headers ends before them.
TEST(DockPage, LongTitleEndsInsideTheFrame) {
    Screen s = page_screen();
    station::DockView v = view_of(S::Journal, {});
    v.title = "Tttt " + std::string(100, 'T');
    s.draw_dock(v);
    EXPECT_EQ(text_at(s, 5, 6, 15), "Tttt...");
    EXPECT_FALSE(fixture::drawn(s.rgb, fixture::colour(15), {315, 0, 319, 14}));
}

TEST(DockPage, TheSelectionIsNotDrawn) {
    Screen a = page_screen(), b = page_screen();
    station::DockView v = view_of(S::Bulletin, {row("One"), row("Two"), row("Three")});
    a.draw_dock(v);
    v.selected = 2;
    b.draw_dock(v);
    EXPECT_EQ(a.rgb, b.rgb);
}

// ---- The market page ----

MarketRow commodity(std::string name, std::int32_t price, std::optional<std::int32_t> average = std::nullopt,
                    std::uint16_t tonnes = 0) {
    return {.name = std::move(name), .has_average = average.has_value(), .average = average.value_or(0),
            .price = price, .stock = 50, .tonnes = tonnes};
}

TEST(MarketPage, RowsFromTheLastThirteen) {
    Screen s = page_screen();
    MarketView view;
    view.title = "Korvin";
    for (int i = 0; i < 20; ++i) view.rows.push_back(commodity(orv_core::format("C{}", i), 100 + i, std::nullopt, i % 2));
    view.scroll = 15;
    view.cash = -25;
    s.market = view;
    s.draw_market();
    ASSERT_TRUE(s.market) << "the page is kept";
    EXPECT_EQ(text_at(s, 5, 6, 15), "Korvin Stockmarket");
    EXPECT_EQ(text_at(s, 152, 16, 15), "C7");
    EXPECT_EQ(text_at(s, 214, 16, 125), "$10.7");
    EXPECT_EQ(text_at(s, 254, 16, 125), "50t");
    EXPECT_EQ(text_at(s, 290, 16, 43), "1t");
    EXPECT_EQ(text_at(s, 290, 26, 43), "-");
    EXPECT_EQ(picture_at(s, kUpPixel), (std::pair{136, 145}));
    EXPECT_FALSE(picture_at(s, kDownPixel));
    EXPECT_EQ(text_at(s, 76, 145, 15), "$-2.5");
    EXPECT_EQ(fixture::count(s.rgb, 0xa0a0a0), 0u) << "no marks without averages";
    EXPECT_EQ(text_at(s, 5, 118, 67), "");

    view.black_market = true;
    view.title = "Dusk Traders";
    s = page_screen();
    s.market = view;
    s.draw_market();
    EXPECT_EQ(text_at(s, 5, 6, 15), "Dusk Traders");
}

TEST(MarketPage, PriceMarks) {
    // The mark starts 216 + the width of the price text: "$8.9" is 16 pixels, "$11.0" 20.
    struct Case { std::int32_t price, average; int x; std::uint32_t want; };
    const Case cases[] = {
        {89, 100, 232, 0x40d060},   // below 0.9: cheap
        {90, 100, 232, 0xa0a0a0},   // exactly 0.9
        {110, 100, 236, 0xa0a0a0},  // exactly 1.1
        {111, 100, 236, 0xf07030},  // above 1.1: dear
        {50, 0, 232, 0xa0a0a0},     // no average to compare with
        {50, -10, 232, 0xa0a0a0},
    };
    for (const Case& c : cases) {
        Screen s = page_screen();
        MarketView view;
        view.rows = {commodity("Grain", c.price, c.average)};
        view.selected = 5;  // no average line
        s.market = view;
        s.draw_market();
        const auto box = fixture::drawn(s.rgb, c.want);
        ASSERT_TRUE(box) << c.price << "/" << c.average;
        if (c.want == 0xa0a0a0) {
            EXPECT_EQ(*box, (Box{c.x, 20, c.x + 4, 20})) << c.price << "/" << c.average;
        } else {
            EXPECT_GE(box->x0, c.x);
            EXPECT_LE(box->x1, c.x + 4);
            EXPECT_GE(box->y0, 17);
            EXPECT_LE(box->y1, 22);
        }
        for (std::uint32_t other : {0x40d060u, 0xa0a0a0u, 0xf07030u}) {
            if (other != c.want) {
                EXPECT_EQ(fixture::count(s.rgb, other), 0u) << c.price << "/" << c.average;
            }
        }
    }
}

TEST(MarketPage, MarksOnlyBesideNarrowPrices) {
    Screen s = page_screen();
    MarketView view;
    view.rows = {commodity("Ore", 123'456, 123'456), commodity("Gems", 1'234'567, 1'234'567)};
    s.market = view;
    s.draw_market();
    EXPECT_EQ(fixture::drawn(s.rgb, 0xa0a0a0), (Box{248, 20, 252, 20})) << "$12345.6 is marked at 248";
}

TEST(MarketPage, SelectedCommodityAverage) {
    struct Case { std::int32_t price, average; const char* want; };
    const Case cases[] = {{150, 100, "$10.0  +50%"}, {75, 100, "$10.0  -25%"}, {100, 100, "$10.0  0%"},
                          {100, 0, "$0.0  "}};
    for (const Case& c : cases) {
        Screen s = page_screen();
        MarketView view;
        view.rows = {commodity("Grain", 10), commodity("Salt", c.price, c.average)};
        view.selected = 1;
        s.market = view;
        s.draw_market();
        EXPECT_EQ(text_at(s, 5, 118, 67), "Galactic avg") << c.want;
        EXPECT_EQ(text_at(s, 5, 128, 15), c.want);
    }
}

TEST(MarketPage, NothingWithoutAView) {
    Screen s = page_screen();
    s.draw_market();
    EXPECT_EQ(fixture::count(s.rgb, kBlank), s.rgb.size());
}

}  // namespace
}  // namespace orvane::screen
