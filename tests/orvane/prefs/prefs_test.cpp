/*
 * Covers the preference pages as plain state, without drawing anything. The state yields rows and
 * captions for its current page, and a key or a click picks a row by its position in that list and
 * applies the row's action, which changes the state or returns an outcome for the caller. Because
 * rows are built from the state, a setting such as scanlines can shift the positions that later
 * clicks and keys refer to. The tests therefore check layout first, then navigation, then the
 * actions themselves, and last comparison and construction from a Config.
 */
#include "orvane/prefs/prefs.hpp"

#include "orv_core/base/format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane::prefs {
namespace {

using settings::Config;

// A state made from a Config starts closed, and closed pages ignore keys, so the tests open it by
// hand.
Prefs open_prefs() {
    Prefs p = Prefs::from_config(Config::defaults(), false);
    p.open = true;
    return p;
}

// Sets the field directly instead of applying GoToPage, which refuses numbers beyond the last
// page. That is how the tests can reach page 8 and check that it is empty.
Prefs on_page(std::size_t page) {
    Prefs p = open_prefs();
    p.page = page;
    return p;
}

// A row as "text (x,y)", then its marker, " grey" when not enabled and its colour when not 15.
std::string describe(const Row& row) {
    std::string out = orv_core::format("{} ({},{})", row.text, row.x, row.y);
    if (row.marker == Marker::Choice) out += " choice";
    if (row.marker == Marker::Toggle) out += " toggle";
    if (!row.enabled) out += " grey";
    if (row.colour != 15) out += orv_core::format(" colour {}", row.colour);
    return out;
}

std::vector<std::string> layout(const Prefs& p) {
    std::vector<std::string> out;
    for (const Row& row : p.rows()) out.push_back(describe(row));
    return out;
}

// Captions have no usual colour to leave out, so the colour is always written, unlike in the text
// for a row.
std::vector<std::string> captions(const Prefs& p) {
    std::vector<std::string> out;
    for (const Caption& c : p.texts()) out.push_back(orv_core::format("{} ({},{}) colour {}", c.text, c.x, c.y, c.colour));
    return out;
}

// The place is kept with the text because texts repeat within a page: on page 7 "2 km" stands in
// both columns, and only the position tells which setting is checked.
std::vector<std::string> checked(const Prefs& p) {
    std::vector<std::string> out;
    for (const Row& row : p.rows())
        if (row.checked) out.push_back(orv_core::format("{} ({},{})", row.text, row.x, row.y));
    return out;
}

using Lines = std::vector<std::string>;

// The order matters as much as the places, since a row's position in the list is the number that
// selection and clicks use. It does not always run down the screen: on page 6 Fullscreen is row 11
// and comes after the filters, though it stands in the left column.
TEST(PrefsPages, RowsInNavigationOrderAtTheirPlaces) {
    const Lines pages[kPageCount] = {
        {"Graphic Detail (32,28)", "Sound Effects (32,38)", "Others (32,48)", "Maps (32,58)",
         "Advanced Options (32,68)", "Quit (32,78) colour 16", "Load (112,28)", "Save (112,38)", "Delete (112,48)",
         "Return to Game (112,58)", "New Game (112,78) colour 16"},
        {"Low (32,24) choice grey", "Medium (32,34) choice grey", "High (32,44) choice grey",
         "Very High (32,54) choice grey", "Black (32,80) choice", "Very Dark Blue (32,90) choice",
         "Dark Blue (32,100) choice", "Medium Blue (32,110) choice", "Light Blue (32,120) choice", "Main Menu (32,136)"},
        {"Sound effects on (32,28) toggle", "Music on (32,38) toggle", "Engine sound (32,48) toggle",
         "Music after hyperspace (32,58) toggle", "Space station (32,68) toggle", "Docking music (32,78) toggle",
         "Wind noise (32,88) toggle", "Music in battles (32,98) toggle", "Icon beeps (32,108) toggle",
         "Continuous music (32,118) toggle", "Main Menu (32,138)"},
        {"Space dust, clouds etc (32,28) toggle", "Background stars (32,38) toggle",
         "Lock external view to ship (32,48) toggle", "Reverse left-right controls (32,58) toggle",
         "Reverse up-down controls (32,68) toggle", "Ostrel control method in space (32,78) toggle grey",
         "Show targeting tunnels (32,88) toggle grey", "Allow targeting tunnels for ships (32,98) toggle grey",
         "Use filename extensions (32,108) toggle grey", "Video (32,118) toggle grey", "Main Menu (32,136)"},
        {"Stalks (32,28) toggle grey", "Grid (32,38) toggle grey", "Trade routes (32,48) toggle grey",
         "Names text (32,58) toggle grey", "Orbits (32,68) toggle grey", "Main Menu (32,136)"},
        {"Modern (32,38) choice", "Classic (32,48) choice", "Custom (set in the launcher) (32,58) choice",
         "Display Options (32,104)", "Main Menu (32,136)"},
        {"1x (32,36) choice", "2x (32,46) choice", "3x (32,56) choice", "4x (32,66) choice", "5x (32,76) choice",
         "Pixel-perfect (176,36) choice", "Fill window (176,46) choice", "Nearest (176,66) choice",
         "Linear (176,76) choice", "xBRZ 2x (176,86) choice", "Scale2x (176,96) choice", "Fullscreen (32,86) toggle",
         "4:3 DOS (176,116) choice", "Widescreen (176,126) choice", "Scanlines (32,96) toggle", "Main Menu (32,136)"},
        {"4 km (original) (32,38) choice", "3 km (32,48) choice", "2 km (32,58) choice", "1 km (32,68) choice",
         "6 km (original) (176,38) choice", "4 km (176,48) choice", "3 km (176,58) choice", "2 km (176,68) choice",
         "1 km (176,78) choice", "Advanced Options (32,126)", "Main Menu (32,136)"},
    };
    for (std::size_t page = 0; page < kPageCount; ++page) EXPECT_EQ(layout(on_page(page)), pages[page]) << "page " << page;
    // Pages are numbered from 0 to 7, so 8 is the first number without a page. It must give an
    // empty list.
    EXPECT_TRUE(on_page(8).rows().empty());
}

// Turning scanlines on inserts one row and one caption, neither of them at the end. The row takes
// position 15 and pushes Main Menu to 16; the percentage takes caption position 5 and pushes the
// help line to 6.
TEST(PrefsPages, IntensityRowAndCaptionOnlyWithScanlines) {
    Prefs p = on_page(6);
    // Stops the test here if the count is off, since the next line reads the last position.
    ASSERT_EQ(p.rows().size(), 16u);
    EXPECT_EQ(p.rows()[15].text, "Main Menu");
    const Lines without = captions(p);
    EXPECT_EQ(without, (Lines{"Display options: (32,18) colour 15", "Window scale: (32,26) colour 16",
                              "Fit: (176,26) colour 16", "Filter: (176,56) colour 16", "Pixels: (176,106) colour 16",
                              "Alt+Enter: fullscreen. Choices apply at once. (32,148) colour 15"}));

    p.display.scanlines = true;
    p.display.scanline_intensity = 0.7f;
    const std::vector<Row> rows = p.rows();
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(describe(rows[15]), "Intensity (32,106)");
    EXPECT_EQ(rows[15].action, (RowAction{ActionKind::CycleIntensity, 0}));
    EXPECT_EQ(rows[16].text, "Main Menu");
    const Lines with = captions(p);
    ASSERT_EQ(with.size(), 7u);
    EXPECT_EQ(with[5], "70% (132,116) colour 16");
    EXPECT_EQ(with[6], without[5]);
}

// Pages 2 and 6 are left to their own tests, because one has a long track list and the other
// changes with the scanlines setting.
TEST(PrefsPages, CaptionsOfTheOtherPages) {
    const std::pair<std::size_t, Lines> pages[] = {
        {0, {"Commander Tarquell (32,8) colour 17", "Preference pages available: (32,18) colour 16"}},
        {1, {"Level of Shape Detail: (32,14) colour 16", "Space Colour: (32,70) colour 16"}},
        {3, {"Other Options: (32,18) colour 16", "Of the grey options only the tunnels act. (32,146) colour 18"}},
        {4, {"Map Options: (32,18) colour 16", "The port's galaxy map uses its own rules. (32,146) colour 18"}},
        {5, {"Advanced options: (32,18) colour 16", "Controls: (32,28) colour 15"}},
        {7, {"Docking options: (32,18) colour 18", "Station distance: (32,28) colour 16",
             "Starport altitude: (176,28) colour 16", "Where the autopilot asks for clearance: (32,102) colour 15",
             "music, time to 1x, then the approach. (32,110) colour 15"}},
    };
    for (const auto& [page, want] : pages) EXPECT_EQ(captions(on_page(page)), want) << "page " << page;
    EXPECT_TRUE(on_page(8).texts().empty());
}

TEST(PrefsPages, SoundPageListsSixteenTracksNineApart) {
    const Lines got = captions(on_page(2));
    // Two headings, sixteen tracks and one closing note. Track n stands at 9 times n - 1, so track
    // 16 is at 135.
    ASSERT_EQ(got.size(), 2u + 16u + 1u);
    EXPECT_EQ(got[0], "Sound Effects: (32,18) colour 16");
    EXPECT_EQ(got[1], "Choose Music From: (60,0) colour 16");
    // No title is known yet: each shows as missing, in grey, one line apart.
    EXPECT_EQ(got[2], "Track 1: title unknown (160,0) colour 8");
    EXPECT_EQ(got[3], "Track 2: title unknown (160,9) colour 8");
    EXPECT_EQ(got[17], "Track 16: title unknown (160,135) colour 8");
    EXPECT_EQ(got[18], "Music plays from the rendered music pack. (32,146) colour 18");
}

// Each case edits a fresh page and lists the rows that must then be checked, in row order. Choices
// of one group check at most one row, while toggles are independent of each other.
TEST(PrefsPages, CheckedRowsFollowTheState) {
    struct Case {
        const char* name;
        std::size_t page;
        void (*edit)(Prefs&);
        Lines want;
    };
    // Three cases need care. With both scheme flags set, Custom alone is checked, so custom
    // outranks modern. Scale 6 is a valid setting without a row, so no scale row is checked. Grey
    // rows still show their flag, as "Use filename extensions" does.
    const Case cases[] = {
        {"shape detail and space colour", 1, [](Prefs& p) { p.shape_detail = 3, p.space_colour = 1; },
         {"Very High (32,54)", "Very Dark Blue (32,90)"}},
        {"sound flags", 2, [](Prefs& p) { p.sound = {}, p.sound[1] = p.sound[9] = true; },
         {"Music on (32,38)", "Continuous music (32,118)"}},
        {"other flags, grey ones too", 3, [](Prefs& p) { p.others = {}, p.others[3] = p.others[8] = true; },
         {"Reverse left-right controls (32,58)", "Use filename extensions (32,108)"}},
        {"map flags", 4, [](Prefs& p) { p.maps = {}, p.maps[4] = true; }, {"Orbits (32,68)"}},
        {"classic scheme", 5, [](Prefs& p) { p.modern = p.custom = false; }, {"Classic (32,48)"}},
        {"modern scheme", 5, [](Prefs& p) { p.modern = true, p.custom = false; }, {"Modern (32,38)"}},
        {"custom scheme", 5, [](Prefs& p) { p.modern = p.custom = true; }, {"Custom (set in the launcher) (32,58)"}},
        {"default display", 6, [](Prefs&) {}, {"4x (32,66)", "Pixel-perfect (176,36)", "Nearest (176,66)", "4:3 DOS (176,116)"}},
        {"edited display", 6,
         [](Prefs& p) {
             p.display.scale = 6, p.display.fit = display::FitMode::FillWindow;
             p.display.filter = display::Filter::Scale2x, p.display.aspect = display::PixelAspect::Wide;
             p.display.scanlines = true, p.fullscreen = true;
         },
         {"Fill window (176,46)", "Scale2x (176,96)", "Fullscreen (32,86)", "Widescreen (176,126)", "Scanlines (32,96)"}},
        {"docking", 7, [](Prefs& p) { p.station_approach = 2, p.starport_approach = 4; },
         {"2 km (32,58)", "1 km (176,78)"}},
        {"main menu has no checked rows", 0, [](Prefs&) {}, {}},
    };
    // The state is made anew for each case, so edits do not leak into the next one.
    for (const Case& c : cases) {
        Prefs p = on_page(c.page);
        c.edit(p);
        EXPECT_EQ(checked(p), c.want) << c.name;
    }
}

// Moving adds or subtracts one and stays within the list. From position 9 on page 4, which has six
// rows, Down lands on 5 and not on 10. While the pages are open, these keys turn the keyboard
// focus on, except Close, which leaves it as it was; closed pages change nothing at all.
TEST(PrefsKeys, Navigation) {
    struct Case {
        const char* name;
        std::size_t page, selected;
        bool open;
        NavKey key;
        // expected
        Outcome outcome;
        std::size_t want_page, want_selected;
        bool want_open, want_focus;
    };
    using enum NavKey;
    // Choosing row 2 opens page 3 with the selection back at 0, while choosing Quit or Save leaves
    // page and selection alone and only reports the outcome. Return to Game closes the pages like
    // Close does, but the focus is on because the Choose key came first. A selection beyond the
    // list, such as 11 on page 0, applies nothing.
    const Case cases[] = {
        {"closed pages ignore keys", 0, 3, false, Down, Outcome::None, 0, 3, false, false},
        {"closed pages ignore close", 0, 3, false, Close, Outcome::None, 0, 3, false, false},
        {"down moves on", 0, 3, true, Down, Outcome::None, 0, 4, true, true},
        {"right moves on", 0, 3, true, Right, Outcome::None, 0, 4, true, true},
        {"down on the last row stays", 0, 10, true, Down, Outcome::None, 0, 10, true, true},
        {"down from beyond the list lands on the last row", 4, 9, true, Down, Outcome::None, 4, 5, true, true},
        {"up moves back", 0, 3, true, Up, Outcome::None, 0, 2, true, true},
        {"left moves back", 0, 3, true, Left, Outcome::None, 0, 2, true, true},
        {"up on the first row stays", 0, 0, true, Up, Outcome::None, 0, 0, true, true},
        {"no rows: nothing moves", 8, 0, true, Down, Outcome::None, 8, 0, true, true},
        {"back goes to the main menu", 6, 7, true, Back, Outcome::None, 0, 0, true, true},
        {"choose applies the selected row", 0, 2, true, Choose, Outcome::None, 3, 0, true, true},
        {"choose quit", 0, 5, true, Choose, Outcome::Quit, 0, 5, true, true},
        {"choose save", 0, 7, true, Choose, Outcome::Save, 0, 7, true, true},
        {"choose return to game", 0, 9, true, Choose, Outcome::ReturnToGame, 0, 9, false, true},
        {"choose beyond the list", 0, 11, true, Choose, Outcome::None, 0, 11, true, true},
        {"close", 3, 2, true, Close, Outcome::ReturnToGame, 3, 2, false, false},
    };
    for (const Case& c : cases) {
        // The focus starts off here, so a case that expects it on proves that the key itself set
        // it.
        Prefs p = on_page(c.page);
        p.selected = c.selected;
        p.open = c.open;
        EXPECT_EQ(p.key(c.key), c.outcome) << c.name;
        EXPECT_EQ(p.page, c.want_page) << c.name;
        EXPECT_EQ(p.selected, c.want_selected) << c.name;
        EXPECT_EQ(p.open, c.want_open) << c.name;
        EXPECT_EQ(p.keyboard_focus, c.want_focus) << c.name;
    }
}

// A click works on the row it hits, whatever was selected before. A hit turns the keyboard focus
// off; a miss leaves both the focus and the old selection as they were.
TEST(PrefsClicks, AClickedRowIsSelectedAndApplied) {
    struct Case {
        std::size_t row;
        Outcome outcome;
        std::size_t want_page, want_selected;
    };
    // Page 0 with row 3 selected by key: "Graphic Detail" is row 0, "Load" row 6, "New
    // Game" the last, row 10.
    const Case cases[] = {
        {0, Outcome::None, 1, 0},        // opens page 1
        {6, Outcome::Load, 0, 6},        //
        {10, Outcome::NewGame, 0, 10},   //
        {11, Outcome::None, 0, 3},       // beyond the page
    };
    for (const Case& c : cases) {
        Prefs p = open_prefs();
        p.selected = 3;
        p.keyboard_focus = true;
        EXPECT_EQ(p.click(c.row), c.outcome) << c.row;
        EXPECT_EQ(p.page, c.want_page) << c.row;
        EXPECT_EQ(p.selected, c.want_selected) << c.row;
        // Page 0 has eleven rows, 0 to 10, so 11 is the first number that misses.
        const bool hit = c.row < 11;
        EXPECT_EQ(p.keyboard_focus, !hit) << c.row;
    }
}

// Row 15 is the intensity row only while scanlines are on; without them the same click would hit
// Main Menu and leave the page. The selection stays on 15, so repeated clicks keep cycling, and
// the fifth one wraps from 90% to 20%.
TEST(PrefsClicks, ClickingTheIntensityRowCyclesItsCaption) {
    Prefs p = on_page(6);
    p.display.scanlines = true;
    p.display.scanline_intensity = 0.2f;
    const char* want[] = {"30%", "50%", "70%", "90%", "20%"};
    for (const char* caption : want) {
        p.click(15);
        EXPECT_EQ(p.selected, 15u);
        EXPECT_EQ(p.texts()[5].text, caption);
    }
    // Set directly, as no click leads to this value. The caption has no percentage for a value
    // between the steps.
    p.display.scanline_intensity = 0.25f;
    EXPECT_EQ(p.texts()[5].text, "?%");
}

// Each case applies its actions in order and compares the whole state with a copy changed by hand,
// so an unwanted side effect fails the test as well as a missing change.
TEST(PrefsApply, RowActions) {
    struct Case {
        const char* name;
        std::vector<RowAction> actions;
        void (*want)(Prefs&);  // turns the starting state into the expected one
        Outcome outcome;       // of the last action
    };
    using enum ActionKind;
    // Several cases send a good number and then one just out of range, which must leave the first
    // in place: shape detail takes 0 to 3 and refuses 4, scale takes 1 to 6 and refuses 0 and 7.
    // Custom also sets the modern flag, and choosing classic clears both, so custom then classic
    // ends where it began. Video and Grid belong to grey rows whose toggles do nothing, but shape
    // detail can be set although its rows are grey.
    const Case cases[] = {
        {"go to page", {{GoToPage, 6}}, [](Prefs& p) { p.page = 6, p.selected = 0; }, Outcome::None},
        {"go to page 7 directly", {{GoToPage, 7}}, [](Prefs& p) { p.page = 7, p.selected = 0; }, Outcome::None},
        {"page 8 is refused", {{GoToPage, 8}}, [](Prefs&) {}, Outcome::None},
        {"shape detail", {{SetShapeDetail, 0}, {SetShapeDetail, 4}}, [](Prefs& p) { p.shape_detail = 0; }, Outcome::None},
        {"space colour", {{SetSpaceColour, 0}, {SetSpaceColour, 5}}, [](Prefs& p) { p.space_colour = 0; }, Outcome::None},
        {"station distance", {{SetStationDistance, 3}, {SetStationDistance, 4}}, [](Prefs& p) { p.station_approach = 3; },
         Outcome::None},
        {"starport altitude", {{SetStarportAltitude, 4}, {SetStarportAltitude, 5}},
         [](Prefs& p) { p.starport_approach = 4; }, Outcome::None},
        {"reverse left-right", {{ToggleOther, 3}}, [](Prefs& p) { p.others[3] = true; }, Outcome::None},
        {"Video changes nothing", {{ToggleOther, 9}}, [](Prefs&) {}, Outcome::None},
        {"Grid changes nothing", {{ToggleMap, 1}}, [](Prefs&) {}, Outcome::None},
        {"last sound option", {{ToggleSound, 9}}, [](Prefs& p) { p.sound[9] = false; }, Outcome::None},
        {"sound option 10 is ignored", {{ToggleSound, 10}}, [](Prefs&) {}, Outcome::None},
        {"modern", {{SetScheme, 1}}, [](Prefs& p) { p.modern = true; }, Outcome::None},
        {"classic then custom", {{SetScheme, 0}, {SetSchemeCustom}}, [](Prefs& p) { p.modern = p.custom = true; },
         Outcome::None},
        {"custom then classic", {{SetSchemeCustom}, {SetScheme, 0}}, [](Prefs&) {}, Outcome::None},
        {"scale 6 has no row but is taken", {{SetScale, 6}, {SetScale, 0}, {SetScale, 7}},
         [](Prefs& p) { p.display.scale = 6; }, Outcome::None},
        {"fit, filter and aspect",
         {{SetFit, 1}, {SetFilter, 2}, {SetAspect, 1}},
         [](Prefs& p) {
             p.display.fit = display::FitMode::FillWindow, p.display.filter = display::Filter::Xbrz2x;
             p.display.aspect = display::PixelAspect::Wide;
         },
         Outcome::None},
        {"full screen and scanlines", {{ToggleFullscreen}, {ToggleScanlines}},
         [](Prefs& p) { p.fullscreen = p.display.scanlines = true; }, Outcome::None},
        {"cycle intensity", {{CycleIntensity}}, [](Prefs& p) { p.display.scanline_intensity = 0.5f; }, Outcome::None},
        {"save", {{Save}}, [](Prefs&) {}, Outcome::Save},
        {"load", {{Load}}, [](Prefs&) {}, Outcome::Load},
        {"delete", {{Delete}}, [](Prefs&) {}, Outcome::Delete},
        {"new game", {{NewGame}}, [](Prefs&) {}, Outcome::NewGame},
        {"quit", {{Quit}}, [](Prefs&) {}, Outcome::Quit},
        {"return to game", {{ReturnToGame}}, [](Prefs& p) { p.open = false; }, Outcome::ReturnToGame},
    };
    for (const Case& c : cases) {
        Prefs p = open_prefs();  // classic scheme, intensity 0.3, others 3 off, sound 9 on
        // A page and a selection other than 0 make it visible that GoToPage resets the selection,
        // and that the other actions leave the navigation alone.
        p.page = 2;
        p.selected = 4;
        Prefs want = p;
        c.want(want);
        Outcome outcome = Outcome::None;
        // An earlier outcome is overwritten, so the table gives the result of the last action
        // alone.
        for (const RowAction& action : c.actions) outcome = p.apply(action);
        EXPECT_EQ(outcome, c.outcome) << c.name;
        EXPECT_TRUE(p.eq(want)) << c.name;
    }
}

// Equality has to notice a change in the navigation as well as in the settings, because the other
// tests use it to prove that nothing else moved. Each edit changes one field of a fresh copy, so a
// failure names the field that the comparison misses.
TEST(PrefsState, EqualityCoversNavigationAndFlags) {
    const Prefs base = open_prefs();
    EXPECT_TRUE(base.eq(base));
    void (*edits[])(Prefs&) = {
        [](Prefs& p) { p.selected = 1; },
        [](Prefs& p) { p.page = 1; },
        [](Prefs& p) { p.open = false; },
        [](Prefs& p) { p.keyboard_focus = true; },
        [](Prefs& p) { p.fullscreen = true; },
        [](Prefs& p) { p.maps[0] = false; },
        [](Prefs& p) { p.display.scanline_intensity = 0.5f; },
    };
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        Prefs changed = base;
        edits[i](changed);
        EXPECT_FALSE(base.eq(changed)) << "edit " << i;
    }
    // A NaN is unequal even to itself, so a state holding one does not equal itself. The
    // comparison goes by the float values and takes no shortcut for the same object.
    Prefs nan = base;
    nan.display.scanline_intensity = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(nan.eq(nan));
}

// The settings are moved off their defaults before the state is made, so a field that was not
// copied would show its default and fail. The navigation does not come from the Config: it starts
// on page 0, row 0, closed and without keyboard focus.
TEST(PrefsState, MadeFromThePreferences) {
    Config c = Config::defaults();
    c.modern = true;
    c.shape_detail = 1;
    c.space_colour = 3;
    c.station_approach = 2;
    c.starport_approach = 1;
    c.other[4] = true;
    c.sound[0] = false;
    c.map[2] = false;
    c.display.scale = 2;
    c.fullscreen = true;
    const Prefs p = Prefs::from_config(c, false);
    EXPECT_EQ(p.page, 0u);
    EXPECT_EQ(p.selected, 0u);
    EXPECT_FALSE(p.open);
    EXPECT_FALSE(p.keyboard_focus);
    EXPECT_TRUE(p.modern);
    EXPECT_FALSE(p.custom);
    EXPECT_EQ(p.shape_detail, 1u);
    EXPECT_EQ(p.space_colour, 3u);
    EXPECT_EQ(p.station_approach, 2u);
    EXPECT_EQ(p.starport_approach, 1u);
    EXPECT_EQ(p.others, c.other);
    EXPECT_EQ(p.sound, c.sound);
    EXPECT_EQ(p.maps, c.map);
    EXPECT_EQ(p.display, c.display);
    EXPECT_TRUE(p.fullscreen);
    // The same Config is used for both calls, so the second argument alone decides that its full
    // screen setting is not taken over.
    EXPECT_FALSE(Prefs::from_config(c, true).fullscreen);  // a replay starts windowed
}

}  // namespace
}  // namespace orvane::prefs
