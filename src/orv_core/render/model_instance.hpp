// The live vertex set of one model instance and the projection onto the 320-column view.
// Vertices are evaluated once through the object cache; their view position (plus the
// instance origin) and screen point are refreshed once per generation the caller chooses.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/render/model.hpp"
#include "orv_core/render/model_image.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/render/star_points.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orv_core::model_instance {

// The screen word of a vertex without a projection (x = y = -32766).
inline constexpr std::uint32_t kNoProjection = 0x80028002;
inline constexpr std::int32_t kCentreColumn = 160;
inline constexpr std::int32_t kCentreRow = 79;
inline constexpr std::int32_t kNearestDepth = 64;

struct Vertex {
    model_math::Vec3 position{};
    model_math::Vec3 view{};
    std::uint32_t screen = 0;
    std::uint32_t stamp = 0;
    bool operator==(const Vertex&) const = default;
};

// The parent block of a child model: five optional parent vertices, the parent's origin
// and its generation word.
using ParentVertices = model::Parent;

class Vertices {
public:
    model::ObjectCache cache;
    // Set to 1, 0 and 0 when the set is made; carried unchanged for the model front.
    std::array<std::uint64_t, 3> words{1, 0, 0};
    // The star point tables and the star list of a model that draws stars as light
    // points: one type byte per star and the 32-bit word the list carries beside them.
    std::optional<star_points::StarTables> star_tables;
    std::vector<std::uint8_t> star_types;
    std::uint32_t star_word = 0;
    bool operator==(const Vertices&) const = default;

    static Result<Vertices> create(std::span<const std::uint8_t> records, std::uint32_t vertex_count);
    static Result<Vertices> child(std::span<const std::uint8_t> records, std::uint32_t vertex_count,
                                  const ParentVertices& parent);

    // Every operation works on a copy of the cache and keeps it only on success.
    Result<model_math::Vec3> object(std::uint8_t byte, const model_image::InstanceImage& image);
    Result<Vertex> resolve(std::uint8_t byte, const model_image::InstanceImage& image, const model_math::Vec3& origin,
                           std::uint32_t generation, bool project);
};

// The screen point (x low, y high, both signed 16-bit) of a view position, or none when
// it lies nearer than depth 64.
std::optional<std::uint32_t> project(const model_math::Vec3& view);

}  // namespace orv_core::model_instance
