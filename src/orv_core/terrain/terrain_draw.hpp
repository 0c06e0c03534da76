// What the terrain's drawing traversal hands out: one leaf triangle with its normal and
// depth key (`Emission`), and the normal itself. The traversal is `terrain::Terrain::draw`
// (terrain.hpp); the emission that turns leaves into queue records is terrain_emit.
#pragma once

#include "orv_core/render/model_math.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace orv_core::terrain_draw {

struct Emission {
    std::array<std::uint32_t, 3> vertices{};  // the leaf's corners, in the traversal's order
    model_math::Vec3 normal{};                // length about 32,768
    std::uint32_t key = 0;                    // depth key
    std::int32_t level = 0;                   // subdivision level of the leaf
    friend bool operator==(const Emission&, const Emission&) = default;
};

// The unit normal (32,768 = one) of the triangle p0, p1, p2: (p1 - p0) x (p2 - p0), each
// edge vector first scaled down to 7 bits. None stands for the traversal's error code 2
// (a root divisor of 0 or a quotient of 2^31 or more).
std::optional<model_math::Vec3> normal(const model_math::Vec3& p0, const model_math::Vec3& p1,
                                       const model_math::Vec3& p2);

}  // namespace orv_core::terrain_draw
