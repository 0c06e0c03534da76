/*
 * Tests how a list of body records is turned into objects in fixed slots, how those objects move
 * with time, and how the distance to a body's surface is found. Creation hands out slots from 114
 * downward, writes each slot back into its body record and returns the starports that could not be
 * settled; advancing then uses the clock, rate and spin stored in each slot. Surface distance
 * starts with a sphere test and goes on to the planet's collision program when detail is asked
 * for. Many checks read raw record bytes, so field positions and widths are tested along with the
 * values.
 */
#include "orv_core/base/little_endian.hpp"
#include "orv_core/render/model_animation.hpp"
#include "orv_core/terrain/surface.hpp"
#include "orv_core/world/body_record.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/object_record.hpp"
#include "orv_core/world/objects.hpp"
#include "support/render/payloads.hpp"
#include "support/terrain/body_list.hpp"
#include "support/terrain/collision_program.hpp"
#include "support/terrain/terrain_tables.hpp"
#include "support/world/model_tables.hpp"
#include "support/world/object_bytes.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace orv_core::objects {
namespace {

using orv_test::terrain::BodyFields;
using orv_test::terrain::BodyList;
using orv_test::terrain::CollisionProgram;
using orv_test::terrain::FeatureData;
using orv_test::terrain::ShapeBook;
using orv_test::terrain::TerrainMaps;
using orv_test::terrain::TerrainTables;
using orv_test::world::ModelRecord;
using orv_test::world::ModelTables;
using orv_test::world::RecordBytes;
namespace rec = orv_test::world::record;
using physics::Triple64;

// The table is built on first use and then shared by all tests; the dereference relies on the
// support bytes being accepted.
const model_math::SineTable& sine() {
    static const model_math::SineTable table = *model_math::SineTable::from_bytes(orv_test::render::sine_table_bytes());
    return table;
}

// Holds the galaxy tables and model records a Placement needs. The byte block is declared before
// the tables built from it, so it is destroyed after them.
struct World {
    World() {
        block = orv_test::world::block_with_template(329, RecordBytes{}).bytes();
        galaxy.emplace(*galaxy::Tables::from_bytes(block));
        for (std::uint32_t m : {70u, 71u, 81u, 82u, 83u, 85u, 140u}) tables.model(m, ModelRecord{2, 2, 0, 0, 0x4000, 0x3000, 0, 0});
        // The planet asks for the detailed surface test.
        tables.model(122, ModelRecord{2, 2, 0, 1, 0x4000, 0x3000, 0, 0});
    }
    // The context defaults to null, which is how a test asks for placement without any surface to
    // settle on.
    Placement placement(const surface::Context* context = nullptr) const {
        return Placement{*galaxy, tables.models(), sine(), context};
    }
    std::vector<std::uint8_t> block;
    std::optional<galaxy::Tables> galaxy;
    ModelTables tables;
};

// Reads a little-endian number of the given width from a slot's record. The width may be at most
// 8, since a larger one would shift past the 64-bit result.
std::uint64_t field(const PhysList& list, std::size_t slot, std::size_t at, std::size_t width) {
    const auto r = list.bytes(slot);
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v |= std::uint64_t{r[at + i]} << (8 * i);
    return v;
}

// An empty body list ends at once, and comparing the whole image shows that no slot or header byte
// was touched.
TEST(Placement, NothingBeforeAZeroMass) {
    World w;
    PhysList list;
    std::vector<std::uint8_t> bodies = BodyList{}.bytes();
    EXPECT_TRUE(w.placement().create(list, bodies, 1000).empty());
    EXPECT_EQ(list.image, PhysList{}.image);
}

TEST(Placement, BodiesStationsAndStarports) {
    World w;
    PhysList list;
    list.port_base = 1;
    // Parent numbers count bodies from 1, with 0 meaning none. Parent 4 is therefore the fourth
    // body, "World", which lands in slot 114 - 3 = 111, the parent slot expected for the stations
    // and starports below.
    std::vector<std::uint8_t> bodies = BodyList{}
                                           .body({.seed = 11, .body_type = 0, .name = "Pair"})
                                           .body({.seed = 12, .parent = 1, .body_type = 15, .model = 140, .temperature = 5000, .name = "A"})
                                           .body({.parent = 1, .body_type = 15, .model = 140, .name = "B"})
                                           .body({.parent = 1, .body_type = 5, .model = 122, .orbit_longitude = 0x1234,
                                                  .name = "World", .spin = 3, .name_style = 0x81, .tilt = 0x0400})
                                           .body({.parent = 4, .body_type = 32, .model = 70})
                                           .body({.parent = 4, .body_type = 34, .model = 71})
                                           .body({.parent = 4, .body_type = 35, .model = 82})
                                           .body({.parent = 4, .body_type = 35, .model = 85})
                                           .body({.parent = 4, .body_type = 35, .model = 83})
                                           .bytes();
    // The time has a low word of 0, so the spin angle checked at the end is 0 as well.
    const std::vector<std::uint8_t> unsettled = w.placement().create(list, bodies, 0x0000000500000000ull);
    // Without a surface context no starport settles: they keep their parent's position.
    EXPECT_EQ(unsettled, (std::vector<std::uint8_t>{108, 107, 106}));

    struct Row {
        std::uint8_t slot, kind;
        std::int16_t size;
        std::uint8_t parent, klass;
        std::uint16_t bays, response;
    };
    // Mass 0x4000 x 2^(64 - 15) becomes 0x4082 x 2^(20 - 15): exponent 20.
    const Row kRows[] = {
        {114, kBarycentre, 22, 0, 0, 0, 0},
        {113, kGeneratedBody, 14, 114, 0, 0, 0},   // the pair right after the barycentre: 6 less
        {112, kGeneratedBody, 14, 114, 0, 0, 0},
        {111, kGeneratedBody, 20, 114, 0, 0, 0},   // a third child is not one of the pair
        {110, kStation, 24, 111, 0x10, 3, 32},
        {109, kStation, 24, 111, 0x10, 7, 64},     // a large station
        {108, kStarport, 24, 111, 0x70, 3, 32},    // model 82 keeps 3 bays
        {107, kStarport, 24, 111, 0x70, 1, 16},    // model 85: one bay
        {106, kStarport, 24, 111, 0x70, 5, 48},    // model 83: five
    };
    // All nine share one mass, 0x00144082, with exponent 0x14 = 20 in the high half and the
    // mantissa in the low half. The size exponent starts from that 20, so each member of the pair
    // gets 20 - 6 = 14.
    for (const Row& r : kRows) {
        EXPECT_EQ(list.kind(r.slot), r.kind) << int(r.slot);
        EXPECT_EQ(static_cast<std::int16_t>(field(list, r.slot, rec::kSizeExponent, 2)), r.size) << int(r.slot);
        EXPECT_EQ(field(list, r.slot, rec::kParent, 1), r.parent) << int(r.slot);
        // The mask leaves out the remaining bits of the class byte, so this check says nothing
        // about them.
        EXPECT_EQ(field(list, r.slot, rec::kClass, 1) & 0x70, r.klass) << int(r.slot);
        EXPECT_EQ(field(list, r.slot, rec::kMass, 4), 0x00144082u) << int(r.slot);
        EXPECT_EQ(field(list, r.slot, rec::kObjectType, 1), 1u) << int(r.slot);
        // Rows with 0 bays are neither stations nor starports, so the two fields are not compared.
        // In the others the response is 8 x (bays + 1), for example 8 x (3 + 1) = 32.
        if (r.bays != 0) {
            EXPECT_EQ(field(list, r.slot, rec::kBays, 2), r.bays) << int(r.slot);
            EXPECT_EQ(field(list, r.slot, rec::kResponse, 2), r.response) << int(r.slot);
        }
    }
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(body_record::at(std::span<const std::uint8_t>(bodies), i).slot(), 114 - i) << i;

    // Starport words; and every other body is on its orbit at the time.
    EXPECT_EQ(field(list, 108, rec::kOnSurface, 1), 1u);
    // With port_base at 1, the first starport is given index 0.
    EXPECT_EQ(field(list, 108, rec::kPortIndex, 1), 0u);
    // A zero rate marks an object that does not orbit; it is held in place on its parent instead.
    EXPECT_EQ(field(list, 108, rec::kRate, 4), 0u);
    EXPECT_EQ(field(list, 108, rec::kPosition, 8), field(list, 111, rec::kPosition, 8));  // copied from the parent
    // The clock is read as one 64-bit value starting at its low word and must equal the creation
    // time.
    EXPECT_EQ(field(list, 111, rec::kClockLow, 8), 0x0000000500000000ull);
    EXPECT_EQ(field(list, 111, rec::kLongitude, 2), 0x1234u);

    // Fields copied from the body records.
    EXPECT_EQ(field(list, 113, rec::kSeed, 4), 12u);
    // The temperature is stored as two bytes at offset 224 of the slot record, and the name style
    // checked below as one byte at offset 203.
    EXPECT_EQ(field(list, 113, 224, 2), 5000u);
    EXPECT_EQ(field(list, 111, rec::kSpin, 1), 3u);
    EXPECT_EQ(field(list, 111, 203, 1), 0x81u);
    EXPECT_EQ(field(list, 111, rec::kTilt, 2), 0x0400u);
    // Six bytes are compared, so the terminating zero is covered as well as the five letters.
    const auto name = list.bytes(111).subspan(rec::kName, 6);
    EXPECT_EQ(std::vector<std::uint8_t>(name.begin(), name.end()), (std::vector<std::uint8_t>{'W', 'o', 'r', 'l', 'd', 0}));
    // The spin matrix in the tilt-first layout: A = time >> (17 - spin), T = tilt.
    const model_math::Rows rows = model_animation::build_yzt(sine(), 0x0400, static_cast<std::uint32_t>(0) >> 14);
    // The shift is 17 - 3 = 14 for a spin of 3. Applied to a low word of 0 it gives no spin, so
    // the expected rows come from the tilt 0x0400 alone.
    EXPECT_EQ(list.record(111).rows, rows);
}

// The period holds an exponent in its high half and a mantissa in its low half, worth mantissa x
// 2^(exponent - 15). The rate is 86,400 x 2^29 divided by that, rounded down. The value 0xFFFFFFFF
// is given both for a zero mantissa and for a quotient that does not fit in 32 bits.
TEST(Placement, OrbitRates) {
    struct Case {
        std::uint32_t period, rate;
    };
    // Exponent 0x28 = 40 makes the period 2^14 x 2^25 = 2^39, so the rate is 86,400 / 1,024 =
    // 84.4, stored as 84. Exponent 27 gives 2^26 and 86,400 x 8 = 691,200, which is 21,600 << 5.
    const Case kCases[] = {
        {0x00200000, 0xFFFFFFFF},  // mantissa 0
        {0x00204000, 21600},       // 2^31: 86,400 x 2^29 / 2^31
        {0x00284000, 84},
        {0x001B4000, 21600 << 5},
        {0x000A4000, 0xFFFFFFFF},  // too large for 32 bits
        {0x00207FFF, 10800},       // the quotient's low word fits 14 bits: one more shift
        {0x00212000, 21600},       // normalised first: 0x2000 x 2^(33 - 15)
    };
    for (const Case& c : kCases) {
        World w;
        PhysList list;
        // The period belongs to the second body, which has a parent to orbit and is placed in slot
        // 113.
        std::vector<std::uint8_t> bodies = BodyList{}.body({.model = 122}).body({.parent = 1, .model = 122, .orbit_period = c.period}).bytes();
        w.placement().create(list, bodies, 0);
        EXPECT_EQ(field(list, 113, rec::kRate, 4), c.rate) << std::hex << c.period;
    }
}

// Creates a planet, an orbiting and spinning child and a starport on that child, then advances
// twice: first to the creation time, where nothing may move, then to a later time, where only the
// child may.
TEST(Placement, Advance) {
    World w;
    PhysList list;
    list.port_base = 1;
    std::vector<std::uint8_t> bodies = BodyList{}
                                           .body({.model = 122})
                                           .body({.parent = 1, .model = 122, .orbit_period = 0x001B4000, .spin = 2})
                                           .body({.parent = 2, .body_type = 35, .model = 83})
                                           .bytes();
    const std::uint64_t t0 = 0x0000000700000000ull;
    w.placement().create(list, bodies, t0);
    // Slot 0 is never advanced, whatever its kind byte.
    list.image[0] = kGeneratedBody;
    // Slot 0 gets a recognisable pattern and a kind that would normally be advanced, so any write
    // to it shows up in the later byte comparison.
    std::copy_n(RecordBytes{}.pattern(9).bytes().begin(), kRecordSize, list.bytes(0).begin());
    const PhysList before = list;

    // The creation time again: no position and no matrix moves. (The starport's clock
    // was the list's at its allocation; it follows the time now.)
    w.placement().advance(list, t0);
    // Slots 114, 113 and 112 hold the planet, its child and the starport. Position and rows must
    // be a function of the time alone, so repeating the same time has to reproduce them exactly.
    for (std::size_t slot = 112; slot <= 114; ++slot) {
        EXPECT_EQ(list.record(slot).position, before.record(slot).position) << slot;
        EXPECT_EQ(list.record(slot).rows, before.record(slot).rows) << slot;
    }
    EXPECT_EQ(list.time, t0);

    // With a spin of 2 the shift is 17 - 2 = 15, so this interval adds 0x40000000 >> 15 = 0x8000
    // to the spin angle, enough to change the rows of slot 113.
    const std::uint64_t t1 = t0 + 0x40000000;
    w.placement().advance(list, t1);
    EXPECT_TRUE(std::equal(list.bytes(0).begin(), list.bytes(0).end(), before.bytes(0).begin()));
    EXPECT_NE(field(list, 113, rec::kPosition, 8), field(before, 113, rec::kPosition, 8));
    EXPECT_NE(list.record(113).rows, before.record(113).rows);
    EXPECT_EQ(field(list, 113, rec::kClockLow, 8), t1);
    // A starport does not orbit: only its clock follows the time.
    EXPECT_EQ(field(list, 112, rec::kClockLow, 8), t1);
    EXPECT_EQ(list.record(112).position, before.record(112).position);
    // The phase stays as well, so a starport's orbit state is left alone and not just its
    // position.
    EXPECT_EQ(list.record(112).phase, before.record(112).phase);
    EXPECT_EQ(list.time, t1);
}

// A planet in slot 100 (the terrain sphere of radius 100 at scale 0, its outer radius 1000
// and its inner one far below) and an object of model 30 on it in slot 101.
struct SurfaceWorld {
    // The body of the constructor runs after every member has been initialised, so it may fill the
    // book, models and list although they are declared further down.
    explicit SurfaceWorld(const std::vector<std::uint8_t>& planet_program) : maps(TerrainMaps{}.bytes()) {
        const std::vector<std::uint8_t> vertices = orv_test::render::vertex_records(
            {{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}, {0, 0, 0, 0}, {0, 0, 0, 100}});
        // Model 122 gets the program under test, while model 30 gets one that ends at once and so
        // adds no checks of its own.
        book.add_shape(122, {vertices, {}, planet_program, {}, 0, 0}).add_shape(30, {{}, {}, CollisionProgram{}.end().bytes(), {}, 0, 0});
        models.model(122, ModelRecord{}).model(30, ModelRecord{});
        RecordBytes planet;
        planet.u32(rec::kModel, 122).u8(rec::kSlot, 100).u8(rec::kClass, 0x80).u64(rec::kRadiusA, 1000)
            .u64(rec::kRadiusB, static_cast<std::uint64_t>(-(std::int64_t{1} << 30))).u32(rec::kSeed, 77);
        // The rows are nine 32-bit entries, so steps of 16 bytes reach entries 0, 4 and 8, the
        // diagonal. This gives the planet an unrotated matrix.
        for (std::size_t k = 0; k < 3; ++k) planet.u32(rec::kRows + 16 * k, 0x7FFFFFFF);
        RecordBytes object;
        object.u32(rec::kModel, 30).u8(rec::kSlot, 101).u8(rec::kParent, 100).u64(rec::kRadiusB, 60 << 16);
        std::copy_n(planet.bytes().begin(), kRecordSize, list.bytes(100).begin());
        std::copy_n(object.bytes().begin(), kRecordSize, list.bytes(101).begin());
        // The image begins with one kind byte for each slot. A record is not in use until its kind
        // is set, so copying the record bytes alone would not be enough.
        list.image[100] = kGeneratedBody;
        list.image[101] = kSurfaceObject;
        // A marker value that lets a test tell whether the query wrote the cache word or left it
        // as it was.
        list.cache_word = 0x55;
    }
    // The context holds a pointer to this object's shape book, so the SurfaceWorld must outlive
    // any context taken from it.
    surface::Context context() const { return {&book, tables, maps, 1}; }
    std::vector<std::uint8_t> tables = TerrainTables{}.kind(0, 0, 0).selector(0, 18, 18).selector(2, 18, 18).bytes();
    std::vector<std::uint8_t> maps;
    ShapeBook book;
    ModelTables models;
    PhysList list;
};

// One terrain step followed by the end marker; it is shared by the tests that need a solid planet
// surface.
const std::vector<std::uint8_t> kTerrainProgram =
    CollisionProgram{}.terrain(0x82, 0, 2, 4, 8, 0, FeatureData{}.end().bytes(), 6).end().bytes();

// No context is passed, so only the sphere test can answer. A value of 0xFFFFFFFF means nothing is
// in reach, while an empty result means no answer could be given.
TEST(SurfaceDistance, ByTheSphereTest) {
    struct Case {
        const char* label;
        Triple64 point;
        std::uint8_t planet_class;
        std::int64_t planet_first, object_first;
        std::uint8_t object_parent;
        std::optional<std::uint32_t> want;
        std::uint32_t cache;
    };
    // In the third row the distance is 3 x 2^31 = 6,442,450,944. It is too large for the 32-bit
    // answer, which becomes 0xFFFFFFFF, and its high word 1 goes to the cache. For 1,500 the high
    // word is 0. The overlap rows have 900 < 1,000 + 200, and the parent slot alone decides
    // between nothing in reach and no answer.
    const Case kCases[] = {
        {"far: nothing in reach, the cache kept", {0, 0, 100000}, 0, 1000, 0, 100, 0xFFFFFFFF, 0x55},
        {"near: the distance between the centres", {0, 0, 1500}, 0, 1000, 0, 100, 1500, 0},
        {"near beyond 2^32", {0, 0, std::int64_t{3} << 31}, 0, 3500000000, 0, 100, 0xFFFFFFFF, 1},
        {"overlapping its parent: contact, nothing in reach", {0, 0, 900}, 0, 1000, 200, 100, 0xFFFFFFFF, 0x55},
        {"overlapping a body not its parent", {0, 0, 900}, 0, 1000, 200, 7, std::nullopt, 0x55},
        {"the detailed test without a surface context", {0, 0, -150}, 0x80, 1000, 0, 100, std::nullopt, 0x55},
    };
    for (const Case& c : kCases) {
        // Built again for each case, because a query may change the cache word in the list.
        SurfaceWorld w(kTerrainProgram);
        w.list.bytes(100)[rec::kClass] = c.planet_class;
        w.list.bytes(101)[rec::kParent] = c.object_parent;
        le::set_u64(w.list.bytes(100), rec::kRadiusA, static_cast<std::uint64_t>(c.planet_first));
        // This replaces the planet's far-negative second radius from the constructor.
        le::set_u64(w.list.bytes(100), rec::kRadiusB, 1000);
        le::set_u64(w.list.bytes(101), rec::kRadiusA, static_cast<std::uint64_t>(c.object_first));
        le::set_u64(w.list.bytes(101), rec::kRadiusB, 0);
        const std::optional<std::uint32_t> got = surface_distance(w.list, c.point, 101, 100, nullptr, w.models.models());
        // Only a measured distance gets a tolerance; the special value and the empty result must
        // match exactly.
        if (c.want && c.want != 0xFFFFFFFF && *c.want > 1000) {
            ASSERT_TRUE(got.has_value()) << c.label;
            EXPECT_NEAR(static_cast<double>(*got), *c.want, 2) << c.label;
        } else {
            EXPECT_EQ(got, c.want) << c.label;
        }
        EXPECT_EQ(w.list.cache_word, c.cache) << c.label;
    }
}

// The point lies 150 out, inside the planet's outer radius of 1,000, and the planet's class asks
// for detail, so the collision program decides the answer.
TEST(SurfaceDistance, ByTheSurfaceQuery) {
    struct Case {
        const char* label;
        std::vector<std::uint8_t> program;
        std::int64_t margin;  // the object's second radius
        std::optional<std::uint32_t> want;
    };
    // In the last row the point is 150 - 100 = 50 above the terrain sphere. The object's margin of
    // 10 decides whether there is contact but is not taken off the answer, which stays near 51.
    // With the far larger margin of the second row the same terrain counts as touched and the
    // answer is 0.
    const Case kCases[] = {
        // The running state starts with the value: a program of one zero byte is a contact
        // whose kind stayed 0: no answer.
        {"a target program 00", CollisionProgram{}.end().bytes(), 60 << 16, std::nullopt},
        {"a terrain touch at step 8 answers 0", kTerrainProgram, 60 << 16, 0},
        {"clear above the terrain: the distance measured",
         CollisionProgram{}.terrain(0x82, 0, 2, 4, 8, 0, FeatureData{}.end().bytes(), 6).any_plane(1, {}).end().bytes(), 10, 51},
    };
    for (const Case& c : kCases) {
        SurfaceWorld w(c.program);
        le::set_u64(w.list.bytes(101), rec::kRadiusB, static_cast<std::uint64_t>(c.margin));
        const surface::Context context = w.context();
        const std::optional<std::uint32_t> got = surface_distance(w.list, {0, 0, -150}, 101, 100, &context, w.models.models());
        if (c.want && *c.want > 0) {
            ASSERT_TRUE(got.has_value()) << c.label;
            EXPECT_NEAR(static_cast<double>(*got), *c.want, 3) << c.label;
        } else {
            EXPECT_EQ(got, c.want) << c.label;
        }
    }
    // A model without a shape gives no answer.
    SurfaceWorld w(kTerrainProgram);
    // Model 31 was never added to the shape book, so the lookup fails before any program can run.
    le::set_u32(w.list.bytes(101), rec::kModel, 31);
    const surface::Context context = w.context();
    EXPECT_EQ(surface_distance(w.list, {0, 0, -150}, 101, 100, &context, w.models.models()), std::nullopt);
}

// Placing a surface object takes a free slot only for the length of the call: the object is set up
// there, settled on the terrain and copied out as a Standing, and the slot is released. The test
// covers success, a failed setup and a full list.
TEST(Placement, SurfaceObjectsBorrowTheirSlot) {
    World world;
    SurfaceWorld w(kTerrainProgram);
    // The planet's model: extent 0x64 (radius 100) at scale 0 + 8: C = 0.
    world.tables.model(122, ModelRecord{8, 0, 0, 0, 0x64, 0x50, 0, 0}).model(30, ModelRecord{});
    const surface::Context context = w.context();
    // The galaxy and model tables come from one fixture and the shapes, terrain and slot list from
    // the other, so both must stay alive while the placement is used.
    const Placement placement{*world.galaxy, world.tables.models(), sine(), &context};
    const std::optional<Standing> s = placement.surface_object(w.list, 100, 30, 0, 0);
    ASSERT_TRUE(s.has_value());
    // Slot 114 is the first one handed out in this list, so the leftover bytes of the borrowed
    // object can be inspected there.
    EXPECT_EQ(w.list.kind(114), kFree);  // freed again; its bytes stay
    EXPECT_EQ(field(w.list, 114, rec::kObjectType, 1), 14u);
    EXPECT_EQ(field(w.list, 114, rec::kClass, 1) & 0x60, 0x60u);
    // Angles 0, 0: up is (cos 0 cos 0, sin 0, -(sin 0 cos 0)) = +x; the object stands on
    // the terrain about 99 out along it.
    EXPECT_GT(s->rows[3], 0x7E000000);  // set by the starport step, aligned again by the contact
    // The terrain sphere has radius 100, and both angles are 0, so the whole distance falls on x
    // and the other two components must be exactly 0.
    EXPECT_NEAR(static_cast<double>(s->position[0]), 98, 3);
    EXPECT_EQ(s->position[1], 0);
    EXPECT_EQ(s->position[2], 0);

    // A parent whose model has no record: the starport step answers false, and nothing
    // stands.
    const Placement no_record{*world.galaxy, Models{}, sine(), &context};
    EXPECT_FALSE(no_record.surface_object(w.list, 100, 30, 0, 0).has_value());
    // The slot has to be released on the failing path too; otherwise each failed attempt would use
    // up a slot for good.
    EXPECT_EQ(w.list.kind(114), kFree);

    // No free slot: none.
    PhysList full;
    // Setting every kind byte is enough to fill the list, since a slot counts as free by its kind
    // and not by its record.
    for (std::size_t k = 0; k < kSlots; ++k) full.image[k] = kGeneratedBody;
    EXPECT_FALSE(placement.surface_object(full, 100, 30, 0, 0).has_value());
}

}  // namespace
}  // namespace orv_core::objects
