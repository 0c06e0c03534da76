// The application record's work off the window: starting and collecting game-file checks,
// changing the game folder, and saving both settings files.
#include "orv_launcher/app/app.hpp"

#include "orv_core/base/lines.hpp"
#include "orvane/temp_folder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace orv_launcher {
namespace {

namespace fs = std::filesystem;
using checks::Report;
using checks::Tone;
using orvane::testing_support::read_file;
using orvane::testing_support::TempFolder;

// An inspection that holds each check until the test lets it go, then reports the folder
// as not found (so a report names the folder it checked).
struct Gate {
    // Guards the three fields below, which the test's thread and the check workers share.
    std::mutex mutex;
    std::condition_variable changed;
    // Never set back to false, so one release also lets through checks that start later.
    bool open = false;
    // Counts entries over the gate's whole life, so a test with two checks waits for 2, not for 1
    // again.
    int entered = 0;
    int left = 0;

    void release() {
        // Wakes every waiter, as two workers may be held at once and the test's own waits use the
        // same condition variable.
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    void wait_entered(int n) {
        std::unique_lock lock(mutex);
        // Gives up after 30 seconds instead of hanging. The timeout is not reported here; the
        // expectations that follow show it.
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return entered >= n; });
    }
    void wait_left(int n) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return left >= n; });
    }
};

// The lambda holds its own share of the gate, so a worker whose job was dropped can still use it
// after the test's fixture is gone.
checks::Steps gated(const std::shared_ptr<Gate>& gate) {
    checks::Steps steps;
    steps.inspect = [gate](const fs::path& game) -> orv_core::Result<orv_tools::Inspection> {
        std::unique_lock lock(gate->mutex);
        ++gate->entered;
        gate->changed.notify_all();
        // Waiting gives up the mutex, so a second check can enter while the first is held. There
        // is no time limit: a test that starts such a check has to call release.
        gate->changed.wait(lock, [&] { return gate->open; });
        // Counted before the function returns, so a worker that has left the gate may not have
        // delivered its result yet.
        ++gate->left;
        gate->changed.notify_all();
        return orv_core::Error{"checked " + game.string()};
    };
    // Succeeds at once and writes nothing, so a check never depends on real music files.
    steps.music = [](const orv_audio::library::MusicLibrary&, const fs::path&,
                     const checks::ProgressSink&) -> orv_core::Result<bool> { return true; };
    return steps;
}

// Polls until no check is in flight.
void settle(App& app) {
    // The steady clock keeps the limit at 30 seconds even if the system's time is changed. If it
    // runs out, the job is still listed and the caller's expectations fail.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!app.jobs.empty() && std::chrono::steady_clock::now() < until) {
        app.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The callbacks capture this, so a fixture must stay where it was built and not be copied or
// moved. tmp is declared first and so destroyed last, after the app that uses its folder.
struct Fixture {
    TempFolder tmp;
    App app;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::vector<Report> received;
    std::vector<std::string> faults;

    Fixture() {
        app.root = tmp.path();
        app.saves = tmp / "saves";
        // The default game folder is "game" below the given root, which the expected texts rely
        // on.
        app.launcher = config::Launcher::defaults(tmp.path());
        app.steps = gated(gate);
        app.received = [this](const Report& r) { received.push_back(r); };
        app.fatal = [this](const std::string& text) { faults.push_back(text); };
    }
};

TEST(AppChecks, ASecondStartWhileOneRunsStartsNoWorker) {
    Fixture f;
    f.app.start();
    // Makes sure the first worker is inside its check before the second start, so the two really
    // overlap.
    f.gate->wait_entered(1);
    f.app.start();
    EXPECT_EQ(f.app.jobs.size(), 1u);
    f.app.poll();
    EXPECT_EQ(f.app.jobs.size(), 1u);  // nothing yet: the job stays
    f.gate->release();
    settle(f.app);
    // jobs.size() alone would not show a worker that ran without being listed; the gate's count
    // does.
    EXPECT_EQ(f.gate->entered, 1);
    ASSERT_EQ(f.received.size(), 1u);
    ASSERT_TRUE(f.app.report);
    EXPECT_EQ(f.app.report->title, "Game files not found");
    EXPECT_EQ(f.app.report->lines.front().text, "checked " + (f.tmp / "game").string());
}

TEST(AppChecks, AWorkerFaultDropsItsJobWithoutAReport) {
    Fixture f;
    // Replaces the gated inspection, so nothing waits here and no release is needed.
    f.app.steps.inspect = [](const fs::path&) -> orv_core::Result<orv_tools::Inspection> {
        throw std::runtime_error("boom");
    };
    f.app.start();
    settle(f.app);
    EXPECT_TRUE(f.app.jobs.empty());
    EXPECT_FALSE(f.app.report);
    EXPECT_TRUE(f.received.empty());
    // The fault reaches the fatal callback once, with the exception's type as well as its text.
    EXPECT_EQ(f.faults, (std::vector<std::string>{"The launcher stopped unexpectedly:\n\nstd::runtime_error: boom"}));
}

TEST(AppChecks, ANewGameFolderMidCheckOnlyTheNewReportArrives) {
    Fixture f;
    f.tmp.write("music.bin", "made from the old folder's songs");
    // The program lies one folder below the chosen one, so the launcher must settle on
    // picked/inner rather than picked.
    f.tmp.write("picked/inner/VESSAMND.EXE", "x");
    f.app.start();
    f.gate->wait_entered(1);
    f.app.report = Report{"an older report", {}, std::nullopt, Tone::Ok};

    // Runs while the first worker is still held at the gate, so it must not wait for that worker
    // to finish.
    f.app.verify_game_folder(f.tmp / "picked");
    EXPECT_EQ(f.app.launcher.game, f.tmp / "picked/inner");
    EXPECT_FALSE(f.app.report);
    // The new check takes the old one's place in the list, although the old worker is still
    // running.
    EXPECT_EQ(f.app.jobs.size(), 1u);
    EXPECT_FALSE(fs::exists(f.tmp / "music.bin"));
    // Loaded from disk again to show that the new folder was saved at once, before its check
    // ended.
    EXPECT_EQ(config::Launcher::load(f.tmp / "saves", f.tmp.path()).game, f.tmp / "picked/inner");

    f.gate->wait_entered(2);
    f.gate->release();
    settle(f.app);
    // settle ends when the listed job is collected, which says nothing about the dropped worker;
    // this waits until both have passed the gate.
    f.gate->wait_left(2);
    // Passing the gate is not yet returning, so the old worker gets a moment to hand in its
    // result. The poll after it would then collect a stale report if one could still arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    f.app.poll();
    ASSERT_EQ(f.received.size(), 1u);
    EXPECT_EQ(f.received[0].lines.front().text, "checked " + (f.tmp / "picked/inner").string());
    EXPECT_EQ(f.app.report, f.received[0]);
    EXPECT_FALSE(f.app.status);
}

TEST(AppChecks, AGameFolderThatCannotBeChangedChangesNothing) {
    Fixture f;
    // Writing a file below music.bin makes it a folder with content, which cannot be removed as a
    // plain file would be.
    f.tmp.write("music.bin/track", "a folder that is not empty");
    f.app.report = Report{"kept", {}, std::nullopt, Tone::Ok};
    f.app.verify_game_folder(f.tmp / "other");
    ASSERT_TRUE(f.app.status);
    EXPECT_EQ(*f.app.status, (Status{Tone::Error, "Could not remove " + (f.tmp / "music.bin").string() +
                                                     ": Directory not empty. Game folder was not changed."}));
    // The removal comes before any other step, so its failure leaves the folder setting, the jobs,
    // the report and launcher.cfg untouched.
    EXPECT_EQ(f.app.launcher.game, f.tmp / "game");
    EXPECT_TRUE(f.app.jobs.empty());
    EXPECT_EQ(f.app.report->title, "kept");
    EXPECT_FALSE(fs::exists(f.tmp / "saves/launcher.cfg"));
}

// A chosen folder whose name holds a line feed (or another control character) is refused
// as a save name is: nothing changes, the status line says why with the name escaped, and
// launcher.cfg keeps one setting a line.
TEST(AppChecks, AChosenFolderWithAControlCharacterIsRefused) {
    Fixture f;
    // Writes the file first, so there is a saved state to compare with after the refusals.
    f.app.save_launcher();
    const std::string kept = read_file(f.tmp / "saves/launcher.cfg");
    struct Row {
        std::string name, shown;
    };
    // Written as it stands, the first name would put start=3 on a line of its own and so change
    // another setting. The bytes C2 9B are UTF-8 for the control character U+009B. That literal is
    // split because the 2 after \x9B would be read as another hex digit.
    const Row rows[] = {
        {"cd\nstart=3", "cd\\nstart=3"},
        {"cd\x1B]0;title\x07", "cd\\u{1b}]0;title\\u{7}"},
        {"cd\xC2\x9B" "2J", "cd\\u{9b}2J"},
    };
    for (const Row& row : rows) {
        const fs::path folder = f.tmp / row.name;
        // Both files are put in place so the folder would be accepted for the game and for videos
        // if its name were plain.
        f.tmp.write(row.name + "/VESSAMND.EXE", "x");
        f.tmp.write(row.name + "/DATA/INTRO.AVI", "x");
        const Status refused{Tone::Error, "The folder " + f.tmp.path().string() + "/" + row.shown +
                                              " cannot be used: its name holds a control character."};
        f.app.verify_game_folder(folder);
        EXPECT_EQ(f.app.status, refused) << row.shown;
        EXPECT_EQ(f.app.launcher.game, f.tmp / "game") << row.shown;
        EXPECT_TRUE(f.app.jobs.empty()) << row.shown;
        // Cleared so that the next comparison cannot be met by the message left from the game
        // folder.
        f.app.status.reset();
        f.app.choose_videos(folder);
        // The message names DATA because the folder that holds the videos is found first and its
        // path is checked after that.
        EXPECT_EQ(f.app.status, (Status{Tone::Error, "The folder " + f.tmp.path().string() + "/" + row.shown +
                                                         "/DATA cannot be used: its name holds a control character."}))
            << row.shown;
        EXPECT_FALSE(f.app.launcher.videos) << row.shown;
    }
    EXPECT_EQ(read_file(f.tmp / "saves/launcher.cfg"), kept);
    for (const std::string_view line : orv_core::lines::fields(kept, '\n'))
        EXPECT_TRUE(line.empty() || line.starts_with('#') || line.find('=') != std::string_view::npos) << line;
}

TEST(AppSettings, SavedPreferencesReadBackEqual) {
    TempFolder tmp;
    App app;
    // Neither new nor new/saves exists yet, so saving has to create both levels.
    app.saves = tmp / "new/saves";
    app.config.display.scale = 2;
    app.config.display.scanlines = true;
    app.config.fullscreen = true;
    app.config.other[3] = true;
    app.config.map[1] = false;
    app.config.enhancements.autosave = true;
    app.config.modern = true;
    app.config.custom = true;
    app.config.binds["f1"] = "f2";
    app.save_config();
    EXPECT_FALSE(app.status);
    auto loaded = orvane::settings::load_config(app.saves);
    ASSERT_TRUE(loaded.ok()) << loaded.error().text;
    EXPECT_EQ(*loaded, app.config);
}

TEST(AppSettings, SavesThatIsAPlainFileShowsOnTheStatusLine) {
    TempFolder tmp;
    App app;
    // A path below a plain file cannot be created, so both saves fail with the system's "Not a
    // directory".
    app.saves = tmp.write("saves", "a file, not a folder");
    app.launcher = config::Launcher::defaults(tmp.path());
    app.save_config();
    ASSERT_TRUE(app.status);
    EXPECT_EQ(app.status->tone, Tone::Error);
    EXPECT_EQ(app.status->text, "Could not save config.cfg: Not a directory");
    app.status.reset();
    app.save_launcher();
    ASSERT_TRUE(app.status);
    EXPECT_EQ(app.status->text, "Could not save launcher.cfg: Not a directory");
}

// A settings file the launcher refuses at start-up is never lost to the defaults: the
// status line says why, and the first save over it keeps it whole beside the new one.
TEST(AppSettings, ARefusedFileIsKeptAtTheFirstSaveAndItsReasonShown) {
    TempFolder tmp;
    App app;
    app.root = tmp.path();
    app.saves = tmp / "saves";
    // Custom controls, a display choice, and one line without an equals sign.
    const std::string mine = "version=2\ncontrols=custom\ncustom.fire=space\nscale=2\nfilter=scale2x\nmy note\n";
    tmp.write("saves/config.cfg", mine);
    tmp.write("saves/config.cfg.refused", "an older refusal");
    app.load_settings();
    // One bad line refuses the whole file: even the valid scale=2 above it is not taken over.
    EXPECT_EQ(app.config, orvane::settings::Config::defaults());
    ASSERT_TRUE(app.status);
    EXPECT_EQ(*app.status, (Status{Tone::Notice, "config.cfg not used: line 6: no equals sign."}));

    app.config.display.scale = 3;
    // The refused file has to be moved aside before the new one is written, or the player's text
    // would be overwritten.
    app.save_config();
    EXPECT_EQ(read_file(tmp / "saves/config.cfg.refused"), mine);  // the newer refusal replaces the older copy
    EXPECT_EQ(read_file(tmp / "saves/config.cfg"), app.config.to_config());
    EXPECT_FALSE(app.status);  // shown until the save

    // Moved aside once: later saves leave the kept copy alone.
    tmp.write("saves/config.cfg.refused", "kept");
    app.config.display.scale = 4;
    // Moving the file again would replace "kept" with the settings of the save before.
    app.save_config();
    EXPECT_EQ(read_file(tmp / "saves/config.cfg.refused"), "kept");
}

TEST(AppSettings, AnUnreadableLauncherFileIsKeptAndBothReasonsShown) {
    TempFolder tmp;
    App app;
    app.root = tmp.path();
    app.saves = tmp / "saves";
    // The byte FF cannot occur in UTF-8, so the whole file is refused and start stays 0 instead of
    // becoming 2.
    const std::string bad = "game=/somewhere\nstart=2\nnote=\xFF\n";
    tmp.write("saves/launcher.cfg", bad);
    tmp.write("saves/config.cfg", "scale=2\n");
    app.load_settings();
    EXPECT_EQ(app.launcher.start, 0);
    ASSERT_TRUE(app.status);
    // Both reasons share one status line, config.cfg first, whichever file is saved first later
    // on.
    EXPECT_EQ(app.status->text, "config.cfg not used: no version line. launcher.cfg not used: not UTF-8 text.");

    // Each save clears its own part of the line.
    app.save_config();
    ASSERT_TRUE(app.status);
    EXPECT_EQ(*app.status, (Status{Tone::Notice, "launcher.cfg not used: not UTF-8 text."}));
    EXPECT_EQ(read_file(tmp / "saves/config.cfg.refused"), "scale=2\n");
    app.save_launcher();
    EXPECT_FALSE(app.status);
    EXPECT_EQ(read_file(tmp / "saves/launcher.cfg.refused"), bad);
    EXPECT_EQ(read_file(tmp / "saves/launcher.cfg"), app.launcher.to_text());
}

TEST(AppSettings, MissingOrReadableFilesSayNothingAndKeepNothing) {
    TempFolder tmp;
    App app;
    app.root = tmp.path();
    app.saves = tmp / "saves";
    app.load_settings();
    EXPECT_FALSE(app.status);
    tmp.write("saves/launcher.cfg", "start=1\nbroken line\n");  // single bad lines are skipped
    // launcher.cfg gets by with a broken line where config.cfg would be refused whole, so this
    // file has to be free of faults.
    tmp.write("saves/config.cfg", "version=2\nscale=2\n");
    app.load_settings();
    EXPECT_FALSE(app.status);
    EXPECT_EQ(app.launcher.start, 1);
    EXPECT_EQ(app.config.display.scale, 2u);
    app.save_config();
    app.save_launcher();
    EXPECT_FALSE(fs::exists(tmp / "saves/config.cfg.refused"));
    EXPECT_FALSE(fs::exists(tmp / "saves/launcher.cfg.refused"));
}

TEST(AppVideos, ChosenFolderOrItsDataFolderWhenTheVideosLieThere) {
    TempFolder tmp;
    App app;
    app.saves = tmp / "saves";
    app.launcher = config::Launcher::defaults(tmp.path());
    // The two names differ in the case of their extension, and both must count.
    tmp.write("cd/DATA/INTRO.AVI", "x");
    tmp.write("cd/DATA/Ending.avi", "x");
    app.status = Status{Tone::Error, "an older failure"};
    app.choose_videos(tmp / "cd");
    // The folder that holds the videos is stored, not the one that was picked.
    EXPECT_EQ(app.launcher.videos, tmp / "cd/DATA");
    EXPECT_EQ(app.video_folder, tmp / "cd/DATA");
    EXPECT_EQ(app.avi_count, 2u);
    EXPECT_TRUE(app.videos_set);
    EXPECT_FALSE(app.status);
    EXPECT_EQ(config::Launcher::load(app.saves, tmp.path()).videos, tmp / "cd/DATA");
}

TEST(AppVideos, AFolderWithoutVideosChangesNothingButTheStatusLine) {
    TempFolder tmp;
    App app;
    app.saves = tmp / "saves";
    app.launcher = config::Launcher::defaults(tmp.path());
    tmp.write("empty/DATA/readme.txt", "x");
    app.choose_videos(tmp / "empty");
    ASSERT_TRUE(app.status);
    // The message names the chosen folder, although its DATA folder was there to be searched too.
    EXPECT_EQ(*app.status, (Status{Tone::Notice, "No AVI files in " + (tmp / "empty").string() + "."}));
    EXPECT_FALSE(app.launcher.videos);
    // launcher.cfg is not written for a refused choice, so the saves folder is not even created.
    EXPECT_FALSE(fs::exists(app.saves));
}

TEST(AppVideos, WithoutAChoiceTheGameFoldersDataFolder) {
    TempFolder tmp;
    App app;
    app.launcher = config::Launcher::defaults(tmp.path());
    // The folder is named data in small letters here, so its name must be matched without regard
    // to case.
    tmp.write("game/data/A.AVI", "x");
    app.refresh_video_state();
    EXPECT_EQ(app.video_folder, tmp / "game/data");
    EXPECT_EQ(app.avi_count, 1u);
    EXPECT_FALSE(app.videos_set);
    // A game folder that does not exist must clear the earlier folder and count, not leave them
    // standing.
    app.launcher.game = tmp / "nothing";
    app.refresh_video_state();
    EXPECT_FALSE(app.video_folder);
    EXPECT_EQ(app.avi_count, 0u);
}

}  // namespace
}  // namespace orv_launcher
