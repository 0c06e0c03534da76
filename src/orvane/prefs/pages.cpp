/*
 * Holds the preference pages as constant tables and hands them out by page number. Each page pairs
 * a table of rows with a table of captions, and kPages joins the pairs in the order that GoToPage
 * arguments and Prefs::page count. Prefs::rows and Prefs::texts walk the spans returned here, and
 * a chosen row's action goes to Prefs::apply. The tables are static, so the spans and the labels
 * in them stay valid for the whole run.
 */
#include "orvane/prefs/pages.hpp"

#include <array>

namespace orvane::prefs {
namespace {

using enum ActionKind;
using enum Marker;
using enum CaptionSource;

// Lets a row leave out the argument when its kind ignores it: act(Quit) gives {Quit, 0}. The
// argument is not checked here.
constexpr RowAction act(ActionKind kind, std::size_t arg = 0) { return RowAction{kind, arg}; }

// Fills the `enabled` place. Fields are given by position and none can be skipped, so grey rows
// also spell out kColourLabel, although it is the default.
constexpr bool kGrey = false;  // a row this game does not implement

// Page 0, main menu.
constexpr std::array<PageRow, 11> kMainRows = {{
    {"Graphic Detail", act(GoToPage, 1), 32, 28},
    {"Sound Effects", act(GoToPage, 2), 32, 38},
    {"Others", act(GoToPage, 3), 32, 48},
    {"Maps", act(GoToPage, 4), 32, 58},
    {"Advanced Options", act(GoToPage, 5), 32, 68},
    {"Quit", act(Quit), 32, 78, None, 16},
    {"Load", act(Load), 112, 28},
    {"Save", act(Save), 112, 38},
    {"Delete", act(Delete), 112, 48},
    {"Return to Game", act(ReturnToGame), 112, 58},
    {"New Game", act(NewGame), 112, 78, None, 16},
}};
// Captions take no part in navigation, and row indices do not count them. With no source given an
// entry is Fixed, and Prefs::texts copies its text as it stands.
constexpr std::array<PageCaption, 2> kMainCaptions = {{
    {"Commander Tarquell", 32, 8, 17},
    {"Preference pages available:", 32, 18, 16},
}};

// Page 1, graphic detail.
constexpr std::array<PageRow, 10> kGraphicRows = {{
    {"Low", act(SetShapeDetail, 0), 32, 24, Choice, kColourLabel, kGrey},
    {"Medium", act(SetShapeDetail, 1), 32, 34, Choice, kColourLabel, kGrey},
    {"High", act(SetShapeDetail, 2), 32, 44, Choice, kColourLabel, kGrey},
    {"Very High", act(SetShapeDetail, 3), 32, 54, Choice, kColourLabel, kGrey},
    {"Black", act(SetSpaceColour, 0), 32, 80, Choice},
    {"Very Dark Blue", act(SetSpaceColour, 1), 32, 90, Choice},
    {"Dark Blue", act(SetSpaceColour, 2), 32, 100, Choice},
    {"Medium Blue", act(SetSpaceColour, 3), 32, 110, Choice},
    {"Light Blue", act(SetSpaceColour, 4), 32, 120, Choice},
    {"Main Menu", act(GoToPage, 0), 32, 136},
}};
// The space colour rows carry 0 to 4, the range Prefs::apply accepts. A sixth colour would need
// that limit raised too, or choosing it would change nothing.
constexpr std::array<PageCaption, 2> kGraphicCaptions = {{
    {"Level of Shape Detail:", 32, 14, 16},
    {"Space Colour:", 32, 70, 16},
}};

// Page 2, sound.
constexpr std::array<PageRow, 11> kSoundRows = {{
    {"Sound effects on", act(ToggleSound, 0), 32, 28, Toggle},
    {"Music on", act(ToggleSound, 1), 32, 38, Toggle},
    {"Engine sound", act(ToggleSound, 2), 32, 48, Toggle},
    {"Music after hyperspace", act(ToggleSound, 3), 32, 58, Toggle},
    {"Space station", act(ToggleSound, 4), 32, 68, Toggle},
    {"Docking music", act(ToggleSound, 5), 32, 78, Toggle},
    {"Wind noise", act(ToggleSound, 6), 32, 88, Toggle},
    {"Music in battles", act(ToggleSound, 7), 32, 98, Toggle},
    {"Icon beeps", act(ToggleSound, 8), 32, 108, Toggle},
    {"Continuous music", act(ToggleSound, 9), 32, 118, Toggle},
    {"Main Menu", act(GoToPage, 0), 32, 138},
}};
// The MusicTitles entry is a starting point: Prefs::texts turns it into one caption per track,
// from y 0 down in steps of nine, so the sixteenth lands at y 135. Its own text is not used.
constexpr std::array<PageCaption, 4> kSoundCaptions = {{
    {"Sound Effects:", 32, 18, 16},
    {"Choose Music From:", 60, 0, 16},
    {"", 160, 0, 8, MusicTitles},
    {"Music plays from the rendered music pack.", 32, 146, 18},
}};

// Page 3, other options. Only the first five are switched here; of the grey ones, which
// config.cfg and the launcher set, the two targeting-tunnel options act in play.
constexpr std::array<PageRow, 11> kOtherRows = {{
    {"Space dust, clouds etc", act(ToggleOther, 0), 32, 28, Toggle},
    {"Background stars", act(ToggleOther, 1), 32, 38, Toggle},
    {"Lock external view to ship", act(ToggleOther, 2), 32, 48, Toggle},
    {"Reverse left-right controls", act(ToggleOther, 3), 32, 58, Toggle},
    {"Reverse up-down controls", act(ToggleOther, 4), 32, 68, Toggle},
    {"Ostrel control method in space", act(ToggleOther, 5), 32, 78, Toggle, kColourLabel, kGrey},
    {"Show targeting tunnels", act(ToggleOther, 6), 32, 88, Toggle, kColourLabel, kGrey},
    {"Allow targeting tunnels for ships", act(ToggleOther, 7), 32, 98, Toggle, kColourLabel, kGrey},
    {"Use filename extensions", act(ToggleOther, 8), 32, 108, Toggle, kColourLabel, kGrey},
    {"Video", act(ToggleOther, 9), 32, 118, Toggle, kColourLabel, kGrey},
    {"Main Menu", act(GoToPage, 0), 32, 136},
}};
// The option rows' arguments are indices into Prefs::others, so they must follow that array's
// order. Prefs::apply flips those below 5, the same split as between plain and grey rows.
constexpr std::array<PageCaption, 2> kOtherCaptions = {{
    {"Other Options:", 32, 18, 16},
    {"Of the grey options only the tunnels act.", 32, 146, 18},
}};

// Page 4, maps: shown, but none of the options does anything.
constexpr std::array<PageRow, 6> kMapRows = {{
    {"Stalks", act(ToggleMap, 0), 32, 28, Toggle, kColourLabel, kGrey},
    {"Grid", act(ToggleMap, 1), 32, 38, Toggle, kColourLabel, kGrey},
    {"Trade routes", act(ToggleMap, 2), 32, 48, Toggle, kColourLabel, kGrey},
    {"Names text", act(ToggleMap, 3), 32, 58, Toggle, kColourLabel, kGrey},
    {"Orbits", act(ToggleMap, 4), 32, 68, Toggle, kColourLabel, kGrey},
    {"Main Menu", act(GoToPage, 0), 32, 136},
}};
constexpr std::array<PageCaption, 2> kMapCaptions = {{
    {"Map Options:", 32, 18, 16},
    {"The port's galaxy map uses its own rules.", 32, 146, 18},
}};

// Page 5, advanced options.
constexpr std::array<PageRow, 5> kAdvancedRows = {{
    {"Modern", act(SetScheme, 1), 32, 38, Choice},
    {"Classic", act(SetScheme, 0), 32, 48, Choice},
    {"Custom (set in the launcher)", act(SetSchemeCustom), 32, 58, Choice},
    {"Display Options", act(GoToPage, 6), 32, 104},
    {"Main Menu", act(GoToPage, 0), 32, 136},
}};
// Custom has an action kind of its own because SetScheme's argument only tells modern from
// classic.
constexpr std::array<PageCaption, 2> kAdvancedCaptions = {{
    {"Advanced options:", 32, 18, 16},
    {"Controls:", 32, 28, 15},
}};

// Page 6, display options. The list order is the keyboard order, not the screen order.
constexpr std::array<PageRow, 17> kDisplayRows = {{
    {"1x", act(SetScale, 1), 32, 36, Choice},
    {"2x", act(SetScale, 2), 32, 46, Choice},
    {"3x", act(SetScale, 3), 32, 56, Choice},
    {"4x", act(SetScale, 4), 32, 66, Choice},
    {"5x", act(SetScale, 5), 32, 76, Choice},
    {"Pixel-perfect", act(SetFit, 0), 176, 36, Choice},
    {"Fill window", act(SetFit, 1), 176, 46, Choice},
    {"Nearest", act(SetFilter, 0), 176, 66, Choice},
    {"Linear", act(SetFilter, 1), 176, 76, Choice},
    {"xBRZ 2x", act(SetFilter, 2), 176, 86, Choice},
    {"Scale2x", act(SetFilter, 3), 176, 96, Choice},
    {"Fullscreen", act(ToggleFullscreen), 32, 86, Toggle},
    {"4:3 DOS", act(SetAspect, 0), 176, 116, Choice},
    {"Widescreen", act(SetAspect, 1), 176, 126, Choice},
    {"Scanlines", act(ToggleScanlines), 32, 96, Toggle},
    {"Intensity", act(CycleIntensity), 32, 106, None, kColourLabel, true, true},
    {"Main Menu", act(GoToPage, 0), 32, 136},
}};
// The Intensity entry gets its text from the current value, for example "50%". It depends on
// display.scanlines just as the "Intensity" row does, so the two appear and vanish together.
constexpr std::array<PageCaption, 7> kDisplayCaptions = {{
    {"Display options:", 32, 18, 15},
    {"Window scale:", 32, 26, 16},
    {"Fit:", 176, 26, 16},
    {"Filter:", 176, 56, 16},
    {"Pixels:", 176, 106, 16},
    {"", 132, 116, 16, Intensity},
    {"Alt+Enter: fullscreen. Choices apply at once.", 32, 148, 15},
}};

// Page 7, docking options: reached only by setting the page directly.
constexpr std::array<PageRow, 11> kDockingRows = {{
    {"4 km (original)", act(SetStationDistance, 0), 32, 38, Choice},
    {"3 km", act(SetStationDistance, 1), 32, 48, Choice},
    {"2 km", act(SetStationDistance, 2), 32, 58, Choice},
    {"1 km", act(SetStationDistance, 3), 32, 68, Choice},
    {"6 km (original)", act(SetStarportAltitude, 0), 176, 38, Choice},
    {"4 km", act(SetStarportAltitude, 1), 176, 48, Choice},
    {"3 km", act(SetStarportAltitude, 2), 176, 58, Choice},
    {"2 km", act(SetStarportAltitude, 3), 176, 68, Choice},
    {"1 km", act(SetStarportAltitude, 4), 176, 78, Choice},
    {"Advanced Options", act(GoToPage, 5), 32, 126},
    {"Main Menu", act(GoToPage, 0), 32, 136},
}};
// The headings at y 28 stand over two columns: station rows carry 0 to 3 and starport rows 0 to 4,
// matching the limits of 4 and 5 in Prefs::apply.
constexpr std::array<PageCaption, 5> kDockingCaptions = {{
    {"Docking options:", 32, 18, 18},
    {"Station distance:", 32, 28, 16},
    {"Starport altitude:", 176, 28, 16},
    {"Where the autopilot asks for clearance:", 32, 102, 15},
    {"music, time to 1x, then the approach.", 32, 110, 15},
}};

// Spans let pages of different lengths, from 5 to 17 rows, sit in one array. They own nothing and
// point at the tables above.
struct Page {
    std::span<const PageRow> rows;
    std::span<const PageCaption> captions;
};

// The position is the page number: act(GoToPage, 6) opens the seventh entry, the display options.
// Moving an entry means changing the GoToPage arguments that name it. With fewer entries than
// kPageCount this would still compile and leave empty pages at the end.
constexpr std::array<Page, kPageCount> kPages = {{
    {kMainRows, kMainCaptions},
    {kGraphicRows, kGraphicCaptions},
    {kSoundRows, kSoundCaptions},
    {kOtherRows, kOtherCaptions},
    {kMapRows, kMapCaptions},
    {kAdvancedRows, kAdvancedCaptions},
    {kDisplayRows, kDisplayCaptions},
    {kDockingRows, kDockingCaptions},
}};

}  // namespace

// Prefs::page is a public field and can be set without the range check in Prefs::apply, so the
// bound is tested here before indexing.
std::span<const PageRow> page_rows(std::size_t page) {
    return page < kPages.size() ? kPages[page].rows : std::span<const PageRow>{};
}

// Same bound as page_rows, so a page out of range has neither rows nor captions.
std::span<const PageCaption> page_captions(std::size_t page) {
    return page < kPages.size() ? kPages[page].captions : std::span<const PageCaption>{};
}

}  // namespace orvane::prefs
