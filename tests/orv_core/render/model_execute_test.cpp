#include "orv_core/render/model_execute.hpp"
#include "support/render/child_models.hpp"
#include "support/render/model_program.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv_core::model_execute {
namespace {

namespace asm_ = orv_test::render::program;
using orv_test::render::Bytes;
using orv_test::render::FakeChildModels;
using orv_test::render::ModelAsm;
using orv_test::render::normal_records;
using orv_test::render::OwnedChild;
using orv_test::render::SegmentBytes;
using orv_test::render::vertex_records;

// The frame diagonal 0.5 with scale 1 places every literal vertex exactly at its record's
// coordinates; at the origin (0, 0, 256) a vertex at depth 0 projects to (160 + x, 79 - y).
constexpr std::int32_t kHalf = 0x40000000;
constexpr model_math::Rows kHalfFrame = {kHalf, 0, 0, 0, kHalf, 0, 0, 0, kHalf};

const model_math::SineTable& sine() {
    static const model_math::SineTable table = *model_math::SineTable::from_bytes(orv_test::render::sine_table_bytes());
    return table;
}

// A model and everything a run of it needs.
struct Harness {
    Bytes vertex_bytes;
    model_instance::Vertices vertices;
    InstanceImage image;
    ModelView view{{0, 0, 256}, 2, 3, 0, 1};
    std::vector<model_normals::Normal> lit{{0, 1, 2, 3}, {1, 4, 5, 6}, {0, 7, 8, 9}};
    Bytes records = normal_records({{0, 127, 0, 0}, {0, 0, 0, 127}});
    FakeChildModels children;
    Scene scene{&children, {}, {0, 0, 32767}, 0};

    explicit Harness(std::initializer_list<orv_test::render::VertexRecord> v) : vertex_bytes(vertex_records(v)) {
        vertices = *model_instance::Vertices::create(vertex_bytes, static_cast<std::uint32_t>(2 * v.size()));
        image.set_frame(kHalfFrame);
        image.set_scale(1);
        image.set_basis(model_math::kIdentity);
        for (std::size_t i = 0; i < 8; ++i)
            scene.shades[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)};
    }
    Normals normals() const { return {{lit, 0, 0, 0, 0}, records}; }
    Result<Execution> live(const ModelAsm& m, std::uint32_t budget = kMaxBudget, bool cache = true) {
        return execute_live(m.bytes(), cache ? &vertices : nullptr, image, normals(), &sine(), view, budget);
    }
    Result<Execution> with_scene(const ModelAsm& m, std::uint32_t budget = kMaxBudget) {
        return execute_scene(m.bytes(), &vertices, image, normals(), &sine(), view, budget, &scene);
    }
};

// Four vertices: 0 = (-20, 10, 0), 1 = (20, 10, 0) (its mirror), 2 = (0, -20, 0), 3 = (0, -20, 0).
Harness small() { return Harness({{0, -20, 10, 0}, {0, 0, -20, 0}}); }

std::uint32_t screen(std::int32_t x, std::int32_t y) { return model_polygon::pack(x, y); }

TEST(ModelExecuteLoop, EndAndBudget) {
    Harness h = small();
    auto one = h.live(ModelAsm().end(), 1);
    ASSERT_TRUE(one.ok()) << one.error().text;
    EXPECT_EQ(one->trace, (std::vector<std::uint64_t>{0}));
    EXPECT_TRUE(one->primitives.empty());

    ModelAsm arith;
    asm_::arithmetic(arith, 0, 1, 0x05, 0x03).end();
    EXPECT_TRUE(h.live(arith, 2).ok());
    EXPECT_EQ(h.live(arith, 1).error().text, "Model execution exceeded its 1-command budget; context unchanged.");

    struct Case {
        std::uint32_t budget;
        bool ok;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{4096, true}, Case{4097, false}}) {
        auto r = h.live(ModelAsm().end(), c.budget);
        EXPECT_EQ(r.ok(), c.ok) << c.budget;
        if (!c.ok) {
            EXPECT_EQ(r.error().text, "Model execution budget must be 1..=4096 commands.") << c.budget;
        }
    }
    h.scene.arena_use = 0x8000;
    EXPECT_TRUE(h.with_scene(ModelAsm().end()).ok());
    h.scene.arena_use = 0x8001;
    EXPECT_EQ(h.with_scene(ModelAsm().end()).error().text, "Child arena use exceeds its 0x8000 bytes.");
}

TEST(ModelExecuteLoop, RefusedOpcodesOfAHandMadeProgram) {
    // The decoder refuses opcodes 16 and 23, so only a program built by hand reaches the
    // loop's own refusal.
    for (std::uint16_t word : {std::uint16_t{0x0010}, std::uint16_t{0x0017}}) {
        model_commands::Program p;
        p.commands = {{0, 2, 0x8019}, {2, 2, 0x8019}, {4, 2, 0x8019}, {6, 2, word}, {8, 2, 0}};
        const Bytes bytes = {0x19, 0x80, 0x19, 0x80, 0x19, 0x80, static_cast<std::uint8_t>(word), 0, 0, 0};
        RunContext ctx;
        ctx.program = bytes;
        ctx.vertex_count = 2;
        RunShared shared;
        shared.remaining = shared.budget = 10;
        InstanceImage image;
        auto r = run_program(ctx, p, nullptr, image, shared);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().text, word == 0x10 ? "Unsupported executed command 0x0010 at 0x6."
                                                : "Unsupported executed command 0x0017 at 0x6.");
    }
}

TEST(ModelExecuteLoop, BranchesAndOperandGuards) {
    Harness h = small();
    // Bit branch 0x0013 (branch when the operand is 0, displacement 0): taken, it ends the
    // run; not taken (operand 1) it goes on 4 bytes.
    ModelAsm taken;
    taken.word(0x0013).word(0x0000).word(0x8019).end();
    EXPECT_EQ(h.live(taken)->trace, (std::vector<std::uint64_t>{0}));
    ModelAsm not_taken;
    not_taken.word(0x0013).word(0x0001).word(0x8019).end();
    EXPECT_EQ(h.live(not_taken)->trace, (std::vector<std::uint64_t>{0, 4, 6}));

    struct Case {
        const char* name;
        std::uint8_t a, b;
        std::uint32_t mask;
        std::string want;  // empty: succeeds
    };
    const std::string slots = "Execution cannot read local slots 18..63, which alias legacy instance fields.";
    const Case cases[] = {
        {"slot 17 passes", 0xD1, 0x00, 0, ""},
        {"slot 18 refused", 0xD2, 0x00, 0, slots},
        {"slot 18 refused before the mask of the first operand", 0xC3, 0xD2, 0, slots},
        {"uninitialised local 3", 0xC3, 0x00, 1u << 3, "Local 3 is uninitialised in this child instance in the original."},
        {"globals are not guarded", 0x83, 0x00, 1u << 3, ""},
    };
    for (const auto& c : cases) {
        h.image.set_mask(c.mask);
        ModelAsm m;
        asm_::arithmetic(m, 0, 1, c.a, c.b).end();
        auto r = h.live(m);
        if (c.want.empty()) {
            EXPECT_TRUE(r.ok()) << c.name << ": " << r.error().text;
        } else {
            ASSERT_FALSE(r.ok()) << c.name;
            EXPECT_EQ(r.error().text, c.want) << c.name;
        }
    }
    // Writing slot 3 clears its mask bit; the same read then succeeds.
    h.image.set_mask(1u << 3);
    ModelAsm defined;
    asm_::arithmetic(defined, 0, 3, 0x05, 0x00);
    asm_::arithmetic(defined, 0, 1, 0xC3, 0x00).end();
    auto r = h.live(defined);
    ASSERT_TRUE(r.ok()) << r.error().text;
    EXPECT_EQ(h.image.mask(), 0u);
    EXPECT_EQ(h.image.local(1), 5u);
}

TEST(ModelExecuteLoop, ChildRunRules) {
    // In a child run, arithmetic into slot 7 would overwrite the external vertex pointer.
    ModelAsm m;
    asm_::arithmetic(m, 0, 7, 0x01, 0x01).end();
    RunContext ctx;
    ctx.program = m.bytes();
    ctx.vertex_count = 2;
    ctx.is_child = true;
    RunShared shared;
    shared.remaining = shared.budget = 10;
    InstanceImage image;
    EXPECT_EQ(run(ctx, nullptr, image, shared).error().text,
              "Arithmetic at 0x0 would overwrite the child's external vertex pointer (+0x70).");
    ctx.is_child = false;
    shared.remaining = 10;
    EXPECT_TRUE(run(ctx, nullptr, image, shared).ok());
}

TEST(ModelExecuteColour, ResolveColour) {
    const std::uint32_t tint = 0x302010, base = 0x060504;
    struct Case {
        std::uint16_t word;
        std::uint32_t want;
    };
    const Case cases[] = {
        {0x0123, 0x090705},  // nibbles + base
        {0x2123, 0x030201},  // bit 13: no base
        {0x4000, 0x060504},  // a texture word of index 0: the base
        {0x5000, 0x362514},  // tint and base
        {0x4005, 0x000000},  // a texture: nothing
        {0x5005, 0x302010},  // a texture with the tint: the tint alone
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_colour(c.word, tint, base), c.want) << std::hex << c.word;
    EXPECT_EQ(resolve_colour(0x1FFF, 0x010101, 0xF0F0F0), 0x000000u);  // bytes wrap
}

TEST(ModelExecuteColour, Selector) {
    InstanceImage image;
    image.set_mask(1u << 5);
    EXPECT_TRUE(selector(0xC4, image).ok());
    EXPECT_EQ(selector(0xC5, image).error().text, "Local 5 is uninitialised in this child instance in the original.");
    EXPECT_EQ(selector(0xD2, image).error().text,
              "Execution cannot read local slots 18..63, which alias legacy instance fields.");
}

TEST(ModelExecuteView, HeightGuard) {
    EXPECT_EQ(view_height(), 158);
    EXPECT_EQ(model_texture::raster_height(), 158);
    {
        auto outer = ViewHeightGuard::full_screen();
        EXPECT_EQ(view_height(), 200);
        {
            auto inner = ViewHeightGuard::full_screen();
            EXPECT_EQ(model_texture::raster_height(), 200);
        }
        // Dropping a guard sets 158 whatever came before.
        EXPECT_EQ(view_height(), 158);
        EXPECT_EQ(model_texture::raster_height(), 158);
    }
    EXPECT_EQ(view_height(), 158);
}

TEST(ModelExecuteSound, VolumeByDistance) {
    struct Case {
        Vec3 origin;
        std::vector<SoundEmission> want;
    };
    const Case cases[] = {
        {{0x7DFFFF, 0, 0}, {{0, 5, 1}}},
        {{0x7E0000, 0, 0}, {}},
        {{0x3F0000, -0x3EFFFF, 0}, {{0, 5, 1}}},
        {{0, 0, 0}, {{0, 5, 63}}},
    };
    for (const auto& c : cases) {
        Harness h = small();
        h.view.origin = c.origin;
        auto r = h.live(ModelAsm().op(15, 5).end());
        ASSERT_TRUE(r.ok()) << r.error().text;
        EXPECT_EQ(r->sounds, c.want) << c.origin.x;
    }
}

TEST(ModelExecuteFrames, BasisFrameAndRotation) {
    Harness h = small();
    struct Case {
        const char* name;
        std::uint16_t word;
        std::string want;
    };
    const Case cases[] = {
        {"vertex base offset", 0x001E, "Vertex base offset command 0x001e at 0x0 is not ported."},
        {"direction axis 3", 0x0079, "Direction alignment at 0x0 uses undefined axis 3."},
    };
    for (const auto& c : cases) {
        ModelAsm m;
        m.word(c.word).end();
        EXPECT_EQ(h.live(m).error().text, c.want) << c.name;
    }
    // Frame restore (bit 15 set; 0x801E itself is the light-point form) copies the basis
    // into the frame.
    ModelAsm restore;
    restore.word(0x803E).end();
    h.image.set_basis({1, 2, 3, 4, 5, 6, 7, 8, 9});
    ASSERT_TRUE(h.live(restore).ok());
    EXPECT_EQ(h.image.frame(), (model_math::Rows{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Basis reset: the identity.
    ASSERT_TRUE(h.live(ModelAsm().word(0x8019).end()).ok());
    EXPECT_EQ(h.image.basis(), model_math::kIdentity);
}

TEST(ModelExecuteColour, ColourCommand) {
    Harness h = small();
    ModelAsm texture;
    asm_::colour(texture, {0x4123}, true, 0).end();
    EXPECT_EQ(h.live(texture).error().text, "Colour at 0x0 needs the runtime texture colour table.");
    ModelAsm plain_texture;
    asm_::colour(plain_texture, {0x4000}, true, 2).end();
    auto r = h.live(plain_texture);
    ASSERT_TRUE(r.ok()) << r.error().text;
    EXPECT_EQ(r->lit_override, (Rgb{7, 8, 9}));  // the base of normal 2
    ModelAsm out_of_range;
    asm_::colour(out_of_range, {0x0123}, false, 3).end();
    EXPECT_EQ(h.live(out_of_range).error().text, "Colour at 0x0 references an out-of-range normal.");
    // Mode 0 sets the tint; a selector picks one of eight words.
    h.image.set_local(4, 10);  // 10 & 7 = 2
    ModelAsm tint;
    asm_::colour(tint, {0x0111, 0x0222, 0x0333}, false, 0, 0xC4).end();
    ASSERT_TRUE(h.live(tint).ok());
    EXPECT_EQ(h.image.tint(), resolve_colour(0x0333, 0, 0x030201));
}

template <class T>
const T& as(const Primitive& p) {
    return std::get<T>(p.value);
}

TEST(ModelExecuteFaces, FilingAndFacing) {
    Harness h = small();
    ModelAsm m;
    asm_::triangle(m, 0x0123, 0, 1, 2, 0);  // normal 0 faces the eye
    asm_::triangle(m, 0x0123, 0, 1, 2, 1);  // normal 1 faces away
    m.end();
    auto r = h.live(m);
    ASSERT_TRUE(r.ok()) << r.error().text;
    ASSERT_EQ(r->faces.size(), 2u);
    EXPECT_EQ(r->faces[1].lit, (Rgb{0, 0, 0}));  // facing away: black
    ASSERT_EQ(r->primitives.size(), 1u);
    const auto& face = as<Primitive::Face>(r->primitives[0]);
    EXPECT_EQ(face.screen, (std::vector<std::array<std::int16_t, 2>>{{140, 69}, {180, 69}, {160, 99}}));
    EXPECT_EQ(face.lit, (Rgb{1, 2, 3}));
    EXPECT_EQ(r->keys, (std::vector<std::uint32_t>{259}));  // 256 + (20 + 10) / 8
    EXPECT_EQ(r->events, (std::vector<QueueEvent>{{2, false, 259}}));
    EXPECT_TRUE(r->faces[0].screen.empty());  // the emission keeps empty point lists

    // A mirrored pair: the reflected face first.
    ModelAsm pair;
    asm_::triangle(pair, 0x0123, 0, 2, 2, 0, 7).end();
    auto mirrored = h.live(pair);
    ASSERT_TRUE(mirrored.ok()) << mirrored.error().text;
    ASSERT_EQ(mirrored->faces.size(), 2u);
    EXPECT_TRUE(mirrored->faces[0].mirrored);
    EXPECT_EQ(mirrored->faces[0].vertices, (std::vector<std::uint8_t>{1, 3, 3}));
    EXPECT_EQ(mirrored->faces[0].normal, 1);  // faces away: recorded, not filed
    EXPECT_EQ(mirrored->primitives.size(), 1u);

    // Out of range: refused in a drawing run, only recorded without a vertex set.
    ModelAsm bad;
    asm_::triangle(bad, 0x0123, 0, 1, 2, 5).end();
    EXPECT_EQ(h.live(bad).error().text, "Face at 0x0 references an out-of-range normal.");
    auto recorded = h.live(bad, kMaxBudget, false);
    ASSERT_TRUE(recorded.ok()) << recorded.error().text;
    EXPECT_EQ(recorded->faces.size(), 1u);
    EXPECT_TRUE(recorded->primitives.empty());
}

TEST(ModelExecuteFaces, OffViewFaces) {
    struct Case {
        const char* name;
        Vec3 origin;
        std::size_t filed;
    };
    // Scale 8: the vertices lie 128 times farther out: (-2560, 1280), (2560, 1280), (0, -2560).
    const Case cases[] = {
        {"left and right of the view, none inside", {0, 2000, 256}, 1},
        {"all left of the view", {-5000, 0, 256}, 0},
        {"all below the view", {0, -5000, 256}, 0},
    };
    for (const auto& c : cases) {
        Harness h = small();
        h.image.set_scale(8);
        h.view.origin = c.origin;
        ModelAsm m;
        asm_::triangle(m, 0x0123, 0, 1, 2, 0).end();
        auto r = h.live(m);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().text;
        EXPECT_EQ(r->primitives.size(), c.filed) << c.name;
    }
}

TEST(ModelExecutePoints, Projection) {
    struct Case {
        const char* name;
        Vec3 origin;
        bool projected;
        std::uint32_t screen;
        std::uint32_t key;
    };
    // The point is vertex 2, at (0, -20, 0) from the origin.
    const Case cases[] = {
        {"depth 64", {0, 0, 64}, true, screen(160, 159), 66},
        {"depth 63", {0, 0, 63}, false, 0, 65},
        {"depth 0", {0, 20, 0}, false, 0, 1},
        // X = 20,000 is halved with Y until |X| OR |Y| is 7,936 or less.
        {"far off the axis", {19840, 0, 256}, true, screen(5000, 24), 2738},
    };
    for (const auto& c : cases) {
        Harness h = small();
        h.view.origin = c.origin;
        ModelAsm m;
        asm_::point(m, 0x2F00, 0x0100, 2).end();
        auto r = h.live(m);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().text;
        ASSERT_EQ(r->primitives.size(), 1u) << c.name;
        const auto& p = as<Primitive::Point>(r->primitives[0]);
        EXPECT_EQ(p.projected, c.projected) << c.name;
        EXPECT_EQ(p.screen, c.screen) << c.name;
        EXPECT_EQ(r->keys[0], c.key) << c.name;
        EXPECT_EQ(p.size, 2) << c.name;  // 0x0100 rotated left by 9 within 16 bits
    }
    // A size word read from an uninitialised slot is refused before anything else.
    Harness h = small();
    h.image.set_mask(1u << 4);
    ModelAsm m;
    asm_::point(m, 0x2F00, 0x00C4, 2).end();
    EXPECT_EQ(h.live(m, kMaxBudget, false).error().text,
              "Local 4 is uninitialised in this child instance in the original.");
}

TEST(ModelExecuteLines, SecondEndOnACopy) {
    Harness h = small();
    ModelAsm m;
    asm_::line(m, 0x0F00, 0, 2).end();
    auto r = h.live(m);
    ASSERT_TRUE(r.ok()) << r.error().text;
    const auto& line = as<Primitive::Line>(r->primitives[0]);
    ASSERT_TRUE(line.second.has_value());
    EXPECT_TRUE(line.on_screen);
    EXPECT_EQ(line.segment, (std::array<std::int16_t, 4>{139, 69, 159, 99}));  // columns reported one less
    EXPECT_EQ(r->events, (std::vector<QueueEvent>{{5, false, 259}}));
    // The second end was resolved on a copy: the caller's vertex set never saw it.
    EXPECT_NE(h.vertices.cache.entries[0].stamp, 0u);
    EXPECT_EQ(h.vertices.cache.entries[2].stamp, 0u);

    // A second end that does not resolve (a parent vertex of a top-level model): no
    // second end, not on screen, still filed.
    ModelAsm parent;
    asm_::line(parent, 0x0F00, 0, 0xFF).end();
    auto p = h.live(parent);
    ASSERT_TRUE(p.ok()) << p.error().text;
    const auto& half = as<Primitive::Line>(p->primitives[0]);
    EXPECT_FALSE(half.second.has_value());
    EXPECT_FALSE(half.on_screen);
}

TEST(ModelExecuteThrusters, TipDepth) {
    struct Case {
        std::int32_t depth;
        bool tip;
    };
    for (const Case c : {Case{512, false}, Case{513, true}}) {
        Harness h = small();
        h.view.origin = {0, 0, c.depth};
        ModelAsm m;
        asm_::thruster(m, 0x0F00, 0, 1, 400).end();
        auto r = h.live(m);
        ASSERT_TRUE(r.ok()) << r.error().text;
        ASSERT_EQ(r->thrusters.size(), 1u);
        EXPECT_EQ(r->thrusters[0].tip_resolved, c.tip) << c.depth;
    }
    // Each entry is filed under its kind byte XOR 9: shapes under 8, lines under 9.
    Harness h = small();
    h.view.origin = {0, 0, 1024};
    h.view.size_shift = 6;
    ModelAsm m;
    asm_::thruster(m, 0x0F00, 0, 2, 400).end();  // f = 400 * 256 / 1024 = 100: the square
    auto r = h.live(m);
    ASSERT_FALSE(r->primitives.empty());
    for (const auto& e : r->events) EXPECT_EQ(e.kind, 8u);
    ModelAsm thin;
    asm_::thruster(thin, 0x0F00, 0, 2, 8).end();  // f = 2: a line
    auto line = h.live(thin);
    ASSERT_EQ(line->events.size(), 1u);
    EXPECT_EQ(line->events[0].kind, 9u);
}

TEST(ModelExecuteLabels, LabelsChainsAndLightPoints) {
    // A label at column 318 is recorded but not visible.
    Harness h({{0, 127, 0, 0}, {0, 0, 0, 0}});
    h.view.origin = {31, 0, 256};
    ModelAsm m;
    asm_::label(m, 0).end();  // vertex 0 at column 160 + 127 + 31 = 318
    auto r = h.live(m);
    ASSERT_TRUE(r.ok()) << r.error().text;
    ASSERT_EQ(r->labels.size(), 1u);
    EXPECT_FALSE(r->labels[0].visible);
    EXPECT_TRUE(r->primitives.empty());
    Harness at317({{0, 127, 0, 0}, {0, 0, 0, 0}});
    at317.view.origin = {30, 0, 256};
    EXPECT_TRUE(at317.live(m)->labels[0].visible);

    // A chain whose size word decodes to 0x800C (bit 15 set): the fixed screen size 12.
    Harness c = small();
    ModelAsm chain;
    asm_::chain(chain, 0x0F00, 0x0640, {{0, 2}, {0, 0x7F}}).end();
    auto cr = c.live(chain);
    ASSERT_TRUE(cr.ok()) << cr.error().text;
    const auto& filed = as<Primitive::Chain>(cr->primitives[0]).chain;
    EXPECT_EQ(filed.size, 12);
    // Pairs are taken second byte first: vertex 2 at (160, 99), then vertex 0 at (140, 69).
    EXPECT_EQ(filed.screen, (std::vector<std::array<std::int16_t, 2>>{{159, 98}, {139, 68}}));

    // Light points with global 4 = 0 record nothing and need no vertex set.
    Harness l = small();
    auto none = l.live(ModelAsm().word(0x801E).end(), kMaxBudget, false);
    ASSERT_TRUE(none.ok()) << none.error().text;
    EXPECT_TRUE(none->points.empty());
    l.image.set_global(4, 1);
    EXPECT_EQ(l.live(ModelAsm().word(0x801E).end(), kMaxBudget, false).error().text,
              "Light points at 0x0 need live vertices.");
    EXPECT_EQ(l.live(ModelAsm().word(0x801E).end()).error().text, "Light points at 0x0 need the original point tables.");
}

TEST(ModelExecuteRefusals, NeedALiveVertexSet) {
    Harness h = small();
    const std::string polygon = "Unsupported executed command 0x0005 at 0x0.";
    ModelAsm p;
    asm_::polygon(p, 0x0123, 0, false, SegmentBytes().edge(0, 1).line_to(2).end().bytes()).end();
    EXPECT_EQ(h.live(p, kMaxBudget, false).error().text, polygon);
    ModelAsm s;
    asm_::spline(s, 0x0123, {0, 1, 2, 3}, 0).end();
    EXPECT_EQ(h.live(s, kMaxBudget, false).error().text, "Unsupported executed command 0x0016 at 0x0.");
    EXPECT_EQ(h.live(ModelAsm().op(18, 0).word(0).end(), kMaxBudget, false).error().text,
              "Unsupported executed command 0x0012 at 0x0.");
    EXPECT_EQ(h.live(ModelAsm().op(6).end(), kMaxBudget, false).error().text,
              "Unsupported executed command 0x0006 at 0x0.");
}

TEST(ModelExecutePolygons, OutlinesAndWorkVariables) {
    Harness h = small();
    ModelAsm first;
    asm_::polygon(first, 0x0123, 0, false, SegmentBytes().line_to(0).end().bytes()).end();
    EXPECT_EQ(h.live(first).error().text,
              "Polygon segment reads +0x10c before this polygon set it (left by earlier code). (polygon at 0x0)");
    ModelAsm curve_to;
    asm_::polygon(curve_to, 0x0123, 0, false, SegmentBytes().curve_to(0, 1, 2).end().bytes()).end();
    EXPECT_EQ(h.live(curve_to).error().text,
              "Polygon segment reads +0x114 before this polygon set it (left by earlier code). (polygon at 0x0)");

    // An outlined polygon facing the eye: filed under its anchor's key with its colour.
    ModelAsm ok;
    asm_::polygon(ok, 0x0123, 0, false, SegmentBytes().edge(0, 1).line_to(2).end().bytes()).end();
    auto r = h.live(ok);
    ASSERT_TRUE(r.ok()) << r.error().text;
    const auto& poly = as<Primitive::Polygon>(r->primitives[0]);
    EXPECT_EQ(poly.colour, resolve_colour(0x0123, 0, 0x030201));
    EXPECT_EQ(poly.outline.size(), 3u);
    EXPECT_EQ(poly.positions.size(), 3u);
    EXPECT_EQ(r->keys[0], 259u);

    // Abandoned: filed with its empty queue.
    h.view.origin = {0, 0, 64};  // vertex 2 at depth 64, vertex 0 at 64: the edge 0-2 is in front
    Harness behind({{0, -20, 10, -10}, {0, 0, -20, 0}});
    behind.view.origin = {0, 0, 70};  // vertices 0 and 1 at depth 60: behind the near plane
    ModelAsm abandoned;
    asm_::polygon(abandoned, 0x0123, 0, true, SegmentBytes().edge(2, 0).line_to(1).end().bytes()).end();
    auto a = behind.live(abandoned);
    ASSERT_TRUE(a.ok()) << a.error().text;
    ASSERT_EQ(a->primitives.size(), 1u);
    EXPECT_TRUE(as<Primitive::Polygon>(a->primitives[0]).outline.empty());
    EXPECT_TRUE(a->polygons[0].outlined);
}

TEST(ModelExecuteDepth, GroupsEventsAndTexts) {
    Harness h = small();
    ModelAsm m;
    m.word(static_cast<std::uint16_t>(6 | 7 << 13 | 0xFE << 5));  // open a group at the farthest key
    asm_::triangle(m, 0x0123, 0, 1, 2, 0);
    asm_::text(m, 0x0042, 0, 2);
    m.word(6);  // close: the event records the word itself
    m.op(21, 2);  // a nested block keyed by vertex 2
    asm_::triangle(m, 0x0123, 0, 1, 2, 0);
    m.word(0x8015);  // close it
    m.word(static_cast<std::uint16_t>(6 | 7 << 13 | 0xFF << 5));  // a group at the origin, left open
    asm_::line(m, 0x0F00, 0, 2);
    m.end();
    auto r = h.live(m);
    ASSERT_TRUE(r.ok()) << r.error().text;
    const std::vector<QueueEvent> events = {
        {0, true, 0xFFFFFFFF}, {2, false, 259}, {0, false, 6},  {1, true, 258},
        {2, false, 259},       {1, false, 0},   {0, true, 256}, {5, false, 259},
    };
    EXPECT_EQ(r->events, events);  // the text writes none
    ASSERT_EQ(r->texts.size(), 1u);
    EXPECT_TRUE(r->texts[0].drawn);
    EXPECT_EQ(r->texts[0].number, 0u);
    // Far first: the farthest group (face and text), the nested block, then the origin group.
    EXPECT_EQ(r->keys, (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 259, 256}));
    EXPECT_TRUE(std::holds_alternative<Primitive::Text>(r->primitives[1].value));
    EXPECT_EQ(r->blocks, (std::vector<BlockEmission>{{true, 258, 0x16}, {false, 0, 0x20}}));
}

// A child of four vertices, (10, 0, 0), (-10, 0, 0), (0, 10, 0) and (0, 10, 0), with no
// normals; scale 4 against the parent's depth shift 3 gives it scale 1, so its vertices
// sit at their records' coordinates from its origin.
OwnedChild four_vertex_child(const ModelAsm& program) {
    OwnedChild c;
    c.program = program.bytes();
    c.vertices = vertex_records({{0, 10, 0, 0}, {0, 0, 10, 0}});
    c.vertex_count = 4;
    c.scale = 4;
    c.radius = 1;
    return c;
}

ModelAsm child_triangle() {
    ModelAsm m;
    asm_::triangle(m, 0x0123, 0, 1, 2, 0).end();
    return m;
}

// Rows word 0x4000: the child keeps the parent's frame and gets the fixed pair of normals.
constexpr std::uint16_t kFixedNormals = 0x4000;

const ChildOutcome::Ran* ran(const ChildRun& r) { return std::get_if<ChildOutcome::Ran>(&r.outcome.value); }
std::string failed(const ChildRun& r) {
    const auto* f = std::get_if<ChildOutcome::Failed>(&r.outcome.value);
    return f ? f->text : "(not failed)";
}

TEST(ModelExecuteChildren, ARunChild) {
    Harness h = small();
    h.children.models[5] = four_vertex_child(child_triangle());
    ModelAsm m;
    asm_::child(m, 5, kFixedNormals, 2).end();
    auto r = h.with_scene(m);
    ASSERT_TRUE(r.ok()) << r.error().text;
    ASSERT_EQ(r->submodels.size(), 1u);
    ASSERT_EQ(r->child_runs.size(), 1u);
    ASSERT_NE(ran(r->child_runs[0]), nullptr) << failed(r->child_runs[0]);
    EXPECT_EQ(r->child_runs[0].scale, 1);
    EXPECT_EQ(r->render_children,
              (std::vector<RenderChild>{{-3, {0, -20, 256}, kHalfFrame, 5, h.image.global(1)}}));
    ASSERT_EQ(r->primitives.size(), 1u);
    EXPECT_EQ(r->groups, (std::vector<std::uint64_t>{1}));
    // Lit by the fixed normal 0: shade colour 3 of the scene.
    const auto& face = as<Primitive::Face>(r->primitives[0]);
    EXPECT_EQ(face.lit, (Rgb{3, 3, 3}));
    EXPECT_EQ(face.screen, (std::vector<std::array<std::int16_t, 2>>{{170, 99}, {150, 99}, {160, 89}}));
    // The child's image: slot 0 one more than the parent's, shades in slots 12 to 17,
    // its mask 0xFF8 with the parent's low bits.
    const InstanceImage& child = *r->child_runs[0].image;
    EXPECT_EQ(child.local(0), h.image.local(0) + 1);
    EXPECT_EQ(child.local(12), 0x01000000u);  // shade bytes 0,0,0, 1
    EXPECT_EQ(child.mask(), 0xFF8u);
    EXPECT_EQ(child.scale(), 1u);

    // execute_live has no provider: the call is recorded, no child runs.
    auto live = h.live(m);
    ASSERT_TRUE(live.ok()) << live.error().text;
    EXPECT_EQ(live->submodels.size(), 1u);
    EXPECT_TRUE(live->child_runs.empty());
    EXPECT_TRUE(live->primitives.empty());
}

TEST(ModelExecuteChildren, LitNormalsTintAndDirection) {
    // Without bit 14 the child's normals are evaluated in its own frame, and its direction
    // is the scene vector in that frame.
    Harness h = small();
    h.image.set_tint(0x010101);
    OwnedChild lit = four_vertex_child(child_triangle());
    lit.normals = normal_records({{0, 0, 0, -127}});  // normals 2, 3 facing -z: toward the eye
    lit.normal_count = 4;
    h.children.models[5] = lit;
    ModelAsm m;
    asm_::child_coloured(m, 5, 0x0000, 2, 0x00, 0x1123).end();
    auto r = h.with_scene(m);
    ASSERT_TRUE(r.ok()) << r.error().text;
    ASSERT_NE(ran(r->child_runs[0]), nullptr) << failed(r->child_runs[0]);
    const InstanceImage& child = *r->child_runs[0].image;
    EXPECT_EQ(child.tint(), 0x040302u);  // the colour word's nibbles plus the parent's tint (bit 12)
    EXPECT_EQ(child.direction(), model_math::transform_rows({0, 0, 32767}, kHalfFrame));
    EXPECT_EQ(r->primitives.size(), 1u);  // normal 0 is one of the two implicit, facing normals
}

TEST(ModelExecuteChildren, FailuresLeaveTheParentRunning) {
    struct Case {
        const char* name;
        std::uint16_t model;
        Vec3 origin;
        std::string outcome;  // "culled", "exhausted" or the failure text
    };
    const Case cases[] = {
        {"not in the cache", 9, {0, 0, 256}, "Child model 9 is not in the cache."},
        {"behind the near plane", 5, {0, 20, 50}, "culled"},
        {"scale out of range", 6, {0, 0, 256}, "Child call at 0x0 gives model 6 scale 37, outside 0..31."},
        {"rotation of an undefined basis", 10, {0, 0, 256},
         "Child model 10 at 0x0: Rotation at 0x0 reads the basis, undefined in this child instance."},
        {"uninitialised local", 12, {0, 0, 256},
         "Child model 12 at 0x0: Local 3 is uninitialised in this child instance in the original."},
    };
    for (const auto& c : cases) {
        Harness h = small();
        h.view.origin = c.origin;
        h.children.models[5] = four_vertex_child(child_triangle());
        OwnedChild big = four_vertex_child(child_triangle());
        big.scale = 40;
        h.children.models[6] = big;
        h.children.models[10] = four_vertex_child(ModelAsm().word(0x801C).word(0).end());
        ModelAsm uninitialised;
        asm_::arithmetic(uninitialised, 0, 1, 0xC3, 0x00).end();
        h.children.models[12] = four_vertex_child(uninitialised);
        ModelAsm m;
        asm_::child(m, c.model, kFixedNormals, 2);
        m.op(15, 1).end();  // a sound after the call: the parent goes on
        auto r = h.with_scene(m);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().text;
        EXPECT_EQ(r->trace.size(), 3u) << c.name;
        ASSERT_EQ(r->child_runs.size(), 1u) << c.name;
        const auto& out = r->child_runs[0].outcome.value;
        if (c.outcome == "culled") {
            EXPECT_TRUE(std::holds_alternative<ChildOutcome::Culled>(out)) << c.name;
        } else {
            EXPECT_EQ(failed(r->child_runs[0]), c.outcome) << c.name;
        }
    }
    // With the basis reset first, the same relative rotation runs.
    Harness h = small();
    h.children.models[11] = four_vertex_child(ModelAsm().word(0x8019).word(0x801C).word(0).end());
    ModelAsm m;
    asm_::child(m, 11, kFixedNormals, 2).end();
    auto r = h.with_scene(m);
    ASSERT_TRUE(r.ok());
    EXPECT_NE(ran(r->child_runs[0]), nullptr) << failed(r->child_runs[0]);
}

TEST(ModelExecuteChildren, NestingBound) {
    // Model 5 calls itself: the 33rd call in progress is refused and every caller goes on.
    Harness h = small();
    ModelAsm self;
    asm_::child(self, 5, kFixedNormals, 0).end();
    h.children.models[5] = four_vertex_child(self);
    h.children.models[5].vertices = vertex_records({{0, 0, 0, 0}, {0, 0, 0, 0}});  // each level at the same origin
    auto r = h.with_scene(self);
    ASSERT_TRUE(r.ok()) << r.error().text;
    const Execution* level = &*r;
    int depth = 0;
    while (!level->child_runs.empty() && ran(level->child_runs[0]) != nullptr) {
        level = ran(level->child_runs[0])->execution.get();
        ++depth;
    }
    EXPECT_EQ(depth, 32);
    ASSERT_EQ(level->child_runs.size(), 1u);
    EXPECT_EQ(failed(level->child_runs[0]), "Child call at 0x0 exceeds the 32-level nesting bound.");
    EXPECT_EQ(r->render_children.size(), 32u);
}

TEST(ModelExecuteChildren, ArenaBound) {
    struct Case {
        std::uint16_t model;
        std::uint32_t arena;
        std::string outcome;  // "exhausted", "ran" or the failure text
    };
    // A child of 1 vertex and 1 normal costs 36 + 8 + 228 = 0x110 bytes. Odd counts are
    // refused later, by its vertex records, so at 0x7EF0 it passes the arena bound and
    // fails there; at 0x7EF1 the bound stops it. The four-vertex child costs 0x174.
    const Case cases[] = {
        {6, 0x7EF0, "Child model 6 vertices: Expected 1..64 six-byte vertex pairs (2..128 vertices)."},
        {6, 0x7EF1, "exhausted"},
        {5, 0x7E8C, "ran"},
        {5, 0x7E8D, "exhausted"},
    };
    for (const auto& c : cases) {
        Harness h = small();
        h.children.models[5] = four_vertex_child(child_triangle());
        OwnedChild odd = four_vertex_child(child_triangle());
        odd.vertex_count = 1;
        odd.normal_count = 1;
        h.children.models[6] = odd;
        h.scene.arena_use = c.arena;
        ModelAsm m;
        asm_::child(m, c.model, kFixedNormals, 2).end();
        auto r = h.with_scene(m);
        ASSERT_TRUE(r.ok()) << r.error().text;
        const auto& out = r->child_runs.at(0).outcome.value;
        if (c.outcome == "exhausted") {
            EXPECT_TRUE(std::holds_alternative<ChildOutcome::ArenaExhausted>(out)) << c.arena;
        } else if (c.outcome == "ran") {
            EXPECT_TRUE(std::holds_alternative<ChildOutcome::Ran>(out)) << c.arena;
        } else {
            EXPECT_EQ(failed(r->child_runs[0]), c.outcome) << c.arena;
        }
    }
}

TEST(ModelExecuteChildren, SharedBudgetAndFiledWork) {
    // The child's end using the last unit fails the whole execution.
    Harness h = small();
    h.children.models[7] = four_vertex_child(ModelAsm().end());
    ModelAsm m;
    asm_::child(m, 7, kFixedNormals, 2).end();
    EXPECT_EQ(h.with_scene(m, 2).error().text, "Model execution exceeded its 2-command budget; context unchanged.");
    EXPECT_TRUE(h.with_scene(m, 3).ok());

    // A child that fails after filing a face keeps it, with its group and render child.
    ModelAsm late;
    asm_::triangle(late, 0x0123, 0, 1, 2, 0).word(0x001E).end();
    h.children.models[8] = four_vertex_child(late);
    ModelAsm call;
    asm_::child(call, 8, kFixedNormals, 2).end();
    auto r = h.with_scene(call);
    ASSERT_TRUE(r.ok()) << r.error().text;
    EXPECT_EQ(failed(r->child_runs[0]), "Child model 8 at 0x0: Vertex base offset command 0x001e at 0x8 is not ported.");
    ASSERT_EQ(r->primitives.size(), 1u);
    EXPECT_EQ(r->groups, (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(r->render_children.size(), 1u);
    EXPECT_EQ(r->events.size(), 1u);
}

TEST(ModelExecuteRollback, FailedRunsLeaveImageAndCache) {
    // Each program changes the image (slot 1) and the vertex set (a face resolves its
    // vertices) before it fails.
    auto prefix = [] {
        ModelAsm m;
        asm_::arithmetic(m, 0, 1, 0x05, 0x00);
        asm_::triangle(m, 0x0123, 0, 1, 2, 0);
        return m;
    };
    struct Case {
        const char* name;
        ModelAsm program;
        std::uint32_t budget;
        std::string want;
    };
    ModelAsm budget = prefix();
    budget.end();
    ModelAsm slot = prefix();
    asm_::arithmetic(slot, 0, 1, 0xD2, 0x00).end();
    ModelAsm outline = prefix();
    asm_::polygon(outline, 0x0123, 0, false, SegmentBytes().line_to(0).end().bytes()).end();
    ModelAsm beam = prefix();
    asm_::beam(beam, 0x0123, 0, 2, 0x1400, 0x1400).end();
    const Case cases[] = {
        {"budget", budget, 2, "Model execution exceeded its 2-command budget; context unchanged."},
        {"slot 18", slot, kMaxBudget, "Execution cannot read local slots 18..63, which alias legacy instance fields."},
        {"outline", outline, kMaxBudget,
         "Polygon segment reads +0x10c before this polygon set it (left by earlier code). (polygon at 0xc)"},
        {"beam", beam, kMaxBudget, "Beam axis normal 0 is not a model normal record. (beam at 0xc)"},
    };
    for (const auto& c : cases) {
        Harness h = small();
        const InstanceImage image = h.image;
        const model_instance::Vertices vertices = h.vertices;
        auto r = h.live(c.program, c.budget);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().text, c.want) << c.name;
        EXPECT_EQ(h.image, image) << c.name;
        EXPECT_TRUE(h.vertices == vertices) << c.name;
    }
    // A run that succeeds leaves its changes.
    Harness h = small();
    ModelAsm ok = prefix();
    ok.end();
    ASSERT_TRUE(h.live(ok).ok());
    EXPECT_EQ(h.image.local(1), 5u);
    EXPECT_EQ(h.vertices.cache.entries[0].stamp, 2u);
}

TEST(ModelExecuteRefusals, Texts) {
    struct Case {
        const char* name;
        ModelAsm program;
        std::string want;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, ModelAsm m, std::string want) { cases.push_back({name, std::move(m), std::move(want)}); };
    ModelAsm m;
    asm_::polygon(m, 0x0123, 3, false, SegmentBytes().edge(0, 1).end().bytes()).end();
    add("polygon normal", m, "Polygon at 0x0 references an out-of-range normal.");
    m = ModelAsm();
    asm_::text(m, 0x0042, 3, 0).end();
    add("text normal", m, "Text at 0x0 references an out-of-range normal.");
    m = ModelAsm();
    asm_::spline(m, 0x0123, {0, 1, 2, 3}, 3).end();
    add("spline normal", m, "Spline at 0x0 references an out-of-range normal.");
    m = ModelAsm();
    asm_::arithmetic(m, 8, 1, 0x05, 0x00).end();
    add("a command routine's own text", m, "Model unsigned division by zero.");
    add("rotation without the sine table: see below", ModelAsm().word(0x039C).word(0).end(),
        "Base transform row permutation 7 is undefined. (0x039c at 0x0)");
    add("a nested block closed without one open", ModelAsm().word(0x8015).end(),
        "Nested depth block closed without one open.");
    add("a nested block left open", ModelAsm().op(21, 0).end(), "Nested depth block is still open.");
    add("a decode error", ModelAsm().op(2).word(0).raw({9, 0}).end(), "Line references external/out-of-range vertex at 0x0.");
    for (const auto& c : cases) {
        Harness h = small();
        auto r = h.live(c.program);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().text, c.want) << c.name;
    }
    Harness h = small();
    EXPECT_EQ(execute_live(ModelAsm().word(0x039C).word(0).end().bytes(), &h.vertices, h.image, h.normals(), nullptr,
                           h.view, kMaxBudget)
                  .error()
                  .text,
              "Model rotation execution needs the original sine table.");
}

TEST(ModelExecuteRefusals, QueueBudgetAtTheClosingGroup) {
    // 2,047 mirrored triangles (two faces each) and two group openings: 4,096 queue
    // operations in a stream that fits 16,384 bytes; closing the open group is the 4,097th.
    Harness h = small();
    h.lit = {{0, 1, 1, 1}, {0, 2, 2, 2}};
    ModelAsm m;
    for (int i = 0; i < 2047; ++i) asm_::triangle(m, 0x0123, 0, 1, 2, 0, 7);
    m.word(static_cast<std::uint16_t>(6 | 7 << 13 | 0xFE << 5)).word(static_cast<std::uint16_t>(6 | 7 << 13 | 0xFE << 5));
    m.end();
    ASSERT_LE(m.bytes().size(), 16384u);
    EXPECT_EQ(h.live(m).error().text, "Depth-order operation budget exhausted.");
}

TEST(ModelExecuteRefusals, HandMadePrograms) {
    struct Case {
        const char* name;
        std::vector<model_commands::Command> commands;
        Bytes bytes;
        std::string want;
    };
    const Case cases[] = {
        {"a command that does not end on the next", {{0, 4, 0x000D}, {6, 2, 0}}, {0x0D, 0, 0, 0, 0, 0, 0, 0},
         "Execution left a command boundary at 0x4."},
        // A taken bit branch (operand 0) of displacement -4: 4 - 8 bytes from offset 0.
        {"a branch before the program", {{0, 4, 0xFF93}, {4, 2, 0}}, {0x93, 0xFF, 0, 0, 0, 0},
         "Execution branch leaves the program at 0x0."},
        {"a depth command whose decoded length differs", {{0, 4, 0x0006}, {4, 2, 0}}, {0x06, 0, 0, 0, 0, 0},
         "Depth command at 0x0 consumed 2 bytes, expected 4."},
    };
    for (const auto& c : cases) {
        Harness h = small();
        model_commands::Program p;
        p.commands = c.commands;
        RunContext ctx;
        ctx.program = c.bytes;
        ctx.vertex_count = 4;
        ctx.view = h.view;
        RunShared shared;
        shared.order.emplace();
        shared.remaining = shared.budget = 10;
        auto r = run_program(ctx, p, &h.vertices, h.image, shared);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().text, c.want) << c.name;
    }
}

TEST(ModelExecuteChildren, FrameAndNormalRefusals) {
    struct Case {
        const char* name;
        std::uint16_t rows;
        ModelAsm child_program;
        std::string want;
    };
    ModelAsm grandchild;
    asm_::child(grandchild, 5, 0x4600, 0).end();  // copies its parent's basis: undefined in a child
    const Case cases[] = {
        {"a frame permutation of 7", 0x4700, ModelAsm().end(),
         "Frame row permutation 7 is undefined in the original. (child call at 0x0)"},
        {"direction alignment without a direction", 0x4000, ModelAsm().word(0x0019).end(),
         "Child model 6 at 0x0: Direction alignment at 0x0 reads +0x38, undefined in this child instance."},
        {"frame restore of an undefined basis", 0x4000, ModelAsm().word(0x803E).end(),
         "Child model 6 at 0x0: Frame restore at 0x0 reads the basis, undefined in this child instance."},
        {"arithmetic into slot 7", 0x4000, [] { ModelAsm a; asm_::arithmetic(a, 0, 7, 1, 1).end(); return a; }(),
         "Child model 6 at 0x0: Arithmetic at 0x0 would overwrite the child's external vertex pointer (+0x70)."},
        {"a grandchild copying an undefined basis", 0x4000, grandchild, "inner"},
    };
    for (const auto& c : cases) {
        Harness h = small();
        h.children.models[5] = four_vertex_child(ModelAsm().end());
        h.children.models[6] = four_vertex_child(c.child_program);
        ModelAsm m;
        asm_::child(m, 6, c.rows, 2).end();
        auto r = h.with_scene(m);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().text;
        if (c.want == "inner") {
            const auto* outer = ran(r->child_runs.at(0));
            ASSERT_NE(outer, nullptr) << c.name;
            EXPECT_EQ(failed(outer->execution->child_runs.at(0)),
                      "Child call at 0x0 copies the parent basis, which is undefined.");
        } else {
            EXPECT_EQ(failed(r->child_runs.at(0)), c.want) << c.name;
        }
    }
    // Normals that do not evaluate (an odd count), without bit 14.
    Harness h = small();
    OwnedChild odd = four_vertex_child(ModelAsm().end());
    odd.normal_count = 3;
    h.children.models[6] = odd;
    ModelAsm m;
    asm_::child(m, 6, 0x0000, 2).end();
    EXPECT_EQ(failed(h.with_scene(m)->child_runs.at(0)),
              "Child model 6 normals: Expected 0..256 paired normals, with two implicit entries.");
}

TEST(ModelExecuteLightPoints, Stars) {
    std::vector<std::uint32_t> words(56, 0);
    words[0] = 0x2F00;  // dot colour of type 0
    words[14] = 256;    // dot size 2, stored times 128
    words[28] = 10000;  // seen up to depth 10,000
    words[42] = 0x00F0; // line colour
    Harness h = small();
    h.vertices.star_tables = *star_points::StarTables::from_bytes(orv_test::render::words_le(words));
    h.vertices.star_types = {0x10};  // type 0 (the low nibble)
    h.vertices.star_word = 0xFC000123;
    h.image.set_global(4, 1);
    h.image.set_global(1, 0x20);
    auto r = h.live(ModelAsm().word(0x801E).end());
    ASSERT_TRUE(r.ok()) << r.error().text;
    EXPECT_EQ(r->lines.size(), 1u);
    EXPECT_EQ(r->lines[0].pair, 0x0100);
    ASSERT_EQ(r->points.size(), 1u);
    EXPECT_EQ(r->points[0].size_word, 2);
    ASSERT_EQ(r->light_points.size(), 1u);
    EXPECT_TRUE(r->light_points[0].visible);
    EXPECT_EQ(r->light_points[0].word, 0x00000123u);  // star 0 in bits 26 to 31
    std::vector<std::uint32_t> kinds;
    for (const auto& e : r->events) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<std::uint32_t>{5, 4, 7}));

    h.image.set_global(4, 2);
    EXPECT_EQ(h.live(ModelAsm().word(0x801E).end()).error().text, "Light points at 0x0: 2 stars but 1 types.");
    h.image.set_global(4, 1);
    h.vertices.star_types = {14};
    EXPECT_EQ(h.live(ModelAsm().word(0x801E).end()).error().text, "Star type 14 at 0x0 is beyond the tables.");
}

}  // namespace
}  // namespace orv_core::model_execute
