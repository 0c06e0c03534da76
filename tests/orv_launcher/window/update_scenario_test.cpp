// Self-update in real windows driven through XTest, against the stand-in release service
// offering v0.9.28: the offer's pop-up and its Skip (remembered at the next start), a
// damaged package refused with the old AppImage kept, and the launcher's test variant
// installing the package over its AppImage from the bottom line's notice and handing over
// to it.
#include "orv_core/base/sha256.hpp"
#include "orv_launcher/app/app.hpp"
#include "orv_launcher/draw/item_log.hpp"
#include "orvane/temp_folder.hpp"
#include "support/net/release_server.hpp"
#include "launcher_process.hpp"
#include "logged_frames.hpp"
#include "x11_probe.hpp"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace orv_launcher {
namespace {

namespace fs = std::filesystem;
using orv_test::net::ReleaseServer;
using orv_test::net::Reply;
using orvane::testing_support::TempFolder;

constexpr const char* kTitle = "Varanthe: Vessamund (Ostrel 3) Launcher";
constexpr const char* kPackageName = "orvane-0.9.28-x86_64.appimage";

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::string digest_of(const std::string& text) {
    return orv_core::sha256::hex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// A data root with a stand-in AppImage (a script) and a private temporary folder.
struct Root {
    TempFolder tmp;
    fs::path root = fs::canonical(tmp.path());
    fs::path appimage = root / "Orvane.AppImage";
    fs::path temp = root / "tmp";
    fs::path marker = root / "new-launcher-ran";
    std::string old_launcher = "#!/bin/sh\nexit 0\n";
    // The package: a launcher that leaves a mark when it starts.
    std::string package = "#!/bin/sh\necho ran > '" + marker.string() + "'\n";

    Root() {
        std::ofstream(appimage, std::ios::binary) << old_launcher;
        fs::permissions(appimage, static_cast<fs::perms>(0700));
        fs::create_directories(temp);
    }
    std::string launcher_cfg() const { return read(root / "saves/launcher.cfg"); }
};

// The latest release v0.9.28 with its list and package (the package as given).
void offer(ReleaseServer& server, const Root& r, const std::string& package_bytes) {
    const std::string downloads = server.base() + "/orvane/releases/download/v0.9.28/";
    server.route("/latest", Reply{.status = 200,
                                  .headers = {},
                                  .body = R"({"tag_name":"v0.9.28","assets":[{"name":"SHA256SUMS.txt",)"
                                          R"("browser_download_url":")" + downloads + R"(SHA256SUMS.txt"},)"
                                          R"({"name":")" + std::string(kPackageName) +
                                          R"(","browser_download_url":")" + downloads + kPackageName + R"("}]})",
                                  .cut_at = std::nullopt});
    server.route("/orvane/releases/download/v0.9.28/SHA256SUMS.txt",
                 Reply{.status = 200,
                       .headers = {},
                       .body = digest_of(r.package) + "  " + kPackageName + "\n",
                       .cut_at = std::nullopt});
    server.route(std::string("/orvane/releases/download/v0.9.28/") + kPackageName,
                 Reply{.status = 200, .headers = {}, .body = package_bytes, .cut_at = std::nullopt});
}

update::Service service_of(const ReleaseServer& server) {
    return {.query = server.base() + "/latest", .web = server.base() + "/orvane", .ca_file = server.ca_file(),
            .loopback_only = true};
}

// The launcher in a window of this process, its items logged each frame.
class InProcess : public testing::LoggedFrames {
public:
    InProcess(testing::X11Probe& probe, const Root& r, const update::Service& service)
        : LoggedFrames([this] { shell_->frame(*app, false, nullptr); }, 30), probe_(probe) {
        shell::WindowOptions options{"update scenario", "orvane Launcher test", 1152, 768, 768, 512, std::nullopt};
        auto opened = shell::Shell::open(options);
        EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error().text);
        if (!opened) return;
        shell_ = std::move(*opened);
        SDL_SetWindowPosition(shell_->window(), 0, 0);
        Sources sources = Sources::process();
        sources.executable = [root = r.root]() -> orv_core::Result<fs::path> { return root / "orv-launcher"; };
        sources.game_program = [] { return std::optional<fs::path>(); };
        sources.service = service;
        app = App::create(shell_->context(), sources);
        app->running_appimage = [p = r.appimage] { return std::optional<fs::path>(p); };
        app->open = [](const fs::path&) {};
        frame();
        SDL_GetWindowPosition(shell_->window(), &wx_, &wy_);
    }
    bool ok() const { return app != nullptr; }
    bool click(std::string_view name) {
        if (!until([&] { return shows(name); }, 10)) return false;
        const float zoom = shell_->context().zoom();
        const ImVec2 at = item(name)->rect.center();
        probe_.move_pointer(wx_ + static_cast<int>(at.x * zoom), wy_ + static_cast<int>(at.y * zoom));
        for (bool down : {true, false}) {
            frame();
            frame();
            probe_.press(down);
        }
        frame();
        frame();
        return true;
    }

    std::unique_ptr<App> app;

private:
    testing::X11Probe& probe_;
    std::unique_ptr<shell::Shell> shell_;
    int wx_ = 0, wy_ = 0;
};

TEST(WindowUpdateScenario, SkipThenADamagedPackageThenTheInstallAndHandOver) {
    testing::X11Probe probe;
    if (!probe.ok()) GTEST_SKIP() << "no X display reachable";
    Root r;
    {
        // The offer at the first start; Skip remembers the tag.
        ReleaseServer server(1);
        ASSERT_TRUE(server.ok());
        offer(server, r, r.package);
        InProcess launcher(probe, r, service_of(server));
        ASSERT_TRUE(launcher.ok());
        ASSERT_TRUE(launcher.until([&] { return launcher.shows("New version available"); }));
        EXPECT_TRUE(launcher.shows("v0.9.28 (you have v0.9.27)"));
        EXPECT_TRUE(launcher.shows("Update"));
        ASSERT_TRUE(launcher.click("Skip"));
        EXPECT_NE(r.launcher_cfg().find("skipped_update=v0.9.28"), std::string::npos) << r.launcher_cfg();
        launcher.frame();
        EXPECT_FALSE(launcher.shows("New version available"));
    }
    {
        // The next start offers it in the bottom line only; a damaged package is refused.
        ReleaseServer server(3);
        ASSERT_TRUE(server.ok());
        offer(server, r, r.package + "# damaged\n");
        InProcess launcher(probe, r, service_of(server));
        ASSERT_TRUE(launcher.ok());
        ASSERT_TRUE(launcher.until([&] { return launcher.shows("Update to v0.9.28 - click to install"); }));
        for (int i = 0; i < 10; ++i) launcher.frame();
        EXPECT_FALSE(launcher.shows("New version available"));
        ASSERT_TRUE(launcher.click("Update to v0.9.28 - click to install"));
        ASSERT_TRUE(launcher.until(
            [&] { return launcher.shows("The download does not match its checksum; it is damaged."); }));
        EXPECT_EQ(read(r.appimage), r.old_launcher);
        EXPECT_FALSE(fs::exists(r.root / "Orvane.AppImage.update"));
    }

    // The launcher's test variant installs from the notice and hands over to the new one.
    ReleaseServer server(3);
    ASSERT_TRUE(server.ok());
    offer(server, r, r.package);
    const std::string release = server.base() + "/latest " + server.base() + "/orvane " + server.ca_file().string();
    testing::LauncherProcess launcher(r.root, {"SDL_VIDEODRIVER", "APPIMAGE", "TMPDIR", "ORV_FIXTURE_RELEASE"},
                                      {"APPIMAGE=" + r.appimage.string(), "TMPDIR=" + r.temp.string(),
                                       "ORV_FIXTURE_RELEASE=" + release});
    ASSERT_TRUE(launcher.started());
    const auto window = probe.find_window(launcher.pid(), kTitle, std::chrono::seconds(60));
    ASSERT_TRUE(window) << launcher.errors();
    const auto [x, y] = probe.origin(*window);
    // The notice's centre, (830, 978) on the canvas, at the window's zoom of 0.75; clicked
    // until the launcher hands over (before the offer arrives, nothing is there).
    std::optional<int> status;
    for (int turn = 0; turn < 120 && !status; ++turn) {
        probe.move_pointer(x + 622, y + 733);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        probe.press(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        probe.press(false);
        status = launcher.wait(std::chrono::seconds(1));
    }
    ASSERT_EQ(status, 0) << launcher.errors();
    EXPECT_EQ(read(r.appimage), r.package);
    EXPECT_EQ(fs::status(r.appimage).permissions() & fs::perms::mask, static_cast<fs::perms>(0755));
    EXPECT_FALSE(fs::exists(r.root / "Orvane.AppImage.update"));
    EXPECT_TRUE(fs::is_empty(r.temp));
    for (int turn = 0; turn < 100 && !fs::exists(r.marker); ++turn)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(read(r.marker), "ran\n");
}

}  // namespace
}  // namespace orv_launcher
