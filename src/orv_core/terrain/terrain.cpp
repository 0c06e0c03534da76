#include "orv_core/terrain/terrain.hpp"

#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>

namespace orv_core::terrain {

using namespace orv_core::fixed;
using model_math::Vec3;

std::uint32_t size_length(const Vec3& v) {
    const std::uint32_t top = highest_bit(unsigned_abs(v.x) | unsigned_abs(v.y) | unsigned_abs(v.z));
    const std::uint32_t s = top > 14 ? top - 14 : 0;
    const std::int64_t x = sar32(v.x, s), y = sar32(v.y, s), z = sar32(v.z, s);
    const auto sum = static_cast<std::uint32_t>(x * x + y * y + z * z);
    return shl32(model_math::table_root(sum), s);
}

Terrain Terrain::create(std::span<const std::uint8_t> tables, std::span<const std::uint8_t> maps) {
    Terrain t;
    t.tables = tables;
    t.maps = maps;
    // The records are made as a reset leaves them (Vertex{} and Edge{}), so only the free
    // stacks are left to lay out: clearing them a second time took a fifth of a star
    // system's build, whose port placement makes two meshes for each port.
    t.vertices.resize(kVertexCount);
    t.edges.resize(kEdgeCount);
    t.free_vertices.reserve(kVertexCount);
    t.free_edges.reserve(kEdgeCount);
    t.restack();
    return t;
}

// A full reset hands out the records in order from the bottom of the stacks, which hold the
// highest numbers; what a walk since the last reset has taken lies above the stacks' least
// depths, and only records up to the highest number taken can have been written. So the
// records above that number are still zero and the stacks below those depths as the reset
// left them: the reset restores the rest only, with the same result as a full one.
void Terrain::reset() {
    const std::size_t vertex_records = kCorners + (kVertexCount - kCorners - vertex_stack_low);
    const std::size_t edge_records = kEdgeCount - edge_stack_low;
    std::fill(vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(vertex_records), Vertex{});
    std::fill(edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(edge_records), Edge{});
    restack();
}

void Terrain::restack() {
    free_vertices.resize(vertex_stack_low);
    for (std::size_t v = kVertexCount - vertex_stack_low; v-- > kCorners;) free_vertices.push_back(static_cast<std::uint16_t>(v));
    free_edges.resize(edge_stack_low);
    for (std::size_t e = kEdgeCount - edge_stack_low; e-- > 0;) free_edges.push_back(static_cast<std::uint16_t>(e));
    vertex_stack_low = free_vertices.size();
    edge_stack_low = free_edges.size();
    midpoints_used = 0;
    edges_used = 0;
}

}  // namespace orv_core::terrain
