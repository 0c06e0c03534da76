/*
 * Loads built missions into an engine whose host is a recording game and runs them through launch;
 * CodeRig launches mission 0 first, so that a loose piece of bytecode has slot 0 as its context.
 */
#include "support/script/engine_rig.hpp"

#include <gtest/gtest.h>

namespace orv_test::script {

// The engine is created from loaded.image, so loaded has to stay declared before it.
EngineRig::EngineRig(const std::vector<Mission>& missions, std::uint32_t static_words)
    : loaded(load_script(missions, static_words)), engine(orv_core::script::engine::Engine::create(loaded.image)) {}

orv_core::Result<std::int32_t> EngineRig::launch(std::uint64_t mission) {
    std::uint32_t parameters = 0;
    ORV_TRY(std::int32_t id, engine.start(loaded.image, game, mission, 0, 0, parameters));
    ORV_TRY_VOID(engine.schedule(loaded.image, game));
    return id;
}

std::vector<std::string> EngineRig::statements() {
    std::vector<std::string> out;
    for (std::string& call : game.take_calls())
        if (call.rfind("statement ", 0) == 0) out.push_back(std::move(call));
    return out;
}

namespace {
std::vector<Mission> with_code(const Code& code, std::vector<Mission> more) {
    Mission m;
    m.local_count = 4;
    m.static_base = 2;
    m.states = {State{Code().end(), {}}, State{code, {}}};
    // Inserted in front, so the caller's missions are numbered from 1.
    more.insert(more.begin(), m);
    return more;
}
}  // namespace

CodeRig::CodeRig(const Code& code, std::vector<Mission> more) : rig(with_code(code, std::move(more)), 6) {
    EXPECT_TRUE(rig.launch(0).ok());
    at = *rig.loaded.built.layout.entries[0][1];
    // Drops the calls logged by the launch, leaving only those of the tested code.
    rig.game.take_calls();
}

orv_core::Result<std::int32_t> CodeRig::evaluate() {
    // A copy is passed, so at still marks the start for the next run.
    std::uint32_t pos = at;
    return rig.engine.evaluate(rig.image(), rig.game, pos, 0);
}

orv_core::Result<void> CodeRig::execute() {
    std::uint32_t pos = at;
    return rig.engine.execute(rig.image(), rig.game, 0, pos);
}

}  // namespace orv_test::script
