// Synthetic terrain payloads from their byte layouts: the 7,539-byte terrain tables with a
// regular icosahedron (its twelve corners, twenty faces wound so that a face seen from
// outside has its right-hand normal pointing inward, and thirty base edges), spherical
// midpoint tables that keep subdivided points on the sphere, and reject flags for the
// three one-sided code sets; and the 32,768 bytes of height maps. Everything else is 0
// until a test sets it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv_test::terrain {

using Bytes = std::vector<std::uint8_t>;

struct Mix {
    std::uint32_t index_a = 0, weight_a = 0, index_b = 0, weight_b = 0;
};

class TerrainTables {
public:
    static constexpr std::size_t kSize = 7539;

    TerrainTables();

    // Word 0 (the style, also read as the height mode), word 2 (the selector) and the
    // nine palette words of kind record k.
    TerrainTables& kind(std::uint32_t k, std::int32_t style, std::int32_t selector,
                        const std::array<std::uint32_t, 9>& palette = {});
    // The midpoint kinds of a selector, stored + 1: the fine kind at 1175 + 4 s and the
    // coarse kind at 1191 + 4 s (which is also selector s + 4's fine word).
    TerrainTables& selector(std::int32_t s, std::int32_t coarse_kind, std::int32_t fine_kind);
    TerrainTables& feature_type(std::int32_t t, std::uint8_t map_page, std::uint8_t weight_page, std::int32_t levels);
    TerrainTables& reject(std::uint32_t codes, std::int32_t flag);
    TerrainTables& bulge(std::uint32_t level, std::int32_t value);
    TerrainTables& renormalise(std::uint32_t level, std::int32_t value);
    TerrainTables& coarse_offset(std::uint32_t kind, std::uint32_t c, std::int16_t dx, std::int16_t dy);
    TerrainTables& mix22(std::uint32_t i, const Mix& m);
    TerrainTables& band(std::uint32_t row, std::uint32_t i, const Mix& m);
    TerrainTables& mix32(std::uint32_t i, const Mix& m);
    TerrainTables& i32(std::size_t offset, std::int32_t value);
    // Cut the payload to its first n bytes.
    TerrainTables& truncate(std::size_t n);

    const Bytes& bytes() const { return bytes_; }

    // The builder's icosahedron, in the order the tables hold it.
    static const std::array<std::array<double, 3>, 12>& corners();
    static const std::array<std::array<int, 6>, 20>& faces();  // c0, c1, c2, e0, e1, e2
    static const std::array<int, 30>& edge_starts();

private:
    Bytes bytes_;
};

class TerrainMaps {
public:
    static constexpr std::size_t kSize = 32768;

    TerrainMaps() : bytes_(kSize, 0) {}
    // Page 1 or 2, cell (u, v).
    TerrainMaps& cell(std::uint32_t page, std::uint32_t u, std::uint32_t v, std::uint8_t value);
    TerrainMaps& fill(std::uint32_t page, std::uint8_t value);

    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// The key of the triangle reached from face `face` through the child digits `path`.
std::uint16_t feature_key(std::uint32_t face, std::initializer_list<std::uint32_t> path = {});

// Feature data: 16-byte records (key, type, three corners' map coordinates) and the end key.
class FeatureData {
public:
    FeatureData& feature(std::uint16_t key, std::int16_t type, const std::array<std::array<std::uint16_t, 2>, 3>& corners);
    // The end record's two zero bytes.
    FeatureData& end();
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

}  // namespace orv_test::terrain
