#include "orvane/screen/screen.hpp"

#include "support/model_viewer/screen_text.hpp"
#include "support/screen/screen_assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace orvane::screen {
namespace {

using camera::ViewMode;
using orv_test::model_viewer::code_font_screen;

constexpr std::uint32_t kBlank = 0x00ABCDEF;  // no palette colour

std::uint32_t at(const Screen& s, int x, int y) { return s.rgb[static_cast<std::size_t>(y * 320 + x)]; }

bool untouched(const Screen& s) {
    return std::all_of(s.rgb.begin(), s.rgb.end(), [](std::uint32_t w) { return w == kBlank; });
}

// A Screen with the synthetic secondary bitmaps (bitmap n: one row of palette colours
// 64 + n / 128 and n mod 128).
Screen bitmap_screen() {
    static const orv_content::VerifiedCache cache =
        orv_test::screen::verified_cache(orv_test::screen::screen_assets(4));
    auto made = Screen::create(cache);
    EXPECT_TRUE(made.ok());
    std::fill(made->rgb.begin(), made->rgb.end(), kBlank);
    return std::move(*made);
}

TEST(Sights, GunsightByViewAndStyle) {
    struct Case {
        const char* name;
        ViewMode view;
        std::array<std::uint8_t, 4> lasers;
        std::uint8_t targeter, style, ring, blink;
        bool bitmap, box, circle;
    };
    const Case cases[] = {
        {"box", ViewMode::Front, {1, 0, 0, 0}, 1, 0, 0, 0, true, true, false},
        {"ring style", ViewMode::Rear, {0, 1, 0, 0}, 1, 1, 0, 0, true, false, true},
        {"no style", ViewMode::TopTurret, {0, 0, 1, 0}, 1, 2, 0, 0, true, false, false},
        {"targeter off", ViewMode::BottomTurret, {0, 0, 0, 1}, 0, 0, 0, 0, true, false, false},
        {"blinking ring", ViewMode::Front, {1, 0, 0, 0}, 0, 2, 1, 1, true, false, true},
        {"ring, blink off", ViewMode::Front, {1, 0, 0, 0}, 0, 2, 1, 0, true, false, false},
        {"no laser on the mount", ViewMode::Rear, {1, 0, 1, 1}, 1, 0, 1, 1, false, false, false},
        {"external", ViewMode::External, {1, 1, 1, 1}, 1, 0, 1, 1, false, false, false},
        {"missile", ViewMode::Missile, {1, 1, 1, 1}, 1, 0, 1, 1, false, false, false},
        {"combat", ViewMode::Combat, {1, 1, 1, 1}, 1, 0, 1, 1, false, false, false},
    };
    for (const Case& c : cases) {
        Screen s = bitmap_screen();
        s.lasers = c.lasers;
        s.targeter = c.targeter;
        s.sight_style = c.style;
        s.ring = c.ring;
        s.blink = c.blink;
        s.draw_gunsight(c.view);
        EXPECT_EQ(at(s, 129, 48) == s.palette[64] && at(s, 130, 48) == s.palette[97], c.bitmap) << c.name;
        EXPECT_EQ(at(s, 156, 79) == s.palette[17] && at(s, 164, 75) == s.palette[17], c.box) << c.name;
        EXPECT_EQ(at(s, 159, 73) == s.palette[16], c.circle) << c.name;

        // The ring is the dot rasteriser's circle of diameter 12 round (159, 79).
        if (c.circle) {
            Screen ring = bitmap_screen();
            ring.circle(159, 79, 12, 16);
            for (int y = 60; y < 100; ++y)
                for (int x = 140; x < 180; ++x)
                    if (at(ring, x, y) == ring.palette[16]) { EXPECT_EQ(at(s, x, y), s.palette[16]) << c.name; }
        }
    }
}

TEST(Sights, TunnelBoxes) {
    Screen s = code_font_screen(kBlank);
    // Half-size 3: boxes of 3, 1, 0 and 0 toward (201, 79).
    s.tunnels = Tunnel{201, 79, 3, 18};
    s.draw_target_tunnels();
    const std::uint32_t ink = s.palette[18];
    EXPECT_EQ(at(s, 157, 76), ink);
    EXPECT_EQ(at(s, 163, 82), ink);
    EXPECT_EQ(at(s, 169, 78), ink);  // ((200 + 480) / 4, (79 + 237) / 4) = (170, 79), half-size 1
    EXPECT_EQ(at(s, 171, 80), ink);
    EXPECT_NE(at(s, 170, 79), ink);
    EXPECT_EQ(at(s, 180, 79), ink);  // half way, half-size 0
    EXPECT_EQ(at(s, 190, 79), ink);  // three quarters, half-size 0
    EXPECT_EQ(std::count(s.rgb.begin(), s.rgb.end(), ink), 24 + 8 + 1 + 1);

    // The shifts floor: the half-way box of a target at x -160 centres on column -1, so
    // its right edge (half-size 1) stands in column 0 and nothing in column 1.
    Screen f = code_font_screen(kBlank);
    f.tunnels = Tunnel{-160, 79, 4, 18};
    f.draw_target_tunnels();
    EXPECT_EQ(at(f, 0, 78), ink);
    EXPECT_EQ(at(f, 0, 80), ink);
    EXPECT_NE(at(f, 1, 79), ink);

    Screen none = code_font_screen(kBlank);
    none.draw_target_tunnels();
    EXPECT_TRUE(untouched(none));
}

TEST(Sights, EdgeIndicator) {
    // Wholly outside the view: nothing.
    Screen out = code_font_screen(kBlank);
    out.edge_indicator = targeter::EdgeIndicator{{{{-40, 10}, {-20, 20}, {-30, 0}}}, 16};
    out.draw_edge_indicator();
    EXPECT_TRUE(untouched(out));

    // Across the left edge: only columns from 0 on, a fill in colour 16 inside, the outline
    // blended toward colour 0, nothing beyond the box round the triangle.
    constexpr std::uint32_t kGrey = 0x00646464;
    Screen s = code_font_screen(kGrey);
    s.edge_indicator = targeter::EdgeIndicator{{{{-10, 40}, {30, 60}, {-10, 80}}}, 16};
    s.draw_edge_indicator();
    const std::uint32_t fill = s.palette[16];
    EXPECT_EQ(at(s, 5, 60), fill);   // deep inside
    EXPECT_EQ(at(s, 33, 60), kGrey);  // beyond the tip
    EXPECT_EQ(at(s, 0, 30), kGrey);   // above it
    const std::uint32_t edge = at(s, 10, 50);  // on the upper side
    EXPECT_NE(edge, fill);
    EXPECT_NE(edge, kGrey);
    for (int y = 0; y < 158; ++y)
        for (int x = 33; x < 320; ++x) ASSERT_EQ(at(s, x, y), kGrey) << x << "," << y;
}

TEST(Sights, EdgeIndicatorBlend) {
    // A pixel wholly inside takes the fill; one whose samples are all outline takes
    // 0.8 of colour 0 over what was there.
    Screen s = code_font_screen(0x00646464);
    s.palette[0] = 0x000000;
    s.palette[16] = 0x00FF0000;
    s.edge_indicator = targeter::EdgeIndicator{{{{100, 20}, {140, 60}, {100, 100}}}, 16};
    s.draw_edge_indicator();
    EXPECT_EQ(at(s, 110, 60), 0x00FF0000u);
    // Column 100 lies on the side (100, 20)-(100, 100): every sample within 0.9 of it.
    EXPECT_EQ(at(s, 100, 60), 0x00141414u);  // 0.2 x 100 = 20
}

TEST(Sights, ScannerContacts) {
    const auto view_with = [](std::int32_t up) {
        scanner::View v;
        // 50,000 x 305 units to the right and `up` up: x 147 + 34, stalk up / 2.
        v.contacts = {{{50'000LL * 305, std::int64_t{up} * 305, 0}, std::nullopt, std::nullopt, false, std::nullopt}};
        return v;
    };
    // Above the plane: rows from 187 - stalk - 1 to 187, every pixel written.
    Screen s = code_font_screen(kBlank);
    s.scanner = view_with(20'000);
    std::fill(s.indexed.begin(), s.indexed.end(), std::uint8_t{41});
    s.draw_scanner_contacts();
    const std::uint32_t ink = s.palette[15];
    const auto mark = scanner::project({50'000LL * 305, 20'000LL * 305, 0}, s.scanner->axes);
    ASSERT_TRUE(mark);
    ASSERT_GT(mark->stalk, 0);
    for (int x = mark->x - 1; x <= mark->x + 2; ++x) {
        EXPECT_EQ(at(s, x, mark->y), ink);
        EXPECT_EQ(at(s, x, mark->y - mark->stalk - 1), ink);
        EXPECT_NE(at(s, x, mark->y - mark->stalk - 2), ink);
        EXPECT_NE(at(s, x, mark->y + 1), ink);
    }
    EXPECT_NE(at(s, mark->x - 2, mark->y), ink);
    EXPECT_NE(at(s, mark->x + 3, mark->y), ink);

    // Below the plane: rows from 187 down to 187 - stalk + 1, leaving the plane's colours
    // 40..43 of the indexed frame.
    Screen b = code_font_screen(kBlank);
    b.scanner = view_with(-20'000);
    const auto low = scanner::project({50'000LL * 305, -20'000LL * 305, 0}, b.scanner->axes);
    ASSERT_TRUE(low);
    ASSERT_LT(low->stalk, 0);
    for (int y = low->y; y <= low->y - low->stalk + 1; ++y)
        b.indexed[static_cast<std::size_t>(y * 320 + low->x)] = static_cast<std::uint8_t>(40 + y % 4);
    b.indexed[static_cast<std::size_t>(low->y * 320 + low->x + 1)] = 44;
    b.draw_scanner_contacts();
    EXPECT_EQ(at(b, low->x, low->y), kBlank);
    EXPECT_EQ(at(b, low->x, low->y - low->stalk + 1), kBlank);
    EXPECT_EQ(at(b, low->x + 1, low->y), ink);
    EXPECT_EQ(at(b, low->x - 1, low->y - low->stalk + 1), ink);
    EXPECT_NE(at(b, low->x - 1, low->y - low->stalk + 2), ink);

    // Without bit 2 of the scanner bits, or without a view: nothing.
    Screen off = code_font_screen(kBlank);
    off.scanner = view_with(20'000);
    off.console_status.scanner_bits = 3;
    off.draw_scanner_contacts();
    EXPECT_TRUE(untouched(off));
}

TEST(Sights, ScannerBarsStopAboveTheLastRow) {
    Screen s = code_font_screen(kBlank);
    scanner::View v;
    v.position = {0, 0, 0};
    // Behind and below: the mark at (147, 193) with a stalk of -17 would reach row 211.
    v.contacts = {{{0, -65'535LL * 305, -60'000LL * 305}, std::nullopt, std::nullopt, false, std::nullopt}};
    s.scanner = v;
    s.draw_scanner_contacts();
    const auto m = v.marks();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(at(s, m[0].x, 198), s.palette[15]);
    EXPECT_EQ(at(s, m[0].x, 199), kBlank);
}

TEST(Sights, ScannerTrace) {
    Screen s = code_font_screen(kBlank);
    scanner::View v;
    v.frame = 2;
    v.contacts = {{{0, 0, 0}, 2, std::nullopt, false, 16}, {{0, 0, 0}, std::nullopt, std::nullopt, true, std::nullopt}};
    s.scanner = v;
    ::setenv("ORV_DBG_SCAN", "", 1);
    testing::internal::CaptureStderr();
    s.draw_scanner_contacts();
    const std::string trace = testing::internal::GetCapturedStderr();
    ::unsetenv("ORV_DBG_SCAN");
    EXPECT_EQ(trace,
              "scan pos=[0, 0, 0] frame=Some(2) axes=[[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]\n"
              "  contact Contact { position: [0, 0, 0], frame: Some(2), body: None, starport: false, mass: Some(16) } "
              "vis=true mark=Some(Mark { x: 147, y: 187, stalk: 0, colour: 17 })\n"
              "  contact Contact { position: [0, 0, 0], frame: None, body: None, starport: true, mass: None } "
              "vis=false mark=None\n");
    testing::internal::CaptureStderr();
    s.draw_scanner_contacts();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Sights, RingValue) {
    struct Case {
        std::int32_t cx, cy, r;
        std::size_t points;
    };
    constexpr Case kCases[] = {
        {160, 79, 0, 1}, {160, 79, 1, 4}, {160, 79, 5, 28}, {0, 0, 5, 8}, {160, 157, 4, 13}, {160, 79, -1, 0},
    };
    for (const Case& c : kCases) {
        std::vector<std::uint32_t> frame(64000, 0);
        Screen::ring_value(frame, c.cx, c.cy, c.r, 1);
        EXPECT_EQ(static_cast<std::size_t>(std::count(frame.begin(), frame.end(), 1u)), c.points) << c.r;
        EXPECT_EQ(std::count(frame.begin() + 158 * 320, frame.end(), 1u), 0);
    }
}

}  // namespace
}  // namespace orvane::screen
