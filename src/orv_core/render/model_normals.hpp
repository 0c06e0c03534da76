// Model normals: the payload of 6-byte records that each define a pair of normals anchored
// at a literal vertex (normals 0 and 1 are implicit), its validation, and the lit normal
// table (facing and shade of every normal) that faces, polygons and visibility branches
// read.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/render/model_lighting.hpp"
#include "orv_core/render/model_math.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace orv_core::model_normals {

// A lit normal: facing (0 facing the eye, 1 facing away), then the lit shade.
struct Normal {
    std::uint8_t facing = 0;
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Normal&) const = default;
};

struct NormalLight {
    model_lighting::ShadeTable shades{};
    std::uint32_t normal_scale = 0;  // 0..31
    std::uint32_t vertex_scale = 0;  // 0..31
    model_math::Vec3 eye{};          // the eye position in model coordinates
    model_math::Vec3 light{};        // the light direction in model coordinates
};

inline constexpr std::size_t kRecordBytes = 6;

// Checks the counts, the payload length and that every anchor is a local vertex.
Result<void> validate_records(std::span<const std::uint8_t> normals, std::uint32_t normal_count,
                              std::uint32_t vertex_count);

// As validate_records, after the vertex records; every anchor must be a literal vertex.
Result<void> validate(std::span<const std::uint8_t> normals, std::uint32_t normal_count,
                      std::span<const std::uint8_t> vertices, std::uint32_t vertex_count);

// The lit normal table of all normal_count normals.
Result<std::vector<Normal>> evaluate(std::span<const std::uint8_t> normals, std::uint32_t normal_count,
                                     std::span<const std::uint8_t> vertices, std::uint32_t vertex_count,
                                     const NormalLight& light);

}  // namespace orv_core::model_normals
