// The README's "first minutes" played key by key as the README writes them, in the classic
// scheme on the synthetic installation. From the default start (a new commander on a
// starport's pad in Gateway): choose the start at the intro; buy one unit of a good on the
// pad's Stockmarket; lift off and fly clear; open the galaxy view, put the cursor on the
// neighbour Talvenor and jump; choose one of its stations on the places list and let the
// autopilot dock at ten thousand times the speed of time; sell the good. From start type 3
// (docked at an orbital station, with too little cash for any good and no station within a
// jump), the README's other ways: sell a tonne of fuel before buying, ride the lift out,
// skip the jump, lock the station with T and dock there again by K. The game's test
// variant replays each recording with its replay state traced, and each step's outcome is
// read from the states of its frames. When a step cannot be played as the README writes
// it, the README is wrong, not this test.
#include "program_runs.hpp"
#include "support/app/first_minutes.hpp"
#include "support/build/build_files.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/game_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using orv_test::app::Stage;
using testing_support::state_field;
using testing_support::state_list;

// The units in each hold slot.
std::vector<std::int64_t> hold_of(const std::string& line) {
    std::vector<std::int64_t> out;
    std::istringstream in(state_list(line, "hold"));
    for (std::string word; std::getline(in, word, ',');) out.push_back(std::stoll(word));
    return out;
}

std::int64_t credits_of(const std::string& line) { return std::stoll(state_field(line, "credits")); }
double time_of(const std::string& line) { return std::stod(state_field(line, "time")); }

TEST(FirstMinutes, TheReadmesStepsPlayFromBothStarts) {
    if (!testing_support::display_reachable()) GTEST_SKIP() << "no X display reachable";
    namespace exe = orv_test::exe;
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    for (const orv_test::app::FirstMinutes& play :
         {orv_test::app::first_minutes_from_the_pad(), orv_test::app::first_minutes_from_a_station()}) {
        SCOPED_TRACE(play.name);
        const orv_test::install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
        const orv_test::app::Recording recording = orv_test::app::assemble(play.stages);
        const fs::path file = folder.root() / "first-minutes.rec";
        recording.builder.write(file);
        const testing_support::Outcome run = testing_support::run_program(
            {"--root", folder.root().string(), "--replay", file.string(), "--replay-exit"},
            {"ORV_TRACE_REPLAY_STATE=1"}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
        ASSERT_EQ(run.status, 0) << run.err.substr(0, 3000);
        const std::vector<std::string> states = testing_support::replay_states(run.err);
        ASSERT_EQ(states.size(), recording.builder.frames().size() - recording.intro_frames);
        // The states of a step's frames; none for a step the play leaves out.
        const auto step = [&](std::string_view name) {
            const auto at = std::find_if(play.stages.begin(), play.stages.end(),
                                         [&](const Stage& stage) { return stage.name == name; });
            if (at == play.stages.end()) return std::vector<std::string>{};
            const orv_test::app::Span span = recording.spans.at(static_cast<std::size_t>(at - play.stages.begin()));
            return std::vector<std::string>(states.begin() + static_cast<std::ptrdiff_t>(span.first - recording.intro_frames),
                                            states.begin() + static_cast<std::ptrdiff_t>(span.end - recording.intro_frames));
        };
        const std::string& start = states.front();
        const std::string system = state_field(start, "system");
        const std::string hull = state_field(start, "hull");
        ASSERT_NE(state_field(start, "dock"), "null") << "the start is at a port: " << start;

        // Cargo bought: one unit more of one good, the cash down, still at the port (from
        // start type 3 after a tonne of fuel was sold).
        const std::string bought = step("buy").back();
        const std::vector<std::int64_t> before = hold_of(start), after = hold_of(bought);
        ASSERT_EQ(after.size(), before.size());
        std::vector<std::size_t> more;
        for (std::size_t k = 0; k < after.size(); ++k)
            if (after[k] > before[k]) more.push_back(k);
        ASSERT_EQ(more.size(), 1u) << bought;
        const std::size_t good = more.front();
        EXPECT_EQ(after[good], before[good] + 1);
        EXPECT_LT(credits_of(bought), credits_of(start));
        EXPECT_EQ(state_field(bought, "dock"), state_field(start, "dock"));

        // Launched: out of the port and clear of it, unharmed, in the start's system.
        const std::vector<std::string> launch = step("launch");
        EXPECT_EQ(state_field(launch.back(), "dock"), "null") << launch.back();
        EXPECT_EQ(state_field(launch.back(), "on_pad"), "false");
        EXPECT_EQ(state_field(launch.back(), "takeoff"), "null");
        EXPECT_EQ(state_field(launch.back(), "system"), system);
        for (const std::string& line : launch) ASSERT_EQ(state_field(line, "hull"), hull) << line;

        // Jumped: H's own frame is in the neighbour's system, with the good aboard.
        std::string port_system = system;
        if (const std::vector<std::string> jump = step("jump"); !jump.empty()) {
            EXPECT_EQ(state_field(step("galaxy view").back(), "system"), system);
            port_system = state_field(jump.front(), "system");
            EXPECT_NE(port_system, system) << "H made no jump at once";
            EXPECT_EQ(state_field(jump.back(), "system"), port_system);
            EXPECT_EQ(hold_of(jump.back()).at(good), after[good]);
        }

        // Docked by the autopilot, unharmed, and time at 1x once docked; on the way to a
        // far station it ran at 10000x (200 s of game time a 20 ms frame).
        const std::vector<std::string> dock = step("dock");
        EXPECT_EQ(state_field(dock.front(), "dock"), "null");
        ASSERT_NE(state_field(dock.back(), "dock"), "null") << "not docked at the end: " << dock.back();
        EXPECT_EQ(state_field(dock.back(), "system"), port_system);
        for (const std::string& line : dock) ASSERT_EQ(state_field(line, "hull"), hull) << line;
        double fastest = 0;
        for (std::size_t k = 1; k < dock.size(); ++k) fastest = std::max(fastest, time_of(dock[k]) - time_of(dock[k - 1]));
        if (play.far) {
            EXPECT_GT(fastest, 100.0);
        }
        EXPECT_NEAR(time_of(dock.back()) - time_of(dock[dock.size() - 2]), 0.02, 0.001);

        // Sold: the good out of the hold again, the cash up, still docked.
        const std::string sold = step("sell").back();
        EXPECT_EQ(hold_of(sold).at(good), before[good]);
        EXPECT_GT(credits_of(sold), credits_of(dock.back()));
        EXPECT_EQ(state_field(sold, "dock"), state_field(dock.back(), "dock"));
    }
}

}  // namespace
}  // namespace orvane
