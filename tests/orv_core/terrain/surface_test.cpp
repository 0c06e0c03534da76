/*
 * Tests the walk over collision programs that decides whether a point touches a shape, from single
 * planes up to whole hulls. Small builders assemble program bytes. outside and vertex are checked
 * alone, Scene::stream is run on a Query already in the target's coordinates, and Scene::hit adds
 * the turn into the target's frame, the mover's probes and the recording of the result. A walk
 * answers kPassed, kClear, kContact or an error word, and leaves its flags and codes in a
 * HitState. Most tests reuse one asymmetric box, so a swapped sign or axis changes the answer.
 */
#include "orv_core/terrain/surface.hpp"

#include "support/render/payloads.hpp"
#include "support/terrain/collision_program.hpp"
#include "support/terrain/terrain_tables.hpp"
#include "support/world/object_bytes.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace orv_core::surface {
namespace {

using model_math::Vec3;
using orv_test::render::normal_records;
using orv_test::render::vertex_records;
using orv_test::terrain::CollisionProgram;
using orv_test::terrain::FeatureData;
using orv_test::terrain::Probe;
using orv_test::terrain::probe_list;
using orv_test::terrain::ShapeBook;
using orv_test::terrain::TerrainMaps;
using orv_test::terrain::TerrainTables;
using Bytes = std::vector<std::uint8_t>;

// A box from x = -10 to 30, y and z from -10 to 10, at scale 0. Its faces are the planes
// of normals 2 (+x through vertex 2 at (30, 0, 0)), 4 (+y), 6 (-y), 8 (+z), 10 (-z) and
// 12 (-x through vertex 12 at (-10, 0, 0)); normal 3 mirrors normal 2 to x = -30.
const Bytes kBoxVertices = vertex_records({{0, 0, 0, 0}, {0, 30, 0, 0}, {0, 0, 10, 0}, {0, 0, -10, 0},
                                           {0, 0, 0, 10}, {0, 0, 0, -10}, {0, -10, 0, 0}});
// The first number of a record is the vertex the plane passes through. The records start at normal
// 2 and each serves an even number and its odd mirror, so these six cover 2 to 13 and 14 is the
// first number past them.
const Bytes kBoxNormals = normal_records({{2, 64, 0, 0}, {4, 0, 64, 0}, {6, 0, -64, 0}, {8, 0, 0, 64},
                                          {10, 0, 0, -64}, {12, -64, 0, 0}});
const std::initializer_list<std::uint8_t> kBoxPlanes{2, 4, 6, 8, 10, 12};

// Holds what a Scene needs for one test case. Members are built in declaration order, so tables
// and maps must stay above terrain, whose creation reads both. Shapes are added to book before
// scene() is called.
struct World {
    World() : maps(TerrainMaps{}.bytes()), terrain(terrain::Terrain::create(tables, maps)) {}
    World(const World&) = delete;
    Bytes tables = TerrainTables{}.kind(0, 0, 0).selector(0, 18, 18).selector(2, 18, 18).bytes();
    Bytes maps;
    terrain::Terrain terrain;
    ShapeBook book;
    Scene scene() { return Scene{terrain, book, 1}; }
};

// The shape carries no probe bytes, so it suits movers that leave the surface flag unset. With the
// flag set, a list shorter than two bytes is an error.
Shape box(const Bytes& program, std::uint32_t scale_a = 0) {
    return Shape{kBoxVertices, kBoxNormals, scale_a, 0, program, {}};
}

// Slot 42 is what a HitState reports as the hull that was met, and what a mover's parent must
// equal to count as attached. The identity turn is not exact in fixed point: the Probes test
// relies on 40 coming out as 39.
Hull target_hull() {
    Hull t;
    t.slot = 42;
    t.orientation = model_math::kIdentity;
    return t;
}

// Both scales and the shift are 0, so coordinates are compared with the box's vertices as they
// stand.
Query box_query(Vec3 at) { return Query{kBoxVertices, kBoxNormals, 0, 0, at, 0}; }

TEST(Surface, Outside) {
    struct Case {
        std::uint8_t normal;
        Vec3 point;
        // In the units of D, not of the coordinates. A point exactly at the margin still counts as
        // outside: D = 327680 passes a margin of 327680 and fails 327681.
        std::int32_t margin;
        // An empty optional means the plane could not be read, which is different from a point
        // that is not outside it.
        std::optional<bool> want;
    };
    const Case kCases[] = {
        {2, {40, 0, 0}, 0, true},           // 10 in front of x = 30: D = 512 x 64 x 10
        {2, {40, 0, 0}, 327680, true},
        {2, {40, 0, 0}, 327681, false},
        {2, {20, 0, 0}, 0, false},          // behind the plane
        {3, {-40, 0, 0}, 0, true},          // the mirror: x = -30 facing -x
        {3, {40, 0, 0}, 0, false},
        {6, {0, -11, 0}, 0, true},
        {0, {0, 0, 0}, 0, std::nullopt},    // normals 0 and 1 cannot be named
        {1, {0, 0, 0}, 0, std::nullopt},
        {14, {0, 0, 0}, 0, std::nullopt},   // past the normal records
    };
    for (const Case& c : kCases) EXPECT_EQ(outside(c.margin, c.normal, box_query(c.point)), c.want) << int(c.normal);
    // A normal whose anchor lies past the vertex records.
    const Bytes far = normal_records({{40, 64, 0, 0}});
    // The record itself is readable as normal 2, but it names vertex 40 while the seven vertex
    // records end at 13, so the answer is empty rather than a read past the data.
    EXPECT_EQ(outside(0, 2, Query{kBoxVertices, far, 0, 0, {}, 0}), std::nullopt);
    // Vertices scale by 2^(scale_a + scale_b - shift).
    EXPECT_EQ(vertex(Query{kBoxVertices, {}, 3, 1, {}, 2}, 2), (Vec3{120, 0, 0}));
    // Vertex 3 mirrors vertex 2 to x = -30. Scaling by 2^-2 gives -7.5, which goes down to -8 and
    // not towards zero, as an arithmetic right shift does.
    EXPECT_EQ(vertex(Query{kBoxVertices, {}, 0, 0, {}, 2}, 3), (Vec3{-8, 0, 0}));
}

TEST(Surface, StreamRecords) {
    struct Case {
        const char* label;
        Bytes program;
        Vec3 at;
        std::uint64_t want;
        // A clear answer leaves the record's flags without bit 7, so 0x83 becomes 3, while a
        // contact keeps it, as in 0x84. The op of a type 1 record is 0x40 with its code added (9
        // gives 0x49), and that of type 3 is 0xC0 with its code (1 gives 0xC1). A program that
        // passes leaves both at 0.
        std::uint8_t running, op;
    };
    const Case kCases[] = {
        {"an empty program passes", CollisionProgram{}.end().bytes(), {}, kPassed, 0, 0},
        {"inside the box", CollisionProgram{}.planes(0x83, kBoxPlanes, 5).end().bytes(), {0, 0, 0}, kPassed, 0, 0},
        {"outside the box", CollisionProgram{}.planes(0x83, kBoxPlanes, 5).end().bytes(), {0, 20, 0}, kClear, 3, 5},
        {"an empty type 1 list is clear at once", CollisionProgram{}.any_plane(0x86, {}, 9).end().bytes(), {}, kClear, 6, 0x49},
        {"type 1 inside one plane goes on", CollisionProgram{}.any_plane(0x86, {2, 4}, 9).end().bytes(), {40, 0, 0}, kPassed, 0, 0},
        {"type 1 outside every plane", CollisionProgram{}.any_plane(0x86, {2, 4}, 9).end().bytes(), {40, 20, 0}, kClear, 6, 0x49},
        {"type 3 behind every plane touches", CollisionProgram{}.all_planes(0x84, kBoxPlanes, 1).end().bytes(), {}, kContact, 0x84, 0xC1},
        {"type 3 in front of one goes on", CollisionProgram{}.all_planes(0x84, kBoxPlanes, 1).end().bytes(), {0, 0, 50}, kPassed, 0, 0},
        {"type 3 without flag bit 7", CollisionProgram{}.all_planes(0x04, kBoxPlanes).end().bytes(), {}, error_word(kCodeAllPlanes), 4, 0},
        {"normal 1 named", CollisionProgram{}.planes(0, {1}).end().bytes(), {}, error_word(kCodeOutsideShape), 0, 0},
        // Mended: programs that run past their bytes.
        {"no end byte", CollisionProgram{}.planes(0, {2}).bytes(), {}, error_word(kCodeOutsideShape), 0, 0},
        {"an unended plane list", CollisionProgram{}.raw({0x01, 0x00, 2}).bytes(), {}, error_word(kCodeOutsideShape), 0, 0},
        {"a cut sub-model record", CollisionProgram{}.raw({0x80, 0x00, 0, 7}).bytes(), {}, error_word(kCodeOutsideShape), 0, 0},
        {"a cut opcode", CollisionProgram{}.raw({0x40}).bytes(), {}, error_word(kCodeOutsideShape), 0, 0},
    };
    for (const Case& c : kCases) {
        // World and HitState are new for each case, because a walk gathers flags in the state and
        // leftovers would change the next case's numbers.
        World w;
        HitState state;
        // A start value that no case expects, so a walk that forgot to write op would be noticed
        // even where 0 is wanted. After an error op is not compared.
        std::uint8_t op = 0xEE;
        const std::uint64_t r = w.scene().stream(state, op, box_query(c.at), c.program, target_hull(), 0);
        EXPECT_EQ(r, c.want) << c.label;
        EXPECT_EQ(state.running, c.running) << c.label;
        if (!is_error(r)) {
            EXPECT_EQ(op, c.op) << c.label;
        }
    }
}

TEST(Surface, ConditionalRecords) {
    struct Case {
        std::uint8_t word, bit;
        // The record applies when the bit equals this value. Bit 4 of 0x0020 is 0, so asking for
        // false runs the planes and gives kClear, while asking for true would skip them.
        bool wanted;
        std::uint64_t want;
    };
    // The box outside at (0, 20, 0) answers clear when its record applies.
    const Case kCases[] = {
        {3, 5, true, kClear},    // word 3 has bit 5 set
        {3, 5, false, kPassed},
        {3, 4, false, kClear},
        {3, 20, false, kClear},  // bits 16..31 read as 0
        {91, 0, false, kClear},  // past the 91 words: 0
        {91, 0, true, kPassed},
    };
    for (const Case& c : kCases) {
        World w;
        Hull t = target_hull();
        // Sets bit 5 of word 3 and nothing else, so the neighbouring bit 4 serves as the unset
        // case.
        t.record_tail[3] = 0x0020;
        HitState state;
        std::uint8_t op = 0;
        const Bytes program = CollisionProgram{}.when(c.word, c.bit, c.wanted).planes(1, kBoxPlanes).end().bytes();
        EXPECT_EQ(w.scene().stream(state, op, box_query({0, 20, 0}), program, t, 0), c.want)
            << int(c.word) << " " << int(c.bit) << " " << c.wanted;
    }
    // Records that do not apply are stepped over whole, whatever their type.
    World w;
    // Word 0 is 0 here, so each condition asking for a set bit fails. Had they applied, the
    // sub-model would find no shape 999 and the type 3 list would name the forbidden normal 1.
    // Reaching kPassed also needs the exact length of each record, including the feature data
    // inside the terrain record, or the walk would take operand bytes for opcodes.
    const Bytes skipped = CollisionProgram{}
                              .when(0, 0, true).sub_model(0x80, 999, 7, 200)
                              .when(0, 0, true).terrain(0x80, 0, 2, 4, 8, 0, FeatureData{}.feature(0x23, 0, {}).end().bytes())
                              .when(0, 0, true).all_planes(0x80, {1})
                              .when(0, 0, true).planes(0x80, {})
                              .end()
                              .bytes();
    HitState state;
    std::uint8_t op = 0;
    EXPECT_EQ(w.scene().stream(state, op, box_query({}), skipped, target_hull(), 0), kPassed);
}

TEST(Surface, SubModels) {
    // The sub-model is the asymmetric box; the point at -5 is 15 behind the anchor at 10.
    const Bytes sub_program = CollisionProgram{}.planes(0x81, kBoxPlanes, 2).end().bytes();
    // Answers a contact with op 0xC3 when the point is behind all the planes, which lets the cases
    // see how flag bit 7 of the outer record treats a touch found inside a sub-model.
    const Bytes touch_program = CollisionProgram{}.all_planes(0x84, kBoxPlanes, 3).end().bytes();
    const Bytes self_program = CollisionProgram{}.sub_model(0, 9, 0, 0).end().bytes();
    const Bytes anchors = vertex_records({{0, 0, 0, 0}, {0, 10, 0, 0}});
    struct Case {
        const char* label;
        std::uint16_t model;
        std::uint8_t placement, anchor, flags;
        std::uint64_t want;
        // The op of the nested walk as left in the state. It stays 0xC3 even where the touch is
        // not taken and the outer walk goes on to kPassed.
        std::uint8_t code;
    };
    const Case kCases[] = {
        {"0x38 negates all three coordinates", 7, 0x38, 2, 0, kPassed, 0},
        {"without it the point is outside", 7, 0x00, 2, 0x05, kClear, 2},
        {"permutation 6", 7, 0x06, 2, 0, error_word(kCodePlacement), 0},
        {"permutation 7", 7, 0x07, 2, 0, error_word(kCodePlacement), 0},
        {"a model without a shape", 8, 0, 2, 0, error_word(kCodeNoShape), 0},
        {"an anchor past the vertices", 7, 0, 9, 0, error_word(kCodeOutsideShape), 0},
        {"a touch with flag bit 7 ends the walk", 11, 0x38, 2, 0x80, kContact, 0xC3},
        {"a touch without it goes on", 11, 0x38, 2, 0x00, kPassed, 0xC3},
        // Mended: a model that names itself would recurse without end.
        {"a model naming itself", 9, 0, 0, 0, error_word(kCodeOutsideShape), 0},
    };
    for (const Case& c : kCases) {
        World w;
        w.book.add_shape(7, {kBoxVertices, kBoxNormals, sub_program, {}, 0, 0})
            .add_shape(11, {kBoxVertices, kBoxNormals, touch_program, {}, 0, 0})
            .add_shape(9, {kBoxVertices, kBoxNormals, self_program, {}, 0, 0});
        const Bytes program = CollisionProgram{}.sub_model(c.flags, c.model, c.placement, c.anchor, 4).end().bytes();
        HitState state;
        std::uint8_t op = 0;
        const Query q{anchors, {}, 0, 0, {-5, 0, 0}, 0};
        // For model 9 the walk starts in the program that names model 9, and that model's own
        // program names it again. The nesting must therefore be stopped by the walk itself, and it
        // ends in an error word instead of exhausting the stack.
        EXPECT_EQ(w.scene().stream(state, op, q, c.model == 9 ? self_program : program, target_hull(), 0), c.want) << c.label;
        EXPECT_EQ(state.code, c.code) << c.label;
    }
}

TEST(Surface, HitRecordsTheDecision) {
    World w;
    Hull mover;
    const Bytes empty = CollisionProgram{}.end().bytes();
    HitState state;
    // A value no record of this program writes, to show that hit leaves kind alone when the walk
    // does not set it.
    state.kind = 9;
    // A program of one zero byte passes every test: a contact.
    EXPECT_EQ(w.scene().hit(state, mover, box(empty), target_hull(), box(empty), {5, 6, 7}), kContact);
    // stream alone leaves running at 0 for an empty program, as the StreamRecords test shows. hit
    // turns that full pass into a contact and records 0x80 for it, together with the target's slot
    // 42.
    EXPECT_EQ(state, (HitState{0, 0, 0x80, 0x80, 42, 0, 9}));

    // A clear answer with flags gathered records them too.
    const Bytes boxed = CollisionProgram{}.planes(0x83, kBoxPlanes, 5).end().bytes();
    HitState clear;
    EXPECT_EQ(w.scene().hit(clear, mover, box(empty), target_hull(), box(boxed), {0, 20, 0}), kClear);
    // Here 3 is 0x83 without bit 7, and 5 is the code given to the plane record that the point at
    // y = 20 failed.
    EXPECT_EQ(clear, (HitState{0, 0, 3, 3, 42, 5, 0}));
}

TEST(Surface, AttachedMoversAreNotTurned) {
    // The target's rows turn x into -y: (20, 0, 0) lands outside the box unless attached.
    World w;
    const Bytes boxed = CollisionProgram{}.planes(0x01, kBoxPlanes).end().bytes();
    Hull t = target_hull();
    // Nine entries, row after row, with 0x7FFFFFFF standing for just under 1. The second row is
    // (-1, 0, 0), so x = 20 becomes y = -20, past the face at y = -10. Unturned, the point stays
    // at x = 20, inside the face at x = 30.
    t.orientation = {0, 0x7FFFFFFF, 0, -0x7FFFFFFF, 0, 0, 0, 0, 0x7FFFFFFF};
    Hull mover;
    HitState s1, s2;
    EXPECT_EQ(w.scene().hit(s1, mover, box(boxed), t, box(boxed), {20, 0, 0}), kClear);
    // Attachment is shown with both values in place: rotating set, and parent equal to the
    // target's slot 42. The point is then used as it is given.
    mover.rotating = 1;
    mover.parent = 42;
    EXPECT_EQ(w.scene().hit(s2, mover, box(boxed), t, box(boxed), {20, 0, 0}), kContact);
}

TEST(Surface, Probes) {
    // Passes only points inside the box, and hit reports such a pass as a contact. A kClear below
    // therefore means that the centre and each probe read were outside.
    const Bytes boxed = CollisionProgram{}.planes(0x01, kBoxPlanes).end().bytes();
    struct Case {
        const char* label;
        bool surface;
        // Read from the back: the bytes {0, 0, 1, 0, 36, 0} give H = 36, then W = 1, then the zero
        // word that ends the list. Bits 1..2 of W at 3 reuse the previous probe's offset as axis,
        // and with no probe before it that leaves the centre itself.
        Bytes probes;
        // Sets the reach of a probe. At 8 a length of 36 along a row moves the point by about 36
        // units. At 23 the same product is 2^15 times larger, so H = 3 gives 3 x 32767 = 98301.
        std::uint32_t scale_a;  // of the mover's shape
        std::uint64_t want;
    };
    // The centre at (40, 0, 0) turns into (39, 0, 0), 9 in front of the box's +x face:
    // D = 294,912.
    const Case kCases[] = {
        {"no surface flag: clear without reading the probes", false, {1, 2, 3}, 23, kClear},
        {"H = 0 first ends the list", true, probe_list({{0, 0}}), 23, kClear},
        {"W bits 1..2 = 3: the centre again, margin 16 x 32,768", true, probe_list({{1, 6 | 0x10}, {0, 0}}), 23, kContact},
        {"the centre again, margin 8 x 32,768", true, probe_list({{1, 6 | 0x08}, {0, 0}}), 23, kClear},
        {"36 back along row 0 reaches inside", true, probe_list({{36, 1}, {0, 0}}), 8, kContact},
        {"5 back along row 0 stays outside", true, probe_list({{5, 1}, {0, 0}}), 8, kClear},
        // The first probe's offset (98,301, 0, 0) >> 16 is the second one's axis (1, 0, 0).
        {"a second probe along the first one's offset", true, probe_list({{3, 0}, {-39, 6}, {0, 0}}), 23, kContact},
        // Mended: a list without its H = 0 probe.
        {"no end probe", true, probe_list({{1, 6}}), 23, error_word(kCodeOutsideShape)},
        {"fewer than two bytes", true, {0}, 23, error_word(kCodeOutsideShape)},
        // The lists of the cache begin with their end's zero word, which no axis word
        // precedes (2 + 4k bytes): the end is read from its length word alone.
        {"the end word alone", true, {0, 0}, 23, kClear},
        {"36 back along row 0 before the end word alone", true, {0, 0, 1, 0, 36, 0}, 8, kContact},
    };
    // The margin cases rest on D = 294912 for the centre: 8 x 32768 = 262144 is below it, so the
    // centre stays outside, while 16 x 32768 = 524288 is above it and gives a contact. In the
    // two-probe case the first point lies far outside, and the second goes -39 along (1, 0, 0)
    // from the centre, which brings it near x = 0.
    for (const Case& c : kCases) {
        World w;
        Hull mover;
        mover.surface = c.surface;
        mover.orientation = model_math::kIdentity;
        // The mover needs no vertices or normals here: the tested points come from its position
        // and probes, and the planes from the target's box.
        const Shape mover_shape{{}, {}, c.scale_a, 0, boxed, c.probes};
        HitState state;
        EXPECT_EQ(w.scene().hit(state, mover, mover_shape, target_hull(), box(boxed), {40, 0, 0}), c.want) << c.label;
    }
}

TEST(Surface, TerrainSphere) {
    // A planet of radius 100 (vertices 2, 4, 8 at the axis ends) centred at vertex 0; the
    // point 150 below its centre.
    const Bytes vertices = vertex_records({{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}, {0, 0, 0, 0}, {0, 0, 0, 100}});
    const Bytes features = FeatureData{}.end().bytes();
    // The empty type 1 list after the terrain record is clear for any point. A walk that gets past
    // the terrain thus ends in kClear with the flags 2 and 1 gathered as 3, and a touch at the
    // terrain stops earlier with 0x82.
    const Bytes program = CollisionProgram{}.terrain(0x82, 0, 2, 4, 8, 0, features, 6).any_plane(0x01, {}, 7).end().bytes();
    struct Case {
        const char* label;
        std::int64_t radius_a, radius_b;
        // The point has L = 150. With R1 = 100 and R2 = 90 the distances to the spheres are 50 and
        // 60, so margins 50, 55 and 60 fall on the outer limit, between the two, and on the inner
        // limit. The sphere tests use the margin whole, the height test uses it >> 16, so 55
        // counts as 0 there and 60 << 16 as 60, more than the measured 51.
        std::int32_t margin;
        std::uint64_t want;
        std::uint8_t kind, running;
    };
    const Case kCases[] = {
        {"L - R1 equal to the margin: outside the outer sphere", 100, 90, 50, kClear, 0, 0x03},
        {"L - R2 equal to it: a touch", 100, 90, 60, kContact, 1, 0x82},
        {"between the spheres: the height query, and on", 100, 90, 55, kClear, 0xFF, 0x03},
        {"nearer than the margin >> 16: a terrain touch", 1000, -(1 << 30), 60 << 16, kContact, 1, 0x82},
    };
    for (const Case& c : kCases) {
        World w;
        Hull t = target_hull();
        t.radius_a = c.radius_a;
        // In the last case R2 is -2^30, which puts L - R2 far above the margin of 60 << 16. The
        // inner sphere cannot answer, so the contact has to come from the height query.
        t.radius_b = c.radius_b;
        t.seed = 77;
        HitState state;
        // A mark to show whether the walk wrote nearest: it must survive the cases that the
        // spheres decide on their own.
        state.nearest = -5;
        std::uint8_t op = 0;
        const Query q{vertices, {}, 0, 0, {0, 0, -150}, 0};
        EXPECT_EQ(w.scene().stream(state, op, q, program, t, c.margin), c.want) << c.label;
        EXPECT_EQ(state.kind, c.kind) << c.label;
        EXPECT_EQ(state.running, c.running) << c.label;
        // Picks the two cases in which the height query ran. Only those fill distance, and nearest
        // then takes the same value, or 0 when the query found a touch.
        if (c.kind == 0xFF || c.margin == (60 << 16)) {
            // The query measured about 51 from the point to the surface.
            EXPECT_NEAR(state.distance, 51, 3) << c.label;
            EXPECT_EQ(state.nearest, c.kind == 1 ? 0 : state.distance) << c.label;
        } else {
            EXPECT_EQ(state.nearest, -5) << c.label;
        }
    }
    // Mended: feature data without its zero key.
    World w;
    // Both the feature list and the program lack their end here, so reading on has to stop at the
    // last byte with an error word.
    const Bytes unended = CollisionProgram{}.terrain(0, 0, 2, 4, 8, 0, FeatureData{}.feature(0x23, 0, {}).bytes()).bytes();
    HitState state;
    std::uint8_t op = 0;
    EXPECT_EQ(w.scene().stream(state, op, Query{vertices, {}, 0, 0, {0, 0, -150}, 0}, unended, target_hull(), 0),
              error_word(kCodeOutsideShape));
}

TEST(Surface, Hulls) {
    orv_test::world::RecordBytes r;
    // Expected values are read back from the same patterned record, so the checks fix offsets and
    // widths and do not depend on the pattern's numbers.
    r.pattern(3);
    const Hull h = Hull::from_object(r.bytes());
    EXPECT_EQ(h.record_tail[0], r.read(156, 2));
    // The tail is 91 words of two bytes from offset 156, so the last starts at 156 + 2 x 90 = 336.
    // It overlaps other fields: seed at 160 begins at word 2 and radius_a at 312 begins at word
    // 78.
    EXPECT_EQ(h.record_tail[90], r.read(336, 2));
    EXPECT_EQ(h.radius_a, static_cast<std::int64_t>(r.read(312, 8)));
    EXPECT_EQ(h.radius_b, static_cast<std::int64_t>(r.read(320, 8)));
    EXPECT_EQ(static_cast<std::uint32_t>(h.orientation[8]), r.read(32, 4));
    EXPECT_EQ(static_cast<std::uint32_t>(h.seed), r.read(160, 4));
    EXPECT_EQ(h.surface, (r.read(332, 1) & 0x80) != 0);
    EXPECT_EQ(h.slot, r.read(134, 1));
    EXPECT_EQ(h.parent, r.read(86, 1));
    EXPECT_EQ(h.rotating, r.read(87, 1));

    // The second source of a Hull. Each field set here gets its own value, so two fields swapped
    // in from_body would show.
    frames::Body b;
    b.record_tail[5] = 0x1234;
    b.radius_a = 7;
    b.radius_b = -8;
    b.orientation[1][2] = 99;
    b.hull_word = -3;
    // Has bit 0x80 set, the same bit that from_object tests in byte 332 for the surface flag. The
    // low bit is there as well, so the flag must come from a mask.
    b.class_ = 0x81;
    b.slot = 4;
    b.parent = 5;
    b.rotating = 1;
    const Hull g = Hull::from_body(b);
    EXPECT_EQ(g.record_tail[5], 0x1234);
    EXPECT_EQ(g.radius_a, 7);
    EXPECT_EQ(g.radius_b, -8);
    // Row 1, column 2 of the body's matrix lands at 1 x 3 + 2 = 5, so the flat array is filled row
    // by row.
    EXPECT_EQ(g.orientation[5], 99);
    EXPECT_EQ(g.seed, -3);
    EXPECT_TRUE(g.surface);
    EXPECT_EQ(g.slot, 4);
    EXPECT_EQ(g.parent, 5);
    EXPECT_EQ(g.rotating, 1);
}

}  // namespace
}  // namespace orv_core::surface
