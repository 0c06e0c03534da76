// A smoke run whose input opens the preference pages (Escape pauses, Escape again opens
// them) ends at its frame count like any other: the frames drawn by the pages count and
// end the loop there. Played headless in this process through the game's own start-up and
// frame loop on the synthetic floppy installation.
#include "orvane/app/options.hpp"
#include "orvane/app/play.hpp"
#include "support/app/run_state.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/game_folder.hpp"
#include "support/session/recording.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using input::WindowKey;

TEST(SmokeRuns, EndAtTheirCountWithThePreferencePagesOpen) {
    namespace exe = orv_test::exe;
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    const orv_test::install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    const fs::path file = folder.root() / "pages.rec";
    // The pages open on the fifth frame; the recording runs well past the count.
    orv_test::session::RecordingBuilder()
        .idle(1, 0.02)
        .keys({WindowKey::Escape}, 0.02)
        .idle(2, 0.02)
        .keys({WindowKey::Escape}, 0.02)
        .idle(60, 0.02)
        .write(file);

    OptionSources sources{.args = {"--root", folder.root().string(), "--smoke-frames", "10", "--replay", file.string(),
                                   "--replay-exit"},
                          .orv_dev = std::nullopt,
                          .executable = [] { return executable_path(); }};
    const auto opts = parse_options(sources, std::cerr);
    ASSERT_TRUE(opts.ok()) << opts.error().text;
    // The replay ends the run when it runs out, so a loop that misses the count stops too.
    orv_test::app::Loop loop = orv_test::app::loop_state(folder.root() / "saves", file, true);
    ASSERT_TRUE(loop.state);
    RunState& state = *loop.state;

    orv_test::app::StillClock clock;
    std::ostringstream out;
    std::streambuf* const was = std::cout.rdbuf(out.rdbuf());
    const auto played = start_and_play(*opts, state, clock);
    std::cout.rdbuf(was);
    ASSERT_TRUE(played.ok()) << played.error().text;
    EXPECT_TRUE(state.prefs.open);
    EXPECT_EQ(state.frame_counter, 10u);
    EXPECT_EQ(out.str(), "PASS: native window presented 10 frames using verified cabin artwork.\n");
}

}  // namespace
}  // namespace orvane
