// A whole game played from one recording of input on the synthetic installation, as a
// player plays it, stage by stage: a new commander chosen at the intro, docked on the pad
// of a starport in Gateway; one good bought on its market; the take-off; the galaxy map and
// the jump to the neighbour Talvenor; the autopilot to its station and the docking; the
// good sold; the bulletin board; a quick save; the launch; the quick save loaded. The
// game's test variant plays the recording under --dev with the replay state traced, and
// the states of each stage's frames are checked. The developer screenshots (Ctrl+F11)
// taken on the way are kept as PNG pictures in the build's captures folder, and beside each
// the game window's own pixels at that moment, read back from the X server
// (ORV_WINDOW_SHOTS): the screenshot's frame composed at the window's size.
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/json/reader.hpp"
#include "orvane/capture/png_writer.hpp"
#include "orvane/capture/shots.hpp"
#include "orvane/capture/window_shots.hpp"
#include "orvane/display/game_window.hpp"
#include "orvane/display/viewport.hpp"
#include "orvane/screen/screen.hpp"
#include "orvane/settings/config.hpp"
#include "orvane/station/texts.hpp"
#include "program_runs.hpp"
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
using input::WindowKey;
using orv_test::session::RecordingBuilder;

// Every frame of the recording lasts 20 ms, in a 640x480 window.
constexpr double kStep = 0.02;
constexpr std::size_t kWindowWidth = 640, kWindowHeight = 480;

// The window point over the middle of a click area of the 320x200 picture, under the
// default display settings.
std::pair<float, float> window_point(std::int32_t x, std::int32_t y) {
    const display::DisplaySettings settings = settings::Config::defaults().display;
    for (std::size_t wy = 0; wy < kWindowHeight; ++wy)
        for (std::size_t wx = 0; wx < kWindowWidth; ++wx) {
            const float px = static_cast<float>(wx) + 0.5f, py = static_cast<float>(wy) + 0.5f;
            if (display::logical_point(settings, kWindowWidth, kWindowHeight, px, py) == std::pair{x, y})
                return {px, py};
        }
    ADD_FAILURE() << "no window point over " << x << "," << y;
    return {0, 0};
}

std::pair<float, float> window_point(const station::HotArea& area) {
    return window_point((area.x0 + area.x1) / 2, (area.y0 + area.y1) / 2);
}

// The middle of the marker box of a row of the places list.
std::pair<float, float> place_point(std::size_t row) {
    for (std::int32_t y = 0; y < 200; ++y)
        for (std::int32_t x = 0; x < 320; ++x)
            if (screen::Screen::place_row(x, y) == row && screen::Screen::place_row(x - 2, y - 2) == row &&
                screen::Screen::place_row(x + 2, y + 2) == row)
                return window_point(x, y);
    ADD_FAILURE() << "no marker box for place " << row;
    return {0, 0};
}

// The Buy (or Sell) button of a market row.
station::HotArea trade_button(std::size_t row, bool buy) {
    const auto areas = station::hot_areas_with_heights(station::Screen::Market, 0, row + 1, nullptr, std::nullopt);
    const auto it = std::find_if(areas.begin(), areas.end(), [&](const station::HotArea& a) {
        return a.target == station::Target::Trade && a.flag == buy && a.row == row;
    });
    EXPECT_NE(it, areas.end());
    return it == areas.end() ? station::HotArea{} : *it;
}

// One stage of the recorded game: its name, its input frames and the names of the
// pictures that its developer screenshots take, in order, with the stage's frame of each.
struct Stage {
    std::string name;
    RecordingBuilder input{kWindowWidth, kWindowHeight};
    std::vector<std::string> shots;
    std::vector<std::size_t> shot_frames;

    explicit Stage(std::string stage_name) : name(std::move(stage_name)) {}

    Stage& keys(std::initializer_list<WindowKey> keys) {
        input.keys(keys, kStep);
        return *this;
    }
    // Keys held down for `frames` frames.
    Stage& hold(std::initializer_list<WindowKey> keys, std::size_t frames) {
        input.hold(keys, frames, kStep);
        return *this;
    }
    Stage& idle(std::size_t frames) {
        input.idle(frames, kStep);
        return *this;
    }
    // A left click: the button down over the point in one frame, up in the next.
    Stage& click(std::pair<float, float> at) {
        input.pointer(at.first, at.second, true, kStep).pointer(at.first, at.second, false, kStep);
        return *this;
    }
    // Ctrl+F11: the developer screenshot of the picture drawn in the frame before.
    Stage& shot(std::string picture) {
        shot_frames.push_back(size());
        input.keys({WindowKey::LeftCtrl, WindowKey::F11}, kStep);
        shots.push_back(std::move(picture));
        return *this;
    }
    std::size_t size() const { return input.frames().size(); }
};

// The stages of the whole game, in order. The first is the intro, whose last frame
// chooses the start: the game's frame counter starts at 0 with the frame after it.
std::vector<Stage> whole_game() {
    std::vector<Stage> stages;
    // The intro runs a little; Space, a key that names no start, chooses the default one
    // (type 0): on the pad of a starport in Gateway.
    stages.emplace_back("intro");
    stages.back().idle(20).keys({WindowKey::Space});
    // The first frame's screenshot still finds the intro's last picture.
    stages.emplace_back("new commander");
    stages.back().shot("intro").idle(10);
    // On a pad F4 opens the station's services; their fourth row the market, where the
    // Buy button of the first row buys one unit of that good.
    stages.emplace_back("market");
    stages.back().keys({WindowKey::F4}).idle(3).keys({WindowKey::Key4}).idle(3).click(window_point(trade_button(0, true)));
    stages.back().idle(3).shot("market").idle(3);
    // F1 closes the services; L lifts the ship off the pad; Enter held raises the set speed.
    // The take-off ends well above the pad and the ship flies on, climbing.
    stages.emplace_back("launch");
    stages.back().keys({WindowKey::F1}).idle(3).keys({WindowKey::L}).idle(5).hold({WindowKey::Enter, WindowKey::Up}, 22).idle(320);
    stages.back().shot("flight").idle(5);
    // G opens the galaxy map on the current system; the cursor, moved left and up, selects
    // Talvenor; H makes the jump.
    stages.emplace_back("galaxy map");
    stages.back().keys({WindowKey::G}).idle(5).hold({WindowKey::Left}, 9).hold({WindowKey::Up}, 11).idle(5);
    stages.emplace_back("jump");
    // The developer screenshot waits while the ship is in transit (about 30 frames).
    stages.back().keys({WindowKey::H}).idle(40).shot("arrival").idle(5);
    // The places list (N) lists the ports; its seventh is the station of Talvenor's slot
    // 104. A click on its marker engages the autopilot on it, K starts it, 0 sets the time
    // to 10000x, which the autopilot slows down near the station, and it docks; the lift
    // then takes the ship in (15 s) to the services menu.
    stages.emplace_back("approach");
    stages.back().keys({WindowKey::N}).idle(3).click(place_point(6)).idle(3).keys({WindowKey::K}).idle(3);
    stages.back().keys({WindowKey::Key0}).idle(3900);
    // Docked, F4 opens the station's services menu; its fourth row is the market, where the
    // Sell button of the first row sells the good bought in Gateway.
    stages.emplace_back("sell");
    stages.back().keys({WindowKey::F4}).idle(3).shot("docked").keys({WindowKey::Key4}).idle(3);
    stages.back().click(window_point(trade_button(0, false))).idle(3);
    // F4 goes back to the services menu, whose third row is the bulletin board.
    stages.emplace_back("bulletin");
    stages.back().keys({WindowKey::F4}).idle(3).keys({WindowKey::Key3}).idle(3).shot("board").idle(3);
    // F5 saves the game (quick.json) in the stage's last frame.
    stages.emplace_back("save");
    stages.back().keys({WindowKey::F4}).idle(3).keys({WindowKey::F5});
    // L asks for launch and rides the lift out (15 s); Enter held flies the ship out of the
    // slot.
    stages.emplace_back("fly out");
    stages.back().keys({WindowKey::L}).idle(760).hold({WindowKey::Enter}, 100).idle(50);
    // Shift+F5 loads the quick save: docked at Talvenor's station again.
    stages.emplace_back("load");
    stages.back().keys({WindowKey::LeftShift, WindowKey::F5}).idle(20);
    return stages;
}

// Where a stage's frames lie in the recording.
struct Span {
    std::size_t first = 0, end = 0;
};

struct Recording {
    RecordingBuilder builder{kWindowWidth, kWindowHeight};
    std::vector<Span> spans;         // per stage
    std::vector<std::string> shots;  // every picture, in the order taken
    // The recording frame of each picture's Ctrl+F11, which is also the number of input
    // frames after which the picture it saves was shown.
    std::vector<std::size_t> shot_frames;
    std::size_t intro_frames = 0;    // recording frame i is game frame i - intro_frames
};

Recording assemble(const std::vector<Stage>& stages) {
    Recording out;
    for (const Stage& stage : stages) {
        const std::size_t first = out.builder.frames().size();
        for (const session::Frame& f : stage.input.frames()) out.builder.frame(f);
        out.spans.push_back({first, out.builder.frames().size()});
        out.shots.insert(out.shots.end(), stage.shots.begin(), stage.shots.end());
        for (const std::size_t f : stage.shot_frames) out.shot_frames.push_back(first + f);
    }
    out.intro_frames = stages.empty() ? 0 : stages.front().size();
    return out;
}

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
    for (const std::size_t f : recording.shot_frames) window_shots += (window_shots.empty() ? "" : ",") + std::to_string(f);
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
    RecordingBuilder rest(kWindowWidth, kWindowHeight);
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
