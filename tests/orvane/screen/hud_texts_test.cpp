/*
 * Draws the text parts of the HUD one at a time, with no flight or model front, and checks them by
 * reading the pixels back. A case fills fields of a new Screen, calls a single draw method, then
 * reads a string at an exact corner in a given palette colour, so wording, place and colour are
 * tested together. A new Screen for each table row keeps the ink of one row out of the next one's
 * readings. Placement rules that depend on a 3D point use a fixed camera at the origin, so the
 * expected pixels can be worked out by hand.
 */
#include "orvane/screen/projection.hpp"
#include "orvane/screen/screen.hpp"

#include "support/model_viewer/screen_text.hpp"
#include "support/screen/screen_assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane::screen {
namespace {

using orv_test::model_viewer::code_font_screen;
using orv_test::model_viewer::read_text;
using camera::ViewMode;

constexpr std::uint32_t kBlank = 0x00ABCDEF;  // no palette colour

bool untouched(const Screen& s) {
    return std::all_of(s.rgb.begin(), s.rgb.end(), [](std::uint32_t w) { return w == kBlank; });
}

// With this camera a point (X, Y, Z) lands at x = 160 + 256 * X / Z and y = 79 - 256 * Y / Z. For
// example {3.9, 0, 4} gives x = 160 + 249.6 = 409.6.
camera::Camera looking_ahead() { return {}; }  // eye at the origin, axes the identity

// Pixels of palette colour `colour` in columns x0..x1, rows y0..y1.
std::size_t count_colour(const Screen& s, std::uint8_t colour, int x0, int y0, int x1, int y1) {
    // Both ends of the ranges are included, and the caller must stay within 320 x 200, since the
    // index is not checked. Matching is by the palette's RGB value, so two indices with the same
    // RGB would count as one colour.
    std::size_t n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) n += s.rgb[static_cast<std::size_t>(y * 320 + x)] == s.palette[colour];
    return n;
}

// The figures are scaled on the way to text: shields 50 of 100 give 50%, hull 123 of 1000 gives
// 12.3%, and the turret angles are tenths of a degree, so -5 reads -0.5 and 1234 reads 123.4. The
// shadow checks look for colour 0 in an area starting one pixel right of and below the text
// corner; the frame starts without that colour, so a hit must have been drawn.
TEST(HudTexts, PlayerLines) {
    Screen s = code_font_screen(kBlank);
    s.player_hud.shields = {50, 100};
    s.player_hud.hull = {123, 1000};
    s.player_hud.show_hull = true;
    s.player_hud.autopilot = true;
    s.player_hud.set_speed = 100;  // hidden by the autopilot
    s.player_hud.speed = 290910;
    s.player_hud.altitude = 500;
    s.player_hud.status_text = "Docking";
    s.player_hud.turret = {{-5, 1234}};
    s.draw_player_hud(ViewMode::TopTurret);
    EXPECT_EQ(read_text(s, 2, 1, 15), "Shields: 50%");
    EXPECT_GT(count_colour(s, 0, 3, 2, 60, 3), 0u);  // the shadow
    EXPECT_EQ(read_text(s, 2, 11, 15), "Hull: 12.3%");
    EXPECT_EQ(read_text(s, 2, 139, 15), "Autopilot");
    EXPECT_EQ(read_text(s, 2, 149, 15), "Act:27.70 km|");
    EXPECT_EQ(read_text(s, 266, 139, 15), "Alt:500 m");
    EXPECT_EQ(read_text(s, 266, 149, 15), "Docking");
    EXPECT_EQ(read_text(s, 5, 76, 18), "Decn.: -0.5^");
    EXPECT_EQ(read_text(s, 5, 86, 18), "Rotn.: 123.4^");
    EXPECT_GT(count_colour(s, 0, 6, 77, 60, 78), 0u);
}

// The shield line is absent both at full strength and at 0 of 0, while the speed line stays in all
// five views of the table. The turret angles are set in every row, so their absence in the front,
// rear and external views comes from the view and not from missing data.
TEST(HudTexts, PlayerLinesByCase) {
    struct Case {
        const char* name;
        ViewMode view;
        std::pair<std::uint16_t, std::uint16_t> shields;
        bool turret_shown;
    };
    const Case cases[] = {
        {"full shields", ViewMode::Front, {100, 100}, false},
        {"no shields", ViewMode::BottomTurret, {0, 0}, true},
        {"front", ViewMode::Front, {0, 0}, false},
        {"rear", ViewMode::Rear, {0, 0}, false},
        {"external", ViewMode::External, {0, 0}, false},
    };
    for (const Case& c : cases) {
        Screen s = code_font_screen(kBlank);
        s.player_hud.shields = c.shields;
        s.player_hud.turret = {{10, 20}};
        s.draw_player_hud(c.view);
        EXPECT_EQ(read_text(s, 2, 1, 15), "") << c.name;
        EXPECT_EQ(read_text(s, 5, 76, 18), c.turret_shown ? "Decn.: 1.0^" : "") << c.name;
        EXPECT_EQ(read_text(s, 2, 149, 15), "Act:0.0 km{") << c.name;
    }
    // The Missile view shows nothing at all.
    Screen s = code_font_screen(kBlank);
    // Shields at 1 of 2 are neither full nor zero, so neither of the hiding cases above explains
    // an empty frame here; the view alone has to suppress the lines.
    s.player_hud.shields = {1, 2};
    s.draw_player_hud(ViewMode::Missile);
    EXPECT_TRUE(untouched(s));
}

// A marker inside the view has its range 5 left of and 5 below it: (100, 50) gives (95, 55). With
// the button and colour 16 the text drops to y 63, clear of the brackets, whose lowest row is 60.
// Markers outside the view, behind or unprojected use a fixed place at x 50 instead, 10 rows
// higher for colour 17. Ranges count hundredths of a km, so 100 reads 1.00km, but thousandths of
// an AU when the fifth field is set, so 2500 reads 2.500AU.
TEST(HudTexts, TargetRangeLine) {
    struct Case {
        const char* name;
        hud::TargetMarker marker;
        bool npc_button;
        std::int32_t x, y;
        std::string want;
    };
    const Case cases[] = {
        {"inside", {100, 50, 100, 95}, false, 95, 55, "1.00km"},
        {"inside with the button, not colour 16", {100, 50, 100, 95}, true, 95, 55, "1.00km"},
        {"inside with the button", {100, 50, 100, 16}, true, 95, 63, "1.00km"},
        {"at the top left", {5, -3, 100, 95}, false, 50, 60, "} Target 1.00km"},
        {"at x 4: a quadrant", {4, 100, 100, 95}, false, 50, 60, "\x7f Target 1.00km"},
        {"right and below", {317, 147, 100, 95}, false, 50, 60, "Target 1.00km \x80"},
        {"right, above", {317, 79, 2500, 95, true}, false, 50, 60, "Target 2.500AU ~"},
        {"a station colour", {317, 79, 100, 17}, false, 50, 50, "Target 1.00km ~"},
        {"behind", {100, 50, 100, 16, false, true, true}, false, 50, 60, "Target 1.00km Behind"},
        {"unprojected", {100, 50, 100, 16, false, false, true}, false, 50, 60, "Target Out of Range (1.00km)"},
    };
    for (const Case& c : cases) {
        Screen s = code_font_screen(kBlank);
        s.target_marker = c.marker;
        s.npc_button = c.npc_button;
        s.draw_target_hud();
        EXPECT_EQ(read_text(s, c.x, c.y, c.marker.colour), c.want) << c.name;
        EXPECT_EQ(count_colour(s, 0, 0, 0, 319, 199), 0u) << c.name;  // no shadow
    }
    // A place that is not positive becomes 0.
    Screen s = code_font_screen(kBlank);
    // The marker is just inside the view, so the text goes to x = 5 - 5 = 0 and y = 5 + 5 = 10.
    s.target_marker = hud::TargetMarker{5, 5, 7, 95};
    s.draw_target_hud();
    EXPECT_EQ(read_text(s, 0, 10, 95), "0.07km");
}

TEST(HudTexts, TargetBrackets) {
    Screen s = code_font_screen(kBlank);
    s.target_marker = hud::TargetMarker{100, 50, 100, 16};
    s.npc_button = 1;
    s.draw_target_hud();
    const std::uint32_t ink = s.palette[16];
    const auto at = [&](int x, int y) { return s.rgb[static_cast<std::size_t>(y * 320 + x)]; };
    for (const int dx : {-1, 1}) {
        for (const int dy : {-1, 1}) {
            // Each corner lies 10 pixels out on both axes and its two arms run back to 5, meeting
            // at k = 10. For the marker (100, 50) the upper right corner is (110, 40), with arms
            // reaching (105, 40) and (110, 45). The check at 4 proves that the horizontal arms
            // stop there and leave the middle open.
            for (int k = 5; k <= 10; ++k) {
                EXPECT_EQ(at(100 + k * dx, 50 + 10 * dy), ink) << dx << dy << k;
                EXPECT_EQ(at(100 + 10 * dx, 50 + k * dy), ink) << dx << dy << k;
            }
            EXPECT_NE(at(100 + 4 * dx, 50 + 10 * dy), ink);
        }
    }
}

// Lines are packed from y 1 in steps of 10, so an absent one moves those below it up instead of
// leaving a gap. Hull is in tenths of a percent, printed as quotient and remainder by 10: 987
// gives 98 and 7, while -15 gives -1 and -5, hence the second minus sign.
TEST(HudTexts, TargetStatusColumn) {
    struct Case {
        std::optional<hud::TargetStatus> status;
        std::optional<std::string> name;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {hud::TargetStatus{987, 50, 7, std::nullopt}, "Grusk",
         {"Hull: 98.7%", "Shields: 50.0%", "Shield Strength 7", "Grusk"}},
        // The relative speed stands under the figures, the name under it.
        {hud::TargetStatus{987, 50, 7, "Speed: 42 m/s"}, "Grusk",
         {"Hull: 98.7%", "Shields: 50.0%", "Shield Strength 7", "Speed: 42 m/s", "Grusk"}},
        {hud::TargetStatus{400, std::nullopt, 0, "Speed: 0 m/s"}, std::nullopt,
         {"Hull: 40.0%", "Shields: None", "Speed: 0 m/s"}},
        // The remainder keeps the hull's sign.
        {hud::TargetStatus{-15, std::nullopt, 0, std::nullopt}, std::nullopt, {"Hull: -1.-5%", "Shields: None"}},
        {std::nullopt, "Ulvo Station", {"Ulvo Station"}},
    };
    for (const Case& c : cases) {
        Screen s = code_font_screen(kBlank);
        s.target_status = c.status;
        s.target_name = c.name;
        s.draw_target_hud();
        for (std::size_t k = 0; k < c.lines.size(); ++k)
            EXPECT_EQ(read_text(s, 235, 1 + 10 * static_cast<int>(k), 15), c.lines[k]) << k;
        // The row after the last expected line must be empty, which catches an extra line that the
        // loop above would miss.
        EXPECT_EQ(read_text(s, 235, 1 + 10 * static_cast<int>(c.lines.size()), 15), "");
    }
}

// Text starts 4 right of and 4 above the truncated point. The odd depth 2.0157... makes 256 / Z
// equal 127, so 1.2 lands at 312.4 and is kept at 312, while 1.21 lands at 313.67 and is dropped.
// "At 2.0" would project to the view centre, so its depth alone rules it out.
TEST(HudTexts, BodyLabels) {
    const std::vector<BodyLabel> labels = {
        {"Ahead", {0, 0, 10}},        // projects to (160, 79)
        {"Behind", {0, 0, -10}},
        {"At 2.0", {0, 0, 2}},
        {"Right edge", {3.9, 0, 4}},   // x 409.6: dropped
        {"x 312", {1.2, 0, 2.015748031496063}},
        {"x 313", {1.21, 0, 2.015748031496063}},
        {"Top", {0, 3.08, 10}},        // y 0.152: dropped
    };
    const std::vector<LabelPosition> want = {{"Ahead", 164, 75}, {"x 312", 316, 75}};
    EXPECT_EQ(body_label_positions(labels, looking_ahead()), want);

    Screen s = code_font_screen(kBlank);
    s.body_labels = labels;
    s.draw_body_labels(looking_ahead());
    EXPECT_EQ(read_text(s, 164, 75, 15), "Ahead");
}

TEST(HudTexts, LabelArea) {
    // The label area is 1..312 across and 1..152 down, after truncation.
    struct Case {
        // Screen coordinates before truncation. The loop turns them back into a point, with y
        // subtracted from 79 because rows grow downward while the world's y grows upward.
        double x, y;
        bool kept;
    };
    constexpr Case kCases[] = {{1, 79, true}, {0.99, 79, false}, {312.9, 79, true}, {313, 79, false},
                               {160, 1, true}, {160, 0.5, false}, {160, 152.9, true}, {160, 153, false}};
    for (const Case& c : kCases) {
        // A point at depth 256 projects 1:1 from the view centre.
        const std::vector<BodyLabel> label = {{"L", {c.x - 160, 79 - c.y, 256}}};
        EXPECT_EQ(body_label_positions(label, looking_ahead()).size(), c.kept ? 1u : 0u) << c.x << "," << c.y;
    }
}

// The three lines start 8 left of and 9 below the truncated point and are 8 rows apart: (160, 79)
// gives (152, 88), then rows 96 and 104. For "Left", 3 - 8 is negative and is held at 0. "Low"
// falls at y = 79 + 51.2, truncated to 130, and the final count proves that no ink of colour 95
// lies from that row down.
TEST(HudTexts, CombatReadouts) {
    Screen s = code_font_screen(kBlank);
    s.readouts = {
        {"12.34km", "100%", "Fenwo", {0, 0, 10}, 1234},       // projects to (160, 79)
        {"1.00km", "50%", "Behind", {0, 0, -10}, 100},
        {"2.00km", "75%", "Low", {0, -2, 10}, 200},           // py 130: not drawn
        {"0.50km", "10%", "Left", {-6.1, 0, 10}, 50},         // px 3.84 -> 3: lines at x 0
    };
    s.draw_combat_readouts(looking_ahead());
    EXPECT_EQ(read_text(s, 152, 88, 95), "12.34km");
    EXPECT_EQ(read_text(s, 152, 96, 95), "100%");
    EXPECT_EQ(read_text(s, 152, 104, 95), "Fenwo");
    EXPECT_EQ(read_text(s, 0, 88, 95), "0.50km");
    EXPECT_EQ(std::count(s.rgb.begin() + 130 * 320, s.rgb.end(), s.palette[95]), 0);
}

// Lines are centred by x = (306 - width) / 2, at 4 pixels a character here: 156 gives 75 and "Go",
// 8 wide, gives 149. An empty line still takes its row, so "Go" stays on row 11. The flag switches
// the colour from 17 to 16.
TEST(HudTexts, MissionTrackerFitsAndCentres) {
    const std::string fits(39, 'a');            // 156 pixels in the code font
    const std::string cut = fits + ", b";     // 168: "b" goes, then ", "
    Screen s = code_font_screen(kBlank);
    s.draw_mission_tracker({fits, cut}, false);
    EXPECT_EQ(read_text(s, 75, 1, 17), fits);
    EXPECT_EQ(read_text(s, 75, 11, 17), fits);
    EXPECT_GT(count_colour(s, 0, 76, 12, 231, 13), 0u);  // shadowed

    Screen h = code_font_screen(kBlank);
    h.draw_mission_tracker({"", "Go"}, true);
    EXPECT_EQ(read_text(h, 149, 11, 16), "Go");
    EXPECT_EQ(read_text(h, 153, 1, 16), "");
    // A character the font lacks leaves the line unmeasured: placed at x 153.
    Screen u = code_font_screen(kBlank);
    u.draw_mission_tracker({"caf\xc3\xa9", "x"}, false);
    EXPECT_EQ(read_text(u, 153, 1, 17), "caf?");
}

TEST(HudTexts, MissionTrackerAtExactly158Pixels) {
    // Solid glyphs two pixels wide: 79 characters are exactly 158 pixels.
    const orv_content::VerifiedCache cache =
        orv_test::screen::verified_cache(orv_test::screen::screen_assets(2));
    auto made = Screen::create(cache);
    ASSERT_TRUE(made.ok());
    // First and last inked column of a row, or -1 twice if there is none. Solid glyphs have no
    // shapes to read as text, so the extent of the ink stands in for the character count.
    const auto inked = [](const Screen& s, int row) {
        int first = -1, last = -1;
        for (int x = 0; x < 320; ++x) {
            if (s.rgb[static_cast<std::size_t>(row * 320 + x)] == s.palette[17]) {
                if (first < 0) first = x;
                last = x;
            }
        }
        return std::pair{first, last};
    };
    Screen s = std::move(*made);
    std::fill(s.rgb.begin(), s.rgb.end(), kBlank);
    // A width of exactly 158 is kept whole. The second line has 80 characters, 160 pixels; without
    // "b" it would already fit at 158, yet the trailing " ," goes too, leaving 154 pixels from
    // (306 - 154) / 2 = 76 to 229.
    s.draw_mission_tracker({std::string(79, 'a'), std::string(77, 'a') + " ,b"}, false);
    EXPECT_EQ(inked(s, 1), (std::pair{74, 231}));   // whole, from (306 - 158) / 2
    EXPECT_EQ(inked(s, 11), (std::pair{76, 229}));  // "b", " ," gone: 77 characters
}

}  // namespace
}  // namespace orvane::screen
