// The numbers the world pass hands the models of the flight view: the model time word,
// the thrust word of the player's ship, the DOS engine's distant-object test of a model
// and the place of a lift object in the camera's space.
#pragma once

#include "orv_core/render/model_animation.hpp"
#include "orv_core/ships/ship_stats.hpp"
#include "orvane/camera/camera.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/screen/world_records.hpp"

#include <cstdint>
#include <optional>

namespace orvane::screen {

// Entry (i, j) = Ai . Mj: an object's axes times the transposed camera axes, the rotation
// a model is rendered with.
Axes object_rotation(const Axes& axes, const camera::Camera& camera);
// A direction turned into the camera: (M0 . v, M1 . v, M2 . v).
Vec3 camera_turn(const camera::Camera& camera, const Vec3& v);
// A 1.31 matrix of the DOS engine as floats; the identity for none.
Axes float_axes(const std::optional<orv_core::model_math::Rows>& rows);

// Model time word of a tick count: ((ticks x 994) mod 2^32) >> 10, kept to 16 bits.
std::uint16_t time_word(std::uint64_t ticks);

// Global 15 of the player's ship model. With statistics: the throttle held to -1..1 times
// the forward word, or in reverse times minus the reverse word, held to the signed 16-bit
// range and truncated. Without: max(thrust, 0) x 4,095 held to 0..65,535. The low 16 bits.
std::uint16_t thrust_word(double thrust, const std::optional<orv_core::ships::ShipStats>& stats);

// The object and the camera in the DOS engine's own fixed point, as its distant-object
// set-up takes them: the eye and the position x 9,700 as signed 64-bit integers
// (truncating, saturating, NaN 0), the camera's axes x 2^31 clamp-truncated without
// rounding (1.0 gives 0x7FFFFFFF); the object upright (0x7FFFFFFF on the diagonal), every
// other field 0.
struct FixedView {
    orv_core::model_animation::SetupObject object;
    orv_core::model_animation::SetupCamera camera;
};
FixedView fixed_view(const camera::Camera& camera, const Vec3& position);

// The DOS engine's set-up of an object at `position` (world units) seen from the camera,
// in the fixed point of `fixed_view`.
orv_core::model_animation::ObjectSetup f1680_body(const camera::Camera& camera, const Vec3& position,
                                                  const model_viewer::ObjectDescriptor& descriptor);

// A dust or cloud effect (model 109) brought into the 32-bit view space: its camera-space
// position P (model units), the scale `s` of model 109 and the effect's scale key. With m
// the largest |Pi|, e = max(floor(log2 m) - 28, 0) (0 for m < 1) and d = key - s - e: P
// divided by 2^(max(d, 0) + e), the scale key max(s + min(d, 0), 0) and the view value
// max(-d, 0).
struct DustPlacement {
    Vec3 position{};
    std::uint32_t scale_key = 0;
    std::int32_t value = 0;
    bool operator==(const DustPlacement&) const = default;
};
DustPlacement dust_placement(const Vec3& position, std::int64_t s, std::uint32_t scale_key);

// A lift object's place in camera space, model units: (0, -8 hi, height - 8 lo) with hi and
// lo the signed halves of the ship's placement word.
Vec3 lift_position(const orv_core::lift::Object& object, std::uint32_t ship_word);

}  // namespace orvane::screen
