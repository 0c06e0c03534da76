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
    t.vertices.resize(kVertexCount);
    t.edges.resize(kEdgeCount);
    t.free_vertices.reserve(kVertexCount);
    t.free_edges.reserve(kEdgeCount);
    t.reset();
    return t;
}

void Terrain::reset() {
    std::fill(vertices.begin(), vertices.end(), Vertex{});
    std::fill(edges.begin(), edges.end(), Edge{});
    free_vertices.clear();
    for (std::size_t v = kVertexCount; v-- > kCorners;) free_vertices.push_back(static_cast<std::uint16_t>(v));
    free_edges.clear();
    for (std::size_t e = kEdgeCount; e-- > 0;) free_edges.push_back(static_cast<std::uint16_t>(e));
    midpoints_used = 0;
    edges_used = 0;
}

}  // namespace orv_core::terrain
