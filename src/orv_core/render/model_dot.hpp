// Dots of distant objects and points: the dot size tables (core and halo diameters of
// dots of projected size 1..9) and the object dot tables (the DOS game's 21 dot sprites,
// the size map of sub-pixel objects and one 8-byte dot record per model), and the span
// lists of dots and circle outlines inside the 320x158 3D view. The callers own the span
// lists and paint them in list order.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/render/model_lighting.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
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

// A span with the colour it is painted in.
struct ColouredSpan {
    Span span;
    model_lighting::Rgb colour;
    bool operator==(const ColouredSpan&) const = default;
};

// A dot centred on (x, y): one plain disc, or a halo disc with a core disc drawn over it.
struct Dot {
    struct Plain {
        model_lighting::Rgb colour;
        std::int32_t diameter = 0;
        bool operator==(const Plain&) const = default;
    };
    struct Halo {
        model_lighting::Rgb halo;
        model_lighting::Rgb core;
        std::int32_t halo_diameter = 0;
        std::int32_t core_diameter = 0;
        bool operator==(const Halo&) const = default;
    };

    std::int16_t x = 0;
    std::int16_t y = 0;
    std::variant<Plain, Halo> kind;
    bool operator==(const Dot&) const = default;

    // The spans in painting order, each disc only when it passes the open view test.
    std::vector<ColouredSpan> spans() const;
};

// One of the DOS game's dot sprites (sizes -7..13 are drawn), anchored one column left
// of and one row above the object's projected centre.
struct Sprite {
    std::int32_t size = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    model_lighting::Rgb halo;
    model_lighting::Rgb dot;
    bool operator==(const Sprite&) const = default;
};

struct ObjectDot {
    std::variant<Dot, Sprite> value;
    bool operator==(const ObjectDot&) const = default;

    // The spans in painting order: a sprite's halo rows, then its core rows.
    std::vector<ColouredSpan> spans(const ObjectDotTables& tables) const;
};

// The spans of a dot of diameter d at (x, y): the DOS game's own shapes up to 5 (drawn
// only clear of the view's 2-pixel border), the disc row table above, nothing for a
// negative diameter or one of 948 or more.
std::vector<Span> particle(std::int32_t x, std::int32_t y, std::int32_t diameter);

// The spans of `particle` when the dot passes the open view test (x and y taken as
// signed 16-bit), else none.
std::vector<Span> particle_clipped(std::int32_t x, std::int32_t y, std::int32_t diameter);

// The spans of a sprite row list at x, y: its centre column is x + 1, its centre row y;
// rows come centre first, then below before above for each distance.
std::vector<Span> sprite(std::int32_t x, std::int32_t y, std::span<const std::int8_t> rows);

// The dot of a point command: its colour word (bit 13 must be set: an unlit point), size
// word, scale exponent and tint; the packed screen position, camera-space x and y, depth,
// the dot tables and the halo tint. None when nothing is drawn.
Result<std::optional<Dot>> point_dot(std::uint16_t word, std::uint32_t size, std::int32_t scale,
                                     model_lighting::Rgb tint, std::uint32_t screen, std::int32_t x, std::int32_t y,
                                     std::int32_t depth, const DotTables& tables, model_lighting::Rgb halo_tint);

// The dot of an unlit point of a diameter: projected as a small sphere when near, else at
// its screen position with the diameter divided by its depth.
Result<std::optional<Dot>> unlit_dot(std::int32_t x, std::int32_t y, std::uint32_t screen, std::int32_t depth,
                                     std::int32_t diameter, model_lighting::Rgb colour, const DotTables& tables,
                                     model_lighting::Rgb halo_tint);

// The dot of a distant object whose caller projected it (screen) and computed its size
// (the F1666 divide of radius by depth).
Result<std::optional<ObjectDot>> object_dot(std::uint32_t screen, std::int32_t size, std::int32_t radius,
                                            std::int32_t depth, model_lighting::Rgb colour, bool unlit,
                                            model_lighting::Rgb tint, const ObjectDotTables& tables,
                                            model_lighting::Rgb halo_tint);

}  // namespace orv_core::model_dot
