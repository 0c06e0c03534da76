/*
 * Tests collision between moving bodies, from the distance test for one pair up to a sweep of one
 * mover against its parent and the marked candidates. The distance test sorts a pair into apart,
 * near, overlapping or in need of the detailed test; the sweep acts on that by changing
 * velocities, switching the mover into or out of its parent's rotating frame and returning a
 * result. Bodies live in a shared table that the sweep changes in place, so the tests check both
 * the result and the table. The detailed test also needs a surface context with shapes and model
 * records, and a sweep lacking them returns no result.
 */
#include "orv_core/world/collision.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/terrain/surface.hpp"
#include "orv_core/world/landing.hpp"
#include "support/render/payloads.hpp"
#include "support/terrain/collision_program.hpp"
#include "support/terrain/terrain_tables.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace orv_core::collision {
namespace {

using frames::Bodies;
using frames::Body;
using orv_test::terrain::CollisionProgram;
using orv_test::terrain::FeatureData;
using orv_test::terrain::ShapeBook;
using orv_test::terrain::TerrainMaps;
using orv_test::terrain::TerrainTables;
using physics::Triple32;
using physics::Triple64;

// The largest positive 32-bit value stands for one, as exactly 2^31 does not fit. Products with it
// come out slightly small, which matters where results are shifted down by 31.
constexpr physics::Matrix kIdentity{{{0x7FFFFFFF, 0, 0}, {0, 0x7FFFFFFF, 0}, {0, 0, 0x7FFFFFFF}}};

// The offset (3000, 4000, 0) has length 5000 and half its L1 length is 3500. The pair is apart
// unless the first radii add up to more than 3500, so 1500 + 2000 is still apart. After that the
// second radii decide: 3000 + 3000 overlaps at 5000, while 2000 + 2600 is only near.
TEST(Collision, Reach) {
    struct Case {
        const char* label;
        Triple64 d;
        std::int64_t ra, sa, rb, sb;  // first and second radius of the mover, then of the other
        bool detailed;
        Reach want;
        std::int64_t slack = 0;       // of the distance: the bitwise root runs a little high
    };
    constexpr std::int64_t k28 = std::int64_t{1} << 28, k29 = std::int64_t{1} << 29;
    // The large rows change the answer through the choice of radii. At 2^29 the first radii add up
    // to 2^29, which does not exceed the distance, so the pair is near; the second ones, 2^30
    // together, would have overlapped. One unit closer the second radii are used and it does
    // overlap.
    const Case kCases[] = {
        {"second radii 3,000 and 3,000 overlap", {3000, 4000, 0}, 2000, 3000, 2000, 3000, false, {1, false, 400000000, 0}},
        {"2,000 and 2,600: near at 5,000, flagged", {3000, 4000, 0}, 2000, 2000, 2000, 2600, false, {3, true, 0, 5000}},
        {"swapped: no flag", {3000, 4000, 0}, 2000, 2600, 2000, 2000, false, {3, false, 0, 5000}},
        {"first radii 0 are apart", {3000, 4000, 0}, 0, 3000, 0, 3000, false, {}},
        {"half the L1 distance equal to the first radii: apart", {3000, 4000, 0}, 1500, 9000, 2000, 9000, false, {}},
        {"the detailed test", {3000, 4000, 0}, 2000, 2000, 2000, 2000, true, {2, false, 0, 0}},
        // From a scale of 2^29 the first radii apply.
        {"2^29 with first radii 2^28", {k29, 0, 0}, k28, k29, k28, k29, false, {3, true, 0, k29}, 8},
        {"2^29 with first radii 2^29", {k29, 0, 0}, k29, k29, k29, k29, false, {1, false, 1u << 26, 0}},
        {"2^29 - 1 takes the second radii", {k29 - 1, 0, 0}, k28 - 1, k29, k28 - 1, k29, false, {1, false, 0x0FFFFFFF, 0}},
    };
    for (const Case& c : kCases) {
        Reach got = reach(c.d, c.ra, c.sa, c.rb, c.sb, c.detailed);
        // The distance is compared with its tolerance first and then overwritten by the expected
        // one, so that the comparison of the complete struct checks the other members exactly.
        EXPECT_NEAR(static_cast<double>(got.distance), static_cast<double>(c.want.distance), static_cast<double>(c.slack)) << c.label;
        got.distance = c.want.distance;
        EXPECT_EQ(got, c.want) << c.label;
    }
}

// Lays a body out as a 338-byte image and reads part of it back. The values sit at the ends of
// their groups, such as the last row of the matrix and the z of position and velocity, so a wrong
// element size or start offset moves them.
TEST(Collision, ObjectImage) {
    Body b;
    b.orientation = kIdentity;
    b.orientation[2][1] = -5;
    b.position = {1, -2, std::int64_t{1} << 40};
    b.velocity = {7, 8, -9};
    b.model = 0x12345678;
    b.slot = 9;
    b.object_type = 1;
    b.radius_a = 1000;
    b.radius_b = -1;
    // The tail starts at byte 156 with two bytes a word, so word 80 falls at 156 + 160 = 316 and
    // word 90 at 336. The radii occupy 312 to 327 and must be written after the tail; otherwise
    // 0x1111 would end up in the upper half of the first radius and the check for 1000 would fail.
    b.record_tail[0] = 0xAABB;
    b.record_tail[80] = 0x1111;  // bytes 316..317: under the radii
    b.record_tail[90] = 0xCCDD;
    const std::array<std::uint8_t, 338> image = object_bytes(b);
    EXPECT_EQ(le::u32(image, 28), static_cast<std::uint32_t>(-5));
    EXPECT_EQ(le::u64(image, 78), std::uint64_t{1} << 40);
    EXPECT_EQ(le::u32(image, 130), 0x12345678u);
    EXPECT_EQ(image[134], 9);
    EXPECT_EQ(image[135], 1);
    EXPECT_EQ(le::u32(image, 148), static_cast<std::uint32_t>(-9));
    EXPECT_EQ(le::u16(image, 156), 0xAABB);
    EXPECT_EQ(le::u64(image, 312), 1000u);
    EXPECT_EQ(le::u64(image, 320), ~std::uint64_t{0});
    EXPECT_EQ(le::u16(image, 336), 0xCCDD);
    // Bytes 36 and 86 directly follow the matrix and the position. They belong to neither and must
    // be zero.
    EXPECT_EQ(image[36], 0);
    EXPECT_EQ(image[86], 0);

    Body back;
    back.model = 4;
    store_object(image, back);
    EXPECT_EQ(back.orientation, b.orientation);
    EXPECT_EQ(back.position, b.position);
    EXPECT_EQ(back.velocity, b.velocity);
    EXPECT_EQ(back.model, 4u);  // only rows, position and velocity are read back
}

// A planet (entry 1) and a ship (entry 2) in its frame.
Bodies planet_and_ship() {
    // In the fixture a body's slot equals its index in the table, and parent names the planet the
    // same way. Tests add their third body at index 3 on the same pattern.
    Bodies t;
    t.generation = 1;
    Body& planet = t.bodies[1];
    planet.slot = 1;
    planet.orientation = kIdentity;
    planet.radius_a = 1000;
    planet.radius_b = 1000;
    planet.model = 100;
    Body& ship = t.bodies[2];
    ship.slot = 2;
    ship.parent = 1;
    ship.orientation = kIdentity;
    ship.model = 20;
    ship.position = {0, 0, 50000};  // far from the planet's surface
    return t;
}

TEST(CollisionSweep, NearMissOfTheParentSwitchesToItsRotatingFrame) {
    Bodies t = planet_and_ship();
    t.bodies[2].position = {0, 0, 1500};
    t.step = 10;
    // A large old value is put in the table so that the 1500 expected below has to come from this
    // sweep's own measurement.
    t.nearest = 0x1234'0000'0000ull;
    const std::optional<Sweep> first = t.collide_with(2, nullptr, false);
    ASSERT_TRUE(first.has_value());
    // At 1500 the ship is outside the planet's radius of 1000 but within near range. That counts
    // as no contact, outcome 2, yet it is enough to switch frames.
    EXPECT_EQ(first->outcome, 2);
    EXPECT_EQ(first->flags, 2);
    EXPECT_NEAR(first->nearest, 1500, 2);
    EXPECT_EQ(t.bodies[2].rotating, 1);
    // The switch starts a hold-off of 127, and later sweeps take half the step from it: 127, 122,
    // 117. While it runs the frame stays as it is.
    EXPECT_EQ(t.bodies[2].switch_delay, 127);
    ASSERT_TRUE(t.collide_with(2, nullptr, false).has_value());
    EXPECT_EQ(t.bodies[2].switch_delay, 122);  // step 10: 5 a sweep
    ASSERT_TRUE(t.collide_with(2, nullptr, false).has_value());
    EXPECT_EQ(t.bodies[2].switch_delay, 117);
    EXPECT_EQ(t.bodies[2].rotating, 1);

    // Far from the parent, once the hold-off is over, it leaves the rotating frame.
    t.bodies[2].switch_delay = 4;
    t.bodies[2].position = {0, 0, 50000};
    const std::optional<Sweep> away = t.collide_with(2, nullptr, false);
    ASSERT_TRUE(away.has_value());
    // The value for no near body: at 50000 the planet is out of reach, and the earlier 1500 must
    // not be carried over.
    EXPECT_EQ(away->nearest, 0xFFFFFFFFu);
    EXPECT_EQ(t.bodies[2].rotating, 0);
    EXPECT_EQ(t.bodies[2].switch_delay, 127);
}

// A hit on a station turns the velocity round and leaves a quarter of it: (400, -800, 12) becomes
// (-100, 200, -3). For model 14 the damage is the sum of the new components without their signs,
// plus 10, so 313. Model 13 bounces in the same way but takes 0, and bit 0x80 of the flags is
// still set.
TEST(CollisionSweep, ImpactOnAStation) {
    struct Case {
        std::uint32_t model;
        std::int32_t damage;
    };
    const Case kCases[] = {{14, 100 + 200 + 3 + 10}, {13, 0}};
    for (const Case& c : kCases) {
        Bodies t = planet_and_ship();
        t.bodies[2].model = c.model;
        t.bodies[2].velocity = {400, -800, 12};
        Body& station = t.bodies[3];
        station.slot = 3;
        station.parent = 1;
        station.object_type = 1;
        station.radius_a = 100;
        station.radius_b = 100;
        station.position = {0, 0, 50010};
        // Bodies other than the parent are marked here before the sweep. The parent needs no mark,
        // as the earlier test with two bodies shows.
        t.collision_candidates[3] = 1;
        const std::optional<Sweep> r = t.collide_with(2, nullptr, true);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(t.bodies[2].velocity, (Triple32{-100, 200, -3}));
        EXPECT_EQ(r->outcome, 1);
        EXPECT_EQ(r->value, c.damage);
        EXPECT_EQ(r->total, c.damage);
        EXPECT_EQ(r->flags & 0x80, 0x80);
    }
}

// Gives models 20 and 21 a chosen 16-bit value in bytes 6 and 7 of their stats, low byte first.
// The impact code compares the two as weights, so only these bytes matter to the test.
ShapeBook ships(std::uint16_t s6_mover, std::uint16_t s6_other) {
    auto info = [](std::uint16_t s6) {
        objects::ModelInfo m;
        std::array<std::uint8_t, objects::kStatsSize> stats{};
        stats[6] = static_cast<std::uint8_t>(s6);
        stats[7] = static_cast<std::uint8_t>(s6 >> 8);
        m.stats = stats;
        return m;
    };
    ShapeBook book;
    book.add_model(20, info(s6_mover)).add_model(21, info(s6_other));
    return book;
}

TEST(CollisionSweep, ShipToShipImpacts) {
    struct Case {
        const char* label;
        std::uint16_t s6_mover, s6_other;
        Triple32 mover_velocity;
        bool mover_moves;  // the lighter body (the other on a tie) takes the change
        bool changes;
    };
    const Case kCases[] = {
        {"closing: the lighter mover bounces", 50, 100, {50, 0, 0}, true, true},
        {"closing: the lighter other bounces", 100, 50, {50, 0, 0}, false, true},
        {"a tie: the other bounces", 70, 70, {50, 0, 0}, false, true},
        {"separating ships: nothing but outcome 1", 50, 100, {-50, 0, 0}, true, false},
    };
    for (const Case& c : kCases) {
        Bodies t = planet_and_ship();
        t.bodies[2].velocity = c.mover_velocity;
        // Radii of 60 and 60 add up to 120 against a distance of 100, so the ships overlap in all
        // rows and only weight and velocity decide what happens.
        t.bodies[2].radius_a = t.bodies[2].radius_b = 60;
        Body& other = t.bodies[3];
        other.slot = 3;
        other.parent = 1;
        other.model = 21;
        other.radius_a = other.radius_b = 60;
        other.position = {100, 0, 50000};
        t.collision_candidates[3] = 1;
        const ShapeBook book = ships(c.s6_mover, c.s6_other);
        const surface::Context context{&book, {}, {}, 1};
        const std::optional<Sweep> r = t.collide_with(2, &context, true);
        ASSERT_TRUE(r.has_value()) << c.label;
        EXPECT_EQ(r->outcome, 1) << c.label;
        // Ships that already move apart must not be pushed again, or an overlap lasting several
        // sweeps would keep altering their velocity. The contact is still reported as outcome 1.
        if (!c.changes) {
            EXPECT_EQ(r->value, 0) << c.label;
            EXPECT_EQ(t.bodies[2].velocity, c.mover_velocity) << c.label;
            continue;
        }
        // V = -2 x (relative velocity . u), u the unit vector from the heavier body.
        const bool m = c.mover_moves;
        const Triple32 u = physics::normalise({m ? -100 : 100, 0, 0});
        // The closing speed of 50 gives a change of about 100 along u: a lighter mover goes from
        // 50 to about -50, and a lighter other from 0 to about 100. The shifts round down and u is
        // not exactly one long, so the expected value is worked out in integers rather than
        // written as a round number.
        const std::int32_t v = -2 * ((std::int64_t{m ? 50 : -50} * u[0]) >> 31);
        const std::int32_t moved = (m ? 50 : 0) + static_cast<std::int32_t>((std::int64_t{u[0]} * v) >> 31);
        EXPECT_EQ((m ? t.bodies[2] : t.bodies[3]).velocity[0], moved) << c.label;
        // The heavier ship keeps its velocity exactly; the impact is not shared between the two.
        EXPECT_EQ((m ? t.bodies[3] : t.bodies[2]).velocity[0], m ? 0 : 50) << c.label;
        // The smaller of the two weights scales the damage: 50 x 100 / 5000 = 1 for a change of
        // 100.
        EXPECT_EQ(r->value, std::min(c.s6_mover, c.s6_other) * v / 5000) << c.label;
    }
}

// The bodies are 10 apart with a radius of 50 on the other, so they would touch by distance alone.
// A pair is passed over when exactly one of them is model 153, in either role, and then gives
// outcome 2 as if nothing were there.
TEST(CollisionSweep, Model153MeetsOnly153) {
    struct Case {
        std::uint32_t mover, other;
        bool met;
    };
    const Case kCases[] = {{153, 5, false}, {5, 153, false}, {153, 153, true}, {5, 5, true}};
    for (const Case& c : kCases) {
        Bodies t = planet_and_ship();
        t.bodies[2].model = c.mover;
        Body& other = t.bodies[3];
        other.slot = 3;
        other.parent = 1;
        other.model = c.other;
        other.radius_a = other.radius_b = 50;
        other.position = {10, 0, 50000};
        t.collision_candidates[3] = 1;
        const std::optional<Sweep> r = t.collide_with(2, nullptr, false);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->outcome, c.met ? 1 : 2) << c.mover << " " << c.other;
    }
}

// The planet with its terrain as a collision shape: vertices 0 (centre) and 2, 4, 8 (axis
// ends, 100 units), one terrain sphere record.
struct DetailedWorld {
    // With planet_record false the planet keeps its shape but gets no model record, so a sweep can
    // find the touch and then fail on the lookup that follows.
    explicit DetailedWorld(bool planet_record = true) : maps(TerrainMaps{}.bytes()) {
        // Vertex numbers go up by two for a record, so the five records are 0, 2, 4, 6 and 8. The
        // fourth only fills the place of number 6, which the terrain does not use.
        const std::vector<std::uint8_t> vertices = orv_test::render::vertex_records(
            {{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}, {0, 0, 0, 0}, {0, 0, 0, 100}});
        const std::vector<std::uint8_t> terrain =
            CollisionProgram{}.terrain(0x82, 0, 2, 4, 8, 0, FeatureData{}.end().bytes(), 6).end().bytes();
        book.add_shape(100, {vertices, {}, terrain, {}, 0, 0})
            .add_shape(20, {{}, {}, CollisionProgram{}.end().bytes(), {}, 0, 0})
            .add_model(20, {});
        if (planet_record) book.add_model(100, {});
        table = planet_and_ship();
        Body& planet = table.bodies[1];
        planet.class_ = 0x80;
        planet.radius_b = -(std::int64_t{1} << 30);
        planet.hull_word = 77;
        Body& ship = table.bodies[2];
        // The ship is 150 from the centre of a sphere with a radius of 100, so about 50 above the
        // terrain. The touch test expects that height in surface_cache.
        ship.position = {0, 0, -150};
        ship.radius_b = 60 << 16;
    }
    // The context holds the address of book, so the world must outlive any context taken from it
    // and must not be moved meanwhile.
    surface::Context context() const { return {&book, tables, maps, 1}; }
    std::vector<std::uint8_t> tables = TerrainTables{}.kind(0, 0, 0).selector(0, 18, 18).selector(2, 18, 18).bytes();
    std::vector<std::uint8_t> maps;
    ShapeBook book;
    Bodies table;
};

TEST(CollisionSweep, DetailedTouchOfTheParent) {
    DetailedWorld w;
    // An old value that the query has to replace, so that the 50 checked below is known to come
    // from this sweep.
    w.table.surface_cache = 99;
    const surface::Context context = w.context();
    const std::optional<Sweep> r = w.table.collide_with(2, &context, false);
    ASSERT_TRUE(r.has_value());
    // The terrain touch settles the ship (no strike): code 0x82 | 2, and bit 0 for the
    // planet's two radii.
    EXPECT_EQ(r->outcome, 0);
    EXPECT_EQ(r->value, 0);
    EXPECT_EQ(r->flags, 0x83);
    EXPECT_EQ(r->touched, 1);
    EXPECT_EQ(r->surface_code, 6);
    EXPECT_EQ(r->nearest, 0u);
    EXPECT_NEAR(static_cast<double>(w.table.surface_cache), 50, 3);  // the distance the query measured
    EXPECT_EQ(w.table.bodies[2].velocity, Triple32{});
    EXPECT_EQ(w.table.bodies[2].rotating, 1);
}

// Without the data it needs, a sweep returns an empty optional instead of an outcome. Sweeps
// decided by radii alone do run with a null context, as in the station test; here the planet calls
// for the detailed test.
TEST(CollisionSweep, Failures) {
    struct Case {
        const char* label;
        bool context;
        bool mover_shape, parent_model;
    };
    const Case kCases[] = {
        {"no surface context for the detailed test", false, true, true},
        {"no shape for the mover", true, false, true},
        {"no model record for the touch", true, true, false},
    };
    for (const Case& c : kCases) {
        DetailedWorld w(c.parent_model);
        // Model 21 is not in this world's book, so the lookup of the mover's shape finds nothing.
        if (!c.mover_shape) w.table.bodies[2].model = 21;
        const surface::Context context = w.context();
        EXPECT_FALSE(w.table.collide_with(2, c.context ? &context : nullptr, false).has_value()) << c.label;
    }
}

}  // namespace
}  // namespace orv_core::collision
