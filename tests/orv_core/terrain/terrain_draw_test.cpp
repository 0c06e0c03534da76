/*
 * Checks the terrain walk on small hand-made tables and maps, from parsing the feature records up
 * to drawing whole planets. The feature records become a tree, the descent splits or culls
 * triangles while it consults that tree, and the surviving leaves go to a callback whose return
 * code can stop the walk. The fixtures own the bytes, mesh and callback, so they have to outlive
 * the calls that use them. The later tests run whole draws, where malformed input must come back
 * as a code and a spent budget as a truncated but successful result.
 */
#include "orv_core/render/model_depth.hpp"
#include "orv_core/terrain/terrain.hpp"

#include "support/terrain/terrain_tables.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace orv_core::terrain {
namespace {

using model_math::Vec3;
using orv_test::terrain::FeatureData;
using orv_test::terrain::feature_key;
using orv_test::terrain::TerrainMaps;
using orv_test::terrain::TerrainTables;
using Corners = std::array<std::array<std::uint16_t, 2>, 3>;

struct Mesh {
    explicit Mesh(const TerrainTables& t, const TerrainMaps& m = TerrainMaps{})
        : tables(t.bytes()), maps(m.bytes()), terrain(Terrain::create(tables, maps)) {}
    Mesh(const Mesh&) = delete;
    // Members are initialised in declaration order, so these two vectors must stay above terrain,
    // which is created from them.
    std::vector<std::uint8_t> tables, maps;
    Terrain terrain;
};

// Kind 0 with the seed heights and selector 0, whose faces split spherically.
TerrainTables sphere_tables() {
    TerrainTables t;
    t.kind(0, 0, 0).selector(0, 5, 5);
    return t;
}

// The centre lies straight ahead on z and the axes are the unit directions scaled by the radius.
// With a radius of 10000, a z of 30000 puts the nearest point at depth 20000, and a z of 15000
// puts it at 5000; the selector test depends on that difference.
Planet planet_at(std::int32_t z, std::int32_t radius, std::int32_t bias = 0) {
    Planet p;
    p.seed = 0x1234567;
    p.centre = {0, 0, z};
    p.axes = {Vec3{radius, 0, 0}, Vec3{0, radius, 0}, Vec3{0, 0, radius}};
    p.detail_bias = bias;
    p.depth_shift = 4;
    return p;
}

// Just an end key: a valid stream that builds a tree with the root alone and consumes 2 bytes.
// Empty data is not the same thing and is refused with kCodeOutsideData.
const std::vector<std::uint8_t> kNoFeatures{0, 0};

struct Leaves {
    std::vector<terrain_draw::Emission> list;
    // The callback captures this, so the Leaves object must stay alive and in place for as long as
    // the returned function may be called.
    EmitFn fn() {
        return [this](Terrain&, const terrain_draw::Emission& e) {
            list.push_back(e);
            return kGoOn;
        };
    }
};

// --- the feature tree ----------------------------------------------------------------------

TEST(TerrainTree, Build) {
    const Corners c{};
    // A record takes 16 bytes and the end key 2, so consumed is 18, 34 or 50 for one, two or three
    // records. The node count includes the root: face 3 with child 1 gives 3 nodes.
    struct Case {
        const char* label;
        std::vector<std::uint8_t> data;
        std::optional<std::uint8_t> code;
        std::size_t consumed, nodes, features;
    };
    // Record order matters. A record that needs new nodes below an already featured triangle is a
    // conflict, while the same two records with the deeper one first are accepted. A third feature
    // on one triangle is dropped, yet its 16 bytes still count as consumed.
    const Case kCases[] = {
        {"a zero key first: an empty tree", FeatureData{}.end().bytes(), {}, 2, 1, 0},
        {"a face's node and a grandchild", FeatureData{}.feature(feature_key(3, {1}), 0, c).end().bytes(), {}, 18, 3, 1},
        {"a node under a featured triangle", FeatureData{}.feature(feature_key(3), 0, c).feature(feature_key(3, {1, 2}), 0, c).end().bytes(),
         kCodeTreeConflict, 0, 0, 0},
        {"the deep record first: the nodes exist", FeatureData{}.feature(feature_key(3, {1, 2}), 0, c).feature(feature_key(3), 0, c).end().bytes(),
         {}, 34, 4, 2},
        {"a third feature is skipped",
         FeatureData{}.feature(feature_key(3), 1, c).feature(feature_key(3), 2, c).feature(feature_key(3), 3, c).end().bytes(), {}, 50, 2, 2},
        {"a key below 32 names the root", FeatureData{}.feature(17, 0, c).end().bytes(), {}, 18, 1, 1},
        {"a leftover bit is ignored", FeatureData{}.feature(static_cast<std::uint16_t>(feature_key(3) << 1 | 1), 0, c).end().bytes(), {}, 18, 2, 1},
        // Mended: the DOS engine would index past the root's twenty faces or past the data.
        {"face digit 20", FeatureData{}.feature(feature_key(20), 0, c).end().bytes(), kCodeOutsideData, 0, 0, 0},
        {"no end key", FeatureData{}.feature(feature_key(3), 0, c).bytes(), kCodeOutsideData, 0, 0, 0},
        {"a cut record", std::vector<std::uint8_t>{0x23, 0, 0, 0}, kCodeOutsideData, 0, 0, 0},
        {"empty data", std::vector<std::uint8_t>{}, kCodeOutsideData, 0, 0, 0},
    };
    for (const Case& k : kCases) {
        const Coded<Tree> tree = Tree::build(k.data);
        if (k.code) {
            ASSERT_FALSE(tree.ok()) << k.label;
            EXPECT_EQ(tree.code(), *k.code) << k.label;
            continue;
        }
        ASSERT_TRUE(tree.ok()) << k.label;
        EXPECT_EQ(tree.value().consumed, k.consumed) << k.label;
        EXPECT_EQ(tree.value().nodes.size(), k.nodes) << k.label;
        EXPECT_EQ(tree.value().features.size(), k.features) << k.label;
    }
    // Follows the links by index: slot 3 of the root leads to node 1, child 1 of that to node 2,
    // and its first slot to feature 0. A corner pair packs its second value into the high half, so
    // {1, 2} becomes 0x20001.
    const Tree tree = Tree::build(FeatureData{}.feature(feature_key(3, {1}), 9, {{{1, 2}, {3, 4}, {5, 6}}}).end().bytes()).value();
    EXPECT_EQ(tree.nodes[0].children[3], 1);
    EXPECT_EQ(tree.nodes[1].children[1], 2);
    EXPECT_EQ(tree.nodes[2].slots[0], 0);
    EXPECT_EQ(tree.features[0], (Feature{9, {0x20001, 0x40003, 0x60005}}));
}

TEST(TerrainTree, CostLimit) {
    // Start 88, 24 a node, 16 a stored feature. Twenty records of six new nodes (3,200),
    // five of five (680) and eight features in face nodes (128) reach exactly 4,096.
    FeatureData data;
    const Corners c{};
    // A face node and five levels below it are new for each record: 6 x 24 + 16 = 160, and 20 x
    // 160 = 3,200.
    for (std::uint32_t f = 0; f < 20; ++f) data.feature(feature_key(f, {0, 0, 0, 0, 0}), 0, c);
    // The face nodes exist already and the path parts at the first digit, so five nodes are new: 5
    // x 24 + 16 = 136, and 5 x 136 = 680.
    for (std::uint32_t f = 0; f < 5; ++f) data.feature(feature_key(f, {1, 0, 0, 0, 0}), 0, c);
    // Only the 16 for the stored feature is added here, since these face nodes exist. These
    // records have to follow the deep ones, because the opposite order would be a tree conflict.
    for (std::uint32_t f = 5; f < 13; ++f) data.feature(feature_key(f), 0, c);
    // Copied before an end key is appended, so that one more record can still be added. The build
    // below works on a copy for the same reason.
    FeatureData over = data;
    EXPECT_TRUE(Tree::build(FeatureData(data).end().bytes()).ok());
    const Coded<Tree> tree = Tree::build(over.feature(feature_key(13), 0, c).end().bytes());  // 4,112
    ASSERT_FALSE(tree.ok());
    EXPECT_EQ(tree.code(), kCodeTreeCost);
}

// --- one triangle of the descent -------------------------------------------------------------

struct Descent {
    // The tests call descend directly rather than through draw, so the vertices, the three open
    // edges and the walk are set up by hand.
    Descent() : mesh(sphere_tables()) {
        Terrain& t = mesh.terrain;
        t.drawing = true;
        const Vec3 p[3] = {{-64, 0, 1000}, {0, 0, 1000}, {-64, 64, 1000}};
        const std::int16_t s[3][2] = {{100, 100}, {200, 100}, {100, 0}};
        for (std::size_t i = 0; i < 3; ++i) {
            Vertex& v = t.vertices[i];
            v.position = p[i];
            v.direction = p[i];
            v.screen_x = s[i][0];
            v.screen_y = s[i][1];
            v.x_code = 2;
            v.y_code = 2;
            v.height = 1000;
            v.detail = 20;
        }
        for (std::size_t e = 0; e < 3; ++e) edges[e] = open(t, static_cast<std::uint32_t>(e));
        // The walk points at members of this object. A test may therefore replace emit after
        // construction and the walk will use the new one, but the object must not move. The
        // deleted copy of Mesh also rules out copying a Descent.
        walk.tree = &tree;
        walk.emit = &emit;
        walk.coarse_kind = 17;
        walk.fine_kind = 17;
        walk.depth_shift = 4;
    }
    // Takes a slot off the back of the free list and marks it as having no midpoint and no halves.
    // The slot must leave the list and be counted together, or the descent could hand out the same
    // slot again when it splits an edge.
    static std::int64_t open(Terrain& t, std::uint32_t start) {
        const std::int64_t e = t.free_edges.back();
        t.free_edges.pop_back();
        t.edges[static_cast<std::size_t>(e)] = Edge{start, kNone, kNone, kNone};
        ++t.edges_used;
        return e;
    }
    Outcome run(std::int32_t level, std::int32_t size = 1000) {
        return mesh.terrain.descend(walk, Triangle{{0, 1, 2}, edges, -1}, level, size);
    }
    Mesh mesh;
    Tree tree = Tree::build(kNoFeatures).value();
    Leaves leaves;
    EmitFn emit = leaves.fn();
    Walk walk;
    std::array<std::int64_t, 3> edges{};
};

TEST(TerrainDescent, LeavesAndCulling) {
    struct Case {
        const char* label;
        std::int32_t level;
        std::int32_t z0;            // the first corner's depth
        bool swap_screen;           // negative screen area
        bool sea;
        std::int32_t low_height;    // the first corner's height
        std::size_t leaves;
        bool split;
    };
    // The vertices ask for detail 20, yet level 14 is still a leaf. At level 13 the triangle
    // splits once, and its four children reach level 14 and are emitted, hence 4 leaves. A
    // negative area is drawn only when the sea flag is set and the heights lie on both sides of
    // zero, as with -5 against 1000.
    const Case kCases[] = {
        {"level 14 is a leaf", 14, 1000, false, false, 1000, 1, false},
        {"level 13 with detail wanted splits", 13, 1000, false, false, 1000, 4, true},
        {"first corner behind by more than the margin", 14, -1000, false, false, 1000, 0, false},
        {"negative area is not drawn", 14, 1000, true, false, 1000, 0, false},
        {"negative area straddling the sea is drawn", 14, 1000, true, true, -5, 1, false},
        {"negative area, sea flag, no straddle", 14, 1000, true, true, 1000, 0, false},
    };
    for (const Case& c : kCases) {
        Descent d;
        Terrain& t = d.mesh.terrain;
        t.vertices[0].position.z = c.z0;
        t.vertices[0].height = c.low_height;
        if (c.swap_screen) {
            // Exchanging the screen points of two corners reverses the winding and so the sign of
            // the area. The positions stay as they were, so the depth test sees no change.
            std::swap(t.vertices[1].screen_x, t.vertices[2].screen_x);
            std::swap(t.vertices[1].screen_y, t.vertices[2].screen_y);
        }
        d.walk.sea = c.sea;
        const Outcome out = d.run(c.level, 100);
        // A culled triangle is a normal outcome: the walk goes on and simply emits nothing.
        EXPECT_EQ(out.kind, Outcome::GoOn) << c.label;
        EXPECT_EQ(d.leaves.list.size(), c.leaves) << c.label;
        EXPECT_EQ(t.midpoints_used > 0, c.split) << c.label;
    }
}

TEST(TerrainDescent, EmissionCarriesKeyNormalAndLevel) {
    Descent d;
    ASSERT_EQ(d.run(14).kind, Outcome::GoOn);
    ASSERT_EQ(d.leaves.list.size(), 1u);
    const terrain_draw::Emission& e = d.leaves.list[0];
    EXPECT_EQ(e.vertices, (std::array<std::uint32_t, 3>{0, 1, 2}));
    EXPECT_EQ(e.level, 14);
    // The depth bias of the walk (0 here) is added to the first corner's depth.
    EXPECT_EQ(e.key, model_depth::key({-64, 0, 1000}, 4));
    // The edges (64, 0, 0) and (0, 64, 0) have the cross product (0, 0, 4096), and 134,217,728 /
    // 4,097 rounds down to 32,760. The one added to the root keeps a unit normal below 32,768.
    EXPECT_EQ(e.normal, (Vec3{0, 0, 32760}));
}

TEST(TerrainDescent, CallbackCodeEndsTheWalk) {
    Descent d;
    d.emit = [](Terrain&, const terrain_draw::Emission&) -> std::uint8_t { return 3; };
    const Outcome out = d.run(14);
    EXPECT_EQ(out.kind, Outcome::Error);
    EXPECT_EQ(out.code, 3);
}

TEST(TerrainDraw, Normal) {
    // (4,096 << 15) / (root + 1).
    EXPECT_EQ(terrain_draw::normal({0, 0, 100}, {64, 0, 100}, {0, 64, 100}), (Vec3{0, 0, 32760}));
    // Edge vectors of 7 bits or more are scaled to 6 bits first.
    EXPECT_EQ(terrain_draw::normal({0, 0, 0}, {0, 0, 1 << 20}, {1 << 20, 0, 0}), (Vec3{0, 32760, 0}));
    // Shows that each edge is scaled by itself: 128 becomes 64 and 64 stays, so the product is
    // again 4,096. A shift shared by both would give 64 x 32 = 2,048 and a result of 32,752.
    EXPECT_EQ(terrain_draw::normal({0, 0, 0}, {0, 0, 128}, {64, 0, 0}), (Vec3{0, 32760, 0}));
}

// --- whole planets ---------------------------------------------------------------------------

TEST(TerrainDraw, BaseEdgesFirstMidpointAndItsHalves) {
    Mesh m(sphere_tables());
    Leaves leaves;
    const Coded<DrawResult> r = m.terrain.draw(planet_at(30000, 10000), kNoFeatures, leaves.fn());
    ASSERT_TRUE(r.ok());
    // The 2 matches the end key, the only feature data there is.
    EXPECT_EQ(r.value(), (DrawResult{2, false}));
    EXPECT_FALSE(leaves.list.empty());
    const Terrain& t = m.terrain;
    int first = 0;
    for (std::size_t e = 0; e < 30; ++e) {
        // Base edge e starts at the corner the tables give.
        EXPECT_EQ(t.edges[e].start, TerrainTables::edge_starts()[e]);
        // The twelve corners are vertices 0 to 11 and the base edges are 0 to 29. The first
        // midpoint is therefore vertex 12, and the halves of its edge are edges 30 and 31. Exactly
        // one base edge may hold it, though two faces share that edge.
        if (t.edges[e].midpoint == 12) {
            ++first;
            EXPECT_EQ(t.edges[e].first, 30);
            EXPECT_EQ(t.edges[e].second, 31);
        }
    }
    EXPECT_EQ(first, 1);
}

TEST(TerrainDraw, SelectorByDistanceAndBudget) {
    struct Case {
        const char* label;
        std::int32_t z, bias;
        bool near_kinds;  // selector 2 (l + 2) holds valid kinds
        std::optional<std::uint8_t> code;
        bool truncated;
    };
    // The second and third cases differ only in the contents of selector 2, which shows that the
    // nearer planet reads it. Running out of budget is not an error: the draw succeeds, sets
    // truncated and has already emitted leaves.
    const Case kCases[] = {
        {"far: selector l", 30000, 0, false, {}, false},
        {"near: selector l + 2, whose words 0 are kind -1", 15000, 0, false, kCodeOutsideData, false},
        {"near with valid kinds at l + 2", 15000, 0, true, {}, false},
        {"a detail bias that runs the budget out", 15000, 10, true, {}, true},
    };
    for (const Case& c : kCases) {
        TerrainTables tables = sphere_tables();
        if (c.near_kinds) tables.selector(2, 5, 5);
        Mesh m(tables);
        Leaves leaves;
        const Coded<DrawResult> r = m.terrain.draw(planet_at(c.z, 10000, c.bias), kNoFeatures, leaves.fn());
        if (c.code) {
            ASSERT_FALSE(r.ok()) << c.label;
            EXPECT_EQ(r.code(), *c.code) << c.label;
            continue;
        }
        ASSERT_TRUE(r.ok()) << c.label;
        EXPECT_EQ(r.value().truncated, c.truncated) << c.label;
        EXPECT_FALSE(leaves.list.empty()) << c.label;
    }
}

TEST(TerrainDraw, DataOutsideThePayloadsEndsTheWalk) {
    const Corners c{{{1, 1}, {2, 2}, {3, 3}}};
    // Puts a feature of type 0 on face 0, so that the cases which alter the type 0 record are sure
    // to have it read.
    const std::vector<std::uint8_t> face0 = FeatureData{}.feature(feature_key(0), 0, c).end().bytes();
    const std::vector<std::uint8_t> big_type = FeatureData{}.feature(feature_key(0), 1000, c).end().bytes();
    struct Case {
        const char* label;
        TerrainTables tables;
        std::uint32_t kind;
        const std::vector<std::uint8_t>* features;
    };
    // Each case spoils one thing in an otherwise drawable planet. At offset 6747 lie the corner
    // numbers of face 0, with its edge numbers 12 bytes on; 12 and 30 are the first values out of
    // range. At 24 bytes a face, the twenty faces end at 6747 + 480 = 7227, where the edge starts
    // begin.
    const Case kCases[] = {
        {"a kind record past the tables", sphere_tables(), 200, &kNoFeatures},
        {"a selector past the tables", TerrainTables(sphere_tables()).kind(0, 0, 5000), 0, &kNoFeatures},
        {"a feature type past the tables", sphere_tables(), 0, &big_type},
        {"a map page past the maps", TerrainTables(sphere_tables()).feature_type(0, 3, 0, 2), 0, &face0},
        {"a weight page past the maps", TerrainTables(sphere_tables()).feature_type(0, 1, 3, 2), 0, &face0},
        {"map page 0 under a feature", TerrainTables(sphere_tables()).feature_type(0, 0, 0, 2), 0, &face0},
        {"tables cut short", TerrainTables(sphere_tables()).truncate(7400), 0, &kNoFeatures},
        {"a face corner past the corners", TerrainTables(sphere_tables()).i32(6747, 12), 0, &kNoFeatures},
        {"a base edge past the base edges", TerrainTables(sphere_tables()).i32(6747 + 12, 30), 0, &kNoFeatures},
        {"an edge start past the corners", TerrainTables(sphere_tables()).i32(7227, -1), 0, &kNoFeatures},
    };
    for (const Case& k : kCases) {
        Mesh m(k.tables);
        Leaves leaves;
        Planet p = planet_at(30000, 10000);
        p.kind = k.kind;
        const Coded<DrawResult> r = m.terrain.draw(p, *k.features, leaves.fn());
        ASSERT_FALSE(r.ok()) << k.label;
        EXPECT_EQ(r.code(), kCodeOutsideData) << k.label;
    }
}

TEST(TerrainDraw, FeatureLayersAreClearedAfterAWholeWalk) {
    // Features on every face, their layers asked for 40 levels: only 0..31 exist.
    TerrainTables tables = sphere_tables();
    tables.feature_type(0, 1, 2, 40).selector(8, 13, 13);
    TerrainMaps maps;
    maps.fill(1, 3).fill(2, 2);
    FeatureData data;
    for (std::uint32_t f = 0; f < 20; ++f) data.feature(feature_key(f), 0, {{{10, 10}, {20, 20}, {30, 30}}});
    const std::vector<std::uint8_t> bytes = data.end().bytes();
    Mesh m(tables, maps);
    Leaves leaves;
    const Coded<DrawResult> r = m.terrain.draw(planet_at(30000, 10000), bytes, leaves.fn());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), (DrawResult{20 * 16 + 2, false}));
    EXPECT_FALSE(leaves.list.empty());
    // A walk that runs to its end must leave the layers zeroed, since they live in the mesh and
    // would carry into the next draw. After a walk stopped by a code, the reused-mesh test clears
    // them itself.
    EXPECT_EQ(m.terrain.layers, (std::array<std::array<LayerPair, kLevels>, 2>{}));
}

// prepare_face changes the vertices in place and keeps no note of having done so. A corner shared
// by several faces is thus altered again by each call that reaches it, and its height depends on
// how many calls came before.
TEST(TerrainDraw, PrepareFaceChangesTheSharedCornersEveryTime) {
    TerrainTables tables = sphere_tables();
    tables.feature_type(0, 1, 0, 3);
    TerrainMaps maps;
    maps.fill(1, 1);
    Mesh m(tables, maps);
    Terrain& t = m.terrain;
    const Tree tree = Tree::build(FeatureData{}.feature(feature_key(0), 0, {{{1, 1}, {2, 2}, {200, 3}}}).end().bytes()).value();
    for (std::size_t i = 0; i < 3; ++i) t.vertices[i].height = 1 << 28;
    const std::int32_t node = tree.nodes[0].children[0];
    ASSERT_EQ(t.prepare_face(tree, {0, 1, 2}, node), kGoOn);
    EXPECT_EQ(t.vertices[0].height, 1 << 22);  // (2^28 >> 7) + (1 << 21)
    EXPECT_EQ(t.vertices[1].clamped, 1 << 22);
    // The map coordinate is judged corner by corner: the other two corners change in the same
    // call.
    EXPECT_EQ(t.vertices[2].height, 1 << 28);  // map coordinate 200: untouched
    ASSERT_EQ(t.prepare_face(tree, {0, 1, 2}, node), kGoOn);
    // The second call starts from the height the first one left: 2^22 >> 7 is 2^15, and the same
    // 2^21 is added again.
    EXPECT_EQ(t.vertices[0].height, (1 << 15) + (1 << 21));
    EXPECT_EQ(t.vertices[0].detail, 1);  // level offset 0, depth 0
}

}  // namespace
}  // namespace orv_core::terrain
