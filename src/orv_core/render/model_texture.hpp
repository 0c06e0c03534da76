// Textured faces of models: the texture descriptor table (the colour list and texture
// word of each of 148 textures, record 0 standing for none), the check of the 12-bit
// colour to low-palette map that the texture set uses, the colour rules of textured and
// flat faces, the test that sends a face down the textured path, and the affine textured
// triangle and quad rasterisers. The rasterisers hand each pixel's texel value to the
// caller's writer, `writer(row, column, texel)`.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_lighting.hpp"
#include "orv_core/render/model_polygon.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace orv_core::model_texture {

struct Descriptor {
    std::vector<model_lighting::Rgb> colours;  // 1..7 nibble colours; none for record 0
    std::uint32_t word = 0;                    // the texture word: index at most 346, at most 0x7FFF
    bool operator==(const Descriptor&) const = default;
};

struct Descriptors {
    static constexpr std::size_t kRecords = 148;
    static constexpr std::size_t kRecordBytes = 30;
    static constexpr std::size_t kBytes = kRecords * kRecordBytes;

    std::vector<Descriptor> records;  // in record order, record 0 empty

    static Result<Descriptors> from_bytes(std::span<const std::uint8_t> bytes);
};

inline constexpr std::size_t kColourMapBytes = 4096;

// The 4,096-byte map from 12-bit colours to low-palette indices: every byte at most 128.
Result<void> validate_colour_map(std::span<const std::uint8_t> bytes);

// A colour word names a texture when it is 0x4000 or more with a non-zero descriptor
// index in its low 12 bits.
constexpr bool is_texture(std::uint16_t word) { return word >= 0x4000 && (word & 0xFFF) != 0; }

// The descriptor that a texture colour word names.
Result<const Descriptor*> lookup(std::uint16_t word, const Descriptors& descriptors);

// The colour of a face drawn flat: the word's own nibbles (none for a texture word), the
// base unless bit 13 is set, the tint when bit 12 is set, and a texture's first colour;
// every sum wraps at 8 bits.
Result<model_lighting::Rgb> flat_colour(std::uint16_t word, model_lighting::Rgb tint, model_lighting::Rgb base,
                                        const Descriptors& descriptors);

struct TexturedColours {
    std::vector<std::uint16_t> colours;  // 12-bit colours 0xRGB, one per descriptor colour
    std::uint32_t word = 0;              // the descriptor's texture word
    bool operator==(const TexturedColours&) const = default;
};

// The palette of a textured face: each descriptor colour plus the tint (bit 12) and the
// base (unless bit 13), each channel capped at 15.
Result<TexturedColours> textured_colours(std::uint16_t word, model_lighting::Rgb tint, model_lighting::Rgb base,
                                         const Descriptors& descriptors);

struct Corner {
    std::int32_t column = 0;
    std::int32_t row = 0;
};

// Whether a face is drawn textured: enabled, a texture word, every corner within 2,000
// pixels of the 320x158 view and a Manhattan perimeter above 5.
bool textured_path(bool enabled, std::uint16_t word, std::span<const Corner> corners);

// Packed texture coordinates: u in the low 16 bits, v in the high 16, in texels.
constexpr std::uint32_t pack_uv(std::int32_t u, std::int32_t v) { return model_polygon::pack(u, v); }

// The corner coordinates of a quad for a texture size (64, else 128) and an orientation
// 0..7 (bits 12 to 14 of its colour word).
std::array<std::uint32_t, 4> quad_uv(std::int32_t size, std::uint32_t orientation);

// A 16.16 step of `delta` over `rows` rows; no rows gives the largest step of delta's sign.
constexpr std::int32_t step(std::int32_t delta, std::int32_t rows) {
    if (rows == 0) return delta < 0 ? -0x7FFFFFFF : 0x7FFFFFFF;
    return fixed::div_trunc(fixed::shl32(delta, 16), rows);
}

// The row limit of textured spans on this thread: 158, or 200 while a full-screen
// `model_execute::ViewHeightGuard` lives (which sets and restores it).
inline thread_local std::int32_t CURRENT_HEIGHT = 158;
inline std::int32_t raster_height() { return CURRENT_HEIGHT; }

// A texture image: texel bytes row by row, its size (64; anything else addresses as 128)
// and whether texel 0 is transparent.
struct Texture {
    std::span<const std::uint8_t> texels;
    std::int32_t size = 64;
    bool transparent = false;

    std::int32_t row_step() const { return size == 64 ? 64 : 128; }
};

// One edge of the span drawer: column, u and v in 16.16 and their steps per row.
struct RasterEdge {
    std::int32_t x = 0, u = 0, v = 0;
    std::int32_t dx = 0, du = 0, dv = 0;

    // The edge from one corner towards another, starting exactly at the first.
    static RasterEdge between(std::uint32_t from, std::uint32_t from_uv, std::uint32_t to, std::uint32_t to_uv) {
        const std::int32_t rows = model_polygon::row(to) - model_polygon::row(from);
        const std::int32_t u0 = model_polygon::column(from_uv), v0 = model_polygon::row(from_uv);
        return {fixed::shl32(model_polygon::column(from), 16),
                fixed::shl32(u0, 16),
                fixed::shl32(v0, 16),
                step(model_polygon::column(to) - model_polygon::column(from), rows),
                step(model_polygon::column(to_uv) - u0, rows),
                step(model_polygon::row(to_uv) - v0, rows)};
    }
    void advance(std::int32_t rows) {
        x = fixed::wrapping_add(x, fixed::wrapping_mul(dx, rows));
        u = fixed::wrapping_add(u, fixed::wrapping_mul(du, rows));
        v = fixed::wrapping_add(v, fixed::wrapping_mul(dv, rows));
    }
};

// The span drawer between two edges, from the current row down.
template <class Writer>
class Raster {
public:
    Raster(const Texture& texture, Writer& writer, std::int32_t start_row)
        : row(start_row), texture_(texture), writer_(writer) {}

    RasterEdge a, b;
    std::int32_t row;
    std::uint32_t outside = 0;  // texel reads that fell outside the image

    // Draws `rows` rows (none when rows <= 0), skipping rows above 0 and stopping at the
    // current height; the edges always end advanced past all of them.
    void spans(std::int32_t rows) {
        if (rows <= 0) return;
        const std::int32_t height = raster_height();
        std::int32_t left = rows;
        if (row < height && row + rows > 0) {
            if (row < 0) {
                advance(-row);
                left += row;
                row = 0;
            }
            while (left > 0 && row < height) {
                draw_row();
                advance(1);
                ++row;
                --left;
            }
        }
        advance(left);
        row += left;
    }

private:
    void advance(std::int32_t rows) {
        a.advance(rows);
        b.advance(rows);
    }

    void draw_row() {
        const RasterEdge* l = &a;
        const RasterEdge* r = &b;
        if (fixed::sar32(b.x, 16) < fixed::sar32(a.x, 16)) std::swap(l, r);
        const std::int32_t left = fixed::sar32(l->x, 16), right = fixed::sar32(r->x, 16);
        if (left >= 320 || right <= 0 || left >= right) return;
        const std::int32_t du = fixed::div_trunc(fixed::wrapping_sub(r->u, l->u), right - left);
        const std::int32_t dv = fixed::div_trunc(fixed::wrapping_sub(r->v, l->v), right - left);
        std::int32_t u = l->u, v = l->v;
        const std::int32_t from = std::max(left, 0), to = std::min(right, 320);
        if (left < 0) {
            u = fixed::wrapping_add(u, fixed::wrapping_mul(du, -left));
            v = fixed::wrapping_add(v, fixed::wrapping_mul(dv, -left));
        }
        const std::int64_t texel_count = static_cast<std::int64_t>(texture_.texels.size());
        if constexpr (requires { writer_.row_words(row, from, to); }) {
            // A writer that hands out the row's words: the same texels stored without a
            // call per pixel.
            if (std::uint32_t* const words = writer_.row_words(row, from, to)) {
                const std::uint8_t* const texels = texture_.texels.data();
                const std::int64_t row_step = texture_.row_step();
                const bool transparent = texture_.transparent;
                const std::int32_t count = to - from;
                if (!transparent && inside_all(u, du, v, dv, count, row_step, texel_count)) {
                    // Every read of the row lies inside the image: the same stores without
                    // a check per pixel. Here u and v stay non-negative and never wrap, so
                    // their whole parts are plain shifts of unsigned words and the row
                    // step (64 or 128) a shift. The writer is copied so that its palette
                    // stays in registers: the stores into the frame cannot change a copy.
                    const Writer writer = writer_;
                    const unsigned row_shift = row_step == 64 ? 6 : 7;
                    auto uu = static_cast<std::uint32_t>(u), vv = static_cast<std::uint32_t>(v);
                    const auto su = static_cast<std::uint32_t>(du), sv = static_cast<std::uint32_t>(dv);
                    for (std::int32_t k = 0; k < count; ++k) {
                        words[k] = writer.word(texels[(uu >> 16) + ((vv >> 16) << row_shift)]);
                        uu += su;
                        vv += sv;
                    }
                    return;
                }
                for (std::int32_t k = 0; k < to - from; ++k) {
                    const std::int64_t index = std::int64_t{fixed::sar32(u, 16)} + std::int64_t{fixed::sar32(v, 16)} * row_step;
                    if (index < 0 || index >= texel_count) {
                        ++outside;
                    } else {
                        const std::uint8_t t = texels[index];
                        if (t != 0 || !transparent) words[k] = writer_.word(t);
                    }
                    u = fixed::wrapping_add(u, du);
                    v = fixed::wrapping_add(v, dv);
                }
                return;
            }
        }
        for (std::int32_t column = from; column < to; ++column) {
            const std::int64_t index =
                std::int64_t{fixed::sar32(u, 16)} + std::int64_t{fixed::sar32(v, 16)} * texture_.row_step();
            if (index < 0 || index >= texel_count) {
                ++outside;
            } else {
                const std::uint8_t t = texture_.texels[static_cast<std::size_t>(index)];
                if (t != 0 || !texture_.transparent) writer_(row, column, t);
            }
            u = fixed::wrapping_add(u, du);
            v = fixed::wrapping_add(v, dv);
        }
    }

    // Whether the reads of a row of `count` pixels from (u, v) by (du, dv) all lie inside the
    // image. u and v move in straight lines: when neither wraps round 32 bits on the way, the
    // smallest and largest whole parts are those at the ends, and so are the smallest and
    // largest indexes.
    static bool inside_all(std::int32_t u, std::int32_t du, std::int32_t v, std::int32_t dv, std::int32_t count,
                           std::int64_t row_step, std::int64_t texel_count) {
        if (count <= 0) return false;
        const std::int64_t u_last = std::int64_t{u} + std::int64_t{du} * (count - 1);
        const std::int64_t v_last = std::int64_t{v} + std::int64_t{dv} * (count - 1);
        if (u_last < 0 || u_last > INT32_MAX || v_last < 0 || v_last > INT32_MAX || u < 0 || v < 0) return false;
        const std::int64_t u_high = std::max<std::int64_t>(u, u_last) >> 16;
        const std::int64_t v_high = std::max<std::int64_t>(v, v_last) >> 16;
        return u_high + v_high * row_step < texel_count;
    }

    const Texture& texture_;
    Writer& writer_;
};

// Draws a textured triangle (packed corners and their packed texture coordinates);
// returns the number of texel reads outside the image.
template <class Writer>
std::uint32_t draw_triangle(std::array<std::uint32_t, 3> corners, std::array<std::uint32_t, 3> uv,
                            const Texture& texture, Writer&& writer) {
    using model_polygon::row;
    std::size_t top = 0;
    for (std::size_t i = 1; i < 3; ++i) {
        if (row(corners[i]) < row(corners[top])) top = i;
    }
    std::rotate(corners.begin(), corners.begin() + static_cast<std::ptrdiff_t>(top), corners.end());
    std::rotate(uv.begin(), uv.begin() + static_cast<std::ptrdiff_t>(top), uv.end());
    Raster<std::remove_reference_t<Writer>> raster(texture, writer, row(corners[0]));
    raster.a = RasterEdge::between(corners[0], uv[0], corners[1], uv[1]);
    raster.b = RasterEdge::between(corners[0], uv[0], corners[2], uv[2]);
    const std::int32_t r1 = row(corners[0]), r2 = row(corners[1]), r3 = row(corners[2]);
    if (r2 < r3) {
        raster.spans(r2 - r1);
        raster.a = RasterEdge::between(corners[1], uv[1], corners[2], uv[2]);
        raster.spans(r3 - r2);
    } else {
        raster.spans(r3 - r1);
        raster.b = RasterEdge::between(corners[2], uv[2], corners[1], uv[1]);
        raster.spans(r2 - r3);
    }
    return raster.outside;
}

// Draws a textured quad as the flat quad's chain walk (1 -> 2 -> 3 and 1 -> 4 -> 3) with
// u and v carried along; returns the number of texel reads outside the image.
template <class Writer>
std::uint32_t draw_quad(std::array<std::uint32_t, 4> corners, std::array<std::uint32_t, 4> uv, const Texture& texture,
                        Writer&& writer) {
    using model_polygon::row;
    std::size_t top = 0;
    for (std::size_t i = 1; i < 4; ++i) {
        if (row(corners[i]) < row(corners[top])) top = i;
    }
    std::rotate(corners.begin(), corners.begin() + static_cast<std::ptrdiff_t>(top), corners.end());
    std::rotate(uv.begin(), uv.begin() + static_cast<std::ptrdiff_t>(top), uv.end());
    Raster<std::remove_reference_t<Writer>> raster(texture, writer, row(corners[0]));
    // The two chains as corner indexes; `next` is the corner each edge runs towards.
    const std::size_t chain_a[3] = {0, 1, 2}, chain_b[3] = {0, 3, 2};
    std::size_t next_a = 1, next_b = 1;
    raster.a = RasterEdge::between(corners[0], uv[0], corners[1], uv[1]);
    raster.b = RasterEdge::between(corners[0], uv[0], corners[3], uv[3]);
    for (;;) {
        while (next_a < 3 && row(corners[chain_a[next_a]]) <= raster.row) {
            if (++next_a < 3)
                raster.a = RasterEdge::between(corners[chain_a[next_a - 1]], uv[chain_a[next_a - 1]],
                                               corners[chain_a[next_a]], uv[chain_a[next_a]]);
        }
        while (next_b < 3 && row(corners[chain_b[next_b]]) <= raster.row) {
            if (++next_b < 3)
                raster.b = RasterEdge::between(corners[chain_b[next_b - 1]], uv[chain_b[next_b - 1]],
                                               corners[chain_b[next_b]], uv[chain_b[next_b]]);
        }
        if (next_a == 3 || next_b == 3) break;
        const std::int32_t stop = std::min(row(corners[chain_a[next_a]]), row(corners[chain_b[next_b]]));
        raster.spans(stop - raster.row);
    }
    return raster.outside;
}

}  // namespace orv_core::model_texture
