// What the player sees: the game's test variant plays a recording on the synthetic
// installation under Xvfb with ORV_WINDOW_SHOTS, which reads the game window's own pixels
// back from the X server (XGetImage) after given numbers of input frames and keeps the
// screen's 640x480 output frame of the same moment beside them. Each window picture must
// be, pixel for pixel, the 320x200 frame that output expands composed at the window's size
// under the display settings of config.cfg, so the window and the screenshots cannot part.
#include "orvane/display/game_window.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/settings/config.hpp"
#include "program_runs.hpp"
#include "support/app/pad_climb.hpp"
#include "support/build/build_files.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/game_folder.hpp"
#include "support/session/recording.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using input::WindowKey;
using orv_test::session::RecordingBuilder;
using testing_support::display_reachable;
using testing_support::run_program;

constexpr double kStep = 0.02;

void write_config(const fs::path& root, const std::string& text) {
    fs::create_directories(root / "saves");
    std::ofstream(root / "saves" / "config.cfg", std::ios::binary) << text;
}

std::string list_of(const std::vector<std::pair<std::string, std::uint64_t>>& marks) {
    std::string list;
    for (const auto& [page, frames] : marks) list += orv_core::format("{}{}", list.empty() ? "" : ",", frames);
    return list;
}

bool one_colour(const std::vector<std::uint32_t>& pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [&](std::uint32_t p) { return p == pixels.front(); });
}

// The intro, the new commander of the default start on a starport's pad in Gateway with
// the station's Services page (F4) and its Market (4), the status pages' ship equipment
// and commander profile (F3 closes the services, then F2 and F2 again), the flight after
// the take-off (L, then Enter and Up held), the galaxy map (G), and the preference pages
// (Escape twice), each page marked by the number of input frames after which its picture
// is taken.
struct Tour {
    RecordingBuilder input{640, 480};
    std::vector<std::pair<std::string, std::uint64_t>> marks;

    void mark(std::string page) { marks.emplace_back(std::move(page), input.frames().size()); }
};

Tour tour() {
    Tour t;
    t.input.idle(25, kStep);
    t.mark("intro");
    t.input.keys({WindowKey::Space}, kStep).idle(2, kStep).keys({WindowKey::F4}, kStep).idle(3, kStep);
    t.mark("services");
    t.input.keys({WindowKey::Key4}, kStep).idle(3, kStep);
    t.mark("market");
    t.input.keys({WindowKey::F3}, kStep).idle(2, kStep).keys({WindowKey::F2}, kStep).idle(3, kStep);
    t.mark("equipment status");
    t.input.keys({WindowKey::F2}, kStep).idle(3, kStep);
    t.mark("profile");
    t.input.keys({WindowKey::F3}, kStep).idle(2, kStep);
    t.input.keys({WindowKey::F1}, kStep).idle(3, kStep).keys({WindowKey::L}, kStep).idle(5, kStep);
    orv_test::app::climb_off_pad(t.input).idle(20, kStep);
    t.mark("flight");
    t.input.keys({WindowKey::G}, kStep).idle(5, kStep);
    t.mark("galaxy map");
    t.input.keys({WindowKey::Escape}, kStep).idle(2, kStep).keys({WindowKey::Escape}, kStep).idle(3, kStep);
    t.mark("preferences");
    t.input.idle(1, kStep);
    return t;
}

// Scale 2 with nearest sampling and no scanlines; scale 4 in square pixels with the linear
// filter and scanlines.
display::DisplaySettings plain_2x() {
    display::DisplaySettings s;
    s.scale = 2;
    s.filter = display::Filter::Nearest;
    s.scanlines = false;
    return s;
}
display::DisplaySettings filtered_4x() {
    display::DisplaySettings s;
    s.scale = 4;
    s.filter = display::Filter::Linear;
    s.aspect = display::PixelAspect::Wide;
    s.scanlines = true;
    s.scanline_intensity = 0.5f;
    return s;
}

TEST(WindowPixels, EveryPageShowsItsFrameAsTheDisplaySettingsComposeIt) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    namespace exe = orv_test::exe;
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    const Tour pages = tour();
    for (const display::DisplaySettings& settings : {plain_2x(), filtered_4x()}) {
        SCOPED_TRACE(settings.to_config());
        const orv_test::install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
        settings::Config config = settings::Config::defaults();
        config.display = settings;
        write_config(folder.root(), config.to_config());
        const fs::path recording = folder.root() / "tour.rec";
        pages.input.write(recording);
        const testing_support::Outcome run =
            run_program({"--root", folder.root().string(), "--replay", recording.string(), "--replay-exit"},
                        {"ORV_WINDOW_SHOTS=" + list_of(pages.marks)}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
        ASSERT_EQ(run.status, 0) << run.err.substr(0, 3000);
        EXPECT_EQ(run.err.find("Window picture not written"), std::string::npos) << run.err;

        const display::WindowRequest window = display::window_request(settings, false);
        std::vector<std::vector<std::uint32_t>> frames;
        for (const auto& [page, after] : pages.marks) {
            SCOPED_TRACE(page);
            const auto shot = testing_support::window_shot(folder.root() / "shots", after);
            ASSERT_TRUE(shot.has_value());
            EXPECT_EQ(shot->width, window.width);
            EXPECT_EQ(shot->height, window.height);
            EXPECT_EQ(testing_support::pixels_off(*shot, settings), 0u);
            EXPECT_FALSE(one_colour(shot->frame));
            // Every page a picture of its own.
            EXPECT_EQ(std::find(frames.begin(), frames.end(), shot->frame), frames.end());
            frames.push_back(shot->frame);
        }
    }
}

// The display lines of config.cfg size the window that the next start opens.
TEST(WindowPixels, ConfigDisplayLinesSizeTheNextWindow) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    namespace exe = orv_test::exe;
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    struct Case {
        std::string config;
        std::uint32_t width, height;
    };
    const Case cases[] = {
        {"version=2\nscale=2\n", 640, 480},
        {"version=2\nscale=2\naspect=wide\n", 640, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        const orv_test::install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
        write_config(folder.root(), c.config);
        const auto read = settings::Config::from_config(c.config);
        ASSERT_TRUE(read.ok()) << read.error().text;
        const testing_support::Outcome run =
            run_program({"--root", folder.root().string(), "--smoke-frames", "2"}, {"ORV_WINDOW_SHOTS=1"}, "/dev/null",
                        -1, ORVANE_FIXTURE_BINARY);
        ASSERT_EQ(run.status, 0) << run.err.substr(0, 3000);
        const auto shot = testing_support::window_shot(folder.root() / "shots", 1);
        ASSERT_TRUE(shot.has_value());
        EXPECT_EQ(shot->width, c.width);
        EXPECT_EQ(shot->height, c.height);
        EXPECT_EQ(testing_support::pixels_off(*shot, read->display), 0u);
    }
}

}  // namespace
}  // namespace orvane
