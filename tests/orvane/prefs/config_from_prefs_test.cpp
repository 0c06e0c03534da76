/*
 * Checks the way back from the preference pages to the stored preferences. A Prefs state is made
 * from a Config, changed by row actions or directly, and folded into that same Config by
 * config_from_prefs. The result is compared as a value and as text, to show that page settings are
 * carried over while navigation, full screen, bindings and enhancements keep what the Config had.
 */
#include "orvane/prefs/config_from_prefs.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using prefs::ActionKind;
using prefs::Prefs;
using settings::Config;

// Preferences with everything the pages do not own set away from the defaults.
Config current_preferences() {
    // The lines given here are the ones a careless fold would lose or reset; settings not named
    // keep their defaults, which the replacements in the second test rely on.
    auto c = Config::from_config(
        "version=2\n"
        "controls=classic\n"
        "custom.fire=Key:J|Joy:Button3\n"
        "fullscreen=on\n"
        "enhancement.autosave=on\n"
        "enhancement.laser_sight=on\n"
        "bind.Space=K\n"
        "bind.thrust_up=J\n");
    EXPECT_TRUE(c.ok());
    return *c;
}

// The text with one whole line replaced; fails the test when the line is not there.
std::string with_line(std::string text, const std::string& from, const std::string& to) {
    // The line end is part of the search, so a value that merely begins with the wanted text does
    // not match. It is not part of the replacement, so the line keeps its end.
    const std::size_t at = text.find(from + "\n");
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(ConfigFromPrefs, UnchangedPagesGiveTheSamePreferences) {
    const Config current = current_preferences();
    // A replay starts windowed; that must not read as a change of the preferences.
    Prefs state = Prefs::from_config(current, true);
    // Where the user stands in the pages is not a preference, so none of these four fields may
    // show up in the result.
    state.open = true;
    state.page = 6;
    state.selected = 4;
    state.keyboard_focus = true;
    EXPECT_EQ(config_from_prefs(state, current), current);
    EXPECT_EQ(config_from_prefs(state, current).to_config(), current.to_config());
}

TEST(ConfigFromPrefs, WrittenFileChangesOnlyThePagesLines) {
    const Config current = current_preferences();
    Prefs state = Prefs::from_config(current, false);
    // The list type is spelled out because a loop cannot deduce it from nested braces. Actions
    // without a number leave it at 0. Three intensity steps go from 0.3 through 0.5 and 0.7 to
    // 0.9.
    for (prefs::RowAction action : std::initializer_list<prefs::RowAction>{
             {ActionKind::SetSchemeCustom},
             {ActionKind::SetShapeDetail, 0},
             {ActionKind::SetSpaceColour, 1},
             {ActionKind::SetStationDistance, 3},
             {ActionKind::SetStarportAltitude, 2},
             {ActionKind::ToggleOther, 4},
             {ActionKind::ToggleSound, 7},
             {ActionKind::SetScale, 2},
             {ActionKind::SetFit, 1},
             {ActionKind::SetFilter, 3},
             {ActionKind::SetAspect, 1},
             {ActionKind::ToggleScanlines},
             {ActionKind::CycleIntensity},
             {ActionKind::CycleIntensity},
             {ActionKind::CycleIntensity},
             {ActionKind::ToggleFullscreen},
         })
        state.apply(action);
    state.maps[2] = false;  // no row changes the maps; the fold still carries them

    const Config folded = config_from_prefs(state, current);
    // The expected text starts from the old file, so a line that changes without being named below
    // makes the comparison fail.
    std::string want = current.to_config();
    want = with_line(want, "controls=classic", "controls=custom");
    want = with_line(want, "shape_detail=2", "shape_detail=0");
    want = with_line(want, "space_colour=4", "space_colour=1");
    want = with_line(want, "station_approach=0", "station_approach=3");
    want = with_line(want, "starport_approach=0", "starport_approach=2");
    want = with_line(want, "other_4=off", "other_4=on");
    want = with_line(want, "sound_7=on", "sound_7=off");
    want = with_line(want, "map_2=on", "map_2=off");
    want = with_line(want, "scale=4", "scale=2");
    want = with_line(want, "fit=pixel-perfect", "fit=fill-window");
    want = with_line(want, "filter=nearest", "filter=scale2x");
    want = with_line(want, "aspect=dos-4:3", "aspect=wide");
    want = with_line(want, "scanlines=off", "scanlines=on");
    want = with_line(want, "scanline-intensity=0.30", "scanline-intensity=0.90");
    // fullscreen=on, the custom bindings, the enhancements and the bind. lines stay as they were.
    const std::string written = folded.to_config();
    // The toggle turned full screen off in the state, yet the text must still say on: the fold
    // keeps the Config's own value.
    EXPECT_EQ(written, want);
    for (const char* line : {"fullscreen=on\n", "custom.fire=Key:J|Joy:Button3\n", "enhancement.autosave=on\n",
                             "bind.Space=K\nbind.thrust_up=J\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line;

    auto reread = Config::from_config(written);
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ(*reread, folded);
    // The two decimals written to the file must read back as exactly the float of the last step,
    // or the cycle and its caption would no longer recognise it.
    EXPECT_EQ(Prefs::from_config(*reread, false).display.scanline_intensity, 0.9f);
}

}  // namespace
}  // namespace orvane
