// The steps that every terrain walk repeats for each edge it splits: the midpoint rule with
// its projection, coarse screen position, classification and layer arithmetic, the hash
// noise, and the edge arena's take and free. They are inline, and terrain.hpp includes them
// at its end: the drawing walk runs them tens of thousands of times a frame, and a call
// into another translation unit for each (with its answers passed through memory) cost
// about a third of the walk.
#pragma once

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/terrain/terrain.hpp"

#include <algorithm>
#include <iterator>

namespace orv_core::terrain {

namespace mesh_detail {

// Table offsets of the midpoint rule.
inline constexpr std::int64_t kBulge = 79;           // + 4 level: 1.31 push of a spherical midpoint
// The result of mul_1_31 with this factor becomes the direction of the new vertex, which scales
// the sum of the two end directions back for the given level.
inline constexpr std::int64_t kRenormalise = 207;    // + 4 level: 1.31 factor of its direction
inline constexpr std::int64_t kCoarseOffsets = 5995; // + 32 kind + case: signed 16-bit dx, dy

// Counters are raised before they are compared, so a count of 1499 still passes and 1500 ends the
// walk with kCodeVertices. Each split takes one midpoint and two edges, and 2 x 1499 + 1 gives the
// edge budget below.
inline constexpr std::uint32_t kMidpointBudget = 1499;
inline constexpr std::uint32_t kEdgeBudget = 2999;
// Points with a smaller z, negative ones included, are never divided by their depth.
inline constexpr std::int32_t kNear = 64;
// Up to this depth project scales the coordinate up by 256, and beyond it scales the depth down
// instead. At 65536 itself both ways divide by 256 in effect.
inline constexpr std::int32_t kShortDepth = 65536;
inline constexpr std::uint16_t kBehind = 0x8002;  // the screen word of a point that was not projected

// The nineteen midpoint kinds: sphere, coast, relief, sea, layered, height.
inline constexpr MidpointKind kKinds[19] = {
    {true, false, false, false, false, HeightRule::None},    // 0
    {false, false, false, false, false, HeightRule::Noise},  // 1
    {false, true, false, false, false, HeightRule::Noise},   // 2
    {false, false, true, false, false, HeightRule::Noise},   // 3
    {false, true, true, true, false, HeightRule::Noise},     // 4
    {true, false, false, false, false, HeightRule::Noise},   // 5
    {true, true, false, false, false, HeightRule::Noise},    // 6
    {true, false, true, false, false, HeightRule::Noise},    // 7
    {true, true, true, true, false, HeightRule::Noise},      // 8
    {false, false, false, false, true, HeightRule::Noise},   // 9
    {false, true, false, false, true, HeightRule::Noise},    // 10
    {false, false, true, false, true, HeightRule::Noise},    // 11
    {false, true, true, true, true, HeightRule::Noise},      // 12
    {true, false, false, false, true, HeightRule::Noise},    // 13
    {true, true, false, false, true, HeightRule::Noise},     // 14
    {true, false, true, false, true, HeightRule::Noise},     // 15
    {true, true, true, true, true, HeightRule::Noise},       // 16
    {false, false, false, false, false, HeightRule::Average},  // 17
    {true, false, false, false, false, HeightRule::Average},   // 18
};

// The sum wraps at 32 bits before it is halved, and the arithmetic shift rounds down, so mean(-3,
// 0) is -2 and not -1.
inline std::int32_t mean(std::int32_t a, std::int32_t b) { return fixed::sar32(fixed::wrapping_add(a, b), 1); }

}  // namespace mesh_detail

inline std::optional<MidpointKind> midpoint_kind(std::int32_t kind) {
    if (kind < 0 || kind > 18) return std::nullopt;
    return mesh_detail::kKinds[kind];
}

// Each doubling of the depth lowers the result by one, down to a floor of 1. Depths below 1024,
// negative ones included, count as 1024, so the logarithm is at least 10. With level_offset 20, z
// = 5000 has its highest bit at 12 and gives 8, while z = 500 gives 10.
inline std::int32_t wanted_detail(std::int32_t level_offset, std::int32_t z) {
    const auto log = static_cast<std::int32_t>(fixed::highest_bit(static_cast<std::uint32_t>(std::max(z, 1024))));
    return std::max(fixed::wrapping_sub(level_offset, log), 1);
}

// Both the exclusive or and the absolute difference ignore the order of a and b, so an edge gets
// the same noise whichever end is named first. Equal heights hash to 0 and give no noise at any
// level.
inline std::int32_t noise(std::int32_t a, std::int32_t b, std::int32_t level) {
    using namespace orv_core::fixed;
    const auto h = static_cast<std::uint32_t>(a ^ b);
    std::uint32_t v = rotl32(h, 5) + h;
    v = rotl32(v, 16) + h;
    const auto sv = static_cast<std::int32_t>(v);
    // The first two levels use the hash by itself, so their noise does not depend on how far the
    // ends differ. For a = 0 and b = 1 the hash is 2162689 and the result 135168.
    if (level < 2) return sar32(sv, 4);
    const std::int32_t d = wrapping_abs(wrapping_sub(a, b));
    // The hash acts as a signed fraction of 2^31 on the height difference, and the last shift
    // halves it, so the noise stays within about half of |a - b|. The product needs 64 bits before
    // the shift.
    return sar32(low32(mul_wide(sv, d) >> 31), 1);
}

// Pages count from 1, so page 1 starts at offset 0 and page 0 or below has no data. The offset is
// formed in 64 bits so that a large page number cannot wrap back into the maps.
inline std::optional<std::uint8_t> Terrain::map_byte(std::int32_t page, std::uint32_t cell) const {
    if (page < 1) return std::nullopt;
    const std::uint64_t at = std::uint64_t(page - 1) * kMapPageSize + cell;
    if (at >= maps.size()) return std::nullopt;
    return maps[static_cast<std::size_t>(at)];
}

// Hands out the record freed last and resets it to an unsplit edge that begins at `start`. Over
// the budget it returns kNone and leaves the free list alone, which midpoint turns into
// kCodeEdges.
inline std::int64_t Terrain::take_edge(std::int64_t start) {
    if (++edges_used > mesh_detail::kEdgeBudget) return kNone;
    assert(!free_edges.empty() && "edge arena counted");
    const std::int64_t e = free_edges.back();
    free_edges.pop_back();
    // Low-water mark of the free list: the fewest records that were left after a take.
    edge_stack_low = std::min(edge_stack_low, free_edges.size());
    edges[static_cast<std::size_t>(e)] = Edge{start, kNone, kNone, kNone};
    return e;
}

inline void Terrain::free_edge(std::int64_t edge) {
    // Depth first: an edge's first half with everything below it, then its midpoint and
    // the edge itself, then its second half. A loop with its own stack rather than a
    // recursion, so that the walk's splits can have it inline. Only an edge with a midpoint
    // has a first half, and there are never more midpoints than vertex records: the stack
    // holds at most that many edges and the one below them.
    std::array<std::uint16_t, kVertexCount + 1> pending;
    // For an edge E with unsplit halves F and S, the loop stacks E and F, frees F, then E's
    // midpoint and E, and last stacks and frees S. Called with kNone it returns at once.
    std::size_t depth = 0;
    for (;;) {
        for (; edge != kNone && depth < pending.size(); edge = edges[static_cast<std::size_t>(edge)].first)
            pending[depth++] = static_cast<std::uint16_t>(edge);
        if (depth == 0) return;
        const std::uint16_t number = pending[--depth];
        const Edge& e = edges[number];
        if (e.midpoint != kNone) {
            --midpoints_used;
            // The vertex goes to the back of the list, where midpoint takes its next one. Since a
            // reused vertex keeps the fields that its rule does not write, the order of these
            // frees can affect later results and must not change.
            free_vertices.push_back(static_cast<std::uint16_t>(e.midpoint));
        }
        --edges_used;
        free_edges.push_back(number);
        // An unsplit edge has kNone here, so the inner loop adds nothing and the next pass pops
        // the parent.
        edge = e.second;
    }
}

// Sets the two position codes, and for a drawn point at kNear or beyond also the screen words. In
// drawing mode code 1 means left of or above the view, 2 inside, 4 right of or below it, and 8 too
// near to project. In query mode 1, 2 and 4 are the sign of the coordinate and the screen words
// stay as they were.
inline void Terrain::project(Vertex& n) const {
    using namespace orv_core::fixed;
    const model_math::Vec3& p = n.position;
    if (!drawing) {
        // The query classifies against its axis, the line through the planet's centre.
        auto code = [](std::int32_t c) -> std::uint16_t { return c == 0 ? 2 : c > 0 ? 4 : 1; };
        n.x_code = code(p.x);
        n.y_code = code(p.y);
        return;
    }
    // This also keeps zero and negative depths out of the divisions below. The screen words are
    // not written here, so midpoint tests the depth of both ends before it averages theirs.
    if (p.z < mesh_detail::kNear) {
        n.x_code = 8;
        n.y_code = 8;
        return;
    }
    std::int32_t x, y;
    // Both branches compute 256 x / z, truncated toward zero. Near: x = 1000 and z = 2000 give
    // 256000 / 2000 = 128. Far: x = 100000 and z = 200000 give 100000 / 781 = 128, without
    // shifting a large x out of 32 bits.
    if (p.z <= mesh_detail::kShortDepth) {
        x = div_trunc(shl32(p.x, 8), p.z);
        y = div_trunc(shl32(p.y, 8), p.z);
    } else {
        x = div_trunc(p.x, sar32(p.z, 8));
        y = div_trunc(p.y, sar32(p.z, 8));
    }
    // The view's centre is (160, 79), and screen y grows downward while the point's y grows
    // upward.
    const std::int32_t sx = wrapping_add(x, 160);
    const std::int32_t sy = wrapping_sub(79, y);
    // The codes are taken from the full 32-bit values, before the words are narrowed. An sx of
    // 70000 is coded 4 although its stored word wraps to 4464. Column 320 still counts as inside
    // here, while classify stops at 319.
    n.x_code = sx < 0 ? 1 : sx > 320 ? 4 : 2;
    n.y_code = sy < 0 ? 1 : sy > 157 ? 4 : 2;
    n.screen_x = static_cast<std::int16_t>(sx);
    n.screen_y = static_cast<std::int16_t>(sy);
}

// Derives the codes from the 16-bit screen words alone, for points whose screen position was
// averaged and not projected. Drawing compares them with the edges of the view, the query with its
// centre.
inline void Terrain::classify(Vertex& n) const {
    const std::int16_t sx = n.screen_x, sy = n.screen_y;
    const bool behind_x = static_cast<std::uint16_t>(sx) == mesh_detail::kBehind;
    const bool behind_y = static_cast<std::uint16_t>(sy) == mesh_detail::kBehind;
    if (drawing) {
        // The kBehind test has to come first: as a signed word 0x8002 is -32766 and would
        // otherwise be coded 1.
        n.x_code = behind_x ? 8 : (sx >= 0 && sx <= 319) ? 2 : sx >= 0 ? 4 : 1;
        n.y_code = behind_y ? 8 : (sy >= 0 && sy <= 157) ? 2 : sy >= 0 ? 4 : 1;
    } else {
        n.x_code = sx == 160 ? 2 : behind_x ? 8 : sx >= 160 ? 4 : 1;
        n.y_code = sy == 79 ? 2 : behind_y ? 8 : sy >= 79 ? 4 : 1;
    }
}

// Places n halfway between the screen positions of a and b, then shifts it by a table offset
// chosen by the midpoint kind and by how a, b and o lie on the screen. If the table has no such
// entry, n is left unchanged and the walk gets kCodeOutsideData.
inline std::uint8_t Terrain::coarse_coordinates(Vertex& n, const Vertex& a, const Vertex& b, const Vertex& o,
                                                std::int32_t kind) const {
    auto half_sum = [](std::int16_t p, std::int16_t q) {
        // The sum is cut to 16 bits before it is halved, so 20000 and 20000 give -12768.
        return static_cast<std::int16_t>(static_cast<std::int16_t>(p + q) >> 1);
    };
    std::int16_t sx = half_sum(a.screen_x, b.screen_x);
    std::int16_t sy = half_sum(a.screen_y, b.screen_y);
    // Without a third point beyond the near limit the plain half sums stand.
    if (o.position.z > mesh_detail::kNear) {
        // The two products compare the slopes of a-b and a-o, which tells on which side of the
        // line a-b the point o lies. On the line itself they are equal and the third term of the
        // case is 0.
        const std::int64_t left = std::int64_t{b.screen_y - a.screen_y} * (o.screen_x - a.screen_x);
        const std::int64_t right = std::int64_t{o.screen_y - a.screen_y} * (b.screen_x - a.screen_x);
        // The case is a byte offset in steps of 4, from 0 to 28, so each kind owns 32 bytes. Kind
        // 3 with only a.screen_x > b.screen_x and left > right reads at 5995 + 96 + 12 = 6103.
        const std::int64_t c = 16 * (a.screen_y > b.screen_y) + 8 * (a.screen_x > b.screen_x) + 4 * (left > right);
        const std::optional<std::int32_t> offset = table_i32(mesh_detail::kCoarseOffsets + 32 * std::int64_t{kind} + c);
        if (!offset) return kCodeOutsideData;
        const auto word = static_cast<std::uint32_t>(*offset);
        sx = static_cast<std::int16_t>(sx + static_cast<std::int16_t>(word & 0xFFFF));
        sy = static_cast<std::int16_t>(sy + static_cast<std::int16_t>(word >> 16));
    }
    n.screen_x = sx;
    n.screen_y = sy;
    classify(n);
    return kGoOn;
}

// Blends up to two map layers into n.height, the second working on what the first left. It reads
// n.layer, so average_layers must have run on n before. A level outside the table, an unused layer
// or coordinates off the map change nothing.
inline std::uint8_t Terrain::apply_layers(Vertex& n, std::int32_t level) const {
    using namespace orv_core::fixed;
    if (level < 0 || level >= static_cast<std::int32_t>(kLevels)) return kGoOn;
    for (std::size_t k = 0; k < 2; ++k) {
        const LayerPair pair = layers[k][static_cast<std::size_t>(level)];
        if (pair.page == 0) continue;
        const MapCoords at = n.layer[k];
        // The coordinates are unsigned, so a negative average from average_layers appears as a
        // large number and is skipped here too.
        if (at.u >= 128 || at.v >= 128) continue;
        const std::uint32_t cell = std::uint32_t{at.v} * 128 + at.u;
        // With a weight byte w the old height is scaled by w / 128, and the map byte is added as a
        // signed value times 2^21. Height 1000000, weight 64 and map byte 0xFF give 7812 x 64 -
        // 2097152 = -1597184.
        std::int32_t h = sar32(n.height, 7);
        if (pair.weight != 0) {
            const std::optional<std::uint8_t> w = map_byte(pair.weight, cell);
            if (!w) return kCodeOutsideData;
            h = wrapping_mul(h, std::int32_t{*w});
        }
        const std::optional<std::uint8_t> m = map_byte(pair.page, cell);
        if (!m) return kCodeOutsideData;
        n.height = wrapping_add(h, shl32(std::int32_t{static_cast<std::int8_t>(*m)}, 21));
    }
    return kGoOn;
}

// Gives n the halfway map coordinates of its ends for each layer in use at this level. A layer
// without a page keeps whatever coordinates n already had.
inline void Terrain::average_layers(Vertex& n, const Vertex& a, const Vertex& b, std::int32_t level) const {
    if (level < 0 || level >= static_cast<std::int32_t>(kLevels)) return;
    for (std::size_t k = 0; k < 2; ++k) {
        if (layers[k][static_cast<std::size_t>(level)].page == 0) continue;
        auto half = [](std::uint16_t p, std::uint16_t q) {
            // The words are averaged as signed numbers, so 0xFFFE and 0 give 0xFFFF (-1) and not a
            // point in the middle of the range.
            return static_cast<std::uint16_t>((static_cast<std::int16_t>(p) + static_cast<std::int16_t>(q)) >> 1);
        };
        n.layer[k] = {half(a.layer[k].u, b.layer[k].u), half(a.layer[k].v, b.layer[k].v)};
    }
}

// Splits an edge once: takes a vertex and two half edges, then fills the vertex by the rule of its
// kind. Any result other than kGoOn means that a budget or the data ran out, and the vertex may
// then be only partly filled.
[[gnu::always_inline]] inline std::uint8_t Terrain::midpoint(std::int32_t kind_number, std::int64_t edge, std::uint32_t ia, std::uint32_t ib,
                                      std::uint32_t io, std::int32_t level) {
    using namespace orv_core::fixed;
    using mesh_detail::mean;
    // The table's row by reference: an optional copy of it goes through the stack in pieces
    // that the processor cannot forward.
    if (kind_number < 0 || kind_number >= static_cast<std::int32_t>(std::size(mesh_detail::kKinds)))
        return kCodeOutsideData;
    const MidpointKind& kind = mesh_detail::kKinds[static_cast<std::size_t>(kind_number)];
    assert(edge >= 0 && static_cast<std::size_t>(edge) < kEdgeCount);
    Edge& e = edges[static_cast<std::size_t>(edge)];
    const Vertex& a = vertices[ia];
    const Vertex& b = vertices[ib];
    const Vertex& o = vertices[io];

    // The edge was split before, so its vertex is reused with height and position unchanged. Only
    // the layer coordinates are averaged again, from the ends and level of this call.
    if (e.midpoint != kNone) {
        if (kind.layered) average_layers(vertices[static_cast<std::size_t>(e.midpoint)], a, b, level);
        return kGoOn;
    }

    if (++midpoints_used > mesh_detail::kMidpointBudget) return kCodeVertices;
    assert(!free_vertices.empty() && "vertex arena counted");
    const std::uint16_t number = free_vertices.back();
    free_vertices.pop_back();
    vertex_stack_low = std::min(vertex_stack_low, free_vertices.size());
    // Recorded before the halves are taken, so that free_edge gives the vertex back even when
    // take_edge refuses.
    e.midpoint = number;
    // The caller may name the ends in either order. The first half keeps the edge's own start and
    // the second starts from the opposite end.
    const std::int64_t other_end = e.start == ia ? ib : ia;
    e.first = take_edge(e.start);
    if (e.first == kNone) return kCodeEdges;
    e.second = take_edge(other_end);
    if (e.second == kNone) return kCodeEdges;

    // A vertex from the free list keeps every field that the rule does not write.
    Vertex& n = vertices[number];
    // This has to precede the height rule, because apply_layers looks up the maps at these
    // coordinates.
    if (kind.layered) average_layers(n, a, b, level);

    std::int32_t push = 0;
    if (kind.sphere) {
        const std::optional<std::int32_t> factor = table_i32(mesh_detail::kRenormalise + 4 * std::int64_t{level});
        const std::optional<std::int32_t> bulge = table_i32(mesh_detail::kBulge + 4 * std::int64_t{level});
        if (!factor || !bulge) return kCodeOutsideData;
        n.direction = {mul_1_31(wrapping_add(a.direction.x, b.direction.x), *factor),
                       mul_1_31(wrapping_add(a.direction.y, b.direction.y), *factor),
                       mul_1_31(wrapping_add(a.direction.z, b.direction.z), *factor)};
        push = *bulge;
    } else {
        // Flat kinds hand on the direction of a, and any push from the heights follows it.
        n.direction = a.direction;
    }

    // True when exactly one end has a height of zero or below. Coastal kinds then test for the
    // coarse rule one level lower, so at level 6 with both details at 5 a shoreline edge still
    // gets the fine rule. Noise, layers and tables keep the real level.
    const bool one_below = (a.height < 1) != (b.height < 1);
    const std::int32_t effective = kind.coast && one_below ? wrapping_sub(level, 1) : level;
    const std::int32_t height_mean = mean(a.height, b.height);
    const std::int32_t clamped_mean = mean(a.clamped, b.clamped);
    const bool has_height = kind.height != HeightRule::None;

    if (effective > a.detail && effective > b.detail) {
        // Coarse: the plain mean, no push, and a screen position from the ends.
        if (kind.sea) {
            // If either end has a non-zero clamped height, the midpoint follows the clamped
            // surface. Heights -100 and 60 with clamped heights 0 and 60 give 30, not -20.
            if (a.clamped != 0 || b.clamped != 0) {
                n.height = clamped_mean;
                n.clamped = clamped_mean;
            } else {
                n.height = height_mean;
                n.clamped = 0;
            }
        } else if (has_height) {
            n.height = height_mean;
        }
        n.position = {mean(a.position.x, b.position.x), mean(a.position.y, b.position.y),
                      mean(a.position.z, b.position.z)};
        // An end before the near limit has no usable screen position to average, so the midpoint
        // is projected from its own.
        if (a.position.z < mesh_detail::kNear || b.position.z < mesh_detail::kNear) {
            project(n);
        } else if (const std::uint8_t code = coarse_coordinates(n, a, b, o, kind_number); code != kGoOn) {
            return code;
        }
    } else {
        if (has_height) {
            n.height = height_mean;
            // The order matters from here on: noise goes onto the mean, the layers rework that
            // sum, and the clamped height and push are taken from the final height.
            if (kind.height == HeightRule::Noise) n.height = wrapping_add(n.height, noise(a.height, b.height, level));
            if (kind.layered)
                if (const std::uint8_t code = apply_layers(n, level); code != kGoOn) return code;
            // Every sea kind in the table also has the relief flag, so sea must be tested first.
            // Its push uses an eighth of the change in clamped height, so ground below zero
            // between two ends clamped to 0 adds no push. A clamped height of 1200 over a mean of
            // 400 adds 100.
            if (kind.sea) {
                n.clamped = std::max(n.height, 0);
                push = wrapping_add(push, sar32(wrapping_sub(n.clamped, clamped_mean), 3));
            } else if (kind.relief) {
                push = wrapping_add(push, sar32(wrapping_sub(n.height, height_mean), 3));
            }
        }
        n.position = {wrapping_add(mean(a.position.x, b.position.x), mul_1_31(push, n.direction.x)),
                      wrapping_add(mean(a.position.y, b.position.y), mul_1_31(push, n.direction.y)),
                      wrapping_add(mean(a.position.z, b.position.z), mul_1_31(push, n.direction.z))};
        project(n);
    }
    // Needs the final position. Later splits that have n as an end compare their level with this
    // value.
    n.detail = wanted_detail(level_offset, n.position.z);
    return kGoOn;
}

}  // namespace orv_core::terrain
