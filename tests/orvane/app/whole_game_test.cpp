// A whole game played from one recording of input on the synthetic installation, as a
// player plays it, stage by stage (support/app/whole_game): a new commander chosen at the
// intro, docked on the pad of a starport in Gateway; one good bought on its market; the
// take-off; the galaxy map and the jump to the neighbour Talvenor; the autopilot to its
// station and the docking; the good sold; the bulletin board; a quick save; the launch;
// the quick save loaded. The game's test variant plays the recording under --dev with the
// replay state traced, and the states of each stage's frames are checked. The developer
// screenshots (Ctrl+F11) taken on the way are kept as PNG pictures in the build's captures
// folder, and beside each the game window's own pixels at that moment, read back from the X
// server (ORV_WINDOW_SHOTS): the screenshot's frame composed at the window's size.
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/json/reader.hpp"
#include "orvane/capture/png_writer.hpp"
#include "orvane/capture/shots.hpp"
#include "orvane/capture/window_shots.hpp"
#include "orvane/display/game_window.hpp"
#include "orvane/settings/config.hpp"
#include "program_runs.hpp"
#include "support/app/whole_game.hpp"
#include "support/build/build_files.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/game_folder.hpp"
#include "support/media/png_reader.hpp"
#include "support/media/ppm_reader.hpp"
#include "support/session/recording.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using orv_test::session::RecordingBuilder;

using orv_test::app::Recording;
using orv_test::app::Span;
using orv_test::app::Stage;
using orv_test::app::assemble;
using orv_test::app::whole_game;

// What the checks read of a REPLAY_STATE line.
struct Traced {
    std::uint64_t frame = 0;
    std::uint32_t credits = 0;
    std::optional<std::uint64_t> dock;
    std::vector<std::uint16_t> hold;
    bool on_pad = false;
    std::optional<std::string> system;
    std::vector<std::uint32_t> hull;
    std::optional<std::uint32_t> takeoff;
};

constexpr orv_core::json::Field kLineFields[] = {{"frame"}, {"state"}};
constexpr orv_core::json::Field kStateFields[] = {
    {"credits", orv_core::json::Presence::Defaulted}, {"dock", orv_core::json::Presence::Defaulted},
    {"hold", orv_core::json::Presence::Defaulted},    {"on_pad", orv_core::json::Presence::Defaulted},
    {"system", orv_core::json::Presence::Defaulted}, {"hull", orv_core::json::Presence::Defaulted},
    {"takeoff", orv_core::json::Presence::Defaulted},
};

// A value that may be null.
template <class T, class Read>
orv_core::Result<void> nullable(orv_core::json::Reader& r, std::optional<T>& into, Read read) {
    ORV_TRY(const bool null, r.take_null());
    if (null) return {};
    ORV_TRY(T value, read());
    into = std::move(value);
    return {};
}

orv_core::Result<void> read_state(orv_core::json::Reader& in, Traced& t) {
    using orv_core::Result;
    using orv_core::json::Reader;
    return orv_core::json::read_record(in, {"State", kStateFields, false}, [&](Reader& r, std::size_t field) -> Result<void> {
        switch (field) {
            case 0: {
                ORV_TRY(t.credits, r.read_integer<std::uint32_t>());
                return {};
            }
            case 1: return nullable(r, t.dock, [&] { return r.read_integer<std::uint64_t>(); });
            case 2:
                return r.read_list([&](Reader& e) -> Result<void> {
                    ORV_TRY(const std::uint16_t units, e.read_integer<std::uint16_t>());
                    t.hold.push_back(units);
                    return {};
                });
            case 3: {
                ORV_TRY(t.on_pad, r.read_bool());
                return {};
            }
            case 4: return nullable(r, t.system, [&] { return r.read_string(); });
            case 5:
                return r.read_list([&](Reader& e) -> Result<void> {
                    ORV_TRY(const std::uint32_t value, e.read_integer<std::uint32_t>());
                    t.hull.push_back(value);
                    return {};
                });
            default: return nullable(r, t.takeoff, [&] { return r.read_integer<std::uint32_t>(); });
        }
    });
}

// The line's state; a line that does not read fails the calling test.
Traced traced(const std::string& line) {
    using orv_core::json::Reader;
    Traced t;
    Reader in(std::string_view(line).substr(std::string_view("REPLAY_STATE ").size()));
    auto read = orv_core::json::read_record(in, {"Line", kLineFields, false},
                                            [&](Reader& r, std::size_t field) -> orv_core::Result<void> {
                                                if (field == 1) return read_state(r, t);
                                                ORV_TRY(t.frame, r.read_integer<std::uint64_t>());
                                                return {};
                                            });
    if (read) read = in.finish();
    EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().text) << ": " << line;
    return t;
}

bool one_colour(std::span<const std::uint32_t> pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [&](std::uint32_t p) { return p == pixels.front(); });
}

bool display_reachable() {
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) return false;
    XCloseDisplay(probe);
    return true;
}

std::string shot_name(std::size_t k) { return orv_core::format("shot-{:04}.ppm", k + 1); }

TEST(WholeGame, ANewCommanderTradesJumpsDocksSavesAndLoads) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    namespace exe = orv_test::exe;
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    const orv_test::install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    const std::vector<Stage> stages = whole_game();
    const Recording recording = assemble(stages);
    const fs::path file = folder.root() / "whole-game.rec";
    recording.builder.write(file);
    const fs::path shots = folder.root() / kShotsFolder;
    std::string window_shots;
    for (const std::size_t f : recording.shot_frames) window_shots += orv_core::format("{}{}", window_shots.empty() ? "" : ",", f);
    const auto play = [&] {
        std::error_code ec;
        fs::remove_all(shots, ec);
        return testing_support::run_program(
            {"--root", folder.root().string(), "--dev", "--replay", file.string(), "--replay-exit"},
            {"ORV_TRACE_REPLAY_STATE=1", "ORV_WINDOW_SHOTS=" + window_shots}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    };
    const testing_support::Outcome run = play();
    ASSERT_EQ(run.status, 0) << run.err.substr(0, 3000);
    const std::vector<std::string> lines = testing_support::lines_starting(run.err, "REPLAY_STATE ");
    ASSERT_EQ(lines.size(), recording.builder.frames().size() - recording.intro_frames) << run.err.substr(0, 3000);
    std::vector<Traced> states;
    for (const std::string& line : lines) {
        states.push_back(traced(line));
        ASSERT_EQ(states.back().frame, states.size() - 1) << line;
    }
    // The states of a stage's frames.
    const auto stage = [&](std::string_view name) {
        const auto it = std::find_if(stages.begin(), stages.end(), [&](const Stage& s) { return s.name == name; });
        EXPECT_NE(it, stages.end()) << name;
        const Span span = recording.spans.at(static_cast<std::size_t>(it - stages.begin()));
        return std::vector<Traced>(states.begin() + static_cast<std::ptrdiff_t>(span.first - recording.intro_frames),
                                   states.begin() + static_cast<std::ptrdiff_t>(span.end - recording.intro_frames));
    };

    // The new commander, on a starport's pad in Gateway, with cash and fuel.
    const std::vector<Traced> start = stage("new commander");
    const Traced& commander = start.front();
    EXPECT_EQ(commander.system, "Gateway");
    EXPECT_TRUE(commander.dock.has_value());
    EXPECT_TRUE(commander.on_pad);
    EXPECT_GT(commander.credits, 0u);
    for (const Traced& t : start) {
        EXPECT_EQ(t.dock, commander.dock) << t.frame;
        EXPECT_EQ(t.credits, commander.credits) << t.frame;
        EXPECT_EQ(t.hold, commander.hold) << t.frame;
    }

    // One unit bought: the cash is down by its price, one hold slot holds one unit more,
    // and the ship is still on the pad.
    const Traced bought = stage("market").back();
    EXPECT_LT(bought.credits, commander.credits);
    ASSERT_EQ(bought.hold.size(), commander.hold.size());
    std::vector<std::size_t> changed;
    for (std::size_t k = 0; k < bought.hold.size(); ++k)
        if (bought.hold[k] != commander.hold[k]) changed.push_back(k);
    ASSERT_EQ(changed.size(), 1u) << "one good bought";
    EXPECT_EQ(bought.hold[changed[0]], commander.hold[changed[0]] + 1);
    EXPECT_EQ(bought.dock, commander.dock);
    EXPECT_TRUE(bought.on_pad);
    const std::size_t good = changed[0];

    // Lifted off and clear of the pad, unharmed, still in Gateway with the good.
    const std::vector<Traced> launch = stage("launch");
    const auto lift = std::find_if(launch.begin(), launch.end(), [](const Traced& t) { return t.takeoff.has_value(); });
    ASSERT_NE(lift, launch.end()) << "no take-off";
    for (auto t = lift; t != launch.end(); ++t) {
        ASSERT_FALSE(t->on_pad) << t->frame;
        ASSERT_EQ(t->hull, commander.hull) << t->frame;
    }
    ASSERT_FALSE(launch.back().dock.has_value());
    EXPECT_FALSE(launch.back().takeoff.has_value());
    EXPECT_EQ(launch.back().system, "Gateway");

    // The jump: the system is Talvenor from H's frame on; the good is still aboard.
    const std::vector<Traced> jump = stage("jump");
    EXPECT_EQ(stage("galaxy map").back().system, "Gateway");
    ASSERT_EQ(jump.front().system, "Talvenor");
    EXPECT_EQ(jump.back().system, "Talvenor");
    EXPECT_EQ(jump.back().hold.at(good), bought.hold[good]);
    EXPECT_EQ(jump.back().hull, commander.hull);

    // The autopilot docks at the station, unharmed.
    const std::vector<Traced> approach = stage("approach");
    EXPECT_FALSE(approach.front().dock.has_value());
    ASSERT_TRUE(approach.back().dock.has_value()) << "not docked at the end of the approach";
    EXPECT_EQ(approach.back().system, "Talvenor");
    EXPECT_EQ(approach.back().hull, commander.hull);
    const Traced docked = approach.back();

    // The good sold: more cash, the hold as at the start but for the fuel the jump took.
    const Traced sold = stage("sell").back();
    EXPECT_GT(sold.credits, docked.credits);
    EXPECT_EQ(sold.hold.at(good), commander.hold[good]);
    EXPECT_EQ(sold.dock, docked.dock);

    // Reading the board and saving change nothing of the state.
    for (const std::string_view name : {"bulletin", "save"})
        for (const Traced& t : stage(name)) {
            EXPECT_EQ(t.credits, sold.credits) << name << " " << t.frame;
            EXPECT_EQ(t.hold, sold.hold) << name << " " << t.frame;
            EXPECT_EQ(t.dock, sold.dock) << name << " " << t.frame;
        }
    const Traced saved = stage("save").back();

    // Out of the station, then the quick save loaded: docked where it was saved, with what
    // was saved.
    const std::vector<Traced> out = stage("fly out");
    EXPECT_FALSE(out.back().dock.has_value());
    const Traced loaded = stage("load").back();
    EXPECT_EQ(loaded.dock, saved.dock);
    EXPECT_EQ(loaded.system, saved.system);
    EXPECT_EQ(loaded.credits, saved.credits);
    EXPECT_EQ(loaded.hold, saved.hold);
    EXPECT_EQ(loaded.hull, saved.hull);
    const fs::path quick = folder.root() / "saves" / "quick.json";
    const std::vector<std::uint8_t> save_bytes = orv_core::files::read_regular(quick, 1 << 24).bytes;
    EXPECT_FALSE(save_bytes.empty());

    // The screenshots, one a Ctrl+F11 frame, kept as captures/game-{name}.png: each the
    // whole output frame and not of one colour.
    const fs::path captures = ORV_CAPTURE_DIR;
    fs::create_directories(captures);
    // The recording is kept beside its pictures, to be replayed in the game or in the frame
    // benchmark (bench_frame_replay --recording).
    fs::copy_file(file, captures / "whole-game.rec", fs::copy_options::overwrite_existing);
    std::vector<std::vector<std::uint8_t>> pictures;
    for (std::size_t k = 0; k < recording.shots.size(); ++k) {
        const std::string& name = recording.shots[k];
        SCOPED_TRACE(name);
        pictures.push_back(orv_core::files::read_regular(shots / shot_name(k), 1 << 21).bytes);
        const auto image = orv_test::ppm::read(pictures.back());
        ASSERT_TRUE(image.has_value());
        const fs::path png = captures / ("game-" + name + ".png");
        const auto written = write_png(png, image->pixels, image->width, image->height);
        ASSERT_TRUE(written.ok()) << written.error().text;
        const auto decoded = orv_test::png::read(orv_core::files::read_regular(png, 1 << 22).bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->width, kShotWidth);
        EXPECT_EQ(decoded->height, kShotHeight);
        EXPECT_FALSE(one_colour(image->pixels));

        // The window at that moment, kept as captures/game-window-{name}.png: the same output
        // frame beside it, and its pixels that frame's 320x200 frame composed at the window's
        // size under the default display settings (1280x960 at scale 4).
        const auto window = testing_support::window_shot(shots, recording.shot_frames[k]);
        ASSERT_TRUE(window.has_value());
        EXPECT_TRUE(window->output == image->pixels) << "the window shot's output is not the screenshot's";
        const display::WindowRequest request = display::window_request(settings::Config::defaults().display, false);
        EXPECT_EQ(window->width, request.width);
        EXPECT_EQ(window->height, request.height);
        EXPECT_EQ(testing_support::pixels_off(*window, settings::Config::defaults().display), 0u);
        fs::copy_file(shots / window_picture_name(recording.shot_frames[k]), captures / ("game-window-" + name + ".png"),
                      fs::copy_options::overwrite_existing);
    }
    EXPECT_FALSE(fs::exists(shots / shot_name(recording.shots.size())));
    EXPECT_EQ(run.err.find("Window picture not written"), std::string::npos);

    // The same recording played again: the same states, frame for frame, and the same
    // pictures.
    const testing_support::Outcome again = play();
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(testing_support::lines_starting(again.err, "REPLAY_STATE "), lines);
    EXPECT_TRUE(orv_core::files::read_regular(quick, 1 << 24).bytes == save_bytes) << "the save differs";
    for (std::size_t k = 0; k < recording.shots.size(); ++k)
        EXPECT_TRUE(orv_core::files::read_regular(shots / shot_name(k), 1 << 21).bytes == pictures[k])
            << recording.shots[k];

    // A fresh process that loads the save (--load) and plays the rest of the game from
    // there: its states are those of the whole game's frames after the save, line for line
    // but for the frame numbers, in the station, on the lift out, in flight and after
    // Shift+F5 has loaded the same save again.
    RecordingBuilder rest(orv_test::app::kWholeGameWidth, orv_test::app::kWholeGameHeight);
    const auto after_save = static_cast<std::size_t>(
        std::find_if(stages.begin(), stages.end(), [](const Stage& st) { return st.name == "save"; }) - stages.begin() + 1);
    ASSERT_LT(after_save, stages.size());
    for (std::size_t k = after_save; k < stages.size(); ++k)
        for (const session::Frame& f : stages[k].input.frames()) rest.frame(f);
    const fs::path rest_file = folder.root() / "after-save.rec";
    rest.write(rest_file);
    const testing_support::Outcome resumed = testing_support::run_program(
        {"--root", folder.root().string(), "--load", quick.string(), "--replay", rest_file.string(), "--replay-exit"},
        {"ORV_TRACE_REPLAY_STATE=1"}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    ASSERT_EQ(resumed.status, 0) << resumed.err.substr(0, 3000);
    const std::vector<std::string> resumed_lines = testing_support::lines_starting(resumed.err, "REPLAY_STATE ");
    const std::size_t from = recording.spans.at(after_save).first - recording.intro_frames;
    ASSERT_EQ(resumed_lines.size(), lines.size() - from);
    const auto state_text = [](const std::string& line) { return line.substr(line.find("\"state\":")); };
    std::size_t in_flight = 0;
    for (std::size_t k = 0; k < resumed_lines.size(); ++k) {
        ASSERT_EQ(state_text(resumed_lines[k]), state_text(lines[from + k])) << "frame " << k << " after the load";
        if (!traced(lines[from + k]).dock) ++in_flight;
    }
    EXPECT_GT(in_flight, 100u) << "frames out of the station";
}

}  // namespace
}  // namespace orvane
