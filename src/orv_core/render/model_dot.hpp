// Dots of distant objects and points: the dot size tables (core and halo diameters of
// dots of projected size 1..9) and the object dot tables (the DOS game's 21 dot sprites,
// the size map of sub-pixel objects and one 8-byte dot record per model).
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace orv_core::model_dot {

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
