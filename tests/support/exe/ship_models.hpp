// The models of the synthetic installation that fly and fight, made as the DOS game's
// model programs are (lit faces over paired vertices, their normals, bit branches on the
// instance's globals) and drawn by the flight view: the hulls 14..71 (the escape capsule
// and fighter, the start ships 20, 23, 31 and 38 and every hull of the spawn lists), each
// of its class at a glance: the fighters small red darts, the police white wedges with a
// red and blue light bar (30 and 34, the police list's hulls), the traders long freighters
// with a bridge, the bulk carriers far larger with their containers, the shuttles and the
// capsule small yellow craft; the mines and missiles (4..13); what the flight draws of a
// fight (the laser beam 156, coloured by the laser's type and as long as the shot, the
// hit flash 157, the sparks 158, the explosion 155, the decoy 164, the cargo canister
// 153, the hyperspace cloud 154); the mining machines 110 and 111; the transit scene
// 165; and the station lift that a docked ship's cockpit looks out on: the bay 233, the
// shaft 234 and the bay's doors 236.
//
// Each model's declared row is this installation's own, vouched for only by the release
// tables of its test variant (synthetic_world.hpp lists them with the scene models'),
// except those of the mines 4 and 5, whose rows the build knows: theirs are kept.
//
// The start ships' drawing keeps the box that their collision program reads: vertices 0..7
// are its corners and normals 2..11 its faces, in that order; the hull drawn inside the box
// takes the vertices and normals after them. Their descriptors keep every other word, since
// the flight reads them.
#pragma once

#include "support/bytes/byte_builder.hpp"

#include "orv_convert/embedded/declared_models.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace orv_test::exe {

// What a drawn model's descriptor tells the flight view, beyond its counts and scale.
struct ModelLook {
    std::uint16_t radius = 0;       // word +28: the drawing radius in vertex units
    std::uint8_t far_class = 0;     // word +32: from this distance class on nothing is drawn; 0 no distant test
    std::uint8_t dot_class = 0;     // word +40: from this class on a dot
    std::array<std::uint8_t, 3> dot{};  // the dot's red, green and blue nibbles (low nibbles of +36, +37, +38)
    // A ship's two radius words (+44 and +48) for its collisions and the lasers' hits, in
    // units of 2^(scale - 8) mm; none for a model that is no hull.
    std::optional<std::uint16_t> hull_radius;
};

struct DrawnModel {
    Bytes program, vertices, normals;
    std::uint8_t scale = 0;
    std::optional<ModelLook> look;  // none for the start ships, which keep their descriptors

    std::uint8_t vertex_count() const { return static_cast<std::uint8_t>(vertices.size() / 3); }
    std::uint8_t normal_count() const { return static_cast<std::uint8_t>(normals.empty() ? 2 : normals.size() / 3 + 2); }
};

// Hulls: every model from 14 to 71 is a ship with statistics.
inline constexpr std::uint32_t kFirstHull = 14, kLastHull = 71;
inline bool is_hull(std::uint32_t model) { return model >= kFirstHull && model <= kLastHull; }

inline constexpr std::uint32_t kBeamModel = 156;
inline constexpr std::uint32_t kHitFlashModel = 157;
inline constexpr std::uint32_t kDecoyModel = 164;
inline constexpr std::uint32_t kLiftBay = 233, kLiftShaft = 234, kLiftDoors = 236;

// Where a hull's guns sit, as its statistics give them (bytes 32..35 the front gun, 36..39
// the rear gun): two signed halves, up (high) and forward (low), in units of 8 mm. The
// guns sit under the bow and the stern, so that a beam runs from under the ship's eye and
// is seen as a line, not end on. None for a model that is no hull.
struct GunMounts {
    std::uint32_t front = 0, rear = 0;
};
std::optional<GunMounts> gun_mounts(std::uint32_t model);

// The model drawn in flight; none for a model this file does not make.
std::optional<DrawnModel> drawn_model(std::uint32_t model);

// The declared rows of the drawn models whose rows the build does not know, in model order.
std::span<const orv_convert::embedded::DeclaredRow> drawn_model_rows();

}  // namespace orv_test::exe
