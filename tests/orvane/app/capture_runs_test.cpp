// Runs of the game's test variant on the synthetic installation that keep the game
// running: the flight captures (what they write, what ends them, their state lines), the
// smoke run over a live world, and a window that loses the focus.
#include "orv_core/base/format.hpp"
#include "support/build/build_files.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/game_folder.hpp"
#include "support/session/recording.hpp"
#include "program_runs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
namespace exe = orv_test::exe;
namespace install = orv_test::install;
using orv_test::session::RecordingBuilder;
using testing_support::display_reachable;
using testing_support::lines_starting;
using testing_support::Outcome;
using testing_support::pictures_in;
using testing_support::replay_states;
using testing_support::run_program;
using testing_support::state_field;
using testing_support::state_frame;
using testing_support::state_position;

constexpr double kStep = 0.02;

// The synthetic floppy installation, whose start type 3 stands in an orbital station.
struct Game {
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    install::GameFolder folder{x.exe, x.mission_dat, {"VESSAMND.EXE", false}};

    fs::path root() const { return folder.root(); }
    // Runs the test variant on the installation with `args` after --root.
    Outcome run(std::vector<std::string> args, const std::vector<std::string>& env = {}) const {
        args.insert(args.begin(), {"--root", root().string()});
        return run_program(args, env, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    }
};

// Every 10th frame's picture below `count` frames, named "{prefix}-NNNN.ppm".
std::vector<std::string> every_tenth(const char* prefix, std::uint64_t count) {
    std::vector<std::string> names;
    for (std::uint64_t f = 0; f < count; f += 10) names.push_back(orv_core::format("{}-{:04}.ppm", prefix, f));
    return names;
}

// --capture begun docked in the orbital station of the type-3 start: the launch it begins
// is the lift's, with no take-off record, so only the 1,000-frame limit ends it.
TEST(CaptureRuns, CaptureBegunInAStationRunsItsThousandFrames) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    const Game game;
    const fs::path recording = game.root() / "idle.rec";
    RecordingBuilder().idle(1'100, kStep).write(recording);
    const fs::path shots = game.root() / "capture";
    const Outcome r = game.run({"--capture", shots.string(), "--start", "3", "--replay", recording.string(),
                                "--replay-exit"},
                               {"ORV_TRACE_REPLAY_STATE=1"});
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    const std::vector<std::string> states = replay_states(r.err);
    ASSERT_EQ(states.size(), 1'000u) << r.err.substr(0, 2000);
    EXPECT_TRUE(std::none_of(states.begin(), states.end(),
                             [](const std::string& s) { return state_field(s, "takeoff") != "null"; }));
    // The lift lets the ship go: in flight, no station holding it.
    EXPECT_EQ(state_field(states.back(), "dock"), "null") << states.back();
    EXPECT_NE(state_field(states.back(), "source_mode"), "null") << states.back();
    EXPECT_EQ(pictures_in(shots), every_tenth("shot", 1'000));
}

// --capture begun on the pad of the type-0 start: the launch it begins seats the ship for
// the take-off in the first frame, and the capture's own hand on the controls lifts it
// off: the take-off goes from the pad (36) to lifted (38) to done, and the run ends 100
// frames after the frame in which the take-off finished.
TEST(CaptureRuns, CaptureBegunOnAPadLiftsOffAndEndsAfterTheTakeoff) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    const Game game;
    const fs::path recording = game.root() / "idle.rec";
    RecordingBuilder().idle(1'100, kStep).write(recording);
    const fs::path shots = game.root() / "capture";
    const Outcome r = game.run({"--capture", shots.string(), "--start", "0", "--replay", recording.string(),
                                "--replay-exit"},
                               {"ORV_TRACE_REPLAY_STATE=1"});
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    const std::vector<std::string> states = replay_states(r.err);
    ASSERT_FALSE(states.empty()) << r.err.substr(0, 2000);
    EXPECT_EQ(state_field(states.front(), "takeoff"), "36");
    EXPECT_EQ(state_field(states.front(), "source_mode"), "36");
    const auto first_with = [&](std::size_t from, const std::string& value) {
        while (from < states.size() && state_field(states[from], "takeoff") != value) ++from;
        return from;
    };
    const std::size_t lifted = first_with(0, "38");
    ASSERT_LT(lifted, states.size()) << "the ship never lifted: " << states.back();
    const std::size_t done = first_with(lifted, "null");
    ASSERT_LT(done, states.size()) << "the take-off never ended: " << states.back();
    // The take-off ended in frame `done`: the run ends with frame done + 99.
    EXPECT_EQ(states.size(), done + 100) << states.back();
    EXPECT_LT(states.size(), 1'000u);
    EXPECT_EQ(state_field(states.back(), "on_pad"), "false");
}

// --capture-start on the type-3 start, docked in an orbital station: its scripted keys
// pause (frame 10), open the preference pages (20) and close them (30), resume (40) and
// open the services (50); the launch of frame 70 acts only in flight, so the ship stays
// docked and no take-off record appears. A picture every 10th frame, also from the pages;
// the pages' frames count but leave no replay state; a STATE line every 20th frame from 80
// to 400 tells what the replay state of the frame before has; with no take-off finished,
// the run ends after frame 1,499.
TEST(CaptureRuns, StartCaptureFromAStation) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    const Game game;
    const fs::path recording = game.root() / "idle.rec";
    RecordingBuilder().idle(1'600, kStep).write(recording);
    const fs::path shots = game.root() / "start";
    // The trace names every launch trigger: none may fire while docked.
    const Outcome r = game.run({"--capture-start", shots.string(), "--start", "3", "--replay", recording.string(),
                                "--replay-exit"},
                               {"ORV_TRACE_REPLAY_STATE=1", "ORV_TRACE=1"});
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_EQ(lines_starting(r.err, "LAUNCH t="), std::vector<std::string>{});

    const std::vector<std::string> states = replay_states(r.err);
    std::vector<std::string> by_frame(1'500);
    for (const std::string& s : states) {
        const std::uint64_t f = state_frame(s);
        ASSERT_TRUE(f < 1'500 && (f < 20 || f >= 30)) << s;
        by_frame[f] = s;
    }
    EXPECT_EQ(states.size(), 1'490u);
    EXPECT_TRUE(std::none_of(states.begin(), states.end(),
                             [](const std::string& s) { return state_field(s, "takeoff") != "null"; }));

    // STATE t=F+1 tells frame F's end: the flight mode, take-off stage and altitude.
    const std::vector<std::string> lines = lines_starting(r.err, "STATE t=");
    ASSERT_EQ(lines.size(), 17u) << r.err.substr(0, 2000);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::uint64_t t = 80 + 20 * k;
        const std::string& s = by_frame[t - 1];
        const std::string mode = state_field(s, "dock") == "null" ? "Flight" : "Docked";
        EXPECT_EQ(lines[k],
                  orv_core::format("STATE t={} mode={} takeoff=None alt={}", t, mode, state_field(s, "altitude")));
    }
    EXPECT_EQ(pictures_in(shots), every_tenth("start", 1'500));
}

// A planet capture in which no body qualified engages no autopilot; with a smoke count
// only that count ends it, not the autopilot that is not flying.
TEST(CaptureRuns, PlanetCaptureWithASmokeCountRunsToTheCount) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    const Game game;
    const fs::path planet = game.root() / "planet";
    const Outcome r = game.run({"--capture-planet", planet.string(), "--smoke-frames", "5"},
                               {"ORV_CAPTURE_PLANET_BODY=Nowhere Reach"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "PASS: native window presented 5 frames using verified cabin artwork.\n");
    EXPECT_EQ(pictures_in(planet), std::vector<std::string>{"planet-0000.ppm"});
}

// The recording of a type-3 start that launches at once (L), lets the lift take the ship
// out (it lets go at 14.7 s), raises the set speed three times (Enter) at 16 s and
// cruises, in frames of 0.1 s, the frame time's cap.
RecordingBuilder cruising(std::size_t frames) {
    using input::WindowKey;
    RecordingBuilder rec;
    rec.keys({WindowKey::L}, 0.1).idle(159, 0.1);
    for (int k = 0; k < 3; ++k) rec.keys({WindowKey::Enter}, 0.1);
    rec.idle(frames - 163, 0.1);
    return rec;
}

// A smoke run plays over the live world: the clock runs on every frame, the lift lets the
// ship go and it flies, and the run passes at its count.
TEST(CaptureRuns, SmokeRunOverTheLiveWorld) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    const Game game;
    const fs::path recording = game.root() / "cruise.rec";
    cruising(300).write(recording);
    const Outcome r = game.run({"--smoke-frames", "250", "--start", "3", "--replay", recording.string()},
                               {"ORV_TRACE_REPLAY_STATE=1"});
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_EQ(r.out, "PASS: native window presented 250 frames using verified cabin artwork.\n");
    const std::vector<std::string> states = replay_states(r.err);
    ASSERT_EQ(states.size(), 250u) << r.err.substr(0, 2000);
    for (std::size_t k = 1; k < states.size(); ++k)
        ASSERT_GT(std::stod(state_field(states[k], "time")), std::stod(state_field(states[k - 1], "time"))) << k;
    EXPECT_NE(state_field(states.front(), "dock"), "null");
    std::size_t flying = 0;
    while (flying < states.size() && state_field(states[flying], "source_mode") == "null") ++flying;
    ASSERT_LT(flying + 50, states.size()) << "the lift never let the ship go";
    EXPECT_EQ(state_field(states[flying], "dock"), "null") << states[flying];
    const std::string& cruise = states[flying + 50];
    EXPECT_NE(state_field(cruise, "set_speed"), "0") << cruise;
    EXPECT_NE(state_position(states.back()), state_position(cruise));
}

// Frames of a window without the focus stop the world (the clock and the flight) while
// every frame is still drawn and presented; with the focus back it moves on.
TEST(CaptureRuns, AWindowWithoutTheFocusStopsTheWorldAndStillDraws) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    const Game game;
    constexpr std::size_t kFlown = 250, kAway = 20, kBack = 10;
    RecordingBuilder rec = cruising(kFlown);
    session::Frame away;
    away.dt = 0.1;
    away.active = 0;
    for (std::size_t k = 0; k < kAway; ++k) rec.frame(away);
    rec.idle(kBack, 0.1);
    const fs::path recording = game.root() / "away.rec";
    rec.write(recording);
    const Outcome r = game.run({"--start", "3", "--skip-intro", "--replay", recording.string(), "--replay-exit"},
                               {"ORV_TRACE_REPLAY_STATE=1"});
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    const std::vector<std::string> states = replay_states(r.err);
    ASSERT_EQ(states.size(), kFlown + kAway + kBack) << r.err.substr(0, 2000);
    const std::string& before = states[kFlown - 1];
    ASSERT_NE(state_field(before, "source_mode"), "null") << "not in flight: " << before;
    for (std::size_t k = kFlown; k < kFlown + kAway; ++k) {
        EXPECT_EQ(state_field(states[k], "time"), state_field(before, "time")) << k;
        EXPECT_EQ(state_position(states[k]), state_position(before)) << k;
    }
    const std::string& back = states.back();
    EXPECT_GT(std::stod(state_field(back, "time")), std::stod(state_field(before, "time")));
    EXPECT_NE(state_position(back), state_position(before));
}

}  // namespace
}  // namespace orvane
