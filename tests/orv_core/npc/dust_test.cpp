/*
 * Checks the field of dust particles that surrounds a moving viewer. Frame time goes into
 * advance(), which turns it into spawn attempts, and each attempt either gives a reason for
 * refusal or adds one particle placed from the viewer's position and velocity. tick() later ages
 * the particles and drops those too old or too far off. All of these work on one Field, whose
 * random generator, particle list and time remainders carry over between calls. Most spawn tests
 * replay a copy of the generator, since the number of draws is as much a part of the behaviour as
 * the particle itself.
 */
#include "orv_core/npc/dust.hpp"

#include "orv_core/render/model_math.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orv_core::dust {
namespace {

constexpr std::int64_t kTwo32 = std::int64_t{1} << 32;

// A viewer that passes every check, so a test can break one condition at a time. The altitude of
// 20,000,000 is the lowest accepted; 19,999,999 is refused as too low.
Viewer open_space(Triple64 velocity = {}) {
    return Viewer{.position = {1'000, 2'000, 3'000}, .velocity = velocity, .altitude = 20'000'000, .shift = 0,
                  .enabled = true, .free = true, .spawning = true};
}

// A field whose next attempt spawns: the generator is advanced until its xor value passes.
Field ready_field(std::uint32_t n = 0) {
    Field f;
    f.rng = RandomState{.a = 0xDEADBEEFu + n, .b = 0x12345u * (n + 1)};
    while (true) {
        // The draw is tried on a copy, so the returned field stands just before the passing draw
        // and attempt() makes that draw itself.
        RandomState probe = f.rng;
        // Bit 0 is cleared before the comparison, so 13,105 counts as 13,104 and passes while
        // 13,106 fails. That lets through 13,106 of 65,536 values, about one in five.
        if (((probe.xor_step() & 0xFFFF) & ~1u) <= 13'105) return f;
        f.rng.xor_step();
    }
}

TEST(DistanceClass, Rows) {
    struct Row {
        Triple64 a;
        Triple64 b;
        std::int32_t bias;
        std::int32_t cls;
    };
    // The class follows the highest set bit of the largest difference, less 13, and is not below 0
    // before the bias is taken off. 16,384 is 2^14 and gives 1, while 8,192 still gives 0. With a
    // bias of 3, 40,000 has class 2 and ends at -1. Negative differences near 2^32 are not
    // symmetric with positive ones, because the two 32-bit halves are negated separately.
    const Row rows[] = {
        {{0, 0, 0}, {0, 0, 0}, 0, 0},
        {{8'191, 0, 0}, {0, 0, 0}, 0, 0},
        {{8'192, 0, 0}, {0, 0, 0}, 0, 0},
        {{16'384, 0, 0}, {0, 0, 0}, 0, 1},
        {{0, -16'384, 0}, {0, 0, 0}, 0, 1},
        {{kTwo32 - 1, 0, 0}, {0, 0, 0}, 0, 18},
        {{kTwo32, 0, 0}, {0, 0, 0}, 0, 19},
        {{-kTwo32, 0, 0}, {0, 0, 0}, 0, 0},  // the 32-bit negation of a zero low half
        {{-kTwo32 + 1, 0, 0}, {0, 0, 0}, 0, 18},
        {{-kTwo32 - 1, 0, 0}, {0, 0, 0}, 0, 20},  // the high half negated alone: 2
        {{0, 0, 0}, {0, 0, 0}, 5, -5},
        {{40'000, 0, 0}, {0, 0, 0}, 3, -1},
        {{0, 0, std::numeric_limits<std::int64_t>::max()}, {0, 0, -1}, 0, 50},  // wraps to -2^63
    };
    for (const Row& r : rows) EXPECT_EQ(distance_class(r.a, r.b, r.bias), r.cls) << r.a[0] << " " << r.a[1];
}

// Altitude, the enabled flag and the free flag are all checked before the first draw, so a refused
// attempt leaves the random sequence as it was.
TEST(DustAttempt, RefusalsDrawNothing) {
    struct Row {
        std::int32_t altitude;
        bool enabled;
        bool free;
        Refusal reason;
    };
    const Row rows[] = {
        {19'999'999, true, true, Refusal::Low},
        {20'000'000, false, true, Refusal::Disabled},
        {20'000'000, true, false, Refusal::Busy},
    };
    for (const Row& r : rows) {
        Field f = ready_field();
        const RandomState before = f.rng;
        Viewer v = open_space();
        v.altitude = r.altitude;
        v.enabled = r.enabled;
        v.free = r.free;
        const Attempt a = f.attempt(v);
        EXPECT_FALSE(a.spawned);
        EXPECT_EQ(a.reason, r.reason);
        EXPECT_EQ(f.rng, before);
        EXPECT_TRUE(f.particles.empty());
    }
}

TEST(DustAttempt, OneStepWhenMissedThreeWhenSpawned) {
    std::size_t spawned = 0;
    for (std::uint32_t n = 0; n < 100; ++n) {
        Field f;
        f.rng = RandomState{.a = n * 0x9E3779B9u, .b = n * 0x85EBCA6Bu + 7u};
        RandomState copy = f.rng;
        const std::uint32_t a = copy.xor_step();
        const Attempt got = f.attempt(open_space());
        if (((a & 0xFFFF) & ~1u) > 13'105) {
            EXPECT_FALSE(got.spawned);
            EXPECT_EQ(got.reason, Refusal::Chance);
        } else {
            ++spawned;
            EXPECT_TRUE(got.spawned);
            copy.xor_step();
            copy.xor_step();
            // The particle keeps the low 16 bits of the first draw as its alpha, including bit 0,
            // which was cleared only for the chance test. Since that draw had to pass, the alpha
            // of a new particle is at most 13,105.
            EXPECT_EQ(f.particles.at(0).alpha, a & 0xFFFF);
        }
        EXPECT_EQ(f.rng, copy);
    }
    EXPECT_GT(spawned, 5u);
    EXPECT_LT(spawned, 40u);  // one in five
}

// The spawning flag is looked at only after the chance draw has passed, hence one draw here
// against none for the refusals above. A field that is not ready would be refused for Chance
// instead.
TEST(DustAttempt, NotSpawningDrawsOnce) {
    Field f = ready_field();
    RandomState copy = f.rng;
    copy.xor_step();
    Viewer v = open_space();
    v.spawning = false;
    EXPECT_EQ(f.attempt(v).reason, Refusal::NotSpawning);
    EXPECT_EQ(f.rng, copy);
}

TEST(DustAttempt, PlacedAheadOfAMovingShip) {
    Field f = ready_field();
    RandomState copy = f.rng;
    copy.xor_step();
    copy.xor_step();
    const std::uint32_t c = copy.xor_step();
    const Viewer v = open_space({20'000, 0, 0});
    const Attempt a = f.attempt(v);
    ASSERT_TRUE(a.spawned);
    const Particle& p = f.particles[a.index];
    // The particle is placed 128 times the velocity ahead of the viewer: 20,000 x 128 = 2,560,000
    // on the x axis.
    EXPECT_EQ(p.position, (Triple64{1'000 + 2'560'000, 2'000, 3'000}));
    EXPECT_EQ(p.shift, static_cast<std::int32_t>(c & 3) + 0 + 1 - 7);  // k = 1
    // 2,560,000 lies between 2^21 and 2^22, so its class is 21 - 13 = 8, and the particle's own
    // shift is then taken off as the bias.
    EXPECT_EQ(p.distance_class, 8 - p.shift);
    EXPECT_EQ(p.model, 109u);
    EXPECT_EQ(p.age, 0u);
}

TEST(DustAttempt, AStationaryShipAndTimeAcceleration) {
    Field f = ready_field(1);
    RandomState copy = f.rng;
    copy.xor_step();
    copy.xor_step();
    const std::uint32_t c = copy.xor_step();
    Viewer v = open_space();
    v.shift = 7;
    const Attempt a = f.attempt(v);
    ASSERT_TRUE(a.spawned);
    const Particle& p = f.particles[a.index];
    EXPECT_EQ(p.position, v.position);
    // At rest the extra 1 of the moving case is absent, and the viewer's shift of 7 cancels the
    // -7, leaving 0 to 3 from the draw.
    EXPECT_EQ(p.shift, static_cast<std::int32_t>(c & 3) + 7 - 7);
    EXPECT_EQ(p.distance_class, -p.shift);
}

TEST(DustAttempt, TheNinetySixthEvictsTheFirst) {
    Field f;
    for (std::uint32_t i = 0; i < 95; ++i) {
        Particle p;
        // The age marks each particle's original place, so the checks can show that the oldest
        // entry left the front and the new one went to the end.
        p.age = i;
        f.particles.push_back(p);
    }
    f.rng = ready_field(2).rng;
    const Attempt a = f.attempt(open_space());
    ASSERT_TRUE(a.spawned);
    EXPECT_EQ(a.index, 94u);
    ASSERT_EQ(f.particles.size(), 95u);
    EXPECT_EQ(f.particles[0].age, 1u);
}

TEST(DustAdvance, AttemptsPerTwentyMilliseconds) {
    struct Row {
        double first;
        double second;
        std::uint32_t attempts;  // in the second frame
        std::uint64_t left;
    };
    // An attempt falls due every 20,000 microseconds and the rest is carried over. 19,900 left
    // from the first frame plus 100,000 makes 119,900: five attempts with 19,900 left again.
    // Negative and non-finite times count as zero and must not disturb the remainder.
    const Row rows[] = {
        {0.0199, 0.1, 5, 19'900},
        {0.0199, 0.5, 5, 19'900},  // counts as 0.1
        {0.0199, std::numeric_limits<double>::quiet_NaN(), 0, 19'900},
        {0.0199, -1.0, 0, 19'900},
        {0.0199, std::numeric_limits<double>::infinity(), 0, 19'900},
        {0.0, 0.02, 1, 0},
    };
    for (const Row& r : rows) {
        Field f;
        Viewer v = open_space();
        v.altitude = 0;  // attempts are counted even when refused
        EXPECT_EQ(f.advance(v, r.first).attempts, 0u);
        EXPECT_EQ(f.advance(v, r.second).attempts, r.attempts) << r.second;
        EXPECT_EQ(f.spawn_micros, r.left);
    }
}

TEST(DustTick, AgeAndDistanceRemoveParticles) {
    Field f;
    auto particle = [](std::int64_t x, std::int32_t shift, std::uint32_t age) {
        Particle p;
        p.position = {x, 0, 0};
        p.shift = shift;
        p.age = age;
        return p;
    };
    // Each whole second adds 256 to the age. The last particle would wrap from 0xFFFFFF00 to 0 and
    // become young again if the sum did not saturate.
    f.particles = {
        particle(std::int64_t{1} << 33, 0, 0),      // class 20: stays
        particle(std::int64_t{1} << 34, 0, 0),      // class 21: goes
        particle(std::int64_t{1} << 34, 1, 0),      // class 21 - 1: stays
        particle(0, 0, 993 - 256),                  // reaches 993: stays
        particle(0, 0, 994 - 256),                  // beyond 993: goes
        particle(0, 0, 0xFFFFFF00u),                // saturates and goes
    };
    // Of the 1.25 seconds one whole second is counted now, and the remaining quarter waits in
    // tick_micros.
    EXPECT_EQ(f.tick({0, 0, 0}, 1.25), 3u);
    ASSERT_EQ(f.particles.size(), 3u);
    EXPECT_EQ(f.particles[0].distance_class, 20);
    EXPECT_EQ(f.particles[1].distance_class, 20);
    EXPECT_EQ(f.particles[2].age, 993u);
    EXPECT_EQ(f.tick_micros, 250'000u);
    // A particle lives until its fourth whole second is counted.
    Field young;
    young.particles = {particle(0, 0, 0)};
    // Three seconds bring the age to 768, still within 993; the fourth makes it 1,024 and removes
    // the particle.
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(young.tick({}, 1.0), 0u);
    EXPECT_EQ(young.tick({}, 1.0), 1u);
}

TEST(DustField, ShiftMovesEveryParticle) {
    Field f;
    f.particles = {Particle{}, Particle{}};
    f.particles[1].position = {5, 6, 7};
    f.shift({1, -2, 3});
    EXPECT_EQ(f.particles[0].position, (Triple64{1, -2, 3}));
    EXPECT_EQ(f.particles[1].position, (Triple64{6, 4, 10}));
}

TEST(DustParticle, Orientation) {
    const auto sine = model_math::SineTable::from_bytes(orv_test::render::sine_table_bytes());
    ASSERT_TRUE(sine);
    Particle p;
    const auto level = p.orientation(*sine);
    const std::int32_t one = sine->cos32(0);
    // The first entry is a product of two cosines, so it is scaled back by 31 bits and may differ
    // slightly from the plain table value in the other rows. The product needs 64 bits.
    EXPECT_EQ(level[0], (std::array<std::int32_t, 3>{static_cast<std::int32_t>((std::int64_t{one} * one) >> 31), 0, 0}));
    EXPECT_EQ(level[1], (std::array<std::int32_t, 3>{0, one, 0}));
    EXPECT_EQ(level[2], (std::array<std::int32_t, 3>{0, 0, one}));
    // Angles count 0x10000 to the full turn, so 0x4000 is a quarter.
    p.alpha = 0x4000;  // a quarter turn
    p.beta = 0x4000;
    const auto turned = p.orientation(*sine);
    const std::int32_t s = sine->sin32(0x4000);
    const std::int32_t c = sine->cos32(0x4000);
    EXPECT_EQ(turned[2], (std::array<std::int32_t, 3>{s, 0, c}));
    EXPECT_EQ(turned[0][1], s);
    EXPECT_EQ(turned[1][1], c);
    EXPECT_EQ(turned[1][2], static_cast<std::int32_t>((std::int64_t{s} * s) >> 31));
}

}  // namespace
}  // namespace orv_core::dust
