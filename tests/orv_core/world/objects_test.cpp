/*
 * Pins down how object records are filled from model tables and how bodies move along their
 * orbits. World supplies a galaxy block with its template record, and the model tables.
 * PhysList::allocate picks a slot, and initialise copies the template or another record into it,
 * then lets the model's radii, statistics and drive mass overwrite some fields. The orbit tests
 * start with the shift and sampling helpers and end with Orbiter, whose create and advance combine
 * phase, position and spin.
 */
#include "orv_core/world/objects.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/render/model_animation.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/object_record.hpp"
#include "support/render/payloads.hpp"
#include "support/world/model_tables.hpp"
#include "support/world/object_bytes.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace orv_core::objects {
namespace {

using orv_test::world::ModelRecord;
using orv_test::world::ModelTables;
using orv_test::world::RecordBytes;
using orv_test::world::ShipStats;
namespace rec = orv_test::world::record;
using physics::Triple32;
using physics::Triple64;

// The table is parsed once, on first use, and shared by the tests; the reference stays valid
// because the static lives until the program ends.
const model_math::SineTable& sine() {
    static const model_math::SineTable table = *model_math::SineTable::from_bytes(orv_test::render::sine_table_bytes());
    return table;
}

// --- model records -------------------------------------------------------------------------

TEST(ModelInfo, RadiiScaleTheMantissasByTheScaleWords) {
    struct Case {
        const char* what;
        std::uint32_t scale_a, scale_b;
        std::int16_t radius_a, radius_b;
        std::int64_t want_a, want_b;
    };
    // The exponent e is the sum of the scale words, cut to 16 bits, plus 7, and a radius is its
    // mantissa times 2^(e - 15). Scales 0 and 0 give e = 7, so 0x4000 shifts right by 8 to 64.
    // 0xFFD1 counts as -47, and at e = -40 only the sign is left, -1 or 0. For e = 80 the distance
    // is 65 mod 32 = 1, applied in the high word, so 0x4000 becomes 0x8000 there.
    const Case kCases[] = {
        {"e = 15", 4, 4, 0x4000, -3, 16384, -3},
        {"e = 7", 0, 0, 0x4000, -256, 64, -1},
        {"e = -40", 0xFFD1, 0, -5, 5, -1, 0},
        {"e = 46", 39, 0, 0x4000, -1, std::int64_t{1} << 45, -(std::int64_t{1} << 31)},
        {"e = 50: the low word moves into the high word", 43, 0, 0x4000, -1, std::int64_t{1} << 49,
         -(std::int64_t{1} << 35)},
        // Kept: from e = 47 the DOS engine shifts only by (e - 15) mod 32.
        {"e = 80", 73, 0, 0x4000, 1, std::int64_t{0x8000} << 32, std::int64_t{2} << 32},
        {"only the low 16 bits of the sum count", 0x10000, 8, 0x4000, 0, 16384, 0},
    };
    for (const Case& c : kCases) {
        ModelTables t;
        t.model(3, {c.scale_a, c.scale_b, 0, 0, c.radius_a, c.radius_b, 0, 0});
        const auto info = t.models().info(3);
        ASSERT_TRUE(info.has_value()) << c.what;
        EXPECT_EQ(info->radii(), (std::array<std::int64_t, 2>{c.want_a, c.want_b})) << c.what;
    }
}

TEST(ModelInfo, ReadsTheRecordAndItsStatistics) {
    ModelTables t;
    // The last value is the high word of the extent and 0x1234, also radius A's mantissa, is its
    // low word. The surface word is 2 and still reads as true, so it is not compared with 1.
    t.model(5, {7, 8, 0x35, 2, 0x1234, -2, 1, 0x0056});
    t.stats(5, {0xAAAA, 0xBBBB, 0xCC, 0, 100, 0, false});
    const auto info = ModelInfo::read(t.records(), t.stats_blocks(), 5);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->extent, 0x00561234u);
    EXPECT_EQ(info->scale_a, 7u);
    EXPECT_EQ(info->scale_b, 8u);
    EXPECT_EQ(info->flags, 0x35);
    EXPECT_TRUE(info->surface);
    EXPECT_EQ(info->radius_b, -2);
    ASSERT_TRUE(info->stats.has_value());
    EXPECT_EQ((*info->stats)[0], 0xAA);
    EXPECT_EQ((*info->stats)[4], 0xCC);
    EXPECT_EQ((*info->stats)[8], 100);

    EXPECT_FALSE(ModelInfo::read(t.records(), t.stats_blocks(), 4)->stats.has_value()) << "has_stats 0";
    EXPECT_FALSE(ModelInfo::read(t.records(), t.stats_blocks(), 466).has_value()) << "past the records";
    EXPECT_FALSE(t.models().info(466).has_value());
    // Five blocks of 48 bytes cover models 0 to 4. Model 5 fails as a whole instead of coming back
    // without statistics, which would look like a model that has none.
    const std::span<const std::uint8_t> short_stats(t.stats_blocks().data(), 48 * 5);
    EXPECT_TRUE(ModelInfo::read(t.records(), short_stats, 4).has_value());
    EXPECT_FALSE(ModelInfo::read(t.records(), short_stats, 5).has_value()) << "record fits, statistics do not";
}

// The drive's mass comes from the gameplay table at 144 + 4n for the drive index n of
// the statistics block; the object list takes the low 16 bits, the cargo space all 32.
struct DriveCase {
    const char* what;
    bool includes_drive;
    std::int8_t drive;
    std::uint32_t mass;
    std::optional<std::int32_t> want_cargo;
    std::uint16_t want_capacity;
};
// A drive's mass occupies four bytes from 144 + 4n: n = 124 reads bytes 640 to 643, while n = 125
// finds only 644 and 645. Those two are enough for the record's 16-bit capacity, 100 - 10 = 90,
// but not for the cargo space, which then has no value. Where not even the low word can be read,
// the record keeps the plain capacity of 100.
const DriveCase kDriveCases[] = {
    {"the capacity without the drive", false, 3, 30, 100, 100},
    {"drive -1: the word at 140", true, -1, 30, 70, 70},
    {"all 32 bits for the cargo, 16 for the record", true, -1, 0x10005, 100 - 0x10005, 95},
    {"drive -36: the word at 0", true, -36, 7, 93, 93},
    {"drive -37 lies before the table", true, -37, 7, std::nullopt, 100},
    {"drive 124: the last whole word", true, 124, 10, 90, 90},
    {"drive 125: bytes 644 and 645 only", true, 125, 10, std::nullopt, 90},
    {"drive 126 lies past the table", true, 126, 10, std::nullopt, 100},
};

TEST(Models, CargoSpaceTakesTheDriveOffWhenTheCapacityIncludesIt) {
    for (const DriveCase& c : kDriveCases) {
        ModelTables t;
        t.model(7, {0, 0, 0, 0, 0, 0, 1, 0});
        t.stats(7, {0, 0, 0, 0, 100, c.drive, c.includes_drive});
        t.drive_mass(c.drive, c.mass);
        EXPECT_EQ(t.models().cargo_space(7), c.want_cargo) << c.what;
    }
    ModelTables t;
    t.model(7, {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(t.models().cargo_space(7).has_value()) << "no statistics block";
    EXPECT_FALSE(t.models().cargo_space(466).has_value()) << "past the records";
    t.model(8, {0, 0, 0, 0, 0, 0, 1, 0}).stats(8, {0, 0, 0, 0, 0xFFFF, 0, false});
    EXPECT_EQ(t.models().cargo_space(8), -1) << "the capacity is signed";
}

// --- the object-list image -----------------------------------------------------------------

// A galaxy block whose template record is a byte pattern, with the tables over it.
struct World {
    RecordBytes tmpl;
    std::vector<std::uint8_t> block;
    std::optional<galaxy::Tables> galaxy;
    ModelTables tables;

    World() {
        // With a pattern instead of zeros, a template byte that should have been kept shows up
        // when something clears it.
        tmpl.pattern(0x40);
        block = orv_test::world::block_with_template(329, tmpl).bytes();
        auto g = galaxy::Tables::from_bytes(block);
        // EXPECT is used because the ASSERT macros contain a return statement that does not
        // compile in a constructor.
        EXPECT_TRUE(g.ok());
        galaxy.emplace(*g);
    }
    Models models() const { return tables.models(); }
};

TEST(PhysList, TemplateRecordComesFromTheSpecialSystemBlock) {
    World w;
    EXPECT_EQ(template_record(*w.galaxy), w.tmpl.bytes());
    // With more records the template moves with the table.
    RecordBytes other;
    other.pattern(7);
    const auto block = orv_test::world::block_with_template(400, other).bytes();
    EXPECT_EQ(template_record(*galaxy::Tables::from_bytes(block)), other.bytes());
}

TEST(PhysList, AllocatesFromSlot114DownTo20) {
    World w;
    PhysList list;
    // The 95 turns use up slots 114 down to 20; lower slots are not handed out, so the next call
    // gets nothing and must leave the image as it was.
    for (int n = 0; n < 95; ++n) {
        const auto slot = list.allocate(*w.galaxy, w.models(), false, 0, kGeneratedBody, 0);
        ASSERT_EQ(slot, std::optional<std::uint8_t>(static_cast<std::uint8_t>(114 - n))) << n;
        EXPECT_EQ(list.kind(114 - n), kGeneratedBody);
    }
    const PhysList full = list;
    EXPECT_FALSE(list.allocate(*w.galaxy, w.models(), false, 0, kGeneratedBody, 0).has_value());
    EXPECT_EQ(list.image, full.image);
}

TEST(PhysList, TakesOverReplaceableSlotsOnlyWhenNoneIsFree) {
    World w;
    PhysList list;
    for (int n = 0; n < 95; ++n) {
        const std::uint8_t kind = (n == 54 || n == 64) ? 0x21 : kGeneratedBody;  // slots 60 and 50
        ASSERT_TRUE(list.allocate(*w.galaxy, w.models(), false, 0, kind, 0).has_value());
    }
    EXPECT_EQ(list.replaceable, 2u);
    // The kind bytes stand at the start of the image, indexed by slot, so this line alone frees
    // slot 30. It is taken before the replaceable slots 60 and 50, although it is lower than both.
    list.image[30] = kFree;
    EXPECT_EQ(list.allocate(*w.galaxy, w.models(), false, 0, kGeneratedBody, 0), std::optional<std::uint8_t>(30));
    EXPECT_EQ(list.allocate(*w.galaxy, w.models(), false, 0, kGeneratedBody, 0), std::optional<std::uint8_t>(60));
    // Each takeover has to lower the count, because the slot now holds an ordinary object; at 0
    // the list is full again.
    EXPECT_EQ(list.replaceable, 1u);
    EXPECT_EQ(list.kind(60), kGeneratedBody);
    EXPECT_EQ(list.allocate(*w.galaxy, w.models(), false, 0, kGeneratedBody, 0), std::optional<std::uint8_t>(50));
    EXPECT_EQ(list.replaceable, 0u);
    EXPECT_FALSE(list.allocate(*w.galaxy, w.models(), false, 0, kGeneratedBody, 0).has_value());
}

TEST(PhysList, ModelZeroKeepsTheTemplateBytes) {
    World w;
    PhysList list;
    ASSERT_EQ(list.allocate(*w.galaxy, w.models(), false, 0, kGeneratedBody, 0), std::optional<std::uint8_t>(114));
    RecordBytes want = w.tmpl;
    want.u32(rec::kModel, 0).u8(rec::kSlot, 114);  // written by the allocator
    EXPECT_EQ(std::vector<std::uint8_t>(list.bytes(114).begin(), list.bytes(114).end()),
              std::vector<std::uint8_t>(want.bytes().begin(), want.bytes().end()));
    // Initialised again for model 0: the copy's slot byte is 0.
    list.initialise(*w.galaxy, w.models(), 114, false, 0, 0);
    // The old slot byte is put back only for a nonzero model, and so is the model number written;
    // here neither happens, and the template's model word remains.
    EXPECT_EQ(list.bytes(114)[rec::kSlot], 0);
    EXPECT_EQ(list.dword(114, rec::kModel), w.tmpl.read(rec::kModel, 4));
}

TEST(PhysList, InitialisesAShipRecordFromItsModelAndStatistics) {
    World w;
    w.tables.model(7, {4, 4, 0x70, 1, 0x4000, -3, 1, 0});
    // The second statistic, -5000, reappears in the record both as it is, 0xEC78, and negated,
    // 5000. The capacity of 100 includes the drive, so the 30 for drive -1 comes off and leaves
    // 70.
    w.tables.stats(7, {0x1234, static_cast<std::uint16_t>(-5000), 9, 0x5001, 100, -1, true});
    w.tables.drive_mass(-1, 30);
    PhysList list;
    list.time = 0x1122334455667788;
    ASSERT_EQ(list.allocate(*w.galaxy, w.models(), false, 0, kGeneratedBody, 7), std::optional<std::uint8_t>(114));

    RecordBytes want = w.tmpl;
    want.u32(rec::kModel, 7).u8(rec::kSlot, 114);
    want.u32(rec::kClockLow, 0x55667788).u32(rec::kClockHigh, 0x11223344);
    want.u64(rec::kRadiusA, 16384).u64(rec::kRadiusB, static_cast<std::uint64_t>(-3));
    want.u8(337, 0).u8(37, 0).u8(rec::kName, 0).u8(rec::kClass, 0x87).u8(136, 0xFF);
    want.u16(188, 5000).u16(190, 0xEC78).u16(192, 5000).u16(194, 0xEC78).u16(196, 0x1234).u16(198, 0xEC78);
    // Byte 208 takes the drive index, -1 as 0xFF, and byte 257 is 2 because 5000 reaches the limit
    // of 4905.
    want.u8(208, 0xFF).u8(209, 9).u16(224, 0).u16(226, 0).u16(228, 0x4004).u8(257, 2).u16(rec::kCapacity, 70);
    const auto got = list.bytes(114);
    for (std::size_t i = 0; i < RecordBytes::kSize; ++i) EXPECT_EQ(got[i], want.bytes()[i]) << "byte " << i;
}

TEST(PhysList, ThrustClassByteFollowsMinusS2) {
    struct Case {
        std::int16_t minus_s2;
        std::uint8_t want;
    };
    // Class 2 starts at 4905 and class 1 at 2725, both limits included; anything lower, negative
    // values too, gives 0.
    const Case kCases[] = {{4905, 2}, {4904, 1}, {2725, 1}, {2724, 0}, {-100, 0}};
    for (const Case& c : kCases) {
        World w;
        w.tables.model(7, {0, 0, 0, 0, 0, 0, 1, 0});
        w.tables.stats(7, {0, static_cast<std::uint16_t>(-c.minus_s2), 0, 0, 0, 0, false});
        PhysList list;
        ASSERT_TRUE(list.allocate(*w.galaxy, w.models(), false, 0, kGeneratedBody, 7).has_value());
        EXPECT_EQ(list.bytes(114)[257], c.want) << c.minus_s2;
        EXPECT_EQ(list.bytes(114)[208], w.tmpl.bytes()[208]) << "no drive index without the flag";
    }
}

TEST(PhysList, CapacityOfTheShipRecordNeverReadsPastTheGameplayTable) {
    // The cargo space cases again, but only the low word of the mass counts here: 0x10005 takes
    // off 5 and leaves 95, where the cargo space loses all 65541.
    for (const DriveCase& c : kDriveCases) {
        World w;
        w.tables.model(7, {0, 0, 0, 0, 0, 0, 1, 0});
        w.tables.stats(7, {0, 0, 0, 0, 100, c.drive, c.includes_drive});
        w.tables.drive_mass(c.drive, c.mass);
        PhysList list;
        ASSERT_TRUE(list.allocate(*w.galaxy, w.models(), false, 0, kGeneratedBody, 7).has_value());
        EXPECT_EQ(list.dword(114, rec::kCapacity) & 0xFFFF, c.want_capacity) << c.what;
    }
}

TEST(PhysList, AModelPastTheRecordsGetsTimeAndModelOnly) {
    World w;
    PhysList list;
    list.time = 5;
    // A model number past the records is not refused: the slot is still taken, but no radii or
    // statistics are filled in.
    ASSERT_EQ(list.allocate(*w.galaxy, w.models(), false, 0, kGeneratedBody, 466), std::optional<std::uint8_t>(114));
    RecordBytes want = w.tmpl;
    want.u32(rec::kModel, 466).u32(rec::kClockLow, 5).u32(rec::kClockHigh, 0);
    want.u8(rec::kSlot, 114);  // restored from the slot's own byte, then written by the allocator
    EXPECT_EQ(std::vector<std::uint8_t>(list.bytes(114).begin(), list.bytes(114).end()),
              std::vector<std::uint8_t>(want.bytes().begin(), want.bytes().end()));
}

TEST(PhysList, CopiesTheParentRecordAndKeepsTheSlotByte) {
    World w;
    w.tables.model(2, {0, 0, 0, 0, 0, 0, 0, 0});
    PhysList list;
    for (std::size_t i = 0; i < kRecordSize; ++i) list.bytes(40)[i] = static_cast<std::uint8_t>(3 * i);
    // 99 differs from the target's index, 114, so finding it again shows the old byte being
    // restored, not the index being written.
    list.bytes(114)[rec::kSlot] = 99;
    list.initialise(*w.galaxy, w.models(), 114, true, 40, 2);
    EXPECT_EQ(list.bytes(114)[rec::kSlot], 99) << "restored after the copy";
    EXPECT_EQ(list.bytes(114)[rec::kPosition], list.bytes(40)[rec::kPosition]);
    EXPECT_EQ(list.dword(114, rec::kModel), 2u);
    // The source being the slot itself keeps its bytes.
    list.bytes(113)[rec::kPosition] = 0x5A;
    list.initialise(*w.galaxy, w.models(), 113, true, 113, 0);
    EXPECT_EQ(list.bytes(113)[rec::kPosition], 0x5A);
}

TEST(PhysList, MatrixWordsAndRecordView) {
    PhysList list;
    const model_math::Rows rows = {1, -2, 3, -4, 5, -6, 7, -8, 0x7FFFFFFF};
    list.set_matrix(20, rows);
    // Row words lie four bytes apart from the start of the record, so offset 4 is the second value
    // and 32 the ninth.
    EXPECT_EQ(list.dword(20, 4), static_cast<std::uint32_t>(-2));
    EXPECT_EQ(list.dword(20, 32), 0x7FFFFFFFu);
    EXPECT_EQ(list.record(20).rows, rows);
    EXPECT_EQ(list.record(21).rows, (model_math::Rows{}));
    EXPECT_EQ(list.image.size(), 38986u);
}

// --- orbit arithmetic ----------------------------------------------------------------------

TEST(OrbitArithmetic, PairShift) {
    struct Case {
        std::int64_t p;
        std::int32_t s;
        std::int64_t want;
    };
    // A positive s shifts left, a negative one right with the sign kept, so -9 by -3 is -2. From
    // 32 on, one half supplies the result and moves by the distance mod 32: for 33 the low word 1
    // enters the high word as 1 << 1, and for -33 the high word 7 comes down as 7 >> 1 = 3.
    const Case kCases[] = {
        {-1, -40, -1},
        {0x100000001, 33, 0x200000000},
        {0x123456789, 0, 0x123456789},
        {3, 31, std::int64_t{3} << 31},
        {0x100000003, 32, std::int64_t{3} << 32},
        {-8, -3, -1},
        {-9, -3, -2},
        {0x700000000, -33, 3},
        {0x7FFFFFFFFFFFFFFF, -64, 0x7FFFFFFF},  // the high half shifted by 64 mod 32
    };
    for (const Case& c : kCases) EXPECT_EQ(pairshift(c.p, c.s), c.want) << c.p << " " << c.s;
}

TEST(OrbitArithmetic, PointStateAndInterpolation) {
    // Longitude 0 and angle 0: d = (0, 0, cos 0); exponent 46 leaves d x m unshifted.
    const std::int32_t cos0 = sine().cos32(0);
    const Triple64 point = orbit_point(sine(), 0x4000, 46, 0, 0);
    EXPECT_EQ(point, (Triple64{0, 0, std::int64_t{cos0} * 0x4000}));
    // The angle's low 4 bits are cleared: 0x000F is sampled at 0 (with f = 0xF0000).
    EXPECT_EQ(orbit_point(sine(), 0x4000, 46, 0, 0x000F0000), point);
    // Samples lie 16 units of the angle's upper word apart, so the low 20 bits of the whole angle
    // are the fraction f between two of them.
    const OrbitState at_sample = orbit_state(sine(), 0x4000, 46, 0, 0);
    EXPECT_EQ(at_sample.position, point) << "f = 0: the sampled point exactly";
    // The step is the next sample's direction minus this one's, before any scaling by the
    // mantissa.
    EXPECT_EQ(at_sample.step,
              (Triple32{-fixed::mul_1_31(cos0, sine().sin32(16)), 0, sine().cos32(16) - cos0}));
    // Half way to the next sample: f = 0x80000, a = 8m, step x a >> 4 = 8,192 step.
    const OrbitState half = orbit_state(sine(), 0x4000, 46, 0, 0x00080000);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(half.position[i], point[i] + 8192ll * at_sample.step[i]) << i;
    Triple64 moved = point;
    // The result is returned and also written back into the first argument, so both are compared.
    EXPECT_EQ(interpolated(moved, at_sample.step, 0x4000, 46, 0x80000), half.position);
    EXPECT_EQ(moved, half.position);

    PhysList list;
    list.place_on_orbit(sine(), 30, 0x4000, 46, 0, 0x00080000);
    const auto r = list.record(30);
    EXPECT_EQ(r.position, half.position);
    EXPECT_EQ(r.velocity, half.step);
}

TEST(OrbitSpin, RowsMoveOnlyWhenTheVisibleAngleMoves) {
    struct Case {
        const char* what;
        std::int8_t spin;
        std::uint64_t old, time;
        bool turns;
    };
    // Rows turn when (old XOR time) << k reaches 0x100000, where k is one less than the size of
    // the spin: spin 2 shifts by one and needs only 0x80000. Spin -128 is an exception with k = 0.
    const Case kCases[] = {
        {"spin 0 never turns", 0, 0, 0x7FFFFFFF, false},
        {"spin 1: k = 0, 0x100000 turns", 1, 0, 0x100000, true},
        {"spin 1: 0xFFFFF does not", 1, 0, 0xFFFFF, false},
        {"spin -1: k = 0 as well", -1, 0, 0xFFFFF, false},
        {"spin -128: k = 0 as well", -128, 0, 0x100000, true},
        {"spin 2: k = 1, 0x80000 turns", 2, 0, 0x80000, true},
        {"spin 2: 0x7FFFF does not", 2, 0, 0x7FFFF, false},
        {"only the low words are compared", 3, 0x500000000, 0x100000000, false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(spin_rows(sine(), c.spin, 0x1000, 0, c.old, c.time).has_value(), c.turns) << c.what;
    // Class 0x10 puts the spin angle first: row 0, column 1 is the sine of the first angle.
    const auto spin_first = spin_rows(sine(), 1, 0x1000, kClassStation, 0, 0x30000000);
    // With spin 1 the spin angle is the upper half of the 32-bit time, 0x3000. The class decides
    // whether it or the tilt comes first, and the sine in column 1 shows which one did.
    const auto tilt_first = spin_rows(sine(), 1, 0x1000, 0, 0, 0x30000000);
    EXPECT_EQ((*spin_first)[1], sine().sin32(0x3000));
    EXPECT_EQ((*tilt_first)[1], sine().sin32(0x1000));
    EXPECT_EQ(*spin_first, model_animation::build_yzt(sine(), 0x3000, 0x1000));
}

TEST(Orbiter, StartsFromTheAngleTheRateAndTheExchangedTime) {
    // time 1: its halves exchanged are 2^32, so l = rate x 2^32 and the phase gains l << 3.
    const Orbiter o = Orbiter::create(sine(), 0x002E4000, 0x1234, 1, 0, 3, 0x0800, 0x20, 1);
    EXPECT_EQ(o.phase, 0x1234000800000000ull);
    EXPECT_EQ(o.clock, 1u);
    // The size word 0x002E4000 splits into the exponent 0x2E = 46 and the mantissa 0x4000; the
    // orbit angle is the high word of the phase, 0x12340008.
    EXPECT_EQ(o.position, orbit_state(sine(), 0x4000, 0x2E, 0, 0x12340008).position);
    // Spin angle: the time shifted left by the spin, in the spin-first layout even
    // without class bit 0x10.
    EXPECT_EQ(o.rows, model_animation::build_yzt(sine(), 8, 0x0800));
}

TEST(Orbiter, AdvanceMovesPhaseAndSpin) {
    const Orbiter start = Orbiter::create(sine(), 0x002E4000, 0, 0x100, 0, 1, 0x0800, 0, 0);
    // The phase gains (dt x rate) << 3: 0x1000 x 0x100 << 3 = 0x800000, the high word unchanged.
    Orbiter o = start;
    // advance takes the new absolute time, not an interval, and works out the difference from the
    // clock it holds.
    o.advance(sine(), 0x1000);
    EXPECT_EQ(o.phase, 0x800000u);
    EXPECT_EQ(o.position, start.position);
    EXPECT_EQ(o.velocity, start.velocity);
    EXPECT_EQ(o.rows, start.rows) << "(0 XOR 0x1000) << 0 is below 0x100000";
    EXPECT_EQ(o.clock, 0x1000u);
    // Far enough for the high word and the spin: both recomputed.
    o.advance(sine(), 0x40000000);
    // The first call left the clock at 0x1000 and the second counts from there, so the two gains
    // add up to the whole time multiplied by the rate. That is 2^30 × 2^8 × 2^3 = 2^41, whose high
    // word is the 0x200 used below.
    EXPECT_EQ(o.phase, (0x40000000ull * 0x100) << 3);
    EXPECT_EQ(o.position, orbit_state(sine(), 0x4000, 0x2E, 0, 0x200).position);
    EXPECT_EQ(o.rows, model_animation::build_yzt(sine(), 0x0800, 0x4000)) << "tilt first without class 0x10";
}

TEST(Orbiter, AFixedOrbitOnlyFollowsTheClock) {
    const Orbiter start = Orbiter::create(sine(), 0x002E4000, 0x100, 0x100, 0x200, 1, 0x0800, kClassFixed, 0);
    Orbiter o = start;
    // Rate and spin are both set and the time is far enough on to move an ordinary body, so it is
    // the class that holds phase, position and rows still.
    o.advance(sine(), 0x7FFFFFFF00000);
    Orbiter want = start;
    want.clock = 0x7FFFFFFF00000;
    EXPECT_EQ(o, want);
}

}  // namespace
}  // namespace orv_core::objects
