// The launcher's first start on a data root holding only the synthetic CD installation,
// in a real window driven through XTest: the game folder is checked, the Play page's
// options and the Settings page's switches and a custom binding are set by pointer and
// key, and the game's test variant is started and stops with its start-up error, which the
// status line then shows. What the window shows is kept as PNG files in the build folder's
// captures.
#include "orv_convert/embedded/layouts.hpp"
#include "orv_core/base/lines.hpp"
#include "orv_core/base/text.hpp"
#include "orv_launcher/app/app.hpp"
#include "orv_launcher/draw/item_log.hpp"
#include "orv_launcher/draw/shapes.hpp"
#include "orvane/temp_folder.hpp"
#include "support/build/build_files.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/installation.hpp"
#include "logged_frames.hpp"
#include "x11_probe.hpp"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <X11/keysym.h>
#include <stb_image_write.h>

#include <chrono>
#include <functional>
#include <thread>

namespace orv_launcher {
namespace {

namespace fs = std::filesystem;
using orvane::testing_support::read_file;
using orvane::testing_support::TempFolder;

struct Rgb {
    int r, g, b;
};

bool near(Rgb a, draw::Color b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The launcher in a window of its own, its items logged each frame, driven by the probe.
class Scenario : public testing::LoggedFrames {
public:
    shell::Shell* shell = nullptr;
    std::unique_ptr<App> app;
    shell::Image shot;
    testing::X11Probe& probe;
    int wx = 0, wy = 0;

    explicit Scenario(testing::X11Probe& p)
        : LoggedFrames([this] { shell->frame(*app, false, &shot); }, 20), probe(p) {}

    float zoom() const { return shell->context().zoom(); }

    // Points to window pixels.
    int px(float x) const { return static_cast<int>(x * zoom()); }
    void point_at(ImVec2 p) { probe.move_pointer(wx + px(p.x), wy + px(p.y)); }

    // Scrolls the item into its area with the wheel; whether it shows.
    bool reveal(std::string_view name) {
        if (!until([&] { return shows(name); }, 10)) return false;
        for (int turn = 0; turn < 60; ++turn) {
            const item_log::Item* found = item(name);
            if (found == nullptr) return false;
            const ImVec2 at = found->rect.center();
            if (found->visible.contains(at)) return true;
            point_at(found->visible.center());
            probe.wheel(at.y >= found->visible.max.y);
            frame();
            frame();
        }
        return false;
    }

    // Points at the item (scrolled into view) and clicks it.
    bool click(std::string_view name) {
        if (!reveal(name)) return false;
        point_at(item(name)->rect.center());
        frame();
        frame();
        probe.press(true);
        frame();
        frame();
        probe.press(false);
        frame();
        frame();
        return true;
    }

    Rgb pixel(float x, float y) const {
        const std::size_t i = (static_cast<std::size_t>(px(y)) * static_cast<std::size_t>(shot.width) + static_cast<std::size_t>(px(x))) * 4;
        return {shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2]};
    }
    // Whether some pixel of the rectangle (points) is within `tolerance` of the colour.
    bool any_pixel(const draw::Rect& r, draw::Color colour, int tolerance) const {
        for (int y = px(r.min.y); y < px(r.max.y); ++y)
            for (int x = px(r.min.x); x < px(r.max.x); ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) + static_cast<std::size_t>(x)) * 4;
                if (near({shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2]}, colour, tolerance)) return true;
            }
        return false;
    }

    void save(const std::string& name) const {
        std::error_code ec;
        fs::create_directories(ORV_LAUNCHER_CAPTURES, ec);
        stbi_write_png((fs::path(ORV_LAUNCHER_CAPTURES) / name).c_str(), shot.width, shot.height, 4, shot.rgba.data(),
                       shot.width * 4);
    }
};

// The launch button's face colour at a canvas height, for a state.
draw::Color launch_face(draw::ButtonState state, float y) {
    const draw::LaunchLook& look = draw::launch_look(state);
    const draw::Stop stops[] = {{0, look.stops[0]}, {0.45f, look.stops[1]}, {1, look.stops[2]}};
    return draw::gradient_color(stops, (y - 840) / (946 - 840));
}

std::vector<std::string> command_line(int pid) {
    const std::string raw = read_file("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> args;
    for (std::size_t at = 0; at < raw.size();) {
        const std::size_t end = raw.find('\0', at);
        args.push_back(raw.substr(at, end - at));
        at = end == std::string::npos ? raw.size() : end + 1;
    }
    return args;
}

TEST(WindowPlayScenario, FirstStartToAGameThatStops) {
    testing::X11Probe probe;
    if (!probe.ok()) GTEST_SKIP() << "no X display reachable";
    TempFolder tmp;
    const fs::path root = fs::canonical(tmp.path());
    auto cd = orv_test::exe::build_synthetic_exe(orv_test::exe::Release::Cd);
    ASSERT_TRUE(cd.ok()) << cd.error().text;
    ASSERT_TRUE(orv_test::install::write_game(root / "game", cd->exe, cd->mission_dat, {"VESSAMND.EXE", true}).ok());
    const orv_test::install::Recognition recognition({{orv_convert::embedded::kCdProfile, &cd->exe}}, cd->mission_dat);

    shell::WindowOptions options{"launcher scenario", "orvane Launcher test", 1152, 768, 768, 512, std::nullopt};
    auto opened = shell::Shell::open(options);
    ASSERT_TRUE(opened.ok()) << opened.error().text;
    SDL_SetWindowPosition((*opened)->window(), 0, 0);
    Scenario s(probe);
    s.shell = opened->get();
    Sources sources = Sources::with_tables(recognition.tables());
    // As if the launcher lay in the data root, with the game's test variant beside it.
    sources.executable = [root]() -> orv_core::Result<fs::path> { return root / "orv-launcher"; };
    sources.game_program = [] { return std::optional<fs::path>(ORVANE_FIXTURE_BINARY); };
    std::vector<std::string> faults;
    sources.fatal = [&](const std::string& text) { faults.push_back(text); };
    s.app = App::create(s.shell->context(), sources);
    ASSERT_EQ(s.app->root, root);

    // The check runs, then the game folder is verified and the videos found.
    ASSERT_TRUE(s.until([&] { return s.zoom() == 0.75f && s.shows("game/Verifying..."); }));
    SDL_GetWindowPosition(s.shell->window(), &s.wx, &s.wy);
    s.save("launcher-play-verifying.png");
    ASSERT_TRUE(s.until([&] { return s.shows("game/Verified"); }, 300)) << (faults.empty() ? "" : faults[0]);
    EXPECT_TRUE(s.shows("1 AVI files found in DATA"));
    EXPECT_TRUE(s.shows("videos/Verified"));
    EXPECT_FALSE(fs::exists(root / "saves"));
    probe.move_pointer(s.wx + 1100, s.wy + 10);
    s.until([&] { return true; });
    s.save("launcher-play-verified.png");
    // The selected side bar item and the launch face at rest.
    const draw::Stop selected[] = {{0.0f, draw::Color::rgb(0x96, 0xA4, 0x14)},
                                   {0.5f, draw::Color::rgb(0x62, 0x70, 0x06)},
                                   {1.0f, draw::Color::rgb(0x2C, 0x36, 0x02)}};
    EXPECT_TRUE(near(s.pixel(250, 396), draw::gradient_color(selected, 8.0f / 54), 10));
    EXPECT_TRUE(near(s.pixel(400, 852), launch_face(draw::ButtonState::Normal, 852), 10));

    // Skip intro: launcher.cfg in the frame of the click.
    ASSERT_TRUE(s.click("Skip intro/toggle"));
    ASSERT_TRUE(s.app->launcher.skip_intro);
    EXPECT_EQ(read_file(root / "saves/launcher.cfg"), "# orvane launcher\nversion=1\ngame=" + (root / "game").string() +
                                                          "\nstart=0\nskip_intro=on\nrecord=off\ncheck_updates=on\n");
    ASSERT_TRUE(s.click("Starting location/start-location"));
    s.until([&] { return true; });
    ASSERT_TRUE(s.click("Starting location/start-location/Dadu Dezavav"));
    EXPECT_EQ(s.app->launcher.start, 3);
    EXPECT_NE(read_file(root / "saves/launcher.cfg").find("\nstart=3\n"), std::string::npos);

    // Settings: scanlines on; a custom binding of C to Brake, shared with two actions.
    ASSERT_TRUE(s.click("nav/Settings"));
    ASSERT_TRUE(s.click("Scanlines/toggle"));
    EXPECT_TRUE(s.app->config.display.scanlines);
    s.save("launcher-settings-display.png");
    ASSERT_TRUE(s.click("Controls"));
    ASSERT_TRUE(s.click("Controls/Custom"));
    EXPECT_TRUE(s.app->config.custom);
    ASSERT_TRUE(s.click("Flying/Brake/+ Add"));
    ASSERT_EQ(s.app->pending_binding, orvane::input::Action::Brake);
    s.save("launcher-bind-prompt.png");
    probe.tap_key(XK_c);
    ASSERT_TRUE(s.until([&] { return !s.app->pending_binding; }));
    EXPECT_EQ(s.app->config.custom_controls.get(orvane::input::Action::Brake).back(),
              orvane::controls::Input::key(orvane::input::WindowKey::C));
    const draw::Color amber = draw::Color::rgb(240, 190, 70);
    for (const char* chip : {"Flying/Brake/C", "Weapons/Chaff / centre map/C", "Views and maps/Centre the map/C"}) {
        ASSERT_TRUE(s.reveal(chip)) << chip;
        probe.move_pointer(s.wx + 1100, s.wy + 10);
        s.frame();
        s.frame();
        const item_log::Item* found = s.item(chip);
        ASSERT_TRUE(found && found->visible.contains(found->rect.center())) << chip;
        const draw::Rect edge{{found->rect.min.x - 2, found->rect.min.y + 4}, {found->rect.min.x + 3, found->rect.max.y - 4}};
        EXPECT_TRUE(s.any_pixel(edge, amber, 40)) << chip;
    }
    s.save("launcher-controls-shared.png");
    auto saved = orvane::settings::load_config(s.app->saves);
    ASSERT_TRUE(saved.ok()) << saved.error().text;
    EXPECT_EQ(*saved, s.app->config);

    // Play: the game runs with the options chosen until it is ended from outside (a signal
    // here); the launcher then reports the stop with the last line of the game's log.
    ASSERT_TRUE(s.click("nav/Play"));
    ASSERT_TRUE(s.click("launch"));
    ASSERT_TRUE(s.app->child);
    const std::vector<std::string> args = command_line(s.app->child->pid);
    EXPECT_EQ(args, (std::vector<std::string>{ORVANE_FIXTURE_BINARY, "--root", root.string(), "--game",
                                              (root / "game").string(), "--start", "3", "--videos",
                                              (root / "game/DATA").string(), "--skip-intro"}));
    probe.move_pointer(s.wx + 1100, s.wy + 10);
    s.frame();
    EXPECT_TRUE(s.shows("GAME RUNNING"));
    EXPECT_TRUE(near(s.pixel(400, 852), launch_face(draw::ButtonState::Disabled, 852), 10));
    s.save("launcher-game-running.png");

    // The game starts, then plays on: give it a moment to write its log, then end it.
    ASSERT_TRUE(s.until([&] { return read_file(root / "saves/last-run.log").find("--skip-intro:") != std::string::npos; }, 300));
    ASSERT_EQ(::kill(s.app->child->pid, SIGTERM), 0);
    ASSERT_TRUE(s.until([&] { return !s.app->child; }, 300));
    const std::string log = read_file(root / "saves/last-run.log");
    const auto lines = orv_core::lines::split(log);
    ASSERT_FALSE(lines.empty()) << log;
    const std::string last(orv_core::text::trim(lines.back().text));
    ASSERT_TRUE(s.app->status);
    EXPECT_EQ(s.app->status->text, "The game stopped: " + last);
    s.frame();
    EXPECT_TRUE(s.shows("LAUNCH"));
    EXPECT_TRUE(near(s.pixel(400, 852), launch_face(draw::ButtonState::Normal, 852), 10));
    EXPECT_TRUE(s.any_pixel({{330, 966}, {700, 990}}, draw::Color::rgb(0xFF, 0x60, 0x50), 24));
    s.save("launcher-game-stopped.png");
    EXPECT_TRUE(faults.empty());
}

}  // namespace
}  // namespace orv_launcher
