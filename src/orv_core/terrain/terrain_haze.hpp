// The atmosphere of a planet as the DOS engine drew it, and the distance haze that the
// terrain emission applies to its surface. The camera's place in the planet's own frame
// comes from a 3x3 linear system solved in the DOS engine's floating-point style (x87.hpp:
// single-precision values, extended operations); the rest is integer arithmetic: the limb,
// where sight lines graze the planet, is sampled at 32 angles, and each pair of
// neighbouring samples becomes a gradient quadrilateral outward and a flat one just
// inside, all in one bracket of the planet's draw queue that sorts behind the rest of it.
// Inside the atmosphere on the sunlit side it also works out the sky colour.
#pragma once

#include "orv_core/render/model_lighting.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/terrain/terrain.hpp"
#include "orv_core/terrain/terrain_emit.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace orv_core::terrain_haze {

using model_lighting::Rgb;
using model_lighting::ShadeTable;

// Built by the model front for each planet.
struct HazeParameters {
    ShadeTable shades{};
    model_math::Vec3 centre{};                // camera space
    std::array<model_math::Vec3, 3> axes{};   // camera space, each as long as the radius
    std::int32_t atmosphere = 0;              // height in 1/32,768 radius, in the upper 16 bits
    std::int32_t step_base = 0;               // the haze step inside the atmosphere
    model_math::Vec3 light{};                 // 32,768 = one
    Rgb atmosphere_colour{};
};

// Owned by the caller, who presets the colour with the sky currently shown.
struct Sky {
    std::uint32_t sky_set = 0;  // 0xFFFFFFFF once the haze has written the colour
    Rgb sky_colour{};
    friend bool operator==(const Sky&, const Sky&) = default;
};

// The values the surface parameters take, in order.
struct HazeResult {
    std::int32_t atmosphere = 0;  // 0 when no haze applies
    std::int32_t origin = 0;
    std::int32_t colour = 0;      // the atmosphere colour, red | green << 8 | blue << 16
    std::int32_t step = 0;
    friend bool operator==(const HazeResult&, const HazeResult&) = default;
};

// The screen points of one ring sample: just inside the limb, on it, at the top of the
// atmosphere; kBehind when too near to project.
struct Triple {
    std::uint32_t inner = 0, limb = 0, outer = 0;
};
inline constexpr std::uint32_t kBehind = 0x80028002;

using Ramp = std::array<Rgb, 7>;

// Codes: 2 for a divisor of 0, 3 for a full queue, terrain::kCodeOutsideData for tables
// without their reject flags.
terrain::Coded<HazeResult> haze(const HazeParameters& parameters, std::span<const std::uint8_t> tables,
                                const model_math::SineTable& sine, Sky& sky, terrain_emit::Queue& queue);

// The two quadrilaterals between two ring samples: kGoOn or a code.
std::uint8_t segment(std::span<const std::uint8_t> tables, terrain_emit::Queue& queue, const model_math::Vec3& light,
                     const ShadeTable& shades, const Triple& previous, const Triple& current, const Ramp& ramp,
                     const model_math::Vec3& normal);

// The shade table's colour for a direction; black where the light does not reach.
Rgb shade(const model_math::Vec3& light, const ShadeTable& shades, const model_math::Vec3& v);

}  // namespace orv_core::terrain_haze
