// The page frame and the Play page drawn headless: the file rows' states, the start
// location and intro options saved in the frame they change, the side bar and details
// leading to other pages, and the launch button's states.
#include "orv_launcher/pages/play.hpp"

#include "orv_launcher/app/repository.hpp"
#include "page_fixture.hpp"
#include "orv_launcher/desktop/desktop.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include <sys/stat.h>

namespace orv_launcher {
namespace {

namespace fs = std::filesystem;
using checks::Line;
using checks::Report;
using checks::Tone;
using testing::Pages;

Report report_of(Tone status, std::vector<Line> lines = {}) { return Report{"title", std::move(lines), std::nullopt, status}; }

struct RowCase {
    const char* what;
    bool checking;
    std::optional<Report> report;
    const char* file;  // made in the game folder, or nullptr for no game folder
    const char* text;
    bool busy;
    draw::Icon icon;
};

TEST(PlayPage, GameRowStatusByTheFirstRuleThatApplies) {
    const Report shareware = report_of(Tone::Notice, {{"Shareware identified; experimental launch is enabled.", Tone::Notice}});
    const Report music = report_of(Tone::Notice, {{"Music bundle generation failed: x", Tone::Notice}});
    const RowCase cases[] = {
        {"a check runs", true, report_of(Tone::Ok), "VESSAMND.EXE", "Verifying...", true, draw::Icon::Ring},
        {"no report, a game folder", false, std::nullopt, "readme.txt", "Verifying...", true, draw::Icon::Ring},
        {"no report, no folder", false, std::nullopt, nullptr, "Not configured", false, draw::Icon::Ring},
        {"failed, the executable there", false, report_of(Tone::Error), "VESSAMND.EXE", "Not recognised", false, draw::Icon::Cross},
        {"failed, in lower case", false, report_of(Tone::Error), "vessamnd.exe", "Not found", false, draw::Icon::Cross},
        {"failed, no folder", false, report_of(Tone::Error), nullptr, "Not found", false, draw::Icon::Cross},
        {"shareware", false, shareware, "VESSAMND.EXE", "Experimental", false, draw::Icon::Alert},
        {"music needs attention", false, music, "VESSAMND.EXE", "Verified", false, draw::Icon::Check},
        {"verified", false, report_of(Tone::Ok), "VESSAMND.EXE", "Verified", false, draw::Icon::Check},
    };
    for (const RowCase& c : cases) {
        orvane::testing_support::TempFolder tmp;
        if (c.file) tmp.write(fs::path("game") / c.file, "x");
        const RowStatus s = game_row_status(c.checking, c.report, tmp / "game");
        EXPECT_EQ(s.text, c.text) << c.what;
        EXPECT_EQ(s.busy, c.busy) << c.what;
        EXPECT_EQ(s.icon, c.icon) << c.what;
    }
    EXPECT_EQ(game_row_status(false, shareware, "/nowhere").colour, draw::Color::rgb(0xF0, 0xBE, 0x46));
    EXPECT_EQ(game_row_status(false, report_of(Tone::Error), "/nowhere").colour, draw::Color::rgb(0xFF, 0x60, 0x50));
}

struct SubtitleCase {
    std::optional<fs::path> folder;
    std::uint64_t count;
    const char* text;
};

TEST(PlayPage, VideosSubtitle) {
    const SubtitleCase cases[] = {
        {std::nullopt, 0, "Optional: Browse to the CD-ROM's DATA folder"},
        {"/games/cd/DATA", 1, "1 AVI files found in DATA"},
        {"/games/cd/DATA/", 12, "12 AVI files found in DATA"},
        {"/games/cd/DATA/.", 3, "3 AVI files found in DATA"},
        {"/", 2, "2 AVI files found in /"},
        {fs::path("/games/\xff"), 2, "2 AVI files found in \xEF\xBF\xBD"},
        {"/games/cd/DATA", 0, "No AVI files in that folder"},
    };
    for (const SubtitleCase& c : cases) EXPECT_EQ(videos_subtitle(c.folder, c.count), c.text) << c.text;
}

TEST(PlayPage, RowsShowTheReportAndTheVideos) {
    Pages p;
    p.tmp.write("game/DATA/A.AVI", "x");
    p.app.refresh_video_state();
    p.app.report = Report{"t", {}, std::pair{checks::Edition::Floppy, std::string("Floppy release")}, Tone::Ok};
    p.frame();
    EXPECT_TRUE(p.shows("Floppy release"));
    EXPECT_TRUE(p.shows("game/Verified"));
    EXPECT_TRUE(p.shows("1 AVI files found in DATA"));
    EXPECT_TRUE(p.shows("videos/Verified"));
    EXPECT_TRUE(p.shows("LAUNCH"));

    // A chosen folder without videos: the row says so and no --videos would be passed.
    p.app.video_folder = p.root / "empty";
    p.app.avi_count = 0;
    p.app.report.reset();
    p.frame();
    EXPECT_TRUE(p.shows("No AVI files in that folder"));
    EXPECT_TRUE(p.shows("videos/Not found"));
    EXPECT_TRUE(p.shows("Original game files (required)"));
    EXPECT_TRUE(p.shows("game/Verifying..."));  // the game folder exists: its check is awaited

    // Browse... on the videos row takes the folder; one without videos changes nothing.
    p.tmp.write("cd/DATA/B.AVI", "x");
    p.answer = p.root / "cd";
    ASSERT_TRUE(p.click("videos/browse"));
    p.app.poll_dialog(true);
    EXPECT_EQ(p.dialogs.back(), "Choose the folder with the game's AVI videos (the CD-ROM's DATA folder)");
    EXPECT_EQ(p.app.video_folder, p.root / "cd/DATA");
    EXPECT_EQ(config::Launcher::load(p.app.saves, p.root).videos, p.root / "cd/DATA");
}

TEST(PlayPage, StartLocationAndIntroAreSavedInTheFrameTheyChange) {
    for (std::uint8_t start = 0; start < 4; ++start) {
        Pages p;
        p.app.launcher.start = start;
        p.frame();
        EXPECT_TRUE(p.shows(std::string("Starting location/") + std::string(START_LOCATIONS[start].name))) << int(start);
        EXPECT_TRUE(p.shows(START_LOCATIONS[start].note)) << int(start);
    }
    Pages p;
    // The entry already selected: nothing is written.
    ASSERT_TRUE(p.click("Starting location/start-location"));
    p.frame();
    ASSERT_TRUE(p.ui.click(p.app, "Starting location/start-location/Gateway (Hope)"));
    EXPECT_FALSE(fs::exists(p.launcher_file()));

    ASSERT_TRUE(p.click("Starting location/start-location"));
    p.frame();
    ASSERT_TRUE(p.ui.click(p.app, "Starting location/start-location/Dadu Dezavav"));
    EXPECT_EQ(p.app.launcher.start, 3);
    EXPECT_NE(orvane::testing_support::read_file(p.launcher_file()).find("\nstart=3\n"), std::string::npos);

    ASSERT_TRUE(p.click("Skip intro/toggle"));
    EXPECT_TRUE(p.app.launcher.skip_intro);
    EXPECT_NE(orvane::testing_support::read_file(p.launcher_file()).find("\nskip_intro=on\n"), std::string::npos);
}

TEST(PlayPage, SideBarAndDetailsSwitchPagesInTheSameFrame) {
    Pages p;
    p.app.report = report_of(Tone::Ok);
    ASSERT_TRUE(p.click("nav/About"));
    EXPECT_EQ(p.app.current_page, Page::About);
    EXPECT_FALSE(p.shows("launch"));  // the Play page was not drawn in the click's frame
    ASSERT_TRUE(p.click("nav/Settings"));
    EXPECT_TRUE(p.shows("SETTINGS") || p.shows("Settings"));
    ASSERT_TRUE(p.click("nav/Play"));
    EXPECT_TRUE(p.shows("launch"));
    ASSERT_TRUE(p.click("game/status"));
    EXPECT_EQ(p.app.current_page, Page::About);

    // The repository link opens the build's address, or nothing in a build without one.
    ASSERT_TRUE(p.click("nav/GitHub"));
    EXPECT_EQ(p.app.current_page, Page::About);
    EXPECT_EQ(p.opened.size(), kRepositoryUrl.empty() ? 0u : 1u);
}

struct LaunchCase {
    const char* what;
    std::optional<Report> report;
    bool checking;
    bool enabled;
};

TEST(PlayPage, LaunchButtonEnabledOnlyWithAUsableReport) {
    const LaunchCase cases[] = {
        {"no report", std::nullopt, false, false},
        {"a failed check", report_of(Tone::Error), false, false},
        {"a check runs", report_of(Tone::Ok), true, false},
        {"verified", report_of(Tone::Ok), false, true},
        {"shareware", report_of(Tone::Notice, {{"Shareware identified; x", Tone::Notice}}), false, true},
    };
    for (const LaunchCase& c : cases) {
        Pages p;
        p.app.report = c.report;
        std::promise<checks::Report> never;
        if (c.checking) p.app.jobs.emplace_back(Job{}, never.get_future());
        ASSERT_TRUE(p.click("launch")) << c.what;
        EXPECT_EQ(p.program_asks, c.enabled ? 1 : 0) << c.what;
        if (c.enabled) {
            EXPECT_EQ(p.app.status->text, "orvane was not found beside the launcher.");
            EXPECT_TRUE(fs::exists(p.config_file()));  // written before the program was looked for
        }
    }
}

TEST(PlayPage, AMissingGameProgramIsNamed) {
    Pages p;
    p.app.report = report_of(Tone::Ok);
    p.app.game_name = "orvane-fixture";
    ASSERT_TRUE(p.click("launch"));
    ASSERT_TRUE(p.app.status);
    EXPECT_EQ(p.app.status->text, "orvane-fixture was not found beside the launcher.");
}

TEST(PlayPage, WhileTheGameRunsNothingOnThePageReacts) {
    Pages p;
    testing::RunningGame game(p.root);
    p.app.report = report_of(Tone::Ok);
    p.app.child = game.child;
    p.answer = p.root;
    p.frame();
    EXPECT_TRUE(p.shows("GAME RUNNING"));
    for (const char* item : {"launch", "game/browse", "videos/browse", "Skip intro/toggle", "Starting location/start-location"})
        ASSERT_TRUE(p.ui.click(p.app, item)) << item;
    EXPECT_EQ(p.program_asks, 0);
    EXPECT_TRUE(p.dialogs.empty());
    EXPECT_FALSE(p.app.launcher.skip_intro);
    EXPECT_FALSE(p.shows("Starting location/start-location/Ross 154"));  // the list did not open
    EXPECT_FALSE(fs::exists(p.launcher_file()));
    ASSERT_TRUE(p.ui.click(p.app, "nav/Settings"));  // the side bar still works
    EXPECT_EQ(p.app.current_page, Page::Settings);
}

// The status line's texts of the last frame, top to bottom (what lies under the launch button).
std::vector<std::string> status_lines(const Pages& p) {
    std::vector<std::string> out;
    for (const std::string& name : p.ui.names("", true))
        if (auto r = p.ui.find(name); r && r->min.y >= 950 && r->max.x < 1300 && r->min.x < 340 && name != "more")
            out.push_back(name);
    return out;
}

std::string words(std::size_t count) {
    std::string text = "The game stopped:";
    for (std::size_t i = 0; i < count; ++i) text += " word" + std::to_string(i);
    return text;
}

// What stands in the saves folder's or the log's place may lead to another file: a hard
// link, a symbolic link or a FIFO at last-run.log, hard links at launcher.cfg and
// config.cfg, a symbolic link at saves. LAUNCH and the setting changed after it write
// nothing through any of them, and the status line under the launch button says why when
// the launcher cannot write where it would. The game, a script that waits for a word,
// runs only where its saves folder is one the game takes; the setting is changed once it
// has ended (while it runs the page takes no clicks).
TEST(PlayPage, LauncherWritesThroughNoLink) {
    enum class Place : std::uint8_t { LogHardLink, LogSymbolicLink, LogFifo, SettingsHardLinks, SavesSymbolicLink };
    struct Case {
        const char* what;
        Place place;
        std::string launched;  // the status line after LAUNCH, with {} for the log's path
        std::string changed;   // the status line after the setting changed
    };
    const std::string unlogged = "The game is running without its log: {}: ";
    const std::string not_a_link = "saves must be a real directory, not a link.";
    const Case cases[] = {
        {"the log a hard link", Place::LogHardLink, unlogged + "a hard link to another file.", ""},
        {"the log a symbolic link", Place::LogSymbolicLink, unlogged + "a symbolic link.", ""},
        {"the log a FIFO", Place::LogFifo, unlogged + "not a regular file.", ""},
        {"the settings hard links", Place::SettingsHardLinks, "The game is running.", ""},
        {"saves a symbolic link", Place::SavesSymbolicLink, "Could not start the game: " + not_a_link,
         "Could not save launcher.cfg: " + not_a_link},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pages p;
        p.app.report = report_of(Tone::Ok);
        const fs::path program = p.tmp.write(
            "bin/orvane", "#!/bin/sh\nwhile [ ! -e go ]; do sleep 0.01; done\necho to-stdout\necho to-stderr >&2\n");
        fs::permissions(program, fs::perms::owner_all);
        p.app.game_program = [program] { return std::optional<fs::path>(program); };

        // Outside the saves folder: a file and a folder the launcher does not own.
        const std::string kept = "Chalvey harbour ledger, page one\n";
        const fs::path elsewhere = p.root / "elsewhere";
        const fs::path other = p.tmp.write("elsewhere/ledger.txt", kept);
        const fs::path log = p.app.saves / "last-run.log";
        if (c.place == Place::SavesSymbolicLink) {
            fs::create_directory_symlink(elsewhere, p.app.saves);
        } else {
            fs::create_directories(p.app.saves);
        }
        switch (c.place) {
        case Place::LogHardLink: fs::create_hard_link(other, log); break;
        case Place::LogSymbolicLink: fs::create_symlink(other, log); break;
        case Place::LogFifo: ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); break;
        case Place::SettingsHardLinks:
            fs::create_hard_link(other, p.config_file());
            fs::create_hard_link(other, p.launcher_file());
            break;
        case Place::SavesSymbolicLink: break;
        }
        const auto listing = [&] {
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(elsewhere)) names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            return names;
        };
        const std::vector<std::string> before = listing();

        ASSERT_TRUE(p.click("launch"));
        p.frame();
        const std::string launched = orv_core::format(c.launched, orv_core::files::path_text(log));
        EXPECT_EQ(p.app.status->text, launched);
        std::string shown;
        for (const std::string& line : status_lines(p)) shown += (shown.empty() ? "" : " ") + line;
        EXPECT_EQ(shown, launched);
        EXPECT_EQ(p.app.child.has_value(), c.place != Place::SavesSymbolicLink);

        p.tmp.write("go", "");
        for (int i = 0; i < 3000 && p.app.child; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            p.frame();
        }
        EXPECT_FALSE(p.app.child);

        // Once the game has ended, a setting changed on the page is saved.
        ASSERT_TRUE(p.click("Skip intro/toggle"));
        EXPECT_TRUE(p.app.launcher.skip_intro);
        if (!c.changed.empty()) {
            p.frame();
            shown.clear();
            for (const std::string& line : status_lines(p)) shown += (shown.empty() ? "" : " ") + line;
            EXPECT_EQ(shown, c.changed);
        }

        EXPECT_EQ(orvane::testing_support::read_file(other), kept);
        EXPECT_EQ(listing(), before);
        if (c.place == Place::LogFifo) {
            EXPECT_TRUE(fs::is_fifo(log));
        }
        if (c.place == Place::SettingsHardLinks) {
            EXPECT_EQ(fs::hard_link_count(other), 1u);
            EXPECT_NE(orvane::testing_support::read_file(p.launcher_file()).find("\nskip_intro=on\n"), std::string::npos);
        }
    }
}

TEST(PageFrame, ALongStatusIsWrappedWhole) {
    Pages p;
    const std::string message = words(60).substr(0, 300);
    ASSERT_EQ(message.size(), 300u);
    p.app.status = Status{Tone::Error, message};
    p.frame();
    const std::vector<std::string> lines = status_lines(p);
    ASSERT_GE(lines.size(), 2u);
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : " ") + line;
    EXPECT_EQ(joined, message);  // no word cut, nothing lost
    EXPECT_FALSE(p.shows("status/more"));
}

TEST(PageFrame, MoreThanTheFrameHoldsEndsInMoreWhichOpensTheLog) {
    Pages p;
    const std::string message = words(400);
    p.app.status = Status{Tone::Error, message};
    p.frame();
    const std::vector<std::string> lines = status_lines(p);
    ASSERT_FALSE(lines.empty());
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : " ") + line;
    EXPECT_TRUE(message.starts_with(joined + " ")) << joined;
    ASSERT_TRUE(p.click("status/more"));
    EXPECT_EQ(p.opened, std::vector<fs::path>{p.app.saves / "last-run.log"});
}

TEST(PageFrame, ANewGameFolderClearsTheStatusLine) {
    Pages p;
    p.app.status = Status{Tone::Error, "The game stopped: about the old folder"};
    p.app.steps.inspect = [](const fs::path&) -> orv_core::Result<orv_tools::Inspection> { return orv_core::Error{"no"}; };
    p.app.verify_game_folder(p.root / "other");
    EXPECT_FALSE(p.app.status);
}

TEST(PageFrame, BrowseWithoutADialogProgramSaysSo) {
    Pages p;
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    fs::create_directories(p.root / "empty-bin");
    ::setenv("PATH", (p.root / "empty-bin").c_str(), 1);
    p.app.pick = pick_folder;
    ASSERT_TRUE(p.click("game/browse"));
    p.app.poll_dialog(true);
    ::setenv("PATH", saved.c_str(), 1);
    ASSERT_TRUE(p.app.status);
    EXPECT_EQ(*p.app.status, (Status{Tone::Notice, std::string(kNoFolderDialog)}));
    p.frame();
    std::string shown;
    for (const std::string& line : status_lines(p)) shown += (shown.empty() ? "" : " ") + line;
    EXPECT_EQ(shown, kNoFolderDialog);
}

TEST(PageFrame, WhileTheDialogIsOpenTheWindowKeepsDrawing) {
    Pages p;
    std::promise<void> close;
    std::shared_future<void> closed = close.get_future().share();
    p.app.pick = [closed, folder = p.root / "picked"](const std::string&, const fs::path&)
        -> orv_core::Result<std::optional<fs::path>> {
        closed.wait();
        return std::optional<fs::path>(folder);
    };
    ASSERT_TRUE(p.click("game/browse"));
    ASSERT_TRUE(p.app.dialog);
    for (int i = 0; i < 3; ++i) {
        p.ui.ctx.clear_repaint();
        p.frame();  // drawn while the dialog waits
        EXPECT_TRUE(p.ui.ctx.repaint_due());
    }
    ASSERT_TRUE(p.click("game/browse"));  // a second dialog is not opened over the first
    close.set_value();
    for (int i = 0; i < 500 && p.app.dialog; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        p.frame();
    }
    EXPECT_FALSE(p.app.dialog);
    EXPECT_EQ(p.app.launcher.game, p.root / "picked");
}

// The first check renders the music pack for seconds: its progress line shows on the game
// row while it runs, and goes with the report.
TEST(PageFrame, TheMusicPacksProgressShowsWhileTheCheckRuns) {
    Pages p;
    std::promise<void> go;
    std::shared_future<void> gate = go.get_future().share();
    p.app.launcher.game = p.root / "game";
    p.app.steps.inspect = [](const fs::path&) -> orv_core::Result<orv_tools::Inspection> {
        orv_tools::Inspection i;
        i.profile = orv_tools::ReleaseProfile{"orv-test", "Test release"};
        i.files.resize(48);
        i.passed = true;
        return i;
    };
    p.app.steps.music = [gate](const orv_audio::library::MusicLibrary&, const fs::path&,
                               const checks::ProgressSink& progress) -> orv_core::Result<bool> {
        progress("Generating music cache 13/17: Harbour Lights\n");
        gate.wait();
        return true;
    };
    p.app.start();
    const std::string line = "Generating music cache 13/17: Harbour Lights";
    for (int i = 0; i < 500 && !p.shows(line); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        p.frame();
    }
    EXPECT_TRUE(p.shows(line));
    go.set_value();
    for (int i = 0; i < 500 && !p.app.jobs.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        p.frame();
    }
    p.frame();
    EXPECT_TRUE(p.app.report);
    EXPECT_FALSE(p.shows(line));
}

}  // namespace
}  // namespace orv_launcher
