// The star point tables: for each of the 14 star styles that the light points of a model
// draw, a dot colour word, a dot size (times 128), a visibility distance and a line colour
// word.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace orv_core::star_points {

struct StarTables {
    static constexpr std::size_t kStyles = 14;
    static constexpr std::size_t kBytes = 4 * 4 * kStyles;

    std::array<std::uint32_t, kStyles> dot_colours{};
    std::array<std::uint32_t, kStyles> dot_sizes{};
    std::array<std::uint32_t, kStyles> visibility{};
    std::array<std::uint32_t, kStyles> line_colours{};

    static Result<StarTables> from_bytes(std::span<const std::uint8_t> bytes);
    bool operator==(const StarTables&) const = default;
};

}  // namespace orv_core::star_points
