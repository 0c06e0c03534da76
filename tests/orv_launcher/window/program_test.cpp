// The launcher program itself, its test variant run as a child: the first start on a data
// root that holds only the synthetic game, and a start without any display.
#include "orv_audio/render/rendered_music.hpp"
#include "orvane/temp_folder.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/installation.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "launcher_process.hpp"
#include "x11_probe.hpp"

namespace orv_launcher {
namespace {

namespace fs = std::filesystem;
using orvane::testing_support::read_file;
using orvane::testing_support::TempFolder;

constexpr const char* kTitle = "Varanthe: Vessamund (Ostrel 3) Launcher";
const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

TEST(WindowScenario, FirstStartFindsTheRootChecksTheGameAndMakesTheMusicPack) {
    testing::X11Probe probe;
    if (!probe.ok()) GTEST_SKIP() << "no X display reachable";
    TempFolder tmp;
    const fs::path root = fs::canonical(tmp.path());
    auto cd = orv_test::exe::build_synthetic_exe(orv_test::exe::Release::Cd);
    ASSERT_TRUE(cd.ok()) << cd.error().text;
    ASSERT_TRUE(orv_test::install::write_game(root / "game", cd->exe, cd->mission_dat, {"VESSAMND.EXE", true}).ok());

    testing::LauncherProcess launcher(root, {"SDL_VIDEODRIVER"});
    ASSERT_TRUE(launcher.started());
    // The check renders the pack through FluidSynth: slow under the sanitizers.
    ASSERT_TRUE(launcher.wait_for_error_text("end of report", std::chrono::seconds(300))) << launcher.errors();
    const std::string errors = launcher.errors();
    EXPECT_NE(errors.find("report Ok: Game files verified\n"), std::string::npos) << errors;
    // The root was found by its game folder: the pack lies there, and it is valid.
    const std::string last = "  Ok: Generated " + (root / "music.bin").string() +
                             " with all 17 rendered music tracks\nend of report\n";
    EXPECT_NE(errors.find(last), std::string::npos) << errors;
    auto pack = orv_audio::render::RenderedMusic::load_music_bin(root / "music.bin");
    ASSERT_TRUE(pack.ok()) << pack.error().text;
    EXPECT_EQ(pack->tracks.size(), 17u);
    // Nothing was saved: a first start writes no launcher settings.
    EXPECT_FALSE(fs::exists(root / "saves/launcher.cfg"));

    // No window manager: the close request is sent as one would send it.
    const auto window = probe.find_window(launcher.pid(), kTitle, std::chrono::seconds(60));
    ASSERT_TRUE(window);
    probe.request_close(*window);
    EXPECT_EQ(launcher.wait(std::chrono::seconds(60)), 0) << launcher.errors();
}

// Closing the launcher does not stop the game it started: the launcher ends with status 0
// while the game (here a stand-in that sleeps, then leaves a mark) runs on to its end.
TEST(WindowScenario, ClosedWhileTheGameRunsTheGameGoesOn) {
    testing::X11Probe probe;
    if (!probe.ok()) GTEST_SKIP() << "no X display reachable";
    TempFolder tmp;
    const fs::path root = fs::canonical(tmp.path());
    auto cd = orv_test::exe::build_synthetic_exe(orv_test::exe::Release::Cd);
    ASSERT_TRUE(cd.ok()) << cd.error().text;
    ASSERT_TRUE(orv_test::install::write_game(root / "game", cd->exe, cd->mission_dat, {"VESSAMND.EXE", false}).ok());
    const fs::path game = tmp.write("orvane-fixture", "#!/bin/sh\necho started > started\nsleep 4\necho finished > finished\n");
    fs::permissions(game, fs::perms::owner_all);

    testing::LauncherProcess launcher(root, {"SDL_VIDEODRIVER"});
    ASSERT_TRUE(launcher.started());
    ASSERT_TRUE(launcher.wait_for_error_text("end of report", std::chrono::seconds(300))) << launcher.errors();
    const auto window = probe.find_window(launcher.pid(), kTitle, std::chrono::seconds(60));
    ASSERT_TRUE(window);
    // The launch button's centre, canvas (912, 893), at the first window's zoom of 0.75.
    const auto [x, y] = probe.origin(*window);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(root / "started") && std::chrono::steady_clock::now() < until) {
        probe.move_pointer(x + 684, y + 670);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        probe.press(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        probe.press(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(fs::exists(root / "started")) << launcher.errors();
    probe.request_close(*window);
    EXPECT_EQ(launcher.wait(std::chrono::seconds(60)), 0) << launcher.errors();
    EXPECT_FALSE(fs::exists(root / "finished"));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(root / "finished") && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(root / "finished"));
}

TEST(LauncherProgram, WithoutADisplayTheWindowFailureIsReported) {
    const std::string report = "The launcher could not open its window.\n\nx11,wayland not available\n";
    TempFolder tmp;
    const fs::path logged = tmp / "logged", unlogged = tmp / "unlogged", linked = tmp / "linked";
    fs::create_directories(logged);
    tmp.write("unlogged/saves", "a file where the saves folder would be");
    const fs::path elsewhere = tmp.write("elsewhere.txt", "Notes of the Quillmere survey\n");
    fs::create_directories(linked / "saves");
    fs::create_symlink(elsewhere, linked / "saves/launcher.log");

    for (const fs::path& root : {logged, unlogged, linked}) {
        testing::LauncherProcess launcher(root, kNoDisplay);
        EXPECT_EQ(launcher.wait(std::chrono::seconds(60)), 1) << root;
        EXPECT_NE(launcher.errors().find(report), std::string::npos) << root << ": " << launcher.errors();
    }
    EXPECT_EQ(read_file(logged / "saves/launcher.log"), report);
    // No saves folder can be made: standard error only.
    EXPECT_EQ(read_file(unlogged / "saves"), "a file where the saves folder would be");
    // A link in the log's place is not followed: the file it points at keeps its content.
    EXPECT_TRUE(fs::is_symlink(linked / "saves/launcher.log"));
    EXPECT_EQ(read_file(elsewhere), "Notes of the Quillmere survey\n");
}

}  // namespace
}  // namespace orv_launcher
