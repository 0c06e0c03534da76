// Dots of distant objects and points: the dot size tables (core and halo diameters of
// dots of projected size 1..9) and the object dot tables (the DOS game's 21 dot sprites,
// the size map of sub-pixel objects and one 8-byte dot record per model), and the span
// lists of dots and circle outlines inside the 320x158 3D view. The callers own the span
// lists and paint them in list order.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace orv_core::model_dot {

// One horizontal run of pixels; every span built here has a width of at least 1.
struct Span {
    std::int32_t x = 0;
    std::int32_t row = 0;
    std::int32_t width = 0;

    bool operator==(const Span&) const = default;
};

// The outline of a circle of diameter d centred on (x, y), clipped to the 3D view: the top
// row of the circle and the last row drawn are full runs, the rows between are one pixel
// at each end. A circle cut off by the view's bottom is closed by a full run on row 157;
// one cut off at the top stays open, as the DOS engine draws it.
std::vector<Span> circle(std::int32_t x, std::int32_t y, std::int32_t diameter);

struct DotTables {
    static constexpr std::size_t kBytes = 18;

    std::array<std::uint8_t, 9> core{};  // core diameter of a dot of projected size 1..9
    std::array<std::uint8_t, 9> halo{};  // halo diameter of a dot of projected size 1..9

    static Result<DotTables> from_bytes(std::span<const std::uint8_t> bytes);
};

// A row list: byte 0 the half-width of the centre row, byte i (1..8) that of the two rows
// at distance i; 0 leaves a distance out and the first negative byte ends the list.
using RowList = std::array<std::int8_t, 9>;

struct SpriteRecord {
    RowList halo{};
    RowList core{};
};

struct ObjectDotTables {
    static constexpr std::size_t kSprites = 21;  // sprite sizes -7..13
    static constexpr std::size_t kSizeMap = 33;
    static constexpr std::size_t kModelRecordBytes = 8;
    static constexpr std::size_t kFixedBytes = kSprites * 18 + kSizeMap;  // 411

    std::array<SpriteRecord, kSprites> sprites{};
    std::array<std::int8_t, kSizeMap> size_map{};  // sprite size by size in 1/32 pixel
    std::vector<std::array<std::uint8_t, kModelRecordBytes>> models;  // kept unread

    static Result<ObjectDotTables> from_bytes(std::span<const std::uint8_t> bytes);
};

}  // namespace orv_core::model_dot
