// A script engine over a build_script image with a recording game as its host: what most
// engine tests start from. `launch` starts a mission as the runtime's new game does (from
// slot 0, no parent, parameters at position 0) and runs the scheduler.
#pragma once

#include "orv_core/script/engine.hpp"

#include "support/script/recording_game.hpp"
#include "support/script/script_builder.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace orv_test::script {

struct EngineRig {
    explicit EngineRig(const std::vector<Mission>& missions, std::uint32_t static_words = 0);

    LoadedScript loaded;
    orv_core::script::engine::Engine engine;
    RecordingGame game;

    const orv_core::script::Image& image() const { return loaded.image; }
    // The new instance's id.
    orv_core::Result<std::int32_t> launch(std::uint64_t mission);
    // The host statements called since the last take, and the other calls dropped.
    std::vector<std::string> statements();
    // The blob offset of a state's record.
    std::uint32_t state(std::size_t mission, std::size_t s) const { return loaded.built.layout.states[mission][s]; }
};

// An engine rig whose slot 0 runs mission 0 (waiting in an empty state 0, with four locals
// and its statics from word 2 of 6), with `code` as the entry of its state 1, which is
// never entered: code to evaluate or execute in slot 0's context. `more` are missions 1...
struct CodeRig {
    explicit CodeRig(const Code& code, std::vector<Mission> more = {});

    orv_core::Result<std::int32_t> evaluate();
    orv_core::Result<void> execute();

    EngineRig rig;
    std::uint32_t at = 0;  // where the code begins
};

}  // namespace orv_test::script
