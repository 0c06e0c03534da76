// What a game on the synthetic installation reads from its executable beyond the decoders'
// tables, made from the byte layouts and nothing of the DOS game:
//   - the galaxy and special-system tables with the star-system generator's tables and the
//     start systems of the navigator's tests (support/navigation/start_world.hpp): start
//     types 0, 2 and 3 begin at a port in their slot; type 1's system is listed, but the one
//     hand-made layout known puts its station in slot 112, not in type 1's slot 110; drive
//     classes 1..14 whose reach grows with the class;
//   - flight statistics for the start ships: 20 (the default flight record), 23 (types 1
//     and 2), 31 (type 0) and 38 (type 3), each with a mass and so a hull;
//   - the scene models: 171, a lit box at scale 7, and the three scenes that draw it as a
//     child model: 172 (the tombstone of the game-over screen), 177 and 176 (the intro's
//     first and second scene). The box's and the scenes' declared rows are this
//     installation's own: only the release tables of its test variant vouch for them, so
//     the decoders' tests, which use the build's declared table, still refuse their programs.
#pragma once

#include "support/bytes/byte_builder.hpp"
#include "support/world/galaxy_blob.hpp"
#include "support/world/system_block.hpp"

#include "orv_convert/embedded/declared_models.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace orv_test::exe {

// The galaxy tables blob of every layout.
world::GalaxyBlob synthetic_galaxy();
// The special-system block of a layout with `records` system records.
world::SystemBlock synthetic_systems(std::uint32_t records);

// The 48-byte statistics block of a start ship; none for any other model.
std::optional<Bytes> start_ship_stats(std::uint32_t model);

inline constexpr std::uint32_t kSceneBox = 171;
inline constexpr std::uint32_t kTombstone = 172;
inline constexpr std::uint32_t kIntroSecondScene = 176;
inline constexpr std::uint32_t kIntroFirstScene = 177;

// The declared rows of the scene models, in model order.
std::span<const orv_convert::embedded::DeclaredRow> scene_model_rows();

// A scene model's program, vertex and normal tables at their declared lengths.
struct SceneModel {
    Bytes program, vertices, normals;
};
std::optional<SceneModel> scene_model(std::uint32_t model);

}  // namespace orv_test::exe
