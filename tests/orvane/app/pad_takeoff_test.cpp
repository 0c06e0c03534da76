// A new commander of the default start lifts off the pad of a surface starport: the
// program replays a recording and its replay states show the take-off from the pad seat
// to the clear answer and the climb after it, the hull unharmed; then, in flight, the
// galaxy map takes its keys while it is open.
#include "program_runs.hpp"
#include "support/app/program_recordings.hpp"
#include "support/build/build_files.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/game_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
namespace install = orv_test::install;
namespace exe = orv_test::exe;
using testing_support::state_field;
using testing_support::state_position;

// The words of a "position" field.
std::vector<double> words(const std::string& text) {
    std::vector<double> out;
    std::istringstream in(text);
    for (std::string word; std::getline(in, word, ',');) out.push_back(std::stod(word));
    return out;
}

// The position words of the "port" field, the starport taken off from; empty without one.
std::string port_position(const std::string& line) {
    const std::size_t at = line.find("\"port\":[");
    if (at == std::string::npos) return {};
    const std::size_t from = line.find('[', at + 8);
    return from == std::string::npos ? std::string() : line.substr(from + 1, line.find(']', from) - from - 1);
}

double distance(const std::string& a, const std::string& b) {
    const std::vector<double> p = words(a), q = words(b);
    double sum = 0;
    for (std::size_t i = 0; i < std::min(p.size(), q.size()); ++i) sum += (p[i] - q[i]) * (p[i] - q[i]);
    return std::sqrt(sum);
}

// The default start (Space at the intro) puts the ship on a starport's pad. L lifts it off
// and Enter held raises the set speed: the take-off goes from the pad (36) to lifted (38)
// to done (null), the ship leaves the pad seat and goes on climbing away from it after the
// take-off, no longer on the pad and unharmed: its world's pull does not bring it down.
// The same recording played again gives the same states line for line.
TEST(ProgramScenario, ANewCommanderLiftsOffTheStarportPadAndClimbsAway) {
    if (!testing_support::display_reachable()) GTEST_SKIP() << "no X display reachable";
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    const install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    const fs::path recording = folder.root() / "lift-off.rec";
    orv_test::app::program_recording("lift_off").input.write(recording);
    const auto play = [&] {
        const testing_support::Outcome run = testing_support::run_program(
            {"--root", folder.root().string(), "--replay", recording.string(), "--replay-exit"},
            {"ORV_TRACE_REPLAY_STATE=1"}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
        EXPECT_EQ(run.status, 0) << run.err.substr(0, 3000);
        return testing_support::replay_states(run.err);
    };

    const std::vector<std::string> states = play();
    ASSERT_GT(states.size(), 400u);
    const std::string hull = state_field(states.front(), "hull");
    EXPECT_EQ(state_field(states.front(), "on_pad"), "true");
    EXPECT_EQ(state_field(states.front(), "takeoff"), "null");

    // The take-off's stages in their order, each reached.
    const auto first_with = [&](std::size_t from, const std::string& key, const std::string& value) {
        while (from < states.size() && state_field(states[from], key) != value) ++from;
        return from;
    };
    const std::size_t on_pad = first_with(0, "takeoff", "36");
    ASSERT_LT(on_pad, states.size()) << "L began no take-off";
    const std::size_t lifted = first_with(on_pad, "takeoff", "38");
    ASSERT_LT(lifted, states.size()) << "the ship never lifted";
    const std::size_t done = first_with(lifted, "takeoff", "null");
    ASSERT_LT(done, states.size()) << "the take-off never ended: " << states.back();
    ASSERT_LT(done + 50, states.size()) << "no climb after the take-off";

    // The ship's height over the port, which turns with its world.
    const auto height = [&](std::size_t k) { return distance(state_position(states[k]), port_position(states[k])); };
    const double seat = height(on_pad);
    for (std::size_t k = on_pad; k < states.size(); ++k) {
        ASSERT_EQ(state_field(states[k], "on_pad"), "false") << k;
        ASSERT_EQ(state_field(states[k], "hull"), hull) << k;
    }
    EXPECT_EQ(state_field(states[done], "dock"), "null");
    EXPECT_EQ(state_field(states.back(), "system"), state_field(states.front(), "system"));
    // Higher than the seat at the take-off's end, and higher still every 50 frames after it.
    double away = height(done);
    EXPECT_GT(away, seat);
    for (std::size_t k = done + 50; k < states.size(); k += 50) {
        const double now = height(k);
        EXPECT_GT(now, away) << k;
        away = now;
    }

    EXPECT_EQ(play(), states);
}

// In flight after the lift-off, G opens the galaxy map: Enter, which raises the set speed
// in flight (classic scheme), is the map's key while it is open and the set speed stays;
// with the map closed again the same key raises it.
TEST(ProgramScenario, TheOpenGalaxyMapTakesItsKeysInFlight) {
    if (!testing_support::display_reachable()) GTEST_SKIP() << "no X display reachable";
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    const install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    const fs::path recording = folder.root() / "galaxy-keys.rec";
    constexpr std::size_t kClimb = orv_test::app::kLiftOffFrames;  // the recording's frames before G
    constexpr std::size_t kHold = orv_test::app::kGalaxyMapHold;
    orv_test::app::program_recording("galaxy_keys").input.write(recording);
    const testing_support::Outcome run = testing_support::run_program(
        {"--root", folder.root().string(), "--replay", recording.string(), "--replay-exit"},
        {"ORV_TRACE_REPLAY_STATE=1"}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    EXPECT_EQ(run.status, 0) << run.err.substr(0, 3000);
    const std::vector<std::string> states = testing_support::replay_states(run.err);

    // The intro's frames leave no state: the lift-off's frame (L, the recording's frame 66)
    // places the rest.
    std::size_t lift = 0;
    while (lift < states.size() && state_field(states[lift], "takeoff") != "36") ++lift;
    ASSERT_LT(lift, states.size()) << "L began no take-off";
    const std::size_t opened = lift + kClimb - 66;  // G's frame
    ASSERT_LT(opened + 2 * kHold + 6, states.size());
    EXPECT_EQ(state_field(states[opened], "takeoff"), "null") << "still taking off: " << states[opened];
    EXPECT_EQ(state_field(states[opened], "system"), state_field(states.back(), "system"));
    const std::string speed = state_field(states[opened + 2], "set_speed");
    for (std::size_t k = opened + 3; k < opened + 3 + kHold; ++k)
        ASSERT_EQ(state_field(states[k], "set_speed"), speed) << "the map's Enter raised the set speed: " << states[k];
    // Closed (G again), Enter raises the set speed.
    const std::size_t closed = opened + 3 + kHold;
    EXPECT_GT(std::stod(state_field(states[closed + 2 + kHold], "set_speed")),
              std::stod(state_field(states[closed + 2], "set_speed")));
}

}  // namespace
}  // namespace orvane
