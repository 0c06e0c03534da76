// A recorded game replayed headless through the game's own start-up and frame loop, for
// the programs that replay one in their own process (the frame and save benchmarks, the
// restore check of the program recordings): the game's options for a replay on a synthetic
// installation, the content cache as the game makes it, and the loop state as the start-up
// leaves it before the cached tables, with a headless window of the window request's size
// that never waits for a display and silent audio.
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orv_core/base/result.hpp"
#include "orvane/app/options.hpp"
#include "orvane/app/run_state.hpp"
#include "support/install/installation_cache.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orv_test::app {

// The game's options: the data root, the recording replayed to its end (--replay-exit),
// then `game_args`.
orv_core::Result<orvane::Options> replay_options(const std::filesystem::path& root, const std::filesystem::path& recording,
                                                 const std::vector<std::string>& game_args);

// The content cache as the game makes it: the archive built from the game folder, read
// back verified, the image freed.
orv_core::Result<std::shared_ptr<const orv_content::VerifiedCache>> game_cache(
    const install::SyntheticInstallation& installation);

// The game's loop state as the start-up leaves it before the cached tables: the window a
// headless one of the request's size, the audio silent, the preferences those of the
// recording, the saves folder that of the options' data root.
orv_core::Result<std::unique_ptr<orvane::RunState>> replay_state(std::shared_ptr<const orv_content::VerifiedCache> cache,
                                                                 const orvane::Options& opts);

}  // namespace orv_test::app
