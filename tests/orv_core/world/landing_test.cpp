#include "orv_core/world/landing.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/world/collision.hpp"
#include "support/world/object_bytes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace orv_core::landing {
namespace {

using orv_test::world::RecordBytes;
namespace rec = orv_test::world::record;
using physics::Triple32;
using physics::Triple64;

TEST(Landing, Root) {
    EXPECT_EQ(root(0), 65535u);  // the DOS engine's R(0)
    // Close to sqrt(g x 2^31) for 2^20 < g < 2^31, never below it: the truncated cross
    // terms make it run a little high.
    for (std::uint32_t g = (1u << 20) + 1; g < 0x7FFFFFFF; g += 0x00712345) {
        const double want = std::sqrt(static_cast<double>(g) * 2147483648.0);
        EXPECT_GE(static_cast<double>(root(g)), std::floor(want)) << g;
        EXPECT_NEAR(static_cast<double>(root(g)), want, want * 1e-6) << g;
    }
}

TEST(Landing, SetLength) {
    Triple32 v{0x7F000000, 0, 0};
    set_length(v, 0x7FFFFFFF, 0x3F010000);
    EXPECT_EQ(v, (Triple32{2147483646, 0, 0}));
    // The sign stays; small vectors have a squared length of 0 and come out long.
    Triple32 w{0, -(1 << 28), 0};
    set_length(w, 0x02400000, 1u << 24);
    EXPECT_NEAR(w[1], -0x02400000, 2);
    Triple32 small{3, 0, 0};
    set_length(small, 0x7FFFFFFF, 0);
    EXPECT_GT(small[0], 90000);
}

TEST(Landing, RenormaliseIsTheMotions) {
    RecordBytes r;
    const std::int32_t rows[9] = {0x7E000000, 0x1000000, 0, -0x800000, 0x7F100000, 0x300000, 0, 0x10000, 0x7E800000};
    for (std::size_t k = 0; k < 9; ++k) r.u32(4 * k, static_cast<std::uint32_t>(rows[k]));
    renormalise(r.bytes());
    physics::Motion m;
    for (std::size_t k = 0; k < 9; ++k) m.orientation[k / 3][k % 3] = rows[k];
    m.renormalise();
    for (std::size_t k = 0; k < 9; ++k) EXPECT_EQ(static_cast<std::int32_t>(r.read(4 * k, 4)), m.orientation[k / 3][k % 3]) << k;
}

// A mover standing level (row 1 up along +y), 2^28 above the other body.
RecordBytes level_mover(Triple32 velocity) {
    RecordBytes r;
    for (std::size_t k = 0; k < 3; ++k) r.u32(rec::kRows + 16 * k, 0x7F000000);
    for (std::size_t k = 0; k < 3; ++k) r.u32(rec::kVelocity + 4 * k, static_cast<std::uint32_t>(velocity[k]));
    r.u64(rec::kRadiusB, 500).u8(rec::kSlot, 30).u32(rec::kModel, 20);
    return r;
}

objects::ModelInfo with_s6(std::uint16_t s6) {
    objects::ModelInfo info;
    std::array<std::uint8_t, objects::kStatsSize> stats{};
    stats[6] = static_cast<std::uint8_t>(s6);
    stats[7] = static_cast<std::uint8_t>(s6 >> 8);
    info.stats = stats;
    return info;
}

Triple32 velocity(const RecordBytes& r) {
    return {static_cast<std::int32_t>(r.read(rec::kVelocity, 4)), static_cast<std::int32_t>(r.read(rec::kVelocity + 4, 4)),
            static_cast<std::int32_t>(r.read(rec::kVelocity + 8, 4))};
}

TEST(Landing, Contact) {
    struct Case {
        const char* label;
        Triple32 v;
        std::uint16_t pad_word;
        std::uint32_t model;
        std::uint8_t type;
        bool strike;
        std::uint8_t code_in;
        bool radii_differ;
        Contact want;
        bool stopped;  // velocity cleared and row 1 along the normal
    };
    const Case kCases[] = {
        {"a gentle landing on a pad settles", {600, 0, 0}, 0xFFFF, 20, 0, true, 0xFF, false, {0x7F, 0, 0}, true},
        {"601 with strike strikes", {601, 0, 0}, 0xFFFF, 20, 0, true, 0, false, {0x82, 1, 0}, false},
        {"off a pad without strike: put back", {601, 0, 0}, 0, 20, 0, false, 0x10, false, {0x12, 0, 0}, true},
        {"a striking missile of model 14 is aligned", {2000, 0, 0}, 0, 14, 11, true, 0, false, {0x82, 1, -1}, true},
        {"a striking surface object of model 14", {2000, 0, 0}, 0, 14, 14, true, 0, false, {0x82, 1, -1}, true},
        {"a striking missile of model 13 keeps flying", {2000, 0, 0}, 0, 13, 11, true, 0, false, {0x82, 1, 0}, false},
        {"the other's radii differ: bit 0", {601, 0, 0}, 0, 20, 0, false, 0, true, {0x03, 0, 0}, true},
    };
    for (const Case& c : kCases) {
        RecordBytes mover = level_mover(c.v);
        mover.u16(rec::kDoor, c.pad_word).u32(rec::kModel, c.model).u8(rec::kObjectType, c.type);
        RecordBytes other;
        other.u64(rec::kRadiusA, 1000).u64(rec::kRadiusB, c.radii_differ ? 999 : 1000);
        const Context ctx{mover.bytes(), other.bytes(), {}, {}};
        const Contact got = contact(ctx, {0, 1 << 28, 0}, ContactInfo{0, 0, 300}, c.code_in, c.strike, 1);
        EXPECT_EQ(got, c.want) << c.label;
        // Pushed out along +y by (2^31 - 2) x 2 x (500 - 300) >> 32.
        EXPECT_EQ(static_cast<std::int64_t>(mover.read(rec::kPosition + 8, 8)), 199) << c.label;
        if (c.stopped) {
            EXPECT_EQ(velocity(mover), Triple32{}) << c.label;
            EXPECT_GT(static_cast<std::int32_t>(mover.read(rec::kRows + 16, 4)), 0x7E000000) << c.label;
        } else {
            EXPECT_EQ(velocity(mover), c.v) << c.label;
        }
    }
}

TEST(Landing, Bounce) {
    // Against the normal (0, 0, 0x7F000000): along = -893, w = -887, t = -1,774, and the
    // new v_z = -600 + 739.
    // The damage is (speed lost) x 4 s6 / 1,800, at least s6.
    struct Case {
        std::optional<std::uint16_t> s6;
        std::int32_t speed, damage;
    };
    const Case kCases[] = {{std::nullopt, 900, 0}, {100, 900, 169}, {300, 900, 507}, {100, 200, 100}};
    const RecordBytes other;
    for (const Case& c : kCases) {
        RecordBytes mover = level_mover({0, 0, -900});
        const Context ctx{mover.bytes(), other.bytes(), c.s6 ? with_s6(*c.s6) : objects::ModelInfo{}, {}};
        EXPECT_EQ(bounce(ctx, {0, 0, 0x7F000000}, c.speed), c.damage);
        EXPECT_EQ(velocity(mover), (Triple32{0, 0, 139}));
    }
    // The struck player bounces through contact.
    RecordBytes mover = level_mover({0, -900, 0});
    const Context ctx{mover.bytes(), other.bytes(), with_s6(100), {}};
    const Contact got = contact(ctx, {0, 1 << 28, 0}, ContactInfo{0, 0, 300}, 0, true, 30);
    EXPECT_EQ(got.flag, 1);
    // A normal of length 2^31 - 2 keeps all of -900: -600 + 9,000 / 12.
    EXPECT_EQ(velocity(mover)[1], 150);
    EXPECT_EQ(got.value, (900 - 150) * 400 / 1800);
}

TEST(Landing, PlaceFromTheSphereTest) {
    // Tag 1: the mover set at the sum of the radii, in the other's scale: the mover's
    // second radius 0x100 << 16 shifted by eb - ea = 2, plus the other's extent << 16.
    RecordBytes mover = level_mover({});
    objects::ModelInfo mover_model;
    mover_model.scale_a = 1;
    mover_model.scale_b = 1;
    mover_model.radius_b = 0x100;
    objects::ModelInfo other_model;
    other_model.scale_a = 4;
    other_model.extent = 0x0200;
    const RecordBytes other;
    const Context ctx{mover.bytes(), other.bytes(), mover_model, other_model};
    place(ctx, {0, 1 << 28, 0}, {0, 0x7F000000, 0}, ContactInfo{1, 1u << 24, 0});
    // d at length l = 0x02400000, shifted left by eb + 8 = 12 as a 64-bit value.
    Triple32 v{0, 1 << 28, 0};
    set_length(v, 0x02400000, 1u << 24);
    EXPECT_EQ(static_cast<std::int64_t>(mover.read(rec::kPosition, 8)), 0);
    EXPECT_EQ(static_cast<std::int64_t>(mover.read(rec::kPosition + 8, 8)), std::int64_t{v[1]} << 12);
    EXPECT_EQ(static_cast<std::int64_t>(mover.read(rec::kPosition + 16, 8)), 0);
    // Bit 31 of the sum: halved, with G one more.
    other_model.extent = 0x8000;
    RecordBytes far = level_mover({});
    place(Context{far.bytes(), other.bytes(), mover_model, other_model}, {0, 1 << 28, 0}, {}, ContactInfo{1, 1u << 24, 0});
    Triple32 u{0, 1 << 28, 0};
    set_length(u, 0x80400000u >> 1, (1u << 24) + 1);
    EXPECT_EQ(static_cast<std::int64_t>(far.read(rec::kPosition + 8, 8)), std::int64_t{u[1]} << 12);
}

// A ship (scale 8, second radius 256) touching a world of scale eb and first radius
// mantissa k (k x 2^(eb - 8)) at the offset d, as the sweep finds it: the sphere test's G,
// then contact with tag 1. Where the DOS engine's words hold, the ship is placed bit for
// bit as `place` places it; beyond them the guard sets it at the sum of the radii along
// the offset. Either way it ends at the sum within a ship radius, row 1 along the offset.
TEST(Landing, TouchOfAWorldSetsTheShipAtTheSumOfTheRadii) {
    struct Case {
        const char* label;
        std::uint32_t eb;
        std::int16_t mantissa;
        std::array<double, 3> direction;
        bool dos;  // the DOS engine's placement holds
    };
    const Case kCases[] = {
        {"2^32 mm at scale 26: the low words are garbled", 26, 0x4000, {0.6, 0.8, 0}, false},
        {"2^32 mm, an axis offset", 26, 0x4000, {0, 0, -1}, false},
        {"2^30 - 2^18 mm at scale 26: the DOS range", 26, 0x0FFF, {0.6, 0.8, 0}, true},
        {"2^29 mm at scale 25", 25, 0x1000, {-0.48, 0.6, 0.64}, true},
        {"2^28 mm at scale 22: the radii would land in the high word", 22, 0x4000, {0.6, 0.8, 0}, false},
        {"2^28 mm at scale 26: the sphere test shifts the offset", 26, 0x0400, {0.6, 0, -0.8}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        objects::ModelInfo ship;
        ship.scale_a = 8;
        ship.radius_b = 0x100;
        objects::ModelInfo world;
        world.scale_a = c.eb;
        world.radius_a = world.radius_b = c.mantissa;
        world.extent = static_cast<std::uint16_t>(c.mantissa);
        const std::int64_t radius = std::int64_t{c.mantissa} << (c.eb - 8), sum = radius + 256;
        RecordBytes mover = level_mover({0, -300, 0});
        mover.u64(rec::kRadiusA, 256).u64(rec::kRadiusB, 256);
        RecordBytes other;
        other.u64(rec::kRadiusA, static_cast<std::uint64_t>(radius)).u64(rec::kRadiusB, static_cast<std::uint64_t>(radius));
        // 100 mm into the surface.
        Triple64 d{};
        for (std::size_t i = 0; i < 3; ++i) d[i] = std::llround(c.direction[i] * static_cast<double>(sum - 100));
        const collision::Reach r = collision::reach(d, 256, 256, radius, radius, false);
        ASSERT_EQ(r.tag, 1);
        RecordBytes dos = mover;
        place(Context{dos.bytes(), other.bytes(), ship, world}, d, {}, ContactInfo{1, r.g, 0});
        contact(Context{mover.bytes(), other.bytes(), ship, world}, d, ContactInfo{1, r.g, 0}, 0, false, 1);

        const auto position = [](const RecordBytes& r) {
            Triple64 p{};
            for (std::size_t i = 0; i < 3; ++i) p[i] = static_cast<std::int64_t>(r.read(rec::kPosition + 8 * i, 8));
            return p;
        };
        const Triple64 p = position(mover);
        if (c.dos) EXPECT_EQ(p, position(dos));
        else EXPECT_NE(p, position(dos));
        const double at = std::hypot(static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2]));
        EXPECT_NEAR(at, static_cast<double>(sum), 256.0);
        std::array<double, 3> up{};
        for (std::size_t i = 0; i < 3; ++i) up[i] = static_cast<std::int32_t>(mover.read(rec::kRows + 12 + 4 * i, 4));
        const double up_length = std::hypot(up[0], up[1], up[2]);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(static_cast<double>(p[i]) / at, c.direction[i], 1e-6) << i;
            EXPECT_NEAR(up[i] / up_length, c.direction[i], 1e-6) << i;
        }
        EXPECT_EQ(velocity(mover), Triple32{});
    }
}

}  // namespace
}  // namespace orv_core::landing
