/*
 * Composes frames from small hand-set states and probes single pixels to pin down which picture,
 * console and text Screen::draw chooses. A test sets fields of a Screen from make_screen, draws
 * with a docked or flying player, and reads three stages: the palette-indexed console in indexed,
 * the 320x200 colour words in rgb, and the 640x480 output. The helpers turn those buffers into
 * answers such as the bitmap number at a point or the top of a gauge. Draw also consumes some of
 * the Screen's optional pages, so the order of draws on one Screen matters.
 */
#include "orvane/screen/screen.hpp"

#include "support/player/records.hpp"
#include "support/screen/screen_assets.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;

// The view colour of a Screen whose space_colour has not been set; tests compare whole views with
// it.
constexpr std::uint32_t kSpace = 0x0c0c4c;
constexpr std::uint32_t kMarker = 0x00ABCDEF;  // not a palette colour

// A Screen on the synthetic screen cache, whose glyphs are solid blocks 4 pixels wide.
Screen make_screen() {
    // Built on the first call and shared by later ones; being static, it outlives the Screens
    // created from it.
    static const orv_content::VerifiedCache cache = fixture::verified_cache(fixture::screen_assets(4));
    auto screen = Screen::create(cache);
    EXPECT_TRUE(screen.ok()) << (screen.ok() ? "" : screen.error().text);
    return std::move(*screen);
}

// A default Flight counts as docked, so the docked cases need no further setup.
flight::Flight docked() { return flight::Flight{}; }
// In system flight with an empty system, drifting backward: the flight view leaves the
// view to the composer's space colour (the prototype flight would show its station, a ship
// at rest the velocity marker).
flight::Flight in_flight() {
    flight::Flight f = orv_test::player::in_flight();
    f.system_flight = true;
    f.velocity = {0, 0, -1};
    return f;
}

// Row-major lookup, 320 words to a row, without a bounds check: x must stay in 0..319 and y in
// 0..199.
std::uint32_t rgb_at(const Screen& s, int x, int y) { return s.rgb[static_cast<std::size_t>(y * 320 + x)]; }

// The player HUD's speed line, which the flight view always draws at (2, 149), its glyphs
// and shadow reaching into the console's first rows.
bool in_speed_line(int x, int y) { return x <= 100 && y >= 148 && y <= 160; }

// Every pixel of the 3D view but the speed line's.
bool view_is(const Screen& s, std::uint32_t word) {
    // The view is rows 0 to 157; the console starts at row 158.
    for (int y = 0; y < 158; ++y)
        for (int x = 0; x < 320; ++x)
            if (!in_speed_line(x, y) && rgb_at(s, x, y) != word) return false;
    return true;
}

// Unlike view_is, this compares the speed line's area too, so it fails if the flight HUD is drawn
// over the cabin picture.
bool view_is_cabin(const Screen& s, std::uint32_t n) {
    return std::equal(s.rgb.begin(), s.rgb.begin() + kViewWords, fixture::cabin_words(n).begin());
}

// The topmost row of column x in rows 161..173 that shows secondary bitmap `number`.
std::optional<int> gauge_top(const Screen& s, int x, std::uint32_t number) {
    // Scanning downward makes the first hit the top of the bar. A high reading gives a small row:
    // 162 is the highest these tests expect and 173 the lowest. No hit means the gauge is not
    // drawn.
    for (int y = 161; y <= 173; ++y)
        if (fixture::number_at(s.indexed, x, y) == number) return y;
    return std::nullopt;
}

TEST(ScreenComposer, TheDocumentedFrame) {
    Screen s = make_screen();
    EXPECT_TRUE(s.stamp.empty());
    messages::Channel channel;
    const messages::Event warning{"WARNING: Undercarriage down.", false, false, 0, false};
    // Posting returns 1 for a new message and 0 for the same one repeated, so the warning takes up
    // one line and the text positions below hold.
    EXPECT_EQ(channel.post(s.messages, warning, "Day 1"), 1);
    EXPECT_EQ(channel.post(s.messages, warning, "Day 1"), 0);
    for (int tick = 0; tick < 12; ++tick) s.tick_messages(994);
    // A scroll of -24 puts the stamp line at y 158 + 24 = 182 and the warning one 8-pixel line
    // lower, at 190. The pixel checks below rely on this.
    EXPECT_EQ(s.messages.scroll, -24);

    // Docked: the station console over the panel, cabin 0, and the message lines.
    s.draw(docked(), ViewRecord{}, nullptr);
    // In each of the two slot groups one slot shows its second bitmap and the others their first:
    // slot 11 here, slot 39 in the next loop.
    for (std::uint32_t slot = 11; slot <= 14; ++slot) {
        const console::Slot& c = s.console.slots()[slot];
        EXPECT_EQ(fixture::number_at(s.indexed, c.x, c.y), c.bitmaps[slot == 11 ? 1 : 0]) << slot;
    }
    for (std::uint32_t slot = 38; slot <= 43; ++slot) {
        const console::Slot& c = s.console.slots()[slot];
        EXPECT_EQ(fixture::number_at(s.indexed, c.x, c.y), c.bitmaps[slot == 39 ? 1 : 0]) << slot;
    }
    // The bottom right pixel is bare panel; checking it in both buffers shows that rgb is indexed
    // passed through the palette.
    EXPECT_EQ(s.indexed[199 * 320 + 319], fixture::kPanelPixel);
    EXPECT_EQ(rgb_at(s, 319, 199), fixture::colour(fixture::kPanelPixel));
    EXPECT_FALSE(fixture::number_at(s.indexed, 101, 175).has_value());  // no scanner picture docked
    EXPECT_FALSE(gauge_top(s, 249, 275).has_value());
    EXPECT_TRUE(view_is_cabin(s, 0));
    EXPECT_EQ(rgb_at(s, 195, 182), fixture::colour(17));  // "Day 1"
    // Five glyphs of 4 pixels cover x 195 to 214; the shadow lies one pixel right and one down, so
    // it ends at x 215.
    EXPECT_EQ(rgb_at(s, 195 + 20, 183), fixture::colour(0));  // its shadow's last column
    EXPECT_EQ(rgb_at(s, 195, 190), fixture::colour(16));  // "WARNING: "
    // "WARNING: " is 9 glyphs, 36 pixels, so its colour ends at x 230 and the rest of the message
    // starts in another colour at 231.
    EXPECT_EQ(rgb_at(s, 230, 190), fixture::colour(16));
    EXPECT_EQ(rgb_at(s, 231, 190), fixture::colour(95));  // "Undercarriage down."
    EXPECT_EQ(rgb_at(s, 231 + 19 * 4 - 1, 198), fixture::colour(95));
    // The 19 glyphs end at x 306 and their shadow at 307, so the panel shows again at 308.
    EXPECT_EQ(rgb_at(s, 231 + 19 * 4 + 1, 198), fixture::colour(fixture::kPanelPixel));

    // In flight: the space colour, the scanner picture, the view row and the gauges.
    s.energy = 0x20000000;
    s.drive = 1;
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_TRUE(view_is(s, kSpace));
    EXPECT_EQ(fixture::number_at(s.indexed, 101, 175), 254u);
    EXPECT_EQ(fixture::number_at(s.indexed, 142, 163), 177u);  // slot 24, the front view, lit
    EXPECT_EQ(gauge_top(s, 249, 275), 162);
    EXPECT_EQ(gauge_top(s, 242, 274), 173);
    EXPECT_EQ(gauge_top(s, 237, 273), 173);
    // Console pixels must equal their indexed pixel's palette colour. The message area from x 195
    // and the speed line are left out because their text is in rgb without a matching indexed
    // pixel.
    for (int y = 158; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(rgb_at(s, x, y) == fixture::colour(s.indexed[y * 320 + x]) || x >= 195 || in_speed_line(x, y),
                      true)
                << x << "," << y;

    // The output doubles every column.
    EXPECT_EQ(s.output[0], kSpace);
    // The 200 rows are stretched to 480, so output row 479 comes from row 479 * 200 / 480 = 199,
    // rounded down. Source column 195 fills output columns 390 and 391.
    EXPECT_EQ(s.output[479 * 640 + 2 * 195], rgb_at(s, 195, 199));
    EXPECT_EQ(s.output[479 * 640 + 2 * 195 + 1], rgb_at(s, 195, 199));
}

TEST(ScreenComposer, EnergyGauge) {
    struct Case { std::uint32_t energy; std::uint8_t drive; int top; };
    constexpr Case kCases[] = {
        {0x20000000, 1, 162},
        {0x20000000, 3, 168},
        {0x20100000, 1, 173},  // the scaled charge wraps at 16 bits
        {0xFFFFFFFF, 0, 173},
        {0xFFFFFFFF, 16, 173},
        {0x20000000, 14, 162},
    };
    // One Screen serves all the cases, so a draw must also erase the previous bar: the second case
    // expects 168 after a bar that reached 162.
    Screen s = make_screen();
    for (const Case& c : kCases) {
        s.energy = c.energy;
        s.drive = c.drive;
        s.draw(in_flight(), ViewRecord{}, nullptr);
        EXPECT_EQ(gauge_top(s, 249, 275), c.top) << std::hex << c.energy << " " << int{c.drive};
    }
    // Heat at its 16-bit maximum raises its bar to 162; the frame test above has it at 173 with
    // heat left at its default.
    s.heat = 0xFFFF;
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_EQ(gauge_top(s, 242, 274), 162);
}

TEST(ScreenComposer, ScannerPictureByZoom) {
    Screen s = make_screen();
    struct Case { std::uint8_t zoom; std::uint32_t want; };
    // The wanted numbers agree with 254 plus the low three bits of the zoom: 7 gives 261, and 9
    // wraps to 1 and gives 255.
    constexpr Case kCases[] = {{0, 254}, {3, 257}, {7, 261}, {9, 255}};
    for (const Case& c : kCases) {
        s.scanner = scanner::View{.zoom = c.zoom};
        s.draw(in_flight(), ViewRecord{}, nullptr);
        EXPECT_EQ(fixture::number_at(s.indexed, 101, 175), c.want) << int{c.zoom};
    }
}

TEST(ScreenComposer, DockedWithStationPagesUsesTheFlightConsole) {
    Screen s = make_screen();
    s.station_pages = 1;
    // A space colour unlike the default, which would show in the view if the cabin picture did not
    // cover it.
    s.space_colour = 0x112233;
    s.draw(docked(), ViewRecord{}, nullptr);
    EXPECT_EQ(fixture::number_at(s.indexed, 101, 175), 254u);
    EXPECT_EQ(fixture::number_at(s.indexed, 142, 163), 177u);
    // Station pages bring up the flight console but not the gauges; those need a ship in flight
    // or, as in the next test, the status view.
    EXPECT_FALSE(gauge_top(s, 249, 275).has_value());
    EXPECT_TRUE(view_is_cabin(s, 0));

    // In flight with the docked pages: the cabin picture, and the flight console.
    s.cabin = 2;
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_TRUE(view_is_cabin(s, 2));
    EXPECT_TRUE(gauge_top(s, 237, 273).has_value());
}

TEST(ScreenComposer, DockedWithTheStatusViewShowsGaugesAndTheFlightConsole) {
    Screen s = make_screen();
    // Kind 0 selects the status view. It alone switches a docked player to the flight console with
    // gauges, since station_pages is left unset.
    s.ship_panel.kind = 0;
    s.draw(docked(), ViewRecord{}, nullptr);
    EXPECT_EQ(fixture::number_at(s.indexed, 101, 175), 254u);
    EXPECT_EQ(gauge_top(s, 237, 273), 173);
    EXPECT_TRUE(view_is_cabin(s, 0));
}

TEST(ScreenComposer, PylonIcons) {
    Screen s = make_screen();
    ViewRecord view;
    view.controls.engines_off = true;
    // Entry i belongs to console slot 59 + i, so the last entry, index 9, is slot 68. States 0x12
    // and 0x10 select different icons.
    s.console_status.pylons = {0x12, 0x10, 0, 0, 0, 0, 0, 0, 0, 0x0A};
    s.draw(in_flight(), view, nullptr);
    EXPECT_EQ(fixture::number_at(s.indexed, 14, 165), 346u);  // slot 59
    EXPECT_EQ(fixture::number_at(s.indexed, 33, 164), 282u);  // slot 60
    EXPECT_FALSE(fixture::number_at(s.indexed, 29, 176).has_value());  // slot 68: state 10 draws nothing
}

TEST(ScreenComposer, TheLiftKeepsTheLastView) {
    Screen s = make_screen();
    // The marker stands in for the previous frame: wherever it survives the draw, the composer
    // left the view alone.
    std::fill(s.rgb.begin(), s.rgb.end(), kMarker);
    s.lift = Lift{.lift_full = false};
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_TRUE(view_is(s, kMarker));
    // Only the view is kept; the console below it is still redrawn from indexed.
    EXPECT_EQ(rgb_at(s, 0, 158), fixture::colour(s.indexed[158 * 320]));

    s.lift = Lift{.lift_full = true};
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_TRUE(view_is(s, kSpace));
}

TEST(ScreenComposer, DockedWithoutPagesKeepsNoSpaceClear) {
    Screen s = make_screen();
    // The same partial lift that keeps the view in flight has no effect when docked: the cabin
    // picture replaces the marker.
    s.lift = Lift{.lift_full = false};
    std::fill(s.rgb.begin(), s.rgb.end(), kMarker);
    s.draw(docked(), ViewRecord{}, nullptr);
    EXPECT_TRUE(view_is_cabin(s, 0));
}

TEST(ScreenComposer, MessageLinesAndDeath) {
    // Expected results for one player state: lines tells whether the message lines are drawn,
    // black_console whether everything below the view is zero. An open profile hides the lines in
    // flight but not when docked.
    struct Case {
        const char* label;
        flight::Flight player;
        bool profile;
        bool lines;
        bool black_console;
    };
    const flight::Flight exploding = orv_test::player::dying(death::DeathPhase::Exploding);
    const flight::Flight over = orv_test::player::dying(death::DeathPhase::GameOver);
    const Case cases[] = {
        {"in flight", in_flight(), false, true, false},
        {"exploding", exploding, false, false, true},
        {"game over", over, false, true, false},
        {"profile open in flight", in_flight(), true, false, false},
        {"profile open docked", docked(), true, true, false},
    };
    for (const Case& c : cases) {
        Screen s = make_screen();
        s.stamp = "Day 1";
        s.messages.scroll = -32;  // the stamp line at y 190
        if (c.profile) s.profile = orv_core::status::Profile{};
        s.draw(c.player, ViewRecord{}, nullptr);
        // The first pixel of "Day 1" stands for all the lines: it has colour 17 exactly when they
        // are drawn.
        EXPECT_EQ(rgb_at(s, 195, 190) == fixture::colour(17), c.lines) << c.label;
        const bool black = std::all_of(s.rgb.begin() + kViewWords, s.rgb.end(), [](std::uint32_t w) { return w == 0; });
        EXPECT_EQ(black, c.black_console) << c.label;
        if (c.black_console) {
            // Output row 400 comes from source row 166, inside the console, so the blackout must
            // reach the output while the view keeps its space colour.
            EXPECT_EQ(s.output[(400) * 640], 0u);
            EXPECT_EQ(s.output[0], kSpace);
        }
    }
}

TEST(ScreenComposer, TakenAndKeptPages) {
    // Which optional pages are set before and after one draw. A page that was used is reset and
    // one that was not reached stays: an issue also discards the dock but leaves the ship view,
    // which is taken only together with the dock. The market survives in every case.
    struct State { bool issue, dock, ship_view, market; };
    struct Case { const char* label; flight::Flight player; std::uint8_t station_pages; State before, after; };
    const Case cases[] = {
        {"the issue drops the dock", docked(), 0, {true, true, true, true}, {false, false, true, true}},
        {"the ship view after the dock", docked(), 0, {false, true, true, true}, {false, false, false, true}},
        {"no ship view without the dock", docked(), 0, {false, false, true, true}, {false, false, true, true}},
        {"the market is kept", docked(), 0, {false, false, false, true}, {false, false, false, true}},
        {"in flight the ship view is not looked at", in_flight(), 1, {false, true, true, false},
         {false, false, true, false}},
        {"in flight without station pages nothing is taken", in_flight(), 0, {true, true, true, true},
         {true, true, true, true}},
    };
    for (const Case& c : cases) {
        // A fresh Screen for each case, since a draw changes the very pages being checked.
        Screen s = make_screen();
        s.station_pages = c.station_pages;
        if (c.before.issue) s.issue = IssueView{};
        if (c.before.dock) s.dock = station::DockView{};
        if (c.before.ship_view) s.ship_view = ShipViewFrame{};
        if (c.before.market) s.market = MarketView{};
        s.draw(c.player, ViewRecord{}, nullptr);
        EXPECT_EQ(s.issue.has_value(), c.after.issue) << c.label;
        EXPECT_EQ(s.dock.has_value(), c.after.dock) << c.label;
        EXPECT_EQ(s.ship_view.has_value(), c.after.ship_view) << c.label;
        EXPECT_EQ(s.market.has_value(), c.after.market) << c.label;
    }
}

TEST(ScreenComposer, HyperspaceAndTransitAreTaken) {
    Screen s = make_screen();
    // Both are set at once to show the order: one draw takes at most one of them, hyperspace
    // before transit, and neither while station pages are up.
    s.hyperspace = true;
    s.transit = 5;
    s.station_pages = 1;
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_TRUE(s.hyperspace);  // the docked pages come first
    s.station_pages = 0;
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_FALSE(s.hyperspace);
    EXPECT_TRUE(s.transit.has_value());
    s.draw(in_flight(), ViewRecord{}, nullptr);
    EXPECT_FALSE(s.transit.has_value());  // taken, and drawn as the flight view without a model front
    s.hyperspace = true;
    s.draw(docked(), ViewRecord{}, nullptr);
    // A docked draw does not consume the flag, so it stays pending.
    EXPECT_TRUE(s.hyperspace);
}

TEST(ScreenComposer, OutputExpansion) {
    Screen s = make_screen();
    // Each word holds its own index, so an output word tells exactly which source pixel it was
    // copied from.
    for (std::size_t i = 0; i < kFrameWords; ++i) s.rgb[i] = static_cast<std::uint32_t>(i);
    // Expands rgb into output without composing a new frame, which would overwrite the numbers.
    s.recompose();
    struct Case { int out_row, source_row; };
    // Source rows follow out_row * 200 / 480 rounded down, so they repeat three or two times:
    // output rows 0 to 2 show row 0, and row 3 starts row 1.
    constexpr Case kCases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {5, 2}, {479, 199}};
    for (const Case& c : kCases)
        for (int x : {0, 1, 159, 319}) {
            const std::uint32_t want = static_cast<std::uint32_t>(c.source_row * 320 + x);
            EXPECT_EQ(s.output[c.out_row * 640 + 2 * x], want) << c.out_row << "," << x;
            EXPECT_EQ(s.output[c.out_row * 640 + 2 * x + 1], want) << c.out_row << "," << x;
        }
}

TEST(ScreenComposer, ArrivalThreshold) {
    // The threshold is half the total, capped at 2.2: 3 gives 1.5 and 10 gives 2.2, with 4.4 just
    // at the cap. Zero, negative, infinite and NaN totals give 0, so infinity does not get the
    // cap.
    struct Case { double total, want; };
    const Case cases[] = {
        {3, 1.5}, {10, 2.2}, {4.4, 2.2}, {-1, 0}, {0, 0},
        {std::numeric_limits<double>::infinity(), 0}, {std::nan(""), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(arrival_threshold(c.total), c.want) << c.total;
}

}  // namespace
}  // namespace orvane::screen
