// Every model the game draws in play is in its model front. Each recording of
// support/app/program_recordings (the whole game among them) is replayed headless in this
// process through the game's start-up and frame loop, and every render that asked the
// model front for a model it does not hold is counted: the flight view drops such a
// render without a word ("Model N is not in the cache."), and what it should have drawn is
// simply missing from the screen. A failure lists each missing model with its count.
//
// The check runs in the Release build's program suites (scripts/test); the sanitizer build
// leaves it out of CTest (tests/CMakeLists.txt), since it plays every recording.
#include "orv_core/base/format.hpp"
#include "orvane/app/play.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "support/app/program_recordings.hpp"
#include "support/app/replayed_game.hpp"
#include "support/app/run_state.hpp"
#include "support/install/installation_cache.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using orv_test::app::ProgramRecording;

class DrawsEveryModel : public testing::TestWithParam<std::string> {};

TEST_P(DrawsEveryModel, NoRenderMissesAModel) {
    const ProgramRecording recording = orv_test::app::program_recording(GetParam());
    const orv_test::install::SyntheticInstallation installation(orv_test::exe::synthetic_exe(recording.release));
    const fs::path file = installation.folder.root() / (recording.name + ".rec");
    recording.input.write(file);
    auto cache = orv_test::app::game_cache(installation);
    ASSERT_TRUE(cache.ok()) << cache.error().text;
    std::vector<std::string> args = recording.args;
    args.insert(args.end(), {"--game", installation.game().string()});
    auto opts = orv_test::app::replay_options(installation.folder.root(), file, args);
    ASSERT_TRUE(opts.ok()) << opts.error().text;
    auto state = orv_test::app::replay_state(*cache, *opts);
    ASSERT_TRUE(state.ok()) << state.error().text;
    RunState& s = **state;
    orv_test::app::StillClock clock;
    auto started = start_game(*opts, s, clock);
    ASSERT_TRUE(started.ok()) << started.error().text;
    ASSERT_TRUE(*started) << "the intro ended the run";
    ASSERT_TRUE(s.model_viewer.has_value());

    std::uint64_t frames = 0;
    while (!s.session.should_exit()) {
        clock.at += std::chrono::milliseconds(20);
        auto played = play_frame(*opts, s, clock);
        ASSERT_TRUE(played.ok()) << recording.name << " frame " << s.frame_counter << ": " << played.error().text;
        ++frames;
        if (!*played) break;
    }
    EXPECT_GT(frames, 100u) << recording.name;

    std::string missing;
    for (const auto& [model, renders] : s.model_viewer->missing_renders)
        missing += orv_core::format("\n    model {}: {} renders", model, renders);
    EXPECT_TRUE(missing.empty()) << recording.name << ", the renders of models not in the cache:" << missing;
}

INSTANTIATE_TEST_SUITE_P(ProgramRecordings, DrawsEveryModel, testing::ValuesIn(orv_test::app::program_recording_names()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace orvane
