#include "support/script/engine_rig.hpp"

namespace orv_test::script {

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

}  // namespace orv_test::script
