// A whole game played from one recording of input on the synthetic installation, as a
// player plays it, stage by stage: a new commander chosen at the intro, docked on the pad
// of a starport in Gateway, the neighbour Talvenor's system within the drive's reach; the
// station's services and one good bought on its market. The game's test variant plays the
// recording under --dev with the replay state traced, and the states of each stage's
// frames are checked. The developer screenshots (Ctrl+F11) taken on the way are kept as
// PNG pictures in the build's captures folder.
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/json/reader.hpp"
#include "orvane/capture/png_writer.hpp"
#include "orvane/capture/shots.hpp"
#include "orvane/display/viewport.hpp"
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
std::pair<float, float> window_point(const station::HotArea& area) {
    const display::DisplaySettings settings = settings::Config::defaults().display;
    const std::int32_t x = (area.x0 + area.x1) / 2, y = (area.y0 + area.y1) / 2;
    for (std::size_t wy = 0; wy < kWindowHeight; ++wy)
        for (std::size_t wx = 0; wx < kWindowWidth; ++wx) {
            const float px = static_cast<float>(wx) + 0.5f, py = static_cast<float>(wy) + 0.5f;
            if (display::logical_point(settings, kWindowWidth, kWindowHeight, px, py) == std::pair{x, y})
                return {px, py};
        }
    ADD_FAILURE() << "no window point over " << x << "," << y;
    return {0, 0};
}

// The Buy button of a market row.
station::HotArea buy_button(std::size_t row) {
    const auto areas = station::hot_areas_with_heights(station::Screen::Market, 0, row + 1, nullptr, std::nullopt);
    const auto it = std::find_if(areas.begin(), areas.end(), [&](const station::HotArea& a) {
        return a.target == station::Target::Trade && a.flag && a.row == row;
    });
    EXPECT_NE(it, areas.end());
    return it == areas.end() ? station::HotArea{} : *it;
}

// One stage of the recorded game: its name, its input frames and the names of the
// pictures that its developer screenshots take, in order.
struct Stage {
    std::string name;
    RecordingBuilder input{kWindowWidth, kWindowHeight};
    std::vector<std::string> shots;

    explicit Stage(std::string stage_name) : name(std::move(stage_name)) {}

    Stage& keys(std::initializer_list<WindowKey> keys) {
        input.keys(keys, kStep);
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
    stages.back().keys({WindowKey::F4}).idle(3).keys({WindowKey::Key4}).idle(3).click(window_point(buy_button(0)));
    stages.back().idle(3).shot("market").idle(3);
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
    std::size_t intro_frames = 0;    // recording frame i is game frame i - intro_frames
};

Recording assemble(const std::vector<Stage>& stages) {
    Recording out;
    for (const Stage& stage : stages) {
        const std::size_t first = out.builder.frames().size();
        for (const session::Frame& f : stage.input.frames()) out.builder.frame(f);
        out.spans.push_back({first, out.builder.frames().size()});
        out.shots.insert(out.shots.end(), stage.shots.begin(), stage.shots.end());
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
};

constexpr orv_core::json::Field kLineFields[] = {{"frame"}, {"state"}};
constexpr orv_core::json::Field kStateFields[] = {
    {"credits", orv_core::json::Presence::Defaulted}, {"dock", orv_core::json::Presence::Defaulted},
    {"hold", orv_core::json::Presence::Defaulted},    {"on_pad", orv_core::json::Presence::Defaulted},
    {"system", orv_core::json::Presence::Defaulted},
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
            default: return nullable(r, t.system, [&] { return r.read_string(); });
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

TEST(WholeGame, ANewCommanderBuysAGoodAtTheStartPort) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    namespace exe = orv_test::exe;
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    const orv_test::install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    const std::vector<Stage> stages = whole_game();
    const Recording recording = assemble(stages);
    const fs::path file = folder.root() / "whole-game.rec";
    recording.builder.write(file);
    const fs::path shots = folder.root() / kShotsFolder;
    const auto play = [&] {
        std::error_code ec;
        fs::remove_all(shots, ec);
        return testing_support::run_program(
            {"--root", folder.root().string(), "--dev", "--replay", file.string(), "--replay-exit"},
            {"ORV_TRACE_REPLAY_STATE=1"}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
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

    // The screenshots, one a Ctrl+F11 frame, kept as captures/game-{name}.png: each the
    // whole output frame and not of one colour.
    const fs::path captures = ORV_CAPTURE_DIR;
    fs::create_directories(captures);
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
    }
    EXPECT_FALSE(fs::exists(shots / shot_name(recording.shots.size())));

    // The same recording played again: the same states, frame for frame, and the same
    // pictures.
    const testing_support::Outcome again = play();
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(testing_support::lines_starting(again.err, "REPLAY_STATE "), lines);
    for (std::size_t k = 0; k < recording.shots.size(); ++k)
        EXPECT_TRUE(orv_core::files::read_regular(shots / shot_name(k), 1 << 21).bytes == pictures[k])
            << recording.shots[k];
}

}  // namespace
}  // namespace orvane
