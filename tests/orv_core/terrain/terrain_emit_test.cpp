#include "orv_core/terrain/terrain_emit.hpp"

#include "orv_core/base/sha256.hpp"
#include "support/render/payloads.hpp"
#include "support/terrain/full_view_planet.hpp"
#include "support/terrain/terrain_tables.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace orv_core::terrain_emit {
namespace {

using model_math::Vec3;
using orv_test::terrain::Mix;
using orv_test::terrain::TerrainMaps;
using orv_test::terrain::TerrainTables;
using terrain::Terrain;
using terrain::Vertex;

// --- the queue ---------------------------------------------------------------------------------

TEST(TerrainQueue, EntriesAndBrackets) {
    Queue q;
    EXPECT_TRUE(q.headers().empty());
    ASSERT_EQ(q.entry(50, 2).value(), 2u);
    ASSERT_EQ(q.entry(60, 1).value(), 6u);
    ASSERT_EQ(q.open(0xFFFFFFFF), kGoOn);
    ASSERT_EQ(q.entry(70, 3).value(), 10u);  // inside the bracket: no header, no link
    ASSERT_EQ(q.close(), kGoOn);
    ASSERT_EQ(q.entry(80, 1).value(), 16u);
    EXPECT_EQ(q.words, (std::vector<std::uint32_t>{50, 0, 0, 0,                              // entry at 0
                                                   60, kLinkTag | 0, 0,                      // at 4
                                                   0xFFFFFFFF, kLinkTag | 4, kBracketOpen, 0, 0, 0, kBracketClose,  // at 7
                                                   80, kLinkTag | 7, 0}));
    EXPECT_EQ(q.headers(), (std::vector<Header>{{80, 14}, {0xFFFFFFFF, 7}, {60, 4}, {50, 0}}));
    EXPECT_EQ(q.head, kLinkTag | 14);

    Queue one;
    ASSERT_EQ(one.open(0xFFFFFFFF), kGoOn);
    ASSERT_EQ(one.close(), kGoOn);
    EXPECT_EQ(one.headers(), (std::vector<Header>{{0xFFFFFFFF, 0}}));
}

TEST(TerrainQueue, PassingTheLimitAppendsAndReportsCode3) {
    Queue q;
    q.limit = 6;
    ASSERT_EQ(q.entry(1, 4).value(), 2u);  // exactly 6 words
    const terrain::Coded<std::size_t> over = q.entry(2, 1);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.code(), terrain::kCodeQueueFull);
    EXPECT_EQ(q.words.size(), 9u);
    EXPECT_EQ(q.open(3), terrain::kCodeQueueFull);
    EXPECT_EQ(q.close(), terrain::kCodeQueueFull);
}

// --- colours --------------------------------------------------------------------------------------

// Palette word i is (i, i, i); every mix record takes one palette entry at weight 16, so a
// table colour names the palette entry it came from.
std::array<std::uint32_t, 9> grey_palette() {
    std::array<std::uint32_t, 9> p{};
    for (std::uint32_t i = 0; i < 9; ++i) p[i] = i | i << 8 | i << 16;
    return p;
}

TerrainTables emit_tables(std::int32_t style) {
    TerrainTables t;
    t.kind(0, style, 0, grey_palette()).selector(0, 17, 17);
    for (std::uint32_t r = 0; r < 21; ++r)
        for (std::uint32_t k = 0; k < 7; ++k) t.band(r, k, Mix{(r + k + 1) % 9, 16, 0, 0});
    for (std::uint32_t i = 0; i < 22; ++i) t.mix22(i, Mix{i % 9, 16, 0, 0});
    for (std::uint32_t i = 0; i < 32; ++i) t.mix32(i, Mix{(i + 3) % 9, 16, 0, 0});
    return t;
}

std::optional<Colours> colours_of(const std::vector<std::uint8_t>& t, std::uint32_t kind = 0) {
    const std::span<const std::uint8_t> s(t);
    return Colours::build(s.subspan(503 + 48 * kind, 48), s.subspan(2651, 352), s.subspan(3003, 2352), s.subspan(5483, 512));
}

TEST(TerrainColours, Build) {
    TerrainTables t = emit_tables(0);
    t.kind(1, 0, 0, {0x00000F, 0x000800, 0x0F0000, 0x080808});
    t.mix32(5, Mix{0, 8, 1, 8});
    const std::optional<Colours> c = colours_of(t.bytes(), 1);
    ASSERT_TRUE(c.has_value());
    // Row 0 from (15, 0, 0) to (0, 0, 15) at 0, 1/8, 3/8, 1/2, 5/8, 7/8, 1.
    EXPECT_EQ(c->low_rows[0], (std::array<std::uint32_t, 8>{0x00000F, 0x01000D, 0x050009, 0x070007, 0x090005, 0x0D0001, 0x0F0000, 0}));
    // Row 3 from U (0, 8, 0) to S (8, 8, 8); rows 1 and 2 start a quarter of the way.
    EXPECT_EQ(c->low_rows[3][0], 0x000800u);
    EXPECT_EQ(c->low_rows[3][6], 0x080808u);
    EXPECT_EQ(c->low_rows[1][0], 0x00020Bu);  // (U + 3W) / 4
    EXPECT_EQ(c->low_rows[2][0], 0x000603u);  // (W + 3U) / 4
    // A mix record: (palette[a] x wa + palette[b] x wb) >> 4.
    EXPECT_EQ(c->ramp32[5], 0x000407u);
    const std::optional<Colours> grey = colours_of(emit_tables(0).bytes());
    EXPECT_EQ(grey->band_rows[2][3], 0x060606u);
    EXPECT_EQ(grey->ramp22[21], 0x030303u);

    // Mended: a palette index above 8 would read past the nine words.
    for (Mix bad : {Mix{9, 1, 0, 0}, Mix{0, 1, 0xFFFFFFFF, 1}}) {
        TerrainTables b = emit_tables(0);
        b.band(20, 6, bad);
        EXPECT_FALSE(colours_of(b.bytes()).has_value());
    }
}

TEST(TerrainColours, WordsShadesAndTints) {
    EXPECT_EQ(colour_word(0x0A0B0C), 0xCBA);  // red 12, green 11, blue 10
    EXPECT_EQ(colour_word(0x001000), 0x100);  // green 16 spills into red's place
    // e = 8: the haze colour plus the shade, whatever the table colour.
    EXPECT_EQ(tinted(0x0F0F0F, 8, 0x050505, 0x030201), 0x678);
    EXPECT_EQ(tinted(0x000000, 8, 0x050505, 0x030201), 0x678);
    EXPECT_EQ(tinted(0x080808, 4, 0x000000, 0), 0x444);
    EXPECT_EQ(tinted(0x010203, 0, 0x0F0F0F, 0x010101), 0x432);

    model_lighting::ShadeTable shades{};
    for (std::uint8_t i = 0; i < 8; ++i) shades[i] = {static_cast<std::uint8_t>(i + 1), 0, 0};
    struct Case {
        Vec3 light, normal;
        std::uint32_t want;
    };
    const Case kCases[] = {
        {{1, 0, 0}, {1, 0, 0}, 8},                      // a dot of 1: index 7, the terminator
        {{0, 0, 0}, {1, 0, 0}, 0},                      // 0: no shade
        {{-1, 0, 0}, {1, 0, 0}, 0},                     // negative: no shade
        {{32768, 0, 0}, {32768, 0, 0}, 1},              // 2^30: full light, index 0
        {{32768, 0, 0}, {32767, 0, 0}, 1},              // just below 2^30: index 0 too
        {{32768, 0, 0}, {16384, 0, 0}, 5},              // 2^29: index 4
        {{32768, 32768, 0}, {32768, 32768, 0}, 1},      // 2^31 wraps: index 0
    };
    for (const Case& c : kCases) EXPECT_EQ(shade_of(c.light, shades, c.normal), c.want) << c.light.x << " " << c.normal.x;
}

// --- emission -------------------------------------------------------------------------------------

struct Scene {
    explicit Scene(std::int32_t style) : tables(emit_tables(style).bytes()), maps(TerrainMaps{}.bytes()),
                                          terrain(Terrain::create(tables, maps)), colours(*colours_of(tables)) {
        const std::int16_t screens[3][2] = {{10, 20}, {30, 40}, {50, 60}};
        for (std::size_t i = 0; i < 3; ++i) {
            Vertex& v = terrain.vertices[i];
            v.screen_x = screens[i][0];
            v.screen_y = screens[i][1];
            v.position = {static_cast<std::int32_t>(1000 * (i + 1)), 2000, 4000};
        }
        for (std::uint8_t i = 0; i < 8; ++i) surface.shades[i] = {1, 2, i};
    }
    Scene(const Scene&) = delete;
    void heights(std::int32_t a, std::int32_t b, std::int32_t c) {
        terrain.vertices[0].height = a;
        terrain.vertices[1].height = b;
        terrain.vertices[2].height = c;
    }
    std::uint32_t screen(std::size_t i) const { return terrain.vertices[i].screen_word(); }
    std::uint8_t run(std::uint32_t key = 0x1000) {
        return emit(terrain, 0, surface, colours, queue, {{0, 1, 2}, {0, 0, 32767}, key, 9});
    }
    // The records of the queue in order, each without its header and link.
    std::vector<std::vector<std::uint32_t>> records() const {
        std::vector<Header> h = queue.headers();
        std::vector<std::vector<std::uint32_t>> out;
        for (auto it = h.rbegin(); it != h.rend(); ++it) {
            const std::size_t start = it->index + 2;
            const std::size_t end = it + 1 == h.rend() ? queue.words.size() : (it + 1)->index;
            out.emplace_back(queue.words.begin() + static_cast<std::ptrdiff_t>(start),
                             queue.words.begin() + static_cast<std::ptrdiff_t>(end));
        }
        return out;
    }
    std::vector<std::uint8_t> tables, maps;
    Terrain terrain;
    Colours colours;
    SurfaceParameters surface;
    Queue queue;
};

std::vector<std::uint32_t> greys(std::initializer_list<std::uint32_t> entries) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i : entries) out.push_back(i * 0x111);
    return out;
}

TEST(TerrainEmit, EqualHeightsAboveZero) {
    Scene s(0);
    s.heights(0x100000, 0x100000, 0x100000);
    ASSERT_EQ(s.run(0x1000), kGoOn);
    // hi is a, lo c, mid b; band row 0 holds palette entries 1..7.
    std::vector<std::uint32_t> want{kSlotsRecord, s.screen(0), s.screen(1), s.screen(2), kModeHigh};
    for (std::uint32_t w : greys({1, 2, 3, 4, 5, 6, 7})) want.push_back(w);
    EXPECT_EQ(s.queue.words.size(), 14u);
    EXPECT_EQ(s.queue.headers(), (std::vector<Header>{{0x1000, 0}}));
    EXPECT_EQ(s.records(), (std::vector<std::vector<std::uint32_t>>{want}));

    // A key with its top bit set draws the triangle flat.
    Scene flat(0);
    flat.heights(0x100000, 0x100000, 0x100000);
    ASSERT_EQ(flat.run(0x80000000), kGoOn);
    EXPECT_EQ(flat.records(),
              (std::vector<std::vector<std::uint32_t>>{{kFlatRecord, flat.screen(0), flat.screen(1), flat.screen(2), 0x111}}));
}

TEST(TerrainEmit, RecordKindsByHeights) {
    struct Case {
        const char* label;
        std::int32_t style;
        std::array<std::int32_t, 3> h;
        std::vector<std::pair<std::uint32_t, std::size_t>> records;  // first word, length
    };
    const Case kCases[] = {
        {"all above, one band", 0, {0x100000, 0x200000, 0x300000}, {{kSlotsRecord, 12}}},
        {"all above, a large span", 0, {0x100000, 0x200000, 0x500000}, {{kBandRecord, 20}}},
        {"all at or below zero", 0, {0, -5, -0x100000}, {{kSlotsRecord, 12}}},
        {"one low corner, low ground", 0, {-0x100000, 0x200000, 0x300000}, {{kQuadRecord, 13}, {kSlotsRecord, 12}}},
        {"one low corner, high ground", 0, {-0x100000, 0x200000, 0x500000}, {{kQuadBandRecord, 22}, {kSlotsRecord, 12}}},
        {"two low corners, low ground", 0, {0, -0x100000, 0x300000}, {{kQuadRecord, 13}, {kSlotsRecord, 12}}},
        {"two low corners, high ground", 0, {0, -0x100000, 0x500000}, {{kQuadRecord, 13}, {kBandRecord, 20}}},
        {"smooth style", 2, {0x100000, 0x200000, 0x300000}, {{kBandRecord, 25}}},
        {"plain, lit", 3, {-0x100000, 0x200000, 0x500000}, {{kFlatRecord, 5}}},
        {"plain, unlit", 4, {-0x100000, 0x200000, 0x500000}, {{kFlatRecord, 5}}},
    };
    for (const Case& c : kCases) {
        Scene s(c.style);
        s.heights(c.h[0], c.h[1], c.h[2]);
        ASSERT_EQ(s.run(), kGoOn) << c.label;
        const auto records = s.records();
        ASSERT_EQ(records.size(), c.records.size()) << c.label;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i][0], c.records[i].first) << c.label << " " << i;
            EXPECT_EQ(records[i].size(), c.records[i].second) << c.label << " " << i;
        }
    }
}

TEST(TerrainEmit, CrossingRecords) {
    Scene s(0);
    s.heights(-0x100000, 0x200000, 0x300000);  // lo a, mid b, hi c
    ASSERT_EQ(s.run(), kGoOn);
    const auto r = s.records();
    const std::uint32_t p1 = crossing_point(s.terrain.vertices[0], s.terrain.vertices[1]);
    const std::uint32_t p2 = crossing_point(s.terrain.vertices[0], s.terrain.vertices[2]);
    std::vector<std::uint32_t> high{kQuadRecord, s.screen(2), s.screen(1), p1, p2, kModeHigh};
    for (std::uint32_t w : greys({1, 2, 3, 4, 5, 6, 7})) high.push_back(w);
    EXPECT_EQ(r[0], high);
    // Low row 3 runs from U (1, 1, 1) to S (3, 3, 3).
    std::vector<std::uint32_t> low{kSlotsRecord, s.screen(0), p1, p2, kModeLow};
    for (std::uint32_t w : greys({1, 1, 1, 2, 2, 2, 3})) low.push_back(w);
    EXPECT_EQ(r[1], low);

    // A low corner exactly at height 0: t = 0 keeps only that corner's position, less
    // the rounding of its 1.31 weight: (999, 1999, 3999) projected.
    Vertex u, w;
    u.position = {1000, 2000, 4000};
    w.position = {9000, 9000, 9000};
    w.height = 0x300000;
    EXPECT_EQ(crossing_point(u, w), 0xFFD000DFu);
    u.position.z = 63;  // too near to project
    EXPECT_EQ(crossing_point(u, w), 0u);
}

TEST(TerrainEmit, SmoothBands) {
    struct Case {
        std::array<std::int32_t, 3> bands;  // a, b, c
        std::uint32_t high, mid, low;
    };
    const Case kCases[] = {
        {{4, 4, 4}, 16, 4, 0},          // one band, the low band 7 or less
        {{100, 104, 100}, 108, 100, 92},
        {{600, 600, 600}, 511, 600, 495},
        {{10, 40, 30}, 40, 30, 10},     // a span of more than 15 bands
    };
    for (const Case& c : kCases) {
        Scene s(2);
        s.heights(c.bands[0] << 18, c.bands[1] << 18, c.bands[2] << 18);
        ASSERT_EQ(s.run(), kGoOn);
        const auto r = s.records();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0][4], c.high << 16) << c.bands[0];
        EXPECT_EQ(r[0][5], c.mid << 16 | 0x3F) << c.bands[0];
        EXPECT_EQ(r[0][6], c.low << 16) << c.bands[0];
        EXPECT_EQ(r[0][7], 95u);
        EXPECT_EQ(r[0][8], 32u);
        EXPECT_EQ(r[0][9], 0x333u | 0x444u << 16);  // ramp32 entries 0 and 1: palette 3 and 4
    }
}

TEST(TerrainEmit, HazeShadeAndFailures) {
    // e = 8: every slot is the haze colour plus the shade (shade index 0: (1, 2, 0)).
    Scene hazed(0);
    hazed.heights(0x100000, 0x100000, 0x100000);
    hazed.surface.hazed = 1;
    hazed.surface.haze_step = 1;
    hazed.surface.haze_colour = 0x050505;
    hazed.surface.light = {0, 0, 32768};
    ASSERT_EQ(hazed.run(), kGoOn);
    const auto r = hazed.records()[0];
    for (std::size_t k = 5; k < 12; ++k) EXPECT_EQ(r[k], 0x675u) << k;

    // Flat and hazed: the table colour mixed toward the haze colour before the shade.
    Scene flat(0);
    flat.heights(0x100000, 0x100000, 0x100000);
    flat.surface.flat_control = -1;
    flat.surface.hazed = 1;
    flat.surface.haze_step = 1000;  // (4000 - 0 + (1000 + 2000) / 8) / 1000 = 4 steps
    flat.surface.haze_colour = 0x090909;
    ASSERT_EQ(flat.run(), kGoOn);
    EXPECT_EQ(flat.records()[0][4], 0x555u);  // (1 x 4 + 9 x 4) / 8

    Scene no_step(0);
    no_step.heights(1, 1, 1);
    no_step.surface.hazed = 1;
    EXPECT_EQ(no_step.run(), terrain::kCodeDivide);

    Scene full(0);
    full.heights(-0x100000, 0x200000, 0x300000);
    full.queue.limit = 16;  // room for the first record, not the second
    EXPECT_EQ(full.run(), terrain::kCodeQueueFull);
    EXPECT_EQ(full.queue.headers().size(), 2u);
}

TEST(TerrainEmit, DrawSurfaceRefusesColourTablesItCannotRead) {
    struct Case {
        const char* label;
        TerrainTables tables;
        std::uint32_t kind;
    };
    const Case kCases[] = {
        {"a palette index above 8", TerrainTables(emit_tables(0)).mix32(3, Mix{12, 16, 0, 0}), 0},
        {"tables that end inside the colour tables", TerrainTables(emit_tables(0)).truncate(5000), 0},
        {"a kind record past the tables", emit_tables(0), 150},
    };
    for (const Case& c : kCases) {
        const std::vector<std::uint8_t> tables = c.tables.bytes(), maps = TerrainMaps{}.bytes();
        Terrain t = Terrain::create(tables, maps);
        terrain::Planet p;
        p.kind = c.kind;
        p.centre = {0, 0, 30000};
        p.axes = {Vec3{10000, 0, 0}, Vec3{0, 10000, 0}, Vec3{0, 0, 10000}};
        Queue queue;
        const std::vector<std::uint8_t> no_features{0, 0};
        const terrain::Coded<terrain::DrawResult> r = draw_surface(t, p, no_features, {}, queue);
        ASSERT_FALSE(r.ok()) << c.label;
        EXPECT_EQ(r.code(), terrain::kCodeOutsideData) << c.label;
        EXPECT_TRUE(queue.words.empty()) << c.label;
    }
}

// The queue of a planet filling the view, pinned at each detail bias: the words are what the
// rasteriser reads, so a change in any of them shows here.
TEST(PlanetQueue, FullViewQueueIsPinnedAtEachDetailBias) {
    struct Case {
        std::int32_t bias;
        std::size_t entries, words;
        const char* sha256;
    };
    const Case cases[] = {
        {0, 31, 424, "7197a89d14d7e4778117ba2a68a666c89d3963fc9f635c870b30c8c619df79c8"},
        {1, 91, 1264, "72d4be3618a078ad210c8f88ceed79396595e2c849ec155c783fafd2155b1c78"},
        {2, 279, 3896, "875a3de09c6d1ed50693b3e0e0b432ccb731fd046334f9a100f4da4e85ebe56c"},
        {4, 3851, 53904, "1e34d5ffc17e9a7c4d5ca7a2673cac33a4da0ce8e1c16876c4ed43e0ebcc6d97"},
    };
    const orv_test::terrain::FullViewPlanet p;
    const auto sine = *model_math::SineTable::from_bytes(orv_test::render::sine_table_bytes());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bias);
        Terrain t = Terrain::create(p.tables, p.maps);
        Queue queue;
        terrain_haze::Sky sky;
        const auto drawn = draw_planet(t, p.planet(c.bias), p.features, p.surface(), p.haze(), p.kScaleExponent, sine,
                                       sky, queue);
        ASSERT_TRUE(drawn.ok());
        std::vector<std::uint8_t> bytes;
        bytes.reserve(4 * queue.words.size());
        for (std::uint32_t w : queue.words)
            for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(w >> shift));
        EXPECT_EQ(queue.headers().size(), c.entries);
        EXPECT_EQ(queue.words.size(), c.words);
        EXPECT_EQ(sha256::hex(bytes), c.sha256);
    }
}

// A mesh kept from one walk to the next (as the model viewer keeps one from frame to frame),
// its layers cleared, draws as a new mesh, also after walks that a full queue ended midway
// with midpoints, edges and counters in use.
TEST(PlanetQueue, AReusedMeshDrawsAsANewOne) {
    const orv_test::terrain::FullViewPlanet p;
    const terrain::Planet planet = p.planet(4);
    Terrain fresh = Terrain::create(p.tables, p.maps);
    Queue want;
    ASSERT_TRUE(draw_surface(fresh, planet, p.features, p.surface(), want).ok());

    Terrain reused = Terrain::create(p.tables, p.maps);
    for (const std::uint32_t limit : {40u, 400u, 4000u, 20000u}) {
        SCOPED_TRACE(limit);
        Queue small;
        small.limit = limit;
        const auto stopped = draw_surface(reused, planet, p.features, p.surface(), small);
        ASSERT_FALSE(stopped.ok());
        EXPECT_EQ(stopped.code(), terrain::kCodeQueueFull);
        EXPECT_GT(reused.midpoints_used, 0u);
        reused.layers = {};
        Queue got;
        ASSERT_TRUE(draw_surface(reused, planet, p.features, p.surface(), got).ok());
        EXPECT_EQ(got.words, want.words);
    }
}

}  // namespace
}  // namespace orv_core::terrain_emit
