/*
 * Builds terrain tables, map pages and feature lists as raw little-endian bytes at fixed offsets.
 * The table constructor lays down what holds for any planet: an icosahedron worked out once and
 * shared, the subdivision factors for each level, and the reject flags. The chained setters then
 * overwrite single entries, a later call winning over an earlier one. Table indices are not
 * checked against their own section, so one that is too large can land in the next. Feature lists
 * grow by appending and need their end mark last.
 */
#include "support/terrain/terrain_tables.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

namespace orv_test::terrain {

namespace {

void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    // The checked access throws std::out_of_range for a write past the end, as after a truncation.
    b.at(at) = static_cast<std::uint8_t>(v);
    b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, static_cast<std::uint16_t>(v));
    put16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

std::int32_t fraction_1_31(double v) {
    // Scales by 2^31, so 0.5 becomes 1,073,741,824. The clamp is needed because 1.0 would give
    // 2^31, one more than an int32 holds.
    const double scaled = std::round(v * 2147483648.0);
    return static_cast<std::int32_t>(std::clamp(scaled, -2147483647.0, 2147483647.0));
}

// A face row is three corner indices followed by three edge indices, where edge k runs from corner
// k to the next one round. The edge starts record from which corner the first face to use an edge
// runs along it.
struct Icosahedron {
    std::array<std::array<double, 3>, 12> corners{};
    std::array<std::array<int, 6>, 20> faces{};
    std::array<int, 30> edge_starts{};

    Icosahedron() {
        const double phi = std::numbers::phi;
        const double raw[12][3] = {{0, 1, phi},  {0, -1, phi},  {0, 1, -phi},  {0, -1, -phi},
                                   {1, phi, 0},  {-1, phi, 0},  {1, -phi, 0},  {-1, -phi, 0},
                                   {phi, 0, 1},  {-phi, 0, 1},  {phi, 0, -1},  {-phi, 0, -1}};
        // Every raw corner has the length sqrt(1 + phi^2), so one divisor puts them all on the
        // unit sphere.
        const double scale = std::sqrt(1 + phi * phi);
        for (int i = 0; i < 12; ++i)
            for (int k = 0; k < 3; ++k) corners[i][k] = raw[i][k] / scale;
        auto dist2 = [&](int a, int b) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += (corners[a][k] - corners[b][k]) * (corners[a][k] - corners[b][k]);
            return s;
        };
        // Corners 0 and 1 differ only in the sign of y and are nearest neighbours, so their
        // distance is the edge length. Its square is about 1.106 and the next larger one about
        // 2.894, so the tolerance only has to absorb rounding.
        const double edge2 = dist2(0, 1);
        auto adjacent = [&](int a, int b) { return std::abs(dist2(a, b) - edge2) < 1e-9; };
        std::map<std::pair<int, int>, int> edges;
        int face = 0;
        // With a < b < c each triple comes up once, and the 20 mutually adjacent ones fill the 20
        // rows.
        for (int a = 0; a < 12; ++a)
            for (int b = a + 1; b < 12; ++b)
                for (int c = b + 1; c < 12; ++c) {
                    if (!adjacent(a, b) || !adjacent(b, c) || !adjacent(a, c)) continue;
                    // Wind the face so that (p1 - p0) x (p2 - p0) points at the centre.
                    std::array<int, 3> f{a, b, c};
                    double u[3], v[3], n[3];
                    for (int k = 0; k < 3; ++k) {
                        u[k] = corners[b][k] - corners[a][k];
                        v[k] = corners[c][k] - corners[a][k];
                    }
                    n[0] = u[1] * v[2] - u[2] * v[1];
                    n[1] = u[2] * v[0] - u[0] * v[2];
                    n[2] = u[0] * v[1] - u[1] * v[0];
                    // A positive dot product means the normal points outwards, and swapping two
                    // corners reverses it. The first face found, 0, 1, 8, becomes 0, 8, 1 this
                    // way.
                    if (n[0] * corners[a][0] + n[1] * corners[a][1] + n[2] * corners[a][2] > 0) std::swap(f[1], f[2]);
                    auto& row = faces[face++];
                    for (int k = 0; k < 3; ++k) {
                        row[k] = f[k];
                        const int p = f[k], q = f[(k + 1) % 3];
                        // Smaller corner first, so the two faces sharing an edge find the same key
                        // although they run along it in opposite directions.
                        const auto key = std::minmax(p, q);
                        // The size is read before the insertion, so edges are numbered from 0 as
                        // they are met. Face 0, 8, 1 gets edges 0, 1 and 2, which start at corners
                        // 0, 8 and 1, and its row is 0, 8, 1, 0, 1, 2.
                        auto [it, fresh] = edges.try_emplace(key, static_cast<int>(edges.size()));
                        if (fresh) edge_starts[it->second] = p;
                        row[3 + k] = it->second;
                    }
                }
    }
};

const Icosahedron& icosahedron() {
    static const Icosahedron shape;
    return shape;
}

}  // namespace

const std::array<std::array<double, 3>, 12>& TerrainTables::corners() { return icosahedron().corners; }
const std::array<std::array<int, 6>, 20>& TerrainTables::faces() { return icosahedron().faces; }
const std::array<int, 30>& TerrainTables::edge_starts() { return icosahedron().edge_starts; }

// The bytes start at zero, so an entry that neither the constructor nor a test sets reads as 0.
TerrainTables::TerrainTables() : bytes_(kSize, 0) {
    const Icosahedron& ico = icosahedron();
    for (std::size_t i = 0; i < 12; ++i)
        for (std::size_t k = 0; k < 3; ++k)
            put32(bytes_, 6603 + 12 * i + 4 * k, static_cast<std::uint32_t>(fraction_1_31(ico.corners[i][k])));
    for (std::size_t f = 0; f < 20; ++f)
        for (std::size_t k = 0; k < 6; ++k) put32(bytes_, 6747 + 24 * f + 4 * k, static_cast<std::uint32_t>(ico.faces[f][k]));
    for (std::size_t e = 0; e < 30; ++e) put32(bytes_, 7227 + 8 * e, static_cast<std::uint32_t>(ico.edge_starts[e]));
    // The midpoint of an edge spanning the angle t lies cos(t/2) of the radius out; the
    // push and the direction factor bring it back onto the sphere. Level L halves the
    // angle of the icosahedron's edges L times.
    const double edge_angle = std::acos(1.0 / std::sqrt(5.0));
    for (std::uint32_t level = 0; level < 32; ++level) {
        // At level 0 the half angle is about 31.7 degrees and c about 0.851, which gives a push of
        // 0.149 and a factor of 0.588. With rising level they tend to 0 and 0.5.
        const double c = std::cos(edge_angle / std::ldexp(1.0, static_cast<int>(level)) / 2);
        bulge(level, fraction_1_31(1 - c));
        // Two unit corners add up to a vector of length 2c, so this factor brings their sum back
        // to length 1.
        renormalise(level, fraction_1_31(1 / (2 * c)));
    }
    // Reject a triangle whose corners all lie left, all right, or all behind.
    for (std::uint32_t codes : {1u, 4u, 8u}) reject(codes, 1);
}

TerrainTables& TerrainTables::kind(std::uint32_t k, std::int32_t style, std::int32_t selector,
                                   const std::array<std::uint32_t, 9>& palette) {
    // A kind takes 48 bytes: the style, a word left alone, the selector and nine palette words.
    // There is room for kinds 0 to 13; kind 14 would start at 1175, on the selector words.
    const std::size_t at = 503 + 48 * std::size_t{k};
    put32(bytes_, at, static_cast<std::uint32_t>(style));
    put32(bytes_, at + 8, static_cast<std::uint32_t>(selector));
    for (std::size_t i = 0; i < 9; ++i) put32(bytes_, at + 12 + 4 * i, palette[i]);
    return *this;
}

TerrainTables& TerrainTables::selector(std::int32_t s, std::int32_t coarse_kind, std::int32_t fine_kind) {
    // Kinds are stored plus one, so 16 is written as 17 and -1 as 0. The two words of a selector
    // lie 16 bytes apart, so the fine word of 4 is the coarse word of 0; selectors 0 to 3 and 8 to
    // 11 do not collide.
    put32(bytes_, static_cast<std::size_t>(1175 + 4 * s), static_cast<std::uint32_t>(fine_kind + 1));
    put32(bytes_, static_cast<std::size_t>(1191 + 4 * s), static_cast<std::uint32_t>(coarse_kind + 1));
    return *this;
}

TerrainTables& TerrainTables::feature_type(std::int32_t t, std::uint8_t map_page, std::uint8_t weight_page,
                                           std::int32_t levels) {
    // The pages are single bytes at the start of 4-byte slots, whose other bytes keep their value.
    const auto at = static_cast<std::size_t>(335 + 12 * t);
    bytes_.at(at) = map_page;
    bytes_.at(at + 4) = weight_page;
    put32(bytes_, at + 8, static_cast<std::uint32_t>(levels));
    return *this;
}

TerrainTables& TerrainTables::reject(std::uint32_t codes, std::int32_t flag) {
    // Codes run from 0 to 15, since code 16 would fall on the first bulge at 79.
    put32(bytes_, 15 + 4 * std::size_t{codes}, static_cast<std::uint32_t>(flag));
    return *this;
}

TerrainTables& TerrainTables::bulge(std::uint32_t level, std::int32_t value) {
    put32(bytes_, 79 + 4 * std::size_t{level}, static_cast<std::uint32_t>(value));
    return *this;
}

TerrainTables& TerrainTables::renormalise(std::uint32_t level, std::int32_t value) {
    put32(bytes_, 207 + 4 * std::size_t{level}, static_cast<std::uint32_t>(value));
    return *this;
}

TerrainTables& TerrainTables::coarse_offset(std::uint32_t kind, std::uint32_t c, std::int16_t dx, std::int16_t dy) {
    // Each kind has eight pairs of four bytes: kind 1, c 2 lies at 5995 + 32 + 8 = 6035.
    const std::size_t at = 5995 + 32 * std::size_t{kind} + 4 * std::size_t{c};
    put16(bytes_, at, static_cast<std::uint16_t>(dx));
    put16(bytes_, at + 2, static_cast<std::uint16_t>(dy));
    return *this;
}

namespace {
void put_mix(Bytes& b, std::size_t at, const Mix& m) {
    put32(b, at, m.index_a);
    put32(b, at + 4, m.weight_a);
    put32(b, at + 8, m.index_b);
    put32(b, at + 12, m.weight_b);
}
}  // namespace

TerrainTables& TerrainTables::mix22(std::uint32_t i, const Mix& m) {
    // Holds 22 mixes of 16 bytes; index 22 would be the first band mix at 3003.
    put_mix(bytes_, 2651 + 16 * std::size_t{i}, m);
    return *this;
}
TerrainTables& TerrainTables::band(std::uint32_t row, std::uint32_t i, const Mix& m) {
    // A row is seven mixes, 112 bytes, so index 7 would be the start of the next row.
    put_mix(bytes_, 3003 + 112 * std::size_t{row} + 16 * std::size_t{i}, m);
    return *this;
}
TerrainTables& TerrainTables::mix32(std::uint32_t i, const Mix& m) {
    put_mix(bytes_, 5483 + 16 * std::size_t{i}, m);
    return *this;
}

TerrainTables& TerrainTables::i32(std::size_t offset, std::int32_t value) {
    put32(bytes_, offset, static_cast<std::uint32_t>(value));
    return *this;
}

TerrainTables& TerrainTables::truncate(std::size_t n) {
    // Only ever shortens; a length beyond the present one changes nothing.
    bytes_.resize(std::min(n, bytes_.size()));
    return *this;
}

TerrainMaps& TerrainMaps::cell(std::uint32_t page, std::uint32_t u, std::uint32_t v, std::uint8_t value) {
    // Pages count from 1 and hold 128 rows of 128 cells: page 2, u 5, v 1 is byte 16384 + 128 + 5
    // = 16517. A u of 128 would run into the next row.
    bytes_.at((page - 1) * 16384 + v * 128 + u) = value;
    return *this;
}

TerrainMaps& TerrainMaps::fill(std::uint32_t page, std::uint8_t value) {
    std::fill_n(bytes_.begin() + (page - 1) * 16384, 16384, value);
    return *this;
}

std::uint16_t feature_key(std::uint32_t face, std::initializer_list<std::uint32_t> path) {
    // The leading 1 above the five face bits marks where the key begins, so paths of different
    // depth give different keys. Face 3 with path {1} gives 35, then 35 * 4 + 1 = 141. Sixteen
    // bits hold five steps of children 0 to 3; a sixth pushes the marker out.
    std::uint32_t key = 1u << 5 | face;
    for (std::uint32_t child : path) key = key << 2 | child;
    return static_cast<std::uint16_t>(key);
}

FeatureData& FeatureData::feature(std::uint16_t key, std::int16_t type,
                                  const std::array<std::array<std::uint16_t, 2>, 3>& corners) {
    // The record is appended whole: key, type and then three corner pairs at 4, 8 and 12, making
    // 16 bytes.
    const std::size_t at = bytes_.size();
    bytes_.resize(at + 16);
    put16(bytes_, at, key);
    put16(bytes_, at + 2, static_cast<std::uint16_t>(type));
    for (std::size_t k = 0; k < 3; ++k) {
        put16(bytes_, at + 4 + 4 * k, corners[k][0]);
        put16(bytes_, at + 6 + 4 * k, corners[k][1]);
    }
    return *this;
}

FeatureData& FeatureData::end() {
    // Two zero bytes read as key 0, which no feature key of up to five steps can be, because of
    // its leading 1.
    bytes_.push_back(0);
    bytes_.push_back(0);
    return *this;
}

}  // namespace orv_test::terrain
