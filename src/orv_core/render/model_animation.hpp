// Model animation and object set-up: matrix products and the two-angle matrices of
// spinning bodies, the 64-bit vector shift, and the classification of an object against
// the camera (too far, out of view, a dot, or a full instance with its instance record).
#pragma once

#include "orv_core/render/model_image.hpp"
#include "orv_core/render/model_lighting.hpp"
#include "orv_core/render/model_math.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

namespace orv_core::model_animation {

// Row i of a dotted with row j of b (a times b transposed).
model_math::Rows rows_product(const model_math::Rows& a, const model_math::Rows& b);

// The rows of angles a and b: (cb ca, sa, -(ca sb)), (-(cb sa), ca, sb sa), (sb, 0, cb).
model_math::Rows build_yzt(const model_math::SineTable& sine, std::uint32_t a, std::uint32_t b);

// The spin of a body.
struct OrbitalRotation {
    std::int16_t angle = 0;     // the fixed angle
    std::int8_t speed = 0;      // speed exponent; 0: the body does not spin
    std::uint8_t axis_flag = 0; // non-zero: the spin is the first angle of the matrix

    std::optional<model_math::Rows> matrix(const model_math::SineTable& sine, std::uint32_t time) const;
};

struct Vec64 {
    std::int64_t x = 0, y = 0, z = 0;
    bool operator==(const Vec64&) const = default;
};

// Each component shifted right arithmetically by count.
Vec64 shift_vector(const Vec64& v, std::uint32_t count);

inline constexpr std::size_t kGlobals = 64;
using Globals = std::array<std::uint16_t, kGlobals>;

struct SetupObject {
    Globals globals{};
    Vec64 position{};
    model_math::Rows rows{};
    std::int32_t size_exponent = 0;
};

struct SetupCamera {
    Vec64 position{};
    model_math::Rows rows{};
};

// A model's set-up numbers.
struct ModelRange {
    std::int32_t base_scale = 0;
    std::int32_t base_shift = 0;
    std::int32_t radius = 0;
    std::int32_t far_class = 0;
    std::int32_t dot_class = 0;
};

// The instance image with what travels with it into a model run.
struct InstanceRecord {
    model_image::InstanceImage image{};
    model_math::Vec3 light{};
    std::int32_t eye_shift = 0;
    model_math::Vec3 eye{};  // the eye in model coordinates, scaled down by 2^eye_shift
    model_image::ModelView view{};
    bool operator==(const InstanceRecord&) const = default;
};

// Every classification carries the distance class, stored as a signed byte.
struct TooFar {
    std::int8_t distance_class = 0;
    std::uint8_t size = 0;
};
struct OutOfView {
    std::int8_t distance_class = 0;
    std::optional<std::uint32_t> screen;
};
struct Dot {
    std::int8_t distance_class = 0;
    std::optional<std::uint32_t> screen;
    std::int32_t depth = 0;
    std::int32_t radius = 0;
};
struct Instance {
    std::int8_t distance_class = 0;
    std::optional<std::uint32_t> screen;
    InstanceRecord record{};
};
using ObjectSetup = std::variant<TooFar, OutOfView, Dot, Instance>;

ObjectSetup setup_object(const SetupObject& object, const SetupCamera& camera, const ModelRange& range,
                         const model_math::Vec3& light, const model_lighting::ShadeTable& shades);

InstanceRecord instance(const model_math::Rows& frame, const model_math::Vec3& origin, std::int32_t scale,
                        std::int32_t depth_shift, const Globals& globals, const model_math::Vec3& light,
                        const model_lighting::ShadeTable& shades);

struct Locals {
    std::array<std::uint32_t, model_image::InstanceImage::kLocals> slots{};
    std::uint32_t mask = 0;
};

// The local slots of a top-level run: the shade table's 24 bytes as six little-endian
// words in slots 12 to 17, locals 1 to 11 marked uninitialised.
Locals top_level_locals(const model_lighting::ShadeTable& shades);

}  // namespace orv_core::model_animation
