#include "orv_core/terrain/terrain.hpp"

#include "support/terrain/terrain_tables.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace orv_core::terrain {
namespace {

using model_math::Vec3;
using orv_test::terrain::TerrainMaps;
using orv_test::terrain::TerrainTables;

// A mesh over payloads it owns; not movable, since the mesh borrows them.
struct Mesh {
    explicit Mesh(const TerrainTables& t = TerrainTables{}, const TerrainMaps& m = TerrainMaps{})
        : tables(t.bytes()), maps(m.bytes()), terrain(Terrain::create(tables, maps)) {}
    Mesh(const Mesh&) = delete;
    std::vector<std::uint8_t> tables, maps;
    Terrain terrain;
};

// Takes the next edge from the free list as the walk does, starting at `start`.
std::int64_t open_edge(Terrain& t, std::uint32_t start) {
    const std::int64_t e = t.free_edges.back();
    t.free_edges.pop_back();
    t.edges[static_cast<std::size_t>(e)] = Edge{start, kNone, kNone, kNone};
    ++t.edges_used;
    return e;
}

// The ends a (vertex 0) and b (vertex 1) and the opposite vertex o (2) of the midpoint
// cases, and a pre-set record 12, the vertex the free list hands out first.
void set_up_ends(Terrain& t, std::int32_t detail) {
    Vertex& a = t.vertices[0];
    a.position = {1000, -2000, 5000};
    a.direction = {1 << 30, 0, 0};
    a.height = 100;
    a.clamped = 100;
    a.detail = detail;
    a.screen_x = 100;
    a.screen_y = 50;
    Vertex& b = t.vertices[1];
    b.position = {3000, 2000, 7000};
    b.direction = {0, 1 << 30, 0};
    b.height = 301;
    b.clamped = 301;
    b.detail = detail;
    b.screen_x = 140;
    b.screen_y = 90;
    Vertex& o = t.vertices[2];
    o.position = {0, 0, 6000};
    o.screen_x = 120;
    o.screen_y = 10;
    Vertex& n = t.vertices[12];
    n.height = 777;
    n.clamped = 555;
    n.screen_x = 7;
    n.screen_y = 7;
    t.level_offset = 20;
}

TEST(TerrainMesh, NewMeshIsEmpty) {
    Mesh m;
    const Terrain& t = m.terrain;
    EXPECT_EQ(t.vertices.size(), 1512u);
    EXPECT_EQ(t.edges.size(), 3000u);
    EXPECT_EQ(t.free_vertices.size(), 1500u);
    EXPECT_EQ(t.free_vertices.back(), 12);
    EXPECT_EQ(t.free_vertices.front(), 1511);
    EXPECT_EQ(t.free_edges.back(), 0);
    EXPECT_EQ(t.free_edges.front(), 2999);
    EXPECT_EQ(t.midpoints_used, 0u);
    EXPECT_EQ(t.edges_used, 0u);
    EXPECT_EQ(t.edges[17], Edge{});
}

TEST(TerrainMesh, Noise) {
    struct Case {
        std::int32_t a, b, level, want;
    };
    const Case kCases[] = {
        {5, 3, 0, 811008},             // the hash >> 4
        {3, 5, 1, 811008},             // symmetric
        {7, 7, 0, 0},                  // the hash of 0
        {-1, 1, 1, -0x22001},          // arithmetic shift
        {7, 7, 5, 0},                  // equal heights from level 2 on
        {100, 301, 3, 33},             // (hash x |a - b|) >> 31 >> 1
        {0x40000000, 0, 3, 0x10021000},
        {0, 0x40000000, 3, 0x10021000},
    };
    for (const Case& c : kCases) EXPECT_EQ(noise(c.a, c.b, c.level), c.want) << c.a << ", " << c.b << ", " << c.level;
}

TEST(TerrainMesh, MidpointByKind) {
    // Level 3 with the bulge and the direction factor at one half.
    TerrainTables tables;
    tables.bulge(3, 1 << 30).renormalise(3, 1 << 30).coarse_offset(17, 1, 5, -3).coarse_offset(4, 1, 5, -3);
    struct Case {
        const char* label;
        std::int32_t kind;
        std::int32_t detail;  // of both ends; 20 takes the fine case at level 3, 1 the coarse
        std::int32_t b_clamped;
        std::int32_t height, clamped;
        Vec3 position;
        std::int16_t screen_x, screen_y;
    };
    const Case kCases[] = {
        {"kind 0 keeps the height; spherical push", 0, 20, 301, 777, 555, {2000 + (1 << 28), 1 << 28, 6000}, 7, 7},
        {"kind 17 sets the mean, no noise", 17, 20, 301, 200, 555, {2000, 0, 6000}, 7, 7},
        {"kind 1 adds the noise", 1, 20, 301, 233, 555, {2000, 0, 6000}, 7, 7},
        {"kind 3 pushes by the relief", 3, 20, 301, 233, 555, {2002, 0, 6000}, 7, 7},
        {"kind 4 clamps and pushes by the clamped relief", 4, 20, 301, 233, 233, {2002, 0, 6000}, 7, 7},
        {"coarse kind 17: mean and offset screen point", 17, 1, 301, 200, 555, {2000, 0, 6000}, 125, 67},
        {"coarse sea kind with a clamped end", 4, 1, 301, 200, 200, {2000, 0, 6000}, 125, 67},
        {"coarse sea kind without clamped ends", 4, 1, 0, 200, 0, {2000, 0, 6000}, 125, 67},
    };
    for (const Case& c : kCases) {
        Mesh m(tables);
        Terrain& t = m.terrain;
        set_up_ends(t, c.detail);
        t.vertices[1].clamped = c.b_clamped;
        if (c.b_clamped == 0) t.vertices[0].clamped = 0;
        const std::int64_t e = open_edge(t, 0);
        ASSERT_EQ(t.midpoint(c.kind, e, 0, 1, 2, 3), kGoOn) << c.label;
        const Vertex& n = t.vertices[12];
        EXPECT_EQ(t.edges[0].midpoint, 12) << c.label;
        EXPECT_EQ(t.edges[0].first, 1) << c.label;
        EXPECT_EQ(t.edges[0].second, 2) << c.label;
        EXPECT_EQ(t.edges[1], (Edge{0, kNone, kNone, kNone})) << c.label;
        EXPECT_EQ(t.edges[2], (Edge{1, kNone, kNone, kNone})) << c.label;
        EXPECT_EQ(n.height, c.height) << c.label;
        EXPECT_EQ(n.clamped, c.clamped) << c.label;
        EXPECT_EQ(n.position, c.position) << c.label;
        EXPECT_EQ(n.screen_x, c.screen_x) << c.label;
        EXPECT_EQ(n.screen_y, c.screen_y) << c.label;
        EXPECT_EQ(n.detail, 8) << c.label;  // 20 - floor(log2(6000))
        EXPECT_EQ(t.midpoints_used, 1u) << c.label;
        EXPECT_EQ(t.edges_used, 3u) << c.label;
    }
}

TEST(TerrainMesh, SphericalDirectionIsRenormalised) {
    TerrainTables tables;
    tables.bulge(3, 1 << 30).renormalise(3, 1 << 30);
    Mesh m(tables);
    Terrain& t = m.terrain;
    set_up_ends(t, 20);
    ASSERT_EQ(t.midpoint(5, open_edge(t, 0), 0, 1, 2, 3), kGoOn);
    EXPECT_EQ(t.vertices[12].direction, (Vec3{1 << 29, 1 << 29, 0}));
    // A non-spherical kind copies the first end's direction.
    Mesh m2(tables);
    set_up_ends(m2.terrain, 20);
    ASSERT_EQ(m2.terrain.midpoint(1, open_edge(m2.terrain, 0), 0, 1, 2, 3), kGoOn);
    EXPECT_EQ(m2.terrain.vertices[12].direction, (Vec3{1 << 30, 0, 0}));
}

TEST(TerrainMesh, CoastEdgesAreDecidedOneLevelUp) {
    TerrainTables tables;
    tables.coarse_offset(2, 1, 5, -3);
    struct Case {
        std::int32_t a, b;
        bool coarse;
    };
    // Ends of detail 2 at level 3: level 2 takes the fine case, level 3 the coarse one.
    const Case kCases[] = {{0, 1, false}, {1, 2, true}, {1, 0, false}, {-4, 0, true}};
    for (const Case& c : kCases) {
        Mesh m(tables);
        Terrain& t = m.terrain;
        set_up_ends(t, 2);
        t.vertices[0].height = c.a;
        t.vertices[1].height = c.b;
        ASSERT_EQ(t.midpoint(2, open_edge(t, 0), 0, 1, 2, 3), kGoOn);
        // The coarse case takes the screen point from the ends; the fine case projects,
        // which in a query sets only the codes.
        EXPECT_EQ(t.vertices[12].screen_x, c.coarse ? 125 : 7) << c.a << " to " << c.b;
    }
}

TEST(TerrainMesh, LayersApplyTheHeightMaps) {
    TerrainMaps maps;
    maps.cell(1, 20, 30, 0xFD).cell(2, 20, 30, 7);
    struct Case {
        const char* label;
        LayerPair pair;
        std::uint16_t a_u;
        std::int32_t height;
        MapCoords coords;
    };
    // Layer 1 at level 3; the ends' coordinates (a_u, 20) and (30, 40).
    const Case kCases[] = {
        {"map page only: (233 >> 7) + (-3 << 21)", {1, 0}, 10, 1 - (3 << 21), {20, 30}},
        {"weighted: 7 x (233 >> 7) + (-3 << 21)", {1, 2}, 10, 7 - (3 << 21), {20, 30}},
        {"a coordinate of 128 or more leaves the height", {1, 2}, 226, 233, {128, 30}},
        {"coordinates average as signed 16-bit", {1, 0}, 0xFFF6, 1, {10, 30}},
        {"layer off at the level", {0, 0}, 10, 233, {0, 0}},
    };
    for (const Case& c : kCases) {
        Mesh m(TerrainTables{}, maps);
        Terrain& t = m.terrain;
        set_up_ends(t, 20);
        t.layers[0][3] = c.pair;
        t.vertices[0].layer[0] = {c.a_u, 20};
        t.vertices[1].layer[0] = {30, 40};
        ASSERT_EQ(t.midpoint(9, open_edge(t, 0), 0, 1, 2, 3), kGoOn) << c.label;
        EXPECT_EQ(t.vertices[12].height, c.height) << c.label;
        EXPECT_EQ(t.vertices[12].layer[0], c.coords) << c.label;
    }
}

TEST(TerrainMesh, AnEdgeWithAMidpointOnlyRefreshesLayerCoordinates) {
    Mesh m;
    Terrain& t = m.terrain;
    set_up_ends(t, 20);
    t.layers[1][3] = {1, 0};
    const std::int64_t e = open_edge(t, 0);
    ASSERT_EQ(t.midpoint(17, e, 0, 1, 2, 3), kGoOn);
    const Vertex before = t.vertices[12];
    const std::uint32_t midpoints = t.midpoints_used, edges = t.edges_used;
    t.vertices[0].height = -9999;
    t.vertices[0].layer[1] = {50, 60};
    t.vertices[1].layer[1] = {52, 64};
    ASSERT_EQ(t.midpoint(17, e, 0, 1, 2, 3), kGoOn);  // not layered: nothing at all
    EXPECT_EQ(t.vertices[12], before);
    ASSERT_EQ(t.midpoint(9, e, 0, 1, 2, 3), kGoOn);   // layered: the coordinates only
    Vertex want = before;
    want.layer[1] = {51, 62};
    EXPECT_EQ(t.vertices[12], want);
    EXPECT_EQ(t.midpoints_used, midpoints);
    EXPECT_EQ(t.edges_used, edges);
}

TEST(TerrainMesh, BudgetsAndBadKinds) {
    struct Case {
        const char* label;
        std::int32_t kind;
        std::uint32_t midpoints, edges;  // live before the call (the edge split included)
        std::uint8_t want;
    };
    const Case kCases[] = {
        {"the 1,499th midpoint", 17, 1498, 1, kGoOn},
        {"the 1,500th midpoint is refused", 17, 1499, 1, kCodeVertices},
        {"the 2,999th edge is the second half", 17, 0, 2997, kGoOn},
        {"the 3,000th edge is refused", 17, 0, 2998, kCodeEdges},
        {"kind 19", 19, 0, 1, kCodeOutsideData},
        {"kind -1 (a stored word 0)", -1, 0, 1, kCodeOutsideData},
    };
    for (const Case& c : kCases) {
        Mesh m;
        Terrain& t = m.terrain;
        set_up_ends(t, 20);
        const std::int64_t e = open_edge(t, 0);
        t.midpoints_used = c.midpoints;
        t.edges_used = c.edges;
        EXPECT_EQ(t.midpoint(c.kind, e, 0, 1, 2, 3), c.want) << c.label;
    }
}

TEST(TerrainMesh, FreeEdgeReturnsEverythingToTheFreeLists) {
    Mesh m;
    Terrain& t = m.terrain;
    set_up_ends(t, 20);
    const std::int64_t e = open_edge(t, 0);
    ASSERT_EQ(t.midpoint(17, e, 0, 1, 2, 3), kGoOn);
    // Split the first half as well: vertex 13, edges 3 and 4.
    ASSERT_EQ(t.midpoint(17, t.edges[0].first, 0, 12, 2, 3), kGoOn);
    ASSERT_EQ(t.midpoints_used, 2u);
    ASSERT_EQ(t.edges_used, 5u);
    t.free_edge(e);
    EXPECT_EQ(t.midpoints_used, 0u);
    EXPECT_EQ(t.edges_used, 0u);
    EXPECT_EQ(t.free_vertices.size(), 1500u);
    EXPECT_EQ(t.free_edges.size(), 3000u);
    EXPECT_EQ(t.free_vertices.back(), 12);  // released last
    EXPECT_EQ(t.free_edges.back(), 2);      // the second half of the edge, released last
}

// A reset after a walk, which restores only what the walk can have touched, leaves the
// records, the free stacks and the counters as a new mesh has them.
TEST(TerrainMesh, ResetAfterSplitsIsANewMesh) {
    Mesh used;
    Terrain& t = used.terrain;
    // An edge split, then its first half split again: vertices 12 and 13, edges 0 to 4.
    const auto split = [&t] {
        set_up_ends(t, 20);
        const std::int64_t e = open_edge(t, 0);
        ASSERT_EQ(t.midpoint(17, e, 0, 1, 2, 3), kGoOn);
        ASSERT_EQ(t.midpoint(17, t.edges[static_cast<std::size_t>(e)].first, 0, 12, 2, 3), kGoOn);
    };
    split();
    t.reset();
    // Again: the second reset starts from the stack depths the first one left.
    split();
    t.reset();

    const Mesh fresh;
    EXPECT_TRUE(t.vertices == fresh.terrain.vertices);
    EXPECT_TRUE(t.edges == fresh.terrain.edges);
    EXPECT_EQ(t.free_vertices, fresh.terrain.free_vertices);
    EXPECT_EQ(t.free_edges, fresh.terrain.free_edges);
    EXPECT_EQ(t.midpoints_used, 0u);
    EXPECT_EQ(t.edges_used, 0u);
}

TEST(TerrainMesh, ProjectionCodes) {
    struct Case {
        const char* label;
        bool drawing;
        Vec3 position;
        std::uint16_t x_code, y_code;
        std::int16_t screen_x, screen_y;
    };
    const Case kCases[] = {
        {"z = 63 is behind", true, {0, 0, 63}, 8, 8, 7, 7},
        {"z = 64 is projected", true, {0, 0, 64}, 2, 2, 160, 79},
        {"right and below", true, {1000, -1000, 64}, 4, 4, 4160, 4079},
        {"left and above", true, {-1000, 1000, 64}, 1, 1, -3840, -3921},
        {"edge columns 320 and row 157", true, {160, -78, 256}, 2, 2, 320, 157},
        {"far: x / (z >> 8)", true, {65536, 0, 131072}, 2, 2, 288, 79},
        {"query: x = 0, y = -5", false, {0, -5, 10}, 2, 1, 7, 7},
        {"query: positive x", false, {3, 0, 10}, 4, 2, 7, 7},
    };
    for (const Case& c : kCases) {
        Mesh m;
        Terrain& t = m.terrain;
        t.drawing = c.drawing;
        Vertex v;
        v.position = c.position;
        v.screen_x = 7;
        v.screen_y = 7;
        t.project(v);
        EXPECT_EQ(v.x_code, c.x_code) << c.label;
        EXPECT_EQ(v.y_code, c.y_code) << c.label;
        EXPECT_EQ(v.screen_x, c.screen_x) << c.label;
        EXPECT_EQ(v.screen_y, c.screen_y) << c.label;
    }
}

TEST(TerrainMesh, CoarseCodes) {
    struct Case {
        bool drawing;
        std::int16_t x, y;
        std::uint16_t x_code, y_code;
    };
    const Case kCases[] = {
        {true, 0, 0, 2, 2},         {true, 319, 157, 2, 2},  {true, 320, 158, 4, 4},
        {true, -1, -1, 1, 1},       {true, -32766, -32766, 8, 8},
        {false, 160, 79, 2, 2},     {false, 161, 80, 4, 4},  {false, 159, 78, 1, 1},
        {false, -32766, -32766, 8, 8},
    };
    for (const Case& c : kCases) {
        Mesh m;
        m.terrain.drawing = c.drawing;
        Vertex v;
        v.screen_x = c.x;
        v.screen_y = c.y;
        m.terrain.classify(v);
        EXPECT_EQ(v.x_code, c.x_code) << c.drawing << " " << c.x;
        EXPECT_EQ(v.y_code, c.y_code) << c.drawing << " " << c.y;
    }
}

TEST(TerrainMesh, CoarseCaseIndexesTheOffsetTable) {
    struct Case {
        std::int16_t bx, by;  // b's screen point; a is at (100, 50), o at (120, 10)
        std::uint32_t c;      // the case (byte offset / 4)
    };
    const Case kCases[] = {
        {140, 90, 1},  // b below-right of a, o on the outer side
        {140, 20, 5},  // a below b
        {60, 90, 2},   // a right of b
        {60, 20, 6},   // both
    };
    for (const Case& c : kCases) {
        TerrainTables tables;
        for (std::uint32_t k = 0; k < 8; ++k) tables.coarse_offset(17, k, static_cast<std::int16_t>(1000 * (k + 1)), 0);
        Mesh m(tables);
        Terrain& t = m.terrain;
        set_up_ends(t, 1);
        t.vertices[1].screen_x = c.bx;
        t.vertices[1].screen_y = c.by;
        ASSERT_EQ(t.midpoint(17, open_edge(t, 0), 0, 1, 2, 3), kGoOn);
        const auto mean_x = static_cast<std::int16_t>((100 + c.bx) >> 1);
        EXPECT_EQ(t.vertices[12].screen_x, mean_x + 1000 * (c.c + 1)) << c.bx << ", " << c.by;
    }
}

}  // namespace
}  // namespace orv_core::terrain
