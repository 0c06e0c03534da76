// Thruster flames and screen-line clipping. A thruster command draws an engine flame
// from a base vertex toward a tip: a clipped line when thin, else a band along the flame
// and, seen end-on, a halo square, in a six-step colour ramp. Also the DOS engine's line
// clipping shared with model lines and curves (routines F1562/F1563), its perspective
// divide (F1666) and the colour of model lines. Where those routines would fault on a
// division overflow, an error text names them instead.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/render/model_commands.hpp"
#include "orv_core/render/model_instance.hpp"
#include "orv_core/render/model_lighting.hpp"
#include "orv_core/render/model_texture.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orv_core::model_thruster {

// A clipped screen line: its two ends (column, row) when visible.
struct ClippedLine {
    bool visible = false;
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const ClippedLine&) const = default;
};

inline constexpr std::uint8_t kLineEntry = 0;   // filed under queue event 9
inline constexpr std::uint8_t kShapeEntry = 1;  // filed under queue event 8
inline constexpr std::uint16_t kHaloSquare = 291;
inline constexpr std::uint16_t kFlameQuad = 101;

// One flame entry. A line carries its colour in colours[0] and its clipped line; a shape
// carries its code, four corners (column, row) and the ramp, darkest first.
struct FlameEntry {
    std::uint8_t kind = kLineEntry;
    std::array<model_lighting::Rgb, 6> colours{};
    std::uint16_t code = 0;
    std::array<std::array<std::int16_t, 2>, 4> points{};
    ClippedLine line;
    std::uint64_t offset = 0;
    model_math::Vec3 base{};
    model_math::Vec3 tip{};
    std::uint32_t key = 0;
    std::uint16_t word = 0;
    bool operator==(const FlameEntry&) const = default;
};

// What the interpreter gives: the view's size and depth shifts and the run's tint.
struct Context {
    std::int32_t size_shift = 0;
    std::int32_t depth_shift = 0;
    model_lighting::Rgb tint{};
};

struct Flames {
    std::vector<FlameEntry> entries;
    bool beyond_512 = false;  // both ends beyond depth 512
    std::int32_t width = 0;   // the projected width, when beyond_512
};

// The flame entries of one thruster record (none, one or two).
Result<Flames> entries(const model_commands::Thruster& command, const model_instance::Vertex& base,
                       const std::optional<model_instance::Vertex>& tip, const Context& context);

// Clips the screen line between two resolved vertices to the 320x158 view. A visible
// line's columns come back one less (0 staying 0), as the DOS engine reports them.
Result<ClippedLine> line(const model_instance::Vertex& a, const model_instance::Vertex& b);

// Moves the outside end of a line (its packed screen point) to the view's edge, from the
// near plane first when it lies behind it. True: the line is rejected.
Result<bool> clip_end(std::uint32_t& point, const model_instance::Vertex& outside,
                      const model_instance::Vertex& inside);

// Moves a packed screen point toward another until it lies inside the view's columns and
// rows (the edge steps of clip_end, without the near plane and without rejection).
Result<void> clip_toward(std::uint32_t& point, std::uint32_t other);

// a * 256 / b as routine F1666 computes it (b = 0 gives a; a large b is halved with a).
Result<std::int32_t> special_divide(std::int32_t a, std::int32_t b);

// The colour of a model line: the base, plus a texture's first colour for a word that
// names one.
Result<model_lighting::Rgb> line_colour(std::uint16_t word, model_lighting::Rgb base,
                                        const model_texture::Descriptors& descriptors);

}  // namespace orv_core::model_thruster
