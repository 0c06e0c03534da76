// Lighting tables of the models: shade tables of eight nibble RGB colours, the six star
// shade tables (one per star colour class) and the default lighting (a light direction
// of length about 32,768 with its shade table).
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/render/model_math.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace orv_core::model_lighting {

// A colour triple: red, green and blue bytes (nibbles 0..15 in the tables).
struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The componentwise sum, each component wrapping at 256 as the DOS engine's byte adds do.
constexpr Rgb wrapping_add(Rgb a, Rgb b) {
    return {static_cast<std::uint8_t>(a.red + b.red), static_cast<std::uint8_t>(a.green + b.green),
            static_cast<std::uint8_t>(a.blue + b.blue)};
}

// Entry 0 is taken for the most negative lighting dot products, entry 7 for those just
// below zero.
using ShadeTable = std::array<Rgb, 8>;

inline constexpr std::size_t kShadeBytes = 24;
inline constexpr std::size_t kStarShadeTables = 6;

struct DefaultLighting {
    model_math::Vec3 light{};
    ShadeTable shades{};
};

Result<ShadeTable> shades(std::span<const std::uint8_t> bytes);
Result<std::array<ShadeTable, kStarShadeTables>> star_shades(std::span<const std::uint8_t> bytes);
Result<DefaultLighting> default_lighting(std::span<const std::uint8_t> bytes);

}  // namespace orv_core::model_lighting
