// Self-update on the application record: the state's transitions as the workers answer
// (or end without answering), the update action's three outcomes, the keep-alive while a
// worker runs, the About page's lines and buttons, and the pop-ups.
#include "../pages/page_fixture.hpp"
#include "orv_launcher/app/repository.hpp"
#include "support/net/release_server.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace orv_launcher {
namespace {

namespace fs = std::filesystem;
namespace us = update_state;
using orv_test::net::ReleaseServer;
using orv_test::net::Reply;
using testing::Pages;

// The tag must be one that parse_version accepts, as its result is dereferenced unchecked. There
// is never a checksum list, so an install of such a release starts but ends in a failure.
update::Release release_of(std::string tag, bool with_asset) {
    return update::Release{.tag = tag,
                           .page = "https://code.example/ostrelwright/orvane/releases/tag/" + tag,
                           .asset = with_asset ? std::optional<std::string>("https://code.example/p.appimage")
                                               : std::nullopt,
                           .checksums = std::nullopt,
                           .version = *update::parse_version(tag)};
}

// Polls, as the frames do, until no worker is in flight (at most 20 s).
void settle(App& app) {
    // When the time runs out this returns as usual with the worker still in flight, so callers
    // check the state afterwards.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (app.updating() && std::chrono::steady_clock::now() < end) {
        app.poll_update();
        if (app.updating()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// `state` is a position in the variant: 2 is up to date, 3 an offered release, 5 a failure.
// Reordering the variant's types means changing these numbers.
struct TagCase {
    const char* tag;
    std::size_t state;  // the variant's index
    const char* failure;
};

TEST(UpdateApp, TheLatestReleaseDecidesTheState) {
    const TagCase cases[] = {
        {"v0.9.27", 2, ""},
        {"0.9.28-rc1", 3, ""},
        {"0.10.0", 3, ""},
        {"v0.9.26", 2, ""},
        {"1.2", 5, "Unrecognised release tag \"1.2\"."},
        {"1.2.3.4", 5, "Unrecognised release tag \"1.2.3.4\"."},
    };
    // The running version is 0.9.27. An older or equal tag offers nothing, with or without the
    // leading v. 0.9.28-rc1 counts as newer, and so does 0.10.0, since 10 is compared with 9 as a
    // number and not as text. Two or four numbers are not a version, and the message quotes the
    // tag.
    for (const TagCase& c : cases) {
        ReleaseServer server(1);
        ASSERT_TRUE(server.ok());
        server.route("/latest", Reply{.status = 200,
                                      .headers = {},
                                      .body = std::string(R"({"tag_name":")") + c.tag + "\"}",
                                      .cut_at = std::nullopt});
        Pages p;
        // The query, the web address and the certificate file all come from the local server, so
        // the test needs no outside network.
        p.app.service = {.query = server.base() + "/latest", .web = server.base() + "/orvane",
                         .ca_file = server.ca_file(), .loopback_only = true};
        p.app.check_for_update();
        // Looked at before the first poll, so the state is still Checking however fast the worker
        // answers.
        EXPECT_TRUE(std::holds_alternative<us::Checking>(p.app.update_state)) << c.tag;
        settle(p.app);
        // An ASSERT, so that a wrong state ends the test here; the two blocks below look only at
        // the state they match and would pass over it silently.
        ASSERT_EQ(p.app.update_state.index(), c.state) << c.tag;
        if (const auto* failed = std::get_if<us::Failed>(&p.app.update_state)) {
            EXPECT_EQ(failed->message, c.failure);
        }
        if (const auto* available = std::get_if<us::Available>(&p.app.update_state)) {
            EXPECT_EQ(available->release.tag, c.tag);
        }
    }
}

TEST(UpdateApp, WithoutAServiceTheCheckFailsAtOnce) {
    Pages p;
    p.app.service = {};
    p.app.check_for_update();
    // A single poll without any wait has to be enough, as there is no service to ask.
    p.app.poll_update();
    ASSERT_TRUE(std::holds_alternative<us::Failed>(p.app.update_state));
    EXPECT_EQ(std::get<us::Failed>(p.app.update_state).message, kNoRepository);
}

TEST(UpdateApp, NoSecondCheckWhileAWorkerRuns) {
    Pages p;
    // A service that would fail at once if it were asked.
    p.app.service = {};
    // The promise stands in for the worker, so the test decides when the answer comes.
    std::promise<orv_core::Result<update::Release>> check;
    p.app.update_state = us::Checking{check.get_future()};
    // Were this call to start a check, the empty service would turn the state into Failed at the
    // next poll. Still being in Checking shows that it was ignored.
    p.app.check_for_update();
    p.app.poll_update();
    ASSERT_TRUE(std::holds_alternative<us::Checking>(p.app.update_state));
    // The answer reaches the app through the first future, which shows that the ignored call did
    // not replace it.
    check.set_value(release_of("v0.9.30", false));
    p.app.poll_update();
    ASSERT_TRUE(std::holds_alternative<us::Available>(p.app.update_state));

    std::promise<orv_core::Result<void>> install;
    // The same rule during an install: a check must not overwrite the state that holds the
    // install's future.
    p.app.update_state = us::Installing{install.get_future(), release_of("v0.9.30", true)};
    p.app.check_for_update();
    p.app.poll_update();
    EXPECT_TRUE(std::holds_alternative<us::Installing>(p.app.update_state));
}

TEST(UpdateApp, WorkersThatEndWithoutAnAnswer) {
    Pages p;
    {
        // The promise dies at the end of this block without a value. The standard library then
        // makes the future ready with a broken-promise error, which is thrown when the result is
        // fetched; the poll has to turn that into a failure with a message.
        std::promise<orv_core::Result<update::Release>> check;
        p.app.update_state = us::Checking{check.get_future()};
    }
    p.app.poll_update();
    ASSERT_TRUE(std::holds_alternative<us::Failed>(p.app.update_state));
    EXPECT_EQ(std::get<us::Failed>(p.app.update_state).message, "The update check stopped.");
    {
        std::promise<orv_core::Result<void>> install;
        // An install cut off in this way ends in Failed, unlike one that answers with an error,
        // which goes back to offering the release.
        p.app.update_state = us::Installing{install.get_future(), release_of("v0.9.30", true)};
    }
    p.app.poll_update();
    ASSERT_TRUE(std::holds_alternative<us::Failed>(p.app.update_state));
    EXPECT_EQ(std::get<us::Failed>(p.app.update_state).message, "The update stopped unexpectedly.");
}

TEST(UpdateApp, AnInstallAnswers) {
    // A failure: the message on the status line, the same release offered again.
    Pages p;
    std::promise<orv_core::Result<void>> failing;
    // Installing carries the release along with the future, so a failed install can offer the same
    // release again without another check.
    p.app.update_state = us::Installing{failing.get_future(), release_of("v0.9.30", true)};
    failing.set_value(orv_core::Error{"The download does not match its checksum; it is damaged."});
    p.app.poll_update();
    ASSERT_TRUE(std::holds_alternative<us::Available>(p.app.update_state));
    // The whole release is compared, not just its tag, so the offer keeps its page and package for
    // a second try.
    EXPECT_EQ(std::get<us::Available>(p.app.update_state).release, release_of("v0.9.30", true));
    EXPECT_EQ(p.app.status, (Status{checks::Tone::Error, "The download does not match its checksum; it is damaged."}));

    // A success whose new launcher does not start, or that has none to start.
    std::vector<fs::path> started;
    // Replaces the real start of a program: it notes the path and reports a failure, so the test
    // launches nothing and can count the attempts.
    p.app.start_program = [&](const fs::path& program) -> orv_core::Result<void> {
        started.push_back(program);
        return orv_core::Error{"No such file or directory"};
    };
    p.app.executable = fs::path("/opt/orvane/orv-launcher");
    p.app.exe_dir = "/opt/orvane";
    // The order matters, as the reset is not undone: the first round has a path whose start fails,
    // the second has no path at all. Both end up to date with the same request to restart by hand,
    // for the install itself succeeded.
    for (bool known : {true, false}) {
        if (!known) p.app.executable.reset();
        std::promise<orv_core::Result<void>> done;
        p.app.update_state = us::Installing{done.get_future(), release_of("v0.9.30", true)};
        done.set_value({});
        p.app.poll_update();
        EXPECT_TRUE(std::holds_alternative<us::UpToDate>(p.app.update_state));
        EXPECT_EQ(p.app.status, (Status{checks::Tone::Ok, "Updated to v0.9.30. Restart the launcher."}));
    }
    // One entry for two rounds: with no known path the launcher does not try to start anything.
    EXPECT_EQ(started, std::vector<fs::path>{"/opt/orvane/orv-launcher"});
}

TEST(UpdateApp, TheUpdateAction) {
    Pages p;
    const fs::path appimage = p.root / "Orvane.AppImage";
    std::ofstream(appimage) << "old";
    // No AppImage, or no package: the release's page opens.
    p.app.running_appimage = [] { return std::optional<fs::path>(); };
    // A package but no AppImage to replace. The next call is the reverse, an AppImage but no
    // package. The different tags show in `opened` which call opened which page.
    p.app.update_action(release_of("v0.9.30", true));
    p.app.running_appimage = [&] { return std::optional<fs::path>(appimage); };
    p.app.update_action(release_of("v0.9.31", false));
    EXPECT_EQ(p.opened, (std::vector<fs::path>{release_of("v0.9.30", true).page, release_of("v0.9.31", false).page}));

    // A game runs: nothing but the notice.
    p.app.update_state = us::Available{release_of("v0.9.30", true)};
    {
        testing::RunningGame game(p.root);
        p.app.child = game.child;
        p.app.update_action(release_of("v0.9.30", true));
        // The app lets go of the process before the fixture that owns it goes out of scope, and
        // the install below needs the app to see no running game.
        p.app.child.reset();
    }
    EXPECT_EQ(p.app.status, (Status{checks::Tone::Notice, "Close the game before updating."}));
    EXPECT_TRUE(std::holds_alternative<us::Available>(p.app.update_state));

    // Otherwise the install starts (and fails here: the release has no checksum list).
    p.app.update_action(release_of("v0.9.30", true));
    ASSERT_TRUE(std::holds_alternative<us::Installing>(p.app.update_state));
    settle(p.app);
    EXPECT_TRUE(std::holds_alternative<us::Available>(p.app.update_state));
    EXPECT_EQ(p.app.status->text, "The release has no SHA256SUMS.txt, so the download cannot be checked.");
    // Still the two pages from the start: neither the notice nor the failed install opens one.
    EXPECT_EQ(p.opened.size(), 2u);
}

TEST(UpdateApp, AWorkerInFlightKeepsTheWindowDrawing) {
    Pages p;
    // Never answered, so the check stays in flight for the whole test.
    std::promise<orv_core::Result<update::Release>> check;
    p.app.update_state = us::Checking{check.get_future()};
    // Drops any repaint asked for earlier, so the one found below was requested by this frame.
    p.ui.ctx.clear_repaint();
    const auto before = std::chrono::steady_clock::now();
    p.frame();
    ASSERT_TRUE(p.ui.ctx.repaint_due());
    // At most 200 ms between frames, plus 50 ms of slack: `before` is taken ahead of the frame, so
    // the time spent drawing counts too.
    EXPECT_LE(*p.ui.ctx.repaint_due(), before + std::chrono::milliseconds(200) + std::chrono::milliseconds(50));
}

// --- the About page --------------------------------------------------------------------

struct Held {
    // These promises must outlive the rows that hold their futures. If one were destroyed early,
    // its future would become ready with an error and the row would show a failure instead of the
    // work in progress.
    std::promise<orv_core::Result<update::Release>> check;
    std::promise<orv_core::Result<void>> install;
};

TEST(UpdateAbout, TheUpdateLineOfEachState) {
    Held held;
    const update::Release r = release_of("v0.9.30", true);
    // The states hold futures, which can be moved but not copied. That is why the table is not
    // const and the loop below takes each row by plain reference.
    struct Row {
        UpdateState state;
        std::string line;
        bool check_enabled;
    };
    Row rows[] = {
        {us::Idle{}, "Updates are checked when you ask, or at start if enabled below.", true},
        {us::Checking{held.check.get_future()}, "Checking GitHub for a newer release...", false},
        {us::UpToDate{}, "You have the latest release (v0.9.27).", true},
        {us::Available{r}, "v0.9.30 is available (you have v0.9.27).", true},
        {us::Installing{held.install.get_future(), r}, "Installing v0.9.30...", false},
        {us::Failed{"Could not reach GitHub: timed out"}, "Could not reach GitHub: timed out", true},
    };
    for (Row& row : rows) {
        Pages p;
        p.app.current_page = Page::About;
        p.app.launcher.skipped_update = "v0.9.30";  // no pop-up over the page
        p.app.update_state = std::move(row.state);
        p.frame();
        EXPECT_TRUE(p.shows(row.line)) << row.line;
        EXPECT_TRUE(p.shows("Check for updates")) << row.line;
        // The button is there in every state, and this comparison works both ways: disabled while
        // a worker runs, and not disabled otherwise.
        EXPECT_EQ(p.shows("disabled: Check for updates"), !row.check_enabled) << row.line;
    }
}

TEST(UpdateAbout, ChecksFromThePage) {
    Pages p;
    p.app.current_page = Page::About;
    // With no service the check fails without any network, so the line can be expected after one
    // more frame.
    p.app.service = {};
    ASSERT_TRUE(p.click("Check for updates"));
    p.frame();
    EXPECT_TRUE(p.shows(std::string(kNoRepository)));
}

TEST(UpdateAbout, TheOfferButtons) {
    Pages p;
    p.app.current_page = Page::About;
    // Marking this version as skipped keeps the pop-up from covering the page's buttons.
    p.app.launcher.skipped_update = "v0.9.30";
    p.app.update_state = us::Available{release_of("v0.9.30", true)};
    p.app.running_appimage = [] { return std::optional<fs::path>(); };
    p.frame();
    EXPECT_TRUE(p.shows("Open release page"));
    EXPECT_FALSE(p.shows("Install update"));
    ASSERT_TRUE(p.click("Release notes"));
    EXPECT_EQ(p.opened, std::vector<fs::path>{release_of("v0.9.30", true).page});

    const fs::path appimage = p.root / "Orvane.AppImage";
    // Only the running AppImage changes here, not the release, and no such file is made. The
    // button's label follows from the launcher having a path to replace, together with a package
    // in the release.
    p.app.running_appimage = [&] { return std::optional<fs::path>(appimage); };
    p.frame();
    EXPECT_TRUE(p.shows("Install update"));
    EXPECT_FALSE(p.shows("Open release page"));
    // Without a package for this system the page is offered all the same.
    p.app.update_state = us::Available{release_of("v0.9.30", false)};
    p.frame();
    EXPECT_TRUE(p.shows("Open release page"));
}

TEST(UpdateAbout, TheGameFilesSection) {
    Pages p;
    p.app.current_page = Page::About;
    p.frame();
    EXPECT_TRUE(p.shows("Not checked yet."));
    EXPECT_TRUE(p.shows("Saves and recordings: " + p.root.string()));
    // No game has run yet, so there is no log to open.
    EXPECT_TRUE(p.shows("disabled: Open last game log"));
    ASSERT_TRUE(p.click("Open saves folder"));
    EXPECT_EQ(p.opened, std::vector<fs::path>{p.root / "saves"});

    // The log shows from the frame after it is made.
    fs::create_directories(p.root / "saves");
    std::ofstream(p.root / "saves/last-run.log") << "ran\n";
    p.frame();
    EXPECT_FALSE(p.shows("disabled: Open last game log"));
    ASSERT_TRUE(p.click("Open last game log"));
    EXPECT_EQ(p.opened.back(), p.root / "saves/last-run.log");

    // A job whose report never comes, so it is still in flight when the frame is drawn and the
    // section shows it as work under way.
    std::promise<checks::Report> never;
    p.app.jobs.emplace_back(Job{}, never.get_future());
    p.frame();
    EXPECT_TRUE(p.shows("Working..."));
    EXPECT_FALSE(p.shows("Not checked yet."));
}

TEST(UpdateAbout, TheStartOptionIsSavedAtOnce) {
    Pages p;
    p.app.current_page = Page::About;
    // The premise of the test: the option is on at first, so one click turns it off.
    ASSERT_TRUE(p.app.launcher.check_updates);
    ASSERT_TRUE(p.click("Check for updates at start/toggle"));
    EXPECT_FALSE(p.app.launcher.check_updates);
    std::ifstream in(p.launcher_file());
    // The extra parentheses around the first iterator are needed: without them C++ reads the line
    // as the declaration of a function, not of a string.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("check_updates=off"), std::string::npos) << text;
}

// --- the pop-ups and the notice -------------------------------------------------------------

TEST(UpdatePopup, TheNewVersionOfferAndItsSkip) {
    Pages p;
    p.app.update_state = us::Available{release_of("v0.9.30", true)};
    p.app.running_appimage = [] { return std::optional<fs::path>(); };
    p.frame();
    p.frame();
    EXPECT_TRUE(p.shows("New version available"));
    EXPECT_TRUE(p.shows("v0.9.30 (you have v0.9.27)"));
    EXPECT_TRUE(p.shows("Open download page"));
    EXPECT_TRUE(p.shows("v0.9.30 is available - click for the page"));
    ASSERT_TRUE(p.click("Skip"));
    EXPECT_EQ(p.app.launcher.skipped_update, "v0.9.30");
    // The file is read before another frame is drawn, so the click itself must have saved the
    // choice.
    std::ifstream in(p.launcher_file());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("skipped_update=v0.9.30"), std::string::npos) << text;
    p.frame();
    p.frame();
    EXPECT_FALSE(p.shows("New version available"));
    // The offer stays open in the bottom line.
    EXPECT_TRUE(std::holds_alternative<us::Available>(p.app.update_state));
    EXPECT_TRUE(p.shows("v0.9.30 is available - click for the page"));
    // A newer tag shows the pop-up again.
    p.app.update_state = us::Available{release_of("v0.9.31", true)};
    p.frame();
    p.frame();
    EXPECT_TRUE(p.shows("New version available"));
}

// A tag's extra part is the service's text: the pop-up, the bottom line and the About page
// show it escaped, and Skip keeps only the version part, so launcher.cfg keeps one setting a
// line.
TEST(UpdatePopup, ATagsExtraPartIsShownEscapedAndNeverWritten) {
    // The extra part holds a line break followed by what would be a valid setting, then two
    // control characters. Written raw into launcher.cfg, the second line would turn skip_intro on.
    const std::string tag = "v0.9.30-rc\nskip_intro=on\xC2\x85\x1B[2J";
    // The doubled backslashes are single ones on the screen: the line break is shown as a
    // backslash and an n, the other two characters as their code numbers in braces.
    const std::string shown = "v0.9.30-rc\\nskip_intro=on\\u{85}\\u{1b}[2J";
    Pages p;
    // release_of can be used with this tag because the version parser accepts it, line break and
    // all; the escaping is left to the places that show or store it.
    p.app.update_state = us::Available{release_of(tag, true)};
    p.app.running_appimage = [] { return std::optional<fs::path>(); };
    p.frame();
    p.frame();
    EXPECT_TRUE(p.shows(shown + " (you have v0.9.27)"));
    EXPECT_TRUE(p.shows(shown + " is available - click for the page"));
    ASSERT_TRUE(p.click("Skip"));
    EXPECT_EQ(p.app.launcher.skipped_update, "v0.9.30");
    std::ifstream in(p.launcher_file());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The line breaks on both sides matter: the setting has to fill its line exactly. Without the
    // closing one, a value that went on with "-rc" would match as well.
    EXPECT_NE(text.find("\nskipped_update=v0.9.30\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("skip_intro=on"), std::string::npos) << text;
    // Reads the file with the launcher's own loader too, since what counts is the setting it takes
    // from the file, not just the text.
    EXPECT_EQ(config::Launcher::load(p.root / "saves", p.root).skip_intro, false);
    p.app.current_page = Page::About;
    p.frame();
    p.frame();
    // The file holds v0.9.30 while the offered tag goes on after it, and the pop-up still stays
    // away: the skip is matched on the version part alone.
    EXPECT_FALSE(p.shows("New version available"));
    EXPECT_TRUE(p.shows(shown + " is available (you have v0.9.27)."));

    std::promise<orv_core::Result<void>> install;
    p.app.update_state = us::Installing{install.get_future(), release_of(tag, true)};
    p.frame();
    p.frame();
    // The pop-up's text comes first and the About page's line second; both are on screen, and both
    // must escape the tag.
    EXPECT_TRUE(p.shows("Updating to " + shown + "..."));
    EXPECT_TRUE(p.shows("Installing " + shown + "..."));
}

TEST(UpdatePopup, InstallingShowsItsPopupAndNotice) {
    Pages p;
    // Left without an answer, so the install is still running in both frames.
    std::promise<orv_core::Result<void>> install;
    p.app.update_state = us::Installing{install.get_future(), release_of("v0.9.30", true)};
    p.frame();
    p.frame();
    EXPECT_TRUE(p.shows("Updating to v0.9.30..."));
    // The offer gives way to the progress pop-up, and with it goes Skip: an install under way
    // cannot be skipped.
    EXPECT_FALSE(p.shows("New version available"));
    EXPECT_FALSE(p.shows("Skip"));
}

TEST(UpdatePopup, UpdateWhileAGameRunsKeepsThePopup) {
    Pages p;
    const fs::path appimage = p.root / "Orvane.AppImage";
    std::ofstream(appimage) << "old";
    p.app.running_appimage = [&] { return std::optional<fs::path>(appimage); };
    p.app.update_state = us::Available{release_of("v0.9.30", true)};
    testing::RunningGame game(p.root);
    // With an AppImage and a package at hand, the running game is the one thing that stops the
    // update.
    p.app.child = game.child;
    p.frame();
    ASSERT_TRUE(p.click("Update"));
    EXPECT_EQ(p.app.status, (Status{checks::Tone::Notice, "Close the game before updating."}));
    p.frame();
    // The refused click leaves the offer open, so the user can close the game and press Update
    // again.
    EXPECT_TRUE(p.shows("New version available"));
    // `game` was declared after `p` and so is destroyed first; the app gives up its handle before
    // that.
    p.app.child.reset();
}

}  // namespace
}  // namespace orv_launcher
