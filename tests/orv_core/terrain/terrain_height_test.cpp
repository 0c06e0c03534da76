#include "orv_core/terrain/terrain.hpp"

#include "support/terrain/terrain_tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orv_core::terrain {
namespace {

using model_math::Vec3;
using orv_test::terrain::FeatureData;
using orv_test::terrain::feature_key;
using orv_test::terrain::TerrainMaps;
using orv_test::terrain::TerrainTables;
using Axes = std::array<Vec3, 3>;

struct Mesh {
    explicit Mesh(const TerrainTables& t, const TerrainMaps& m = TerrainMaps{})
        : tables(t.bytes()), maps(m.bytes()), terrain(Terrain::create(tables, maps)) {}
    Mesh(const Mesh&) = delete;
    std::vector<std::uint8_t> tables, maps;
    Terrain terrain;
};

// Kind 0 (seed heights, selector 0) with the midpoint kind of every selector used.
TerrainTables tables_with(std::int32_t midpoint_kind) {
    TerrainTables t;
    t.kind(0, 0, 0);
    for (std::int32_t s : {0, 2, 8, 10}) t.selector(s, midpoint_kind, midpoint_kind);
    return t;
}

const std::vector<std::uint8_t> kNoFeatures{0, 0};
const Axes kRound{Vec3{10000, 0, 0}, Vec3{0, 10000, 0}, Vec3{0, 0, 10000}};
// Every corner at the centre's depth: a planet flattened across the line.
const Axes kFlat{Vec3{10000, 0, 0}, Vec3{0, 10000, 0}, Vec3{0, 0, 0}};
// Every corner in the plane y = 0: the line meets no triangle with an area.
const Axes kEdgeOn{Vec3{10000, 0, 0}, Vec3{0, 0, 10000}, Vec3{0, 0, 0}};

TEST(TerrainHeight, FlatTrianglesAnswerTheirDepth) {
    struct Case {
        std::int32_t depth, best;
        Depth want;
    };
    const Case kCases[] = {
        {5000, 0x7FFFFFFF, {2, 5000, 5000, false, true}},
        {1200, 1000, {2, 1000, 1200, false, true}},  // a best so far of 1,000 stays
        {1200, 2000, {2, 1200, 1200, false, true}},
    };
    for (const Case& c : kCases) {
        Mesh m(tables_with(17));
        const Coded<Depth> d = m.terrain.distance(7, c.best, kNoFeatures, {0, 0, c.depth}, kFlat, 0, 20);
        ASSERT_TRUE(d.ok());
        EXPECT_EQ(d.value(), c.want) << c.depth << ", " << c.best;
    }
}

TEST(TerrainHeight, RoundPlanetAnswersNearItsRadius) {
    Mesh m(tables_with(18));  // spherical, average heights
    const Coded<Depth> d = m.terrain.distance(7, 0x7FFFFFFF, kNoFeatures, {0, 0, 50000}, kRound, 0, 20);
    ASSERT_TRUE(d.ok());
    EXPECT_TRUE(d.value().hit);
    EXPECT_NEAR(d.value().distance, 40000, 40);
    EXPECT_EQ(d.value().best, d.value().distance);
}

TEST(TerrainHeight, ALineThroughASharedEdgeTakesTheFirstFace) {
    // With these axes the line along z crosses the edge between corners 2 and 3 exactly.
    std::vector<std::size_t> sharing;
    const auto& faces = TerrainTables::faces();
    for (std::size_t f = 0; f < 20; ++f) {
        const auto& r = faces[f];
        const bool has2 = r[0] == 2 || r[1] == 2 || r[2] == 2, has3 = r[0] == 3 || r[1] == 3 || r[2] == 3;
        if (has2 && has3) sharing.push_back(f);
    }
    ASSERT_EQ(sharing.size(), 2u);
    Mesh m(tables_with(18));
    Terrain& t = m.terrain;
    ASSERT_TRUE(t.distance(7, 0x7FFFFFFF, kNoFeatures, {0, 0, 50000}, kRound, 0, 20).ok());
    for (int k = 3; k < 6; ++k) EXPECT_NE(t.edges[static_cast<std::size_t>(faces[sharing[0]][k])].midpoint, kNone);
    int split_edges = 0;
    for (int k = 3; k < 6; ++k) split_edges += t.edges[static_cast<std::size_t>(faces[sharing[1]][k])].midpoint != kNone;
    EXPECT_EQ(split_edges, 1);  // only the shared edge
}

TEST(TerrainHeight, DescentStopsWhereTheCornersWantNoMoreDetail) {
    struct Case {
        std::int32_t bias;
        std::uint32_t midpoints;
    };
    // Corner details of 1 stop the descent at level 2: two levels of three midpoints each.
    const Case kCases[] = {{-100, 6}, {20, 30}};
    for (const Case& c : kCases) {
        Mesh m(tables_with(18));
        ASSERT_TRUE(m.terrain.distance(7, 0x7FFFFFFF, kNoFeatures, {0, 0, 50000}, kRound, 0, c.bias).ok());
        EXPECT_EQ(m.terrain.midpoints_used, c.midpoints) << c.bias;
    }
}

TEST(TerrainHeight, ErrorsAndLayers) {
    // Every face carries a feature of map page 1 (all 1) whose layers reach past level 31.
    TerrainTables tables = tables_with(17);
    tables.feature_type(0, 1, 0, 100);
    TerrainMaps maps;
    maps.fill(1, 1);
    FeatureData data;
    for (std::uint32_t f = 0; f < 20; ++f) data.feature(feature_key(f), 0, {{{1, 1}, {2, 2}, {3, 3}}});
    const std::vector<std::uint8_t> features = data.end().bytes();

    // A hit clears the layers.
    Mesh hit(tables, maps);
    const Coded<Depth> d = hit.terrain.distance(7, 0x7FFFFFFF, features, {0, 0, 5000}, kFlat, 0, 20);
    ASSERT_TRUE(d.ok());
    EXPECT_TRUE(d.value().hit);
    EXPECT_EQ(d.value().consumed, 20u * 16 + 2);
    EXPECT_EQ(hit.terrain.layers, (std::array<std::array<LayerPair, kLevels>, 2>{}));

    // The interpolation cannot divide: error 2, and the layers stay as the descent set them.
    Mesh edge_on(tables, maps);
    const Coded<Depth> e = edge_on.terrain.distance(7, 0x7FFFFFFF, features, {0, 0, 5000}, kEdgeOn, 0, 20);
    ASSERT_FALSE(e.ok());
    EXPECT_EQ(e.code(), kCodeDivide);
    EXPECT_EQ(edge_on.terrain.layers[0][31], (LayerPair{1, 0}));
    // Every face prepared before the one found changed the shared corners; face 0 is the
    // first prepared, so its corners no longer hold their seed heights.
    Mesh plain(tables, maps);
    ASSERT_FALSE(plain.terrain.distance(7, 0x7FFFFFFF, kNoFeatures, {0, 0, 5000}, kEdgeOn, 0, 20).ok());
    const auto& face0 = TerrainTables::faces()[0];
    for (int k = 0; k < 3; ++k) {
        const auto c = static_cast<std::size_t>(face0[k]);
        EXPECT_NE(edge_on.terrain.vertices[c].height, plain.terrain.vertices[c].height) << c;
    }

    struct Case {
        const char* label;
        std::vector<std::uint8_t> features;
        std::uint32_t kind;
        std::uint8_t code;
    };
    const Case kCases[] = {
        {"a feature conflict", FeatureData{}.feature(feature_key(1), 0, {}).feature(feature_key(1, {2}), 0, {}).end().bytes(), 0,
         kCodeTreeConflict},
        {"a kind past the tables", kNoFeatures, 500, kCodeOutsideData},
        {"feature data without its end key", FeatureData{}.feature(feature_key(1), 0, {}).bytes(), 0, kCodeOutsideData},
    };
    for (const Case& c : kCases) {
        Mesh m(tables, maps);
        const Coded<Depth> r = m.terrain.distance(7, 0x7FFFFFFF, c.features, {0, 0, 5000}, kFlat, c.kind, 20);
        ASSERT_FALSE(r.ok()) << c.label;
        EXPECT_EQ(r.code(), c.code) << c.label;
    }
}

}  // namespace
}  // namespace orv_core::terrain
