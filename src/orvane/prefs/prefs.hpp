// The in-game preference pages: their state, the rows and captions of each page at their
// fixed places on the 320x200 screen, navigation keys and clicks, and what choosing a row
// does. The main loop folds the state into the preferences in force every frame
// (config_from_prefs), so a choice applies at once, and reads the full-screen flag from it
// directly. The screen composer draws the pages from rows(), texts(), `selected` and
// `keyboard_focus`.
#pragma once

#include "orvane/display/display_settings.hpp"
#include "orvane/settings/config.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::prefs {

inline constexpr std::size_t kPageCount = 8;

enum class ActionKind : std::uint8_t {
    GoToPage, SetShapeDetail, SetSpaceColour, ToggleOther, ToggleMap, ToggleSound, SetScheme, SetSchemeCustom,
    SetStationDistance, SetStarportAltitude, SetScale, SetFit, SetFilter, SetAspect, ToggleFullscreen,
    ToggleScanlines, CycleIntensity, Save, Load, Delete, NewGame, ReturnToGame, Quit,
};

// What choosing a row does. `arg` is the page, the value to store, the option's index, the
// scale, the fit, filter or aspect byte (its low byte is stored), or for SetScheme 1 for the
// modern and 0 for the classic scheme; the other kinds ignore it.
struct RowAction {
    ActionKind kind = ActionKind::Save;
    std::size_t arg = 0;

    bool operator==(const RowAction&) const = default;
};

// What the main loop is to do after a key or a click.
enum class Outcome : std::uint8_t { None, ReturnToGame, Quit, Save, Load, Delete, NewGame };

// The navigation keys: the main loop sends Up, Down, Left, Right, Enter (choose) and
// Backspace (back); Close is accepted but not sent by the main loop.
enum class NavKey : std::uint8_t { Up, Down, Left, Right, Choose, Back, Close };

enum class Marker : std::uint8_t { None = 0, Choice = 1, Toggle = 2 };

// The usual label colour, a palette index of the low palette.
inline constexpr std::uint8_t kColourLabel = 15;

struct Row {
    std::string_view text;
    RowAction action;
    std::int32_t x = 0;  // top-left corner of the row's 8x8 box; the label starts 16 pixels right of it
    std::int32_t y = 0;
    Marker marker = Marker::None;
    bool checked = false;  // a choice that is the current one, or an option that is on
    std::uint8_t colour = kColourLabel;
    bool enabled = true;  // off for the options this game does not implement

    bool operator==(const Row&) const = default;
};

struct Caption {
    std::string text;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t colour = kColourLabel;

    bool operator==(const Caption&) const = default;
};

// Made from the preferences in force by from_config; the main loop owns it for the run.
struct Prefs {
    std::size_t page = 0;      // 0..7
    std::size_t selected = 0;  // index in the current page's rows
    std::size_t shape_detail = 0;
    std::size_t space_colour = 0;
    std::size_t station_approach = 0;
    std::size_t starport_approach = 0;
    display::DisplaySettings display;
    std::array<bool, 10> others{};
    std::array<bool, 10> sound{};
    std::array<bool, 5> maps{};
    bool open = false;
    bool keyboard_focus = false;  // the last navigation was by key: the drawer marks the selected row
    bool modern = false;          // classic is neither flag, modern `modern` alone, custom both
    bool custom = false;
    bool fullscreen = false;

    // The state of the preferences in force, on page 0 with the pages closed. Full screen
    // stays off while a replay runs.
    static Prefs from_config(const settings::Config& config, bool replaying);

    // The current page's rows in navigation order, with their checked flags from the state;
    // "Intensity" is there only while scanlines are on. None for a page above 7.
    std::vector<Row> rows() const;
    // The current page's captions.
    std::vector<Caption> texts() const;

    // Does nothing while the pages are closed.
    Outcome key(NavKey key);
    // A click on row `row` of the current page (the screen says which row lies under the
    // pointer: Screen::pref_row): the row is selected, the keyboard cursor put away and
    // the row's action applied. A row beyond the page does nothing.
    Outcome click(std::size_t row);
    Outcome apply(RowAction action);

    // Every field compared, the page, selection, open and focus flags too; the intensity as a
    // float, so not-a-number never equals itself.
    bool eq(const Prefs& other) const { return *this == other; }
    bool operator==(const Prefs&) const = default;

private:
    bool is_current(RowAction action) const;
};

}  // namespace orvane::prefs
