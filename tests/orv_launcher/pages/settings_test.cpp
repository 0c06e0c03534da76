// The Settings page drawn headless: tabs switching in the frame of the click, the Display
// tab's own corrections of the scale and the scanline strength, "Restore defaults" per tab,
// the video-folder row, and the page while the game runs.
#include "orv_launcher/pages/settings.hpp"

#include "page_fixture.hpp"

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace orv_launcher {
namespace {

namespace fs = std::filesystem;
using orvane::settings::Config;
using testing::Pages;

// Sets the page and tab straight in the app's state and draws nothing, so a test can still change
// the config before the first frame. Returning the fixture lets a caller chain on to `.app`.
Pages& on_settings(Pages& p, std::uint8_t tab) {
    p.app.current_page = Page::Settings;
    p.app.settings_tab = tab;
    return p;
}

// Reads the config back from disk, not from the app's memory. The existence check comes first, so
// a missing file gives nullopt whatever load_config makes of one; a file that does not load gives
// nullopt too. Tests that write `saved(p)->` rely on a save having happened.
std::optional<Config> saved(const Pages& p) {
    if (!fs::exists(p.config_file())) return std::nullopt;
    auto loaded = orvane::settings::load_config(p.app.saves);
    if (!loaded) return std::nullopt;
    return *loaded;
}

TEST(SettingsPage, ATabPillSwitchesInTheFrameOfTheClick) {
    Pages p;
    on_settings(p, 3);
    p.frame();
    EXPECT_TRUE(p.shows("selected: Enhancements"));
    ASSERT_TRUE(p.ui.click(p.app, "Display"));
    // No frame is drawn by hand between the click and the next checks, so what they find was drawn
    // in the click's own frame.
    EXPECT_EQ(p.app.settings_tab, 0);
    // The pills after the clicked one, and the tab below, already follow the new tab.
    EXPECT_FALSE(p.shows("selected: Enhancements"));
    EXPECT_TRUE(p.shows("WINDOW"));
    EXPECT_FALSE(p.shows("OPTIONAL ENHANCEMENTS"));
    p.frame();
    EXPECT_TRUE(p.shows("selected: Display"));
    EXPECT_TRUE(p.shows("Saved to saves/config.cfg, the file the in-game options pages use."));
}

// A tab opens at its top, not scrolled where the tab before it was.
TEST(SettingsPage, EachTabOpensAtItsTop) {
    Pages p;
    on_settings(p, 3);
    p.frame();
    ASSERT_TRUE(p.ui.hover(p.app, "Restore defaults"));  // the long tab scrolled to its foot
    ASSERT_TRUE(p.ui.click(p.app, "Game options"));
    p.frame();
    p.frame();
    const auto note = p.ui.find("Saved to saves/config.cfg, the file the in-game options pages use.");
    const auto heading = p.ui.find("GAME VIDEOS");
    ASSERT_TRUE(note && heading);
    // y grows downwards, so the heading must start below the foot of the note. Had the scroll
    // offset of the long tab carried over, the heading would sit higher than this.
    EXPECT_GT(heading->min.y, note->max.y);
}

// `stored` goes into the config in memory, `shown` is the text expected in the row, and `written`
// is the scale expected in the file, or nullopt when no file may appear.
struct ScaleCase {
    std::uint32_t stored;
    const char* shown;
    std::optional<std::uint32_t> written;
};

TEST(SettingsPage, WindowSizeShowsTheClampedScaleAndSavesIt) {
    // 6 and 9 are above the largest scale, so they show as 5x and the corrected 5 is saved. 0
    // shows as 1x but is not written back, and 3 is in range and stays as it is.
    const ScaleCase cases[] = {{6, "5x", 5}, {9, "5x", 5}, {0, "1x", std::nullopt}, {3, "3x", std::nullopt}};
    for (const ScaleCase& c : cases) {
        Pages p;
        // Only the config in memory is changed, so a file found after the frame was written by
        // drawing the page.
        on_settings(p, 0).app.config.display.scale = c.stored;
        p.frame();
        EXPECT_TRUE(p.shows(std::string("Window size/") + c.shown)) << c.stored;
        const auto file = saved(p);
        // One comparison covers both outcomes: without a file the left side is nullopt, which
        // equals only a case that expects no write.
        EXPECT_EQ(file ? std::optional(file->display.scale) : std::nullopt, c.written) << c.stored;
    }
    // Picking an entry writes it.
    Pages p;
    on_settings(p, 0);
    ASSERT_TRUE(p.click("Window size/scale"));
    p.frame();
    ASSERT_TRUE(p.ui.click(p.app, "Window size/scale/2x"));
    EXPECT_EQ(saved(p)->display.scale, 2u);
}

struct StrengthCase {
    float stored;
    const char* selected;  // the selected pill, or nullptr for none
    float after;
    bool written;
};

TEST(SettingsPage, ScanlineStrengthRoundsToWholePercent) {
    // 0.333 is 33.3 percent, rounds to 33 and is stored and saved as 0.33. 0.25 is already a whole
    // percent, so it is kept unsaved although no pill stands for it. -1 is raised to 0 and saved.
    const StrengthCase cases[] = {
        {0.3f, "30%", 0.3f, false},    {0.333f, nullptr, 0.33f, true}, {0.25f, nullptr, 0.25f, false},
        {0.9f, "90%", 0.9f, false},    {-1.0f, nullptr, 0.0f, true},
    };
    for (const StrengthCase& c : cases) {
        Pages p;
        auto& d = on_settings(p, 0).app.config.display;
        // The strength row is drawn only while the scanlines are on.
        d.scanlines = true;
        d.scanline_intensity = c.stored;
        p.frame();
        EXPECT_TRUE(p.shows("Scanline strength/20%")) << c.stored;
        // The whole list of selected pills is compared, so a second selected pill would fail the
        // case as surely as a wrong one.
        EXPECT_EQ(p.ui.names("Scanline strength/selected: ", true),
                  c.selected ? std::vector<std::string>{std::string("Scanline strength/selected: ") + c.selected}
                             : std::vector<std::string>{})
            << c.stored;
        // An exact comparison of floats: 0.3f has to come through the rounding to percent and back
        // as the very same value, or it would count as changed.
        EXPECT_EQ(p.app.config.display.scanline_intensity, c.after) << c.stored;
        EXPECT_EQ(saved(p).has_value(), c.written) << c.stored;
    }
    // Converting a NaN or an out-of-range float to an integer is undefined in C++, so these inputs
    // need fixed answers: 0 for NaN, the largest 32-bit value for 1e30. 0.705 is 70.5 percent and
    // the half goes up, to 71.
    EXPECT_EQ(strength_percent(std::numeric_limits<float>::quiet_NaN()), 0u);
    EXPECT_EQ(strength_percent(1e30f), 0xFFFFFFFFu);
    EXPECT_EQ(strength_percent(0.705f), 71u);
}

TEST(SettingsPage, TheStrengthRowAppearsWithTheScanlines) {
    Pages p;
    on_settings(p, 0);
    p.frame();
    EXPECT_FALSE(p.shows("Scanline strength"));
    ASSERT_TRUE(p.ui.click(p.app, "Scanlines/toggle"));
    EXPECT_TRUE(p.shows("Scanline strength"));
    // Nothing here sets a strength, so 30% is what a fresh config holds.
    EXPECT_TRUE(p.shows("Scanline strength/selected: 30%"));
    EXPECT_TRUE(saved(p)->display.scanlines);
    ASSERT_TRUE(p.ui.click(p.app, "Scanline strength/70%"));
    EXPECT_EQ(saved(p)->display.scanline_intensity, 0.7f);
}

TEST(SettingsPage, FilterCardsAndChoices) {
    Pages p;
    on_settings(p, 0);
    ASSERT_TRUE(p.click("Scale2x"));
    EXPECT_EQ(p.app.config.display.filter, orvane::display::Filter::Scale2x);
    ASSERT_TRUE(p.ui.click(p.app, "Fit/Fill window"));
    ASSERT_TRUE(p.ui.click(p.app, "Pixel aspect/Widescreen"));
    // The file is read once, after all three choices, so each later save must have kept the
    // earlier ones.
    const auto file = saved(p);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->display.filter, orvane::display::Filter::Scale2x);
    EXPECT_EQ(file->display.fit, orvane::display::FitMode::FillWindow);
    EXPECT_EQ(file->display.aspect, orvane::display::PixelAspect::Wide);
}

// Changes a field of each tab, so that the restore shows what it keeps.
void change_every_tab(Config& c) {
    // A scale within the range the page accepts, so drawing the Display tab does not correct it
    // and blur what the restore did.
    c.display.scale = 2;
    c.display.filter = orvane::display::Filter::Linear;
    c.fullscreen = true;
    c.other[0] = false;
    c.map[4] = false;
    c.modern = true;
    c.custom = true;
    c.custom_controls.remove(orvane::input::Action::Fire, 0);
    // Key binds belong to no tab's restore: the Controls case below still expects this one entry.
    c.binds["f1"] = "f2";
    c.enhancements.autosave = true;
}

TEST(SettingsPage, RestoreDefaultsPutsBackOnlyTheTabsFieldsInTheSameFrame) {
    for (std::uint8_t tab = 0; tab < 4; ++tab) {
        Pages p;
        Config& c = on_settings(p, tab).app.config;
        change_every_tab(c);
        // A capture left pending (its prompt, drawn by the Custom editor, would block the
        // page: here the scheme is Modern).
        c.custom = tab == 2 ? false : c.custom;
        p.app.pending_binding = orvane::input::Action::Brake;
        // The expected config is a copy of the changed one with this tab restored. Comparing it
        // whole with the file also catches a field of another tab that was put back by mistake.
        Config want = c;
        restore_tab_defaults(want, tab);
        p.frame();
        ASSERT_TRUE(p.ui.click(p.app, "Restore defaults")) << int(tab);
        const auto file = saved(p);
        ASSERT_TRUE(file) << int(tab);
        EXPECT_EQ(*file, want) << int(tab);
        // Only tab 2 drops the pending capture; restoring another tab leaves it waiting.
        EXPECT_EQ(p.app.pending_binding.has_value(), tab != 2) << int(tab);
        // What each tab restores.
        const Config d = Config::defaults();
        // `want` comes from restore_tab_defaults itself, so an error there would go unseen above.
        // These checks name the fields directly: the Display restore keeps full screen, for
        // example, and the last tab keeps the changed custom controls.
        switch (tab) {
            case 0: EXPECT_TRUE(file->display == d.display && file->fullscreen); break;
            case 1: EXPECT_TRUE(file->other == d.other && file->map == d.map && file->display.scale == 2); break;
            case 2: EXPECT_TRUE(!file->modern && !file->custom && !file->custom_controls.changed() && file->binds.size() == 1); break;
            default: EXPECT_TRUE(file->enhancements == d.enhancements && file->custom_controls.changed()); break;
        }
    }
    // Already the defaults: nothing to write.
    for (std::uint8_t tab = 0; tab < 4; ++tab) {
        Pages p;
        on_settings(p, tab);
        p.frame();
        ASSERT_TRUE(p.ui.click(p.app, "Restore defaults")) << int(tab);
        EXPECT_FALSE(fs::exists(p.config_file())) << int(tab);
    }
}

TEST(SettingsPage, GameOptionsGridsAndTheVideoFolder) {
    Pages p;
    // One video in the game's folder and two in the other, so the count in the note tells which
    // folder was read.
    p.tmp.write("game/DATA/A.AVI", "x");
    p.tmp.write("cd/VIDEO/B.AVI", "x");
    p.tmp.write("cd/VIDEO/C.AVI", "x");
    on_settings(p, 1).app.refresh_video_state();
    p.frame();
    const auto dust = p.ui.find("others/Space dust, clouds etc/toggle");
    EXPECT_FALSE(dust);  // the grids' names are their labels, within the option scopes
    EXPECT_TRUE(p.shows("Space dust, clouds etc/toggle"));
    // Equal tops mean the two options share a row of the grid; equal left edges, in the next
    // check, mean two others share a column.
    EXPECT_FLOAT_EQ(p.ui.find("Space dust, clouds etc/toggle")->min.y, p.ui.find("Background stars/toggle")->min.y);
    EXPECT_FLOAT_EQ(p.ui.find("Orbits/toggle")->min.x, p.ui.find("Stalks/toggle")->min.x);
    ASSERT_TRUE(p.ui.click(p.app, "Reverse up-down controls/toggle"));
    EXPECT_TRUE(saved(p)->other[4]);

    EXPECT_TRUE(p.shows("1 AVI files in " + (p.root / "game/DATA").string()));
    EXPECT_FALSE(p.shows("Video folder/Use the game's DATA folder"));
    // The answer the dialog will give is set before Browse is clicked; poll_dialog then brings it
    // into the app.
    p.answer = p.root / "cd/VIDEO";
    ASSERT_TRUE(p.ui.click(p.app, "Video folder/Browse..."));
    p.app.poll_dialog(true);
    EXPECT_EQ(p.dialogs, std::vector<std::string>{"Choose the folder with the game's AVI videos"});
    EXPECT_TRUE(p.app.videos_set);
    p.frame();
    EXPECT_TRUE(p.shows("2 AVI files in " + (p.root / "cd/VIDEO").string()));
    ASSERT_TRUE(p.ui.click(p.app, "Video folder/Use the game's DATA folder"));
    EXPECT_FALSE(p.app.videos_set);
    EXPECT_EQ(p.app.video_folder, p.root / "game/DATA");
    // Using the DATA folder is stored as the lack of a `videos=` line, not as a path.
    EXPECT_EQ(orvane::testing_support::read_file(p.launcher_file()).find("videos="), std::string::npos);

    // Without a DATA folder the note says none was found.
    p.app.launcher.videos = p.root / "cd/VIDEO";
    // This folder is never made. The videos path set above it keeps the "Use the game's DATA
    // folder" button on the page, so the click can then find no DATA folder to fall back on.
    p.app.launcher.game = p.root / "elsewhere";
    p.app.refresh_video_state();
    p.frame();
    ASSERT_TRUE(p.ui.click(p.app, "Video folder/Use the game's DATA folder"));
    p.frame();
    EXPECT_TRUE(p.shows("None found: the game folder has no DATA folder. Browse to the CD-ROM's DATA folder."));
    EXPECT_EQ(p.app.avi_count, 0u);
}

TEST(SettingsPage, EnhancementsHaveOneRowPerSwitch) {
    Pages p;
    on_settings(p, 3);
    p.frame();
    std::size_t toggles = 0;
    // Counts names by their ending over the whole page, so adding or removing a switch on this tab
    // means changing the 18 below.
    for (const std::string& name : p.ui.names("", false)) toggles += name.ends_with("/toggle") ? 1 : 0;
    EXPECT_EQ(toggles, 18u);
    EXPECT_TRUE(p.shows("The map markers need the Enhanced galaxy map."));
    ASSERT_TRUE(p.ui.click(p.app, "Autosave on docking/toggle"));
    EXPECT_TRUE(saved(p)->enhancements.autosave);
    Config want = Config::defaults();
    want.enhancements.autosave = true;
    // Comparing the whole config shows that the click changed autosave and nothing else.
    EXPECT_EQ(*saved(p), want);
}

TEST(SettingsPage, WhileTheGameRunsTheControlsAreGreyedAndNothingIsSaved) {
    Pages p;
    testing::RunningGame game(p.root);
    on_settings(p, 0).app.child = game.child;
    p.app.config.display.scale = 6;  // would be corrected to 5 and saved when no game runs
    p.frame();
    EXPECT_TRUE(p.shows("The game is running: it saves its own options when it closes."));
    // The click finds its control, hence the true result, but must have no effect.
    ASSERT_TRUE(p.ui.click(p.app, "Full screen/toggle"));
    ASSERT_TRUE(p.ui.click(p.app, "Restore defaults"));
    EXPECT_FALSE(p.app.config.fullscreen);
    EXPECT_FALSE(fs::exists(p.config_file()));
    ASSERT_TRUE(p.ui.click(p.app, "Enhancements"));  // the tab pills still work
    EXPECT_EQ(p.app.settings_tab, 3);

    // The game saves its options and is ended; the page shows what it saved.
    p.app.settings_tab = 0;
    // Plays the part of the game: a config that differs from the defaults in full screen is saved
    // to the folder before the process is ended, as the launcher reads it once the game is gone.
    Config by_game;
    by_game.fullscreen = true;
    fs::create_directories(p.app.saves);
    ASSERT_TRUE(orvane::settings::save_config(p.app.saves, by_game).ok());
    ::kill(game.child.pid, SIGTERM);
    // The frames themselves notice that the process ended. The 3000 rounds of 2 ms bound the wait,
    // at six seconds or a little more, so a missed exit fails the test instead of hanging it.
    for (int i = 0; i < 3000 && p.app.child; ++i) {
        p.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The app has collected the process by now and the system may give its number to another, so
    // the fixture's handle lets go of it.
    game.child.pid = -1;
    ASSERT_FALSE(p.app.child);
    EXPECT_EQ(p.app.status->text, "The game stopped with signal: 15 (SIGTERM).");
    EXPECT_TRUE(p.app.config.fullscreen);
    // The 6 set in memory at the start is gone: the config was read again from the file, whose
    // scale is the default 4.
    EXPECT_EQ(p.app.config.display.scale, 4u);
    p.frame();
    EXPECT_TRUE(p.shows("Saved to saves/config.cfg, the file the in-game options pages use."));
}

}  // namespace
}  // namespace orv_launcher
