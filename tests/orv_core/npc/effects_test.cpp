// The effects table: allocation and bursts, the sweep and its clock, each kind's step,
// the makers, scooping, and the saved form with its load check.
#include "orv_core/npc/effects.hpp"

#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace orv_core::effects {
namespace {

using orv_test::npc::effect;

// A table whose slots [from, to] hold effects of `kind`.
Effects filled(std::size_t from, std::size_t to, Kind kind) {
    // Writes the slots directly, so the test chooses the places and push() with its own search is
    // not involved.
    Effects t = Effects::create();
    for (std::size_t i = from; i <= to; ++i) t.slot(i) = effect(kind);
    return t;
}

// Looks at every slot, so it also counts dead effects that have not been freed yet.
std::size_t count(const Effects& t) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < kSlots; ++i) n += t.slot(i).has_value();
    return n;
}

// Slots are searched from 114 downward. Slot 114, once emptied, is used again before the lower
// free slots.
TEST(EffectsTable, PushTakesTheHighestFreeSlot) {
    Effects t = Effects::create();
    EXPECT_EQ(t.push(effect(Kind::Debris)), 114u);
    EXPECT_EQ(t.push(effect(Kind::Hit)), 113u);
    EXPECT_EQ(t.hits(), 1u);
    t.slot(114).reset();
    EXPECT_EQ(t.push(effect(Kind::Cloud)), 114u);
}

// A full table makes room only by giving up a live Hit. Other kinds are never displaced, and a
// push that finds no such spark returns no slot and changes nothing.
TEST(EffectsTable, FullTableOverwritesOnlyLiveSparks) {
    Effects t = filled(1, 114, Kind::Debris);
    EXPECT_EQ(t.push(effect(Kind::Hit)), std::nullopt);
    EXPECT_EQ(count(t), 114u);

    // Sparks in 40 and 60, the one in 60 dead: the live one in 40 gives way.
    t.slot(40) = effect(Kind::Hit);
    t.slot(60) = effect(Kind::Hit);
    t.slot(60)->alive = false;
    // The search passes over the dead spark in 60, although it is the higher one, and takes 40.
    // The next push then finds no live spark left and fails.
    EXPECT_EQ(t.push(effect(Kind::Derelict)), 40u);
    EXPECT_EQ(t.slot(40)->kind, Kind::Derelict);
    EXPECT_EQ(t.push(effect(Kind::Derelict)), std::nullopt);

    Effects sparks = Effects::create();
    for (std::size_t i = 1; i <= 114; ++i) ASSERT_TRUE(sparks.push(effect(Kind::Hit)));
    EXPECT_EQ(sparks.hits(), 114u);
    EXPECT_EQ(sparks.push(effect(Kind::Hit)), 114u);  // the highest spark is replaced
    EXPECT_EQ(sparks.hits(), 114u);
    EXPECT_EQ(sparks.push(effect(Kind::Cloud)), 114u);
    // Replacing a spark with a Cloud lowers the count of hits, while replacing it with another
    // spark leaves it at 114.
    EXPECT_EQ(sparks.hits(), 113u);
}

TEST(EffectsTable, Bursts) {
    const std::vector<Effect> burst(30, effect(Kind::Debris));
    Effects t = Effects::create();
    // Thirty effects fill 114 down to 114 - 29 = 85, and the slot returned is that of the first.
    EXPECT_EQ(t.push_burst(burst), 114u);
    for (std::size_t i = 85; i <= 114; ++i) EXPECT_TRUE(t.slot(i)) << i;
    EXPECT_EQ(count(t), 30u);

    // Only 1..19 free and no live spark from 20 up: the first alone, in 19.
    Effects full = filled(20, 114, Kind::Cloud);
    // Nineteen free slots cannot take a burst of thirty, so only its first effect is kept and the
    // rest are dropped: 95 clouds plus one make 96.
    EXPECT_EQ(full.push_burst(burst), 19u);
    EXPECT_EQ(count(full), 96u);
    EXPECT_EQ(full.push_burst({}), std::nullopt);
}

TEST(EffectsTable, ClockSeconds) {
    // A Debris counting 5 down shows the seconds each tick crosses.
    struct Case {
        std::uint32_t clock, dt;
        std::int8_t countdown;
    };
    // A second has 49,710 clock units, and the seconds counted are the whole multiples crossed,
    // not dt / 49,710. From 49,709 a single unit crosses one, while 49,709 units from 0 cross
    // none. From 49,710 a step of 149,130 goes from multiple 1 to 4, so the countdown drops from 5
    // to 2.
    constexpr Case kCases[] = {
        {49709, 1, 4},                  // 49,709 to 49,710: one second
        {0, 49709, 5},
        {49710, 49710 * 3, 2},          // three
        {0xFFFFFFF0u, 0x20, 4},         // the wrap counts exactly one
        {0xFFFFFFF0u, 0xFFFFFFFFu, 4},  // whatever the step
    };
    for (const Case& c : kCases) {
        Effects t = Effects::create();
        t.set_clock(c.clock);
        Effect e = effect(Kind::Debris);
        e.countdown = 5;
        t.push(e);
        RandomState rng{1, 2};
        (void)t.tick(c.dt, {}, rng);
        EXPECT_EQ(t.clock(), c.clock + c.dt);
        ASSERT_TRUE(t.slot(114));
        EXPECT_EQ(t.slot(114)->countdown, c.countdown) << c.clock << "+" << c.dt;
    }
}

// With a step of 0 nothing moves and nothing is drawn, but dead effects are still freed and far
// ones dropped. The limit is 0x4000000 along an axis: at it an effect goes, one unit less and it
// stays. A tagged effect is kept at any distance.
TEST(EffectsTable, ZeroTickOnlySweeps) {
    Effects t = Effects::create();
    t.push(effect(Kind::Debris, {0x4000000, 0, 0}));              // out of reach
    t.push(effect(Kind::Derelict, {0, -0x3FFFFFF, 0}));           // just in reach
    Effect tagged = effect(Kind::Derelict, {0, 0, 0x7FFFFFFFFFFF});
    tagged.tag = 12;
    t.push(tagged);
    Effect dead = effect(Kind::Hit);
    dead.alive = false;
    t.push(dead);
    t.push(effect(Kind::Cloud, {1 << 30, 0, 0}));  // far, but not swept by distance
    RandomState rng{1, 2};
    EXPECT_TRUE(t.tick(0, {0, 0, 0}, rng).empty());
    EXPECT_EQ(rng, (RandomState{1, 2}));
    // The pushes went in from 114 downward, so the slots checked here follow the order above:
    // debris, near derelict, tagged derelict, dead spark, cloud.
    EXPECT_FALSE(t.slot(114));
    EXPECT_TRUE(t.slot(113));
    EXPECT_TRUE(t.slot(112));
    EXPECT_FALSE(t.slot(111));
    EXPECT_TRUE(t.slot(110));
    EXPECT_EQ(t.slot(113)->position, (Triple64{0, -0x3FFFFFF, 0}));
}

TEST(EffectStep, Kinds) {
    struct Case {
        const char* what;
        Kind kind;
        std::uint16_t timer, size;
        std::int8_t countdown;
        bool exit;
        std::uint64_t life;
        // step() is handed the elapsed units and the whole seconds separately. Timers and life run
        // on dt, the countdown on seconds alone, which is why these rows can combine them freely.
        std::uint32_t dt, seconds;
        // after
        bool alive, spark;
        std::uint16_t want_timer, want_size;
        std::int8_t want_countdown;
        std::uint64_t want_life;
    };
    constexpr std::uint32_t q = 400;  // a quarter of 1,600
    // A Hit loses half of dt from its timer and an Explosion a quarter, so 1,600 units take 800
    // and 400. An effect whose timer is smaller than that loss dies and keeps its old value. An
    // Explosion asks for a spark while the new timer is from 48,128 to 51,199. Debris asks while
    // its countdown is running, and the countdown stops at -1 however many seconds pass. A Cloud's
    // size is held within 0 to 65,535, and it dies once dt reaches its remaining life.
    const Case kCases[] = {
        {"spark burns", Kind::Hit, 1000, 0, 0, false, 0, 1600, 0, true, false, 200, 0, 0, 0},
        {"spark ends", Kind::Hit, 799, 0, 0, false, 0, 1600, 0, false, false, 799, 0, 0, 0},
        {"decrement wraps to 16 bits", Kind::Hit, 10, 0, 0, false, 0, 0x20000 + 4, 0, true, false, 8, 0, 0, 0},
        {"into the window", Kind::Explosion, 51200 + q - 1, 0, 0, false, 0, 1600, 0, true, true, 51199, 0, 0, 0},
        {"above the window", Kind::Explosion, 51200 + q, 0, 0, false, 0, 1600, 0, true, false, 51200, 0, 0, 0},
        {"window's foot", Kind::Explosion, 48128 + q, 0, 0, false, 0, 1600, 0, true, true, 48128, 0, 0, 0},
        {"below the window", Kind::Explosion, 48128 + q - 1, 0, 0, false, 0, 1600, 0, true, false, 48127, 0, 0, 0},
        {"flash ends", Kind::Explosion, q - 1, 0, 0, false, 0, 1600, 0, false, false, q - 1, 0, 0, 0},
        {"debris throws", Kind::Debris, 0, 0, 6, false, 0, 1600, 0, true, true, 0, 0, 6, 0},
        {"debris counts down", Kind::Debris, 0, 0, 6, false, 0, 1600, 2, true, true, 0, 0, 4, 0},
        {"countdown 0 ends at -1", Kind::Debris, 0, 0, 0, false, 0, 1600, 1, true, false, 0, 0, -1, 0},
        {"many seconds at once", Kind::Debris, 0, 0, 6, false, 0, 1600, 4000000000u, true, false, 0, 0, -1, 0},
        {"no countdown", Kind::Debris, 0, 0, -1, false, 0, 1600, 3, true, false, 0, 0, -1, 0},
        {"cloud grows", Kind::Cloud, 0, 65000, 0, true, 5000, 1600, 0, true, false, 0, 65535, 0, 3400},
        {"cloud shrinks", Kind::Cloud, 0, 500, 0, false, 5000, 1600, 0, true, false, 0, 0, 0, 3400},
        {"cloud ends", Kind::Cloud, 0, 500, 0, false, 1600, 1600, 0, false, false, 0, 0, 0, 1600},
    };
    for (const Case& c : kCases) {
        Effect e = effect(c.kind);
        e.timer = c.timer;
        e.size = c.size;
        e.countdown = c.countdown;
        e.exit = c.exit;
        e.life = c.life;
        // The return value only says that a spark is wanted; creating it is left to the table's
        // tick().
        EXPECT_EQ(e.step(c.dt, c.seconds), c.spark) << c.what;
        EXPECT_EQ(e.alive, c.alive) << c.what;
        EXPECT_EQ(e.timer, c.want_timer) << c.what;
        EXPECT_EQ(e.size, c.want_size) << c.what;
        EXPECT_EQ(e.countdown, c.want_countdown) << c.what;
        EXPECT_EQ(e.life, c.want_life) << c.what;
    }
}

TEST(EffectStep, MovesUnlessFresh) {
    Effect e = effect(Kind::Derelict);
    // Velocities are stored as whole multiples of kVelocityUnit, so this one corresponds to the
    // words 512, 0 and -1 given to advance_position() below.
    e.velocity = {kVelocityUnit * 512, 0, -kVelocityUnit};
    Effect fresh = e;
    // A fresh effect skips the move of one step, and that step clears the mark, so it moves from
    // the next one on.
    fresh.fresh = true;
    EXPECT_FALSE(e.step(49710, 1));
    EXPECT_NE(e.position, (Triple64{}));
    physics::Triple64 want{};
    physics::advance_position(want, {512, 0, -1}, 49710);
    EXPECT_EQ(e.position, want);
    EXPECT_FALSE(fresh.step(49710, 1));
    EXPECT_EQ(fresh.position, (Triple64{}));
    EXPECT_FALSE(fresh.fresh);
    // A dead effect keeps its place until a sweep frees it; stepping it must neither move it nor
    // ask for a spark.
    Effect dead = e;
    dead.alive = false;
    EXPECT_FALSE(dead.step(49710, 1));
    EXPECT_EQ(dead.position, e.position);
}

TEST(EffectStep, Fall) {
    Effect e = effect(Kind::Derelict, {1000000, 0, 0});
    const Effect unpulled = e;
    // Falling needs a parent body. Without one the call must leave every field as it was, the
    // fraction included.
    e.fall(49710);
    EXPECT_EQ(e, unpulled);  // no parent

    e.parent = Parent{{0, 0, 0}, 0x00280000};  // a mantissa of 0: no pull
    Effect still = e;
    still.fall(49710);
    EXPECT_EQ(still, e);

    e.parent = Parent{{0, 0, 0}, 0x00304000};
    Effect pulled = e;
    pulled.fall(49710);
    // The expected pull comes from the physics code itself, given the same position and mass word.
    // The effect's result must match it in velocity words and also in the fraction, which holds
    // the part too small for a whole word and would otherwise be lost on each call.
    physics::Motion m;
    m.position = {1000000, 0, 0};
    m.parent = 1;
    ASSERT_TRUE(m.gravity(0x00304000, 49710));
    EXPECT_EQ(pulled.velocity[0], m.velocity[0] * kVelocityUnit);
    EXPECT_EQ(pulled.fraction, m.fraction);
    EXPECT_EQ(pulled.position, e.position);  // the move is the step's
    EXPECT_LT(pulled.velocity[0], 0);        // toward the parent
}

// Rounds to the nearest whole velocity word, with halves going away from zero: 1.5 gives 2 and
// -1.5 gives -2. Values out of range are held to the limits of a signed 32-bit word and a NaN
// becomes 0, so no stored velocity can fall outside what a word can hold.
TEST(EffectMakers, Quantise) {
    EXPECT_EQ(quantise(kVelocityUnit * 1.5), kVelocityUnit * 2);
    EXPECT_EQ(quantise(-kVelocityUnit * 1.5), -kVelocityUnit * 2);
    EXPECT_EQ(quantise(kVelocityUnit * 1.49), kVelocityUnit);
    EXPECT_EQ(quantise(std::nan("")), 0);
    EXPECT_EQ(quantise(1e300), 2147483647 * kVelocityUnit);
    EXPECT_EQ(quantise(-1e300), -2147483648.0 * kVelocityUnit);
}

TEST(EffectMakers, Hit) {
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        RandomState rng{seed, seed ^ 0x5555};
        RandomState replay = rng;
        const std::uint32_t a = replay.xor_step();
        replay.xor_step();
        // The fourth argument but one, the speed, decides whether the spark travels: below 40,000
        // it stays at rest, from 40,000 on it takes the given velocity in whole words.
        const Effect slow = hit({1, 2, 3}, {1000, 0, 0}, 39999, rng);
        EXPECT_EQ(rng, replay);
        EXPECT_EQ(slow.kind, Kind::Hit);
        EXPECT_EQ(slow.model, 158u);
        // Setting the top bit keeps the timer from 32,768 to 65,535, so a new spark is never close
        // to its end. A first draw of 5 gives 32,773.
        EXPECT_EQ(slow.timer, (a & 0xFFFF) | 0x8000);
        EXPECT_EQ(slow.velocity, (Vector{}));
        // Only x and z are measured, so a length of 1 also shows that the forward vector has no y
        // part.
        EXPECT_NEAR(std::hypot(slow.forward[0], slow.forward[2]), 1, 1e-12);
        EXPECT_NEAR(std::hypot(slow.up[0], slow.up[1], slow.up[2]), 1, 1e-12);
        EXPECT_TRUE(slow.alive);
        EXPECT_FALSE(slow.cargo || slow.tag || slow.parent);
        const Effect fast = hit({1, 2, 3}, {1000, 0, 0}, 40000, rng);
        EXPECT_EQ(fast.velocity, (Vector{quantise(1000), 0, 0}));
    }
}

TEST(EffectMakers, ExplosionSizes) {
    const Axes axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    std::size_t most_small = 0, most_large = 0;
    for (std::uint32_t seed = 0; seed < 3000; ++seed) {
        RandomState a{seed, seed * 31};
        RandomState b = a;
        const auto none = explosion({}, {}, 0, axes, a);
        const auto one = explosion({}, {}, 1, axes, b);
        // The generators are compared as well as the lists, since an extra draw for a cargo of 1
        // could leave this blast the same and still change the next one.
        EXPECT_EQ(none, one);  // cargo 1 halves to 0: no draw for the extra canisters
        EXPECT_EQ(a, b);
        most_small = std::max(most_small, none.size());
        RandomState c{seed, seed * 31};
        most_large = std::max(most_large, explosion({}, {}, 8, axes, c).size());
    }
    // The largest blast has four effects without usable cargo and six with a cargo of 8. Three
    // thousand seeds are enough to meet both maxima, which the exact comparisons need.
    EXPECT_EQ(most_small, 4u);
    EXPECT_EQ(most_large, 6u);
}

TEST(EffectMakers, ExplosionFields) {
    const Axes axes{{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    const Triple64 at{1000, 2000, 3000};
    const Vector velocity{kVelocityUnit * 10, 0, -kVelocityUnit * 4};
    // Find a blast with canisters of both sorts.
    for (std::uint32_t seed = 0;; ++seed) {
        RandomState rng{seed, 77};
        const auto list = explosion(at, velocity, 9, axes, rng);
        // The loop has no upper bound and ends at the first blast of six. A cargo of 9 halves to 4
        // just as 8 does, so the previous test shows that such a size occurs.
        if (list.size() < 6) continue;
        const Effect& flash = list[0];
        EXPECT_EQ(flash.kind, Kind::Explosion);
        EXPECT_EQ(flash.model, 155u);
        EXPECT_EQ(flash.timer, 65535);
        EXPECT_EQ(flash.size, 65535);
        EXPECT_EQ(flash.velocity, velocity);
        EXPECT_EQ(list[1].cargo, 15);  // the fixed canisters first
        for (std::size_t i = 1; i < list.size(); ++i) {
            const Effect& d = list[i];
            EXPECT_EQ(d.kind, Kind::Debris);
            EXPECT_EQ(d.model, 153u);
            EXPECT_EQ(d.countdown, 6);
            EXPECT_EQ(d.size, *d.cargo);
            EXPECT_EQ(d.forward, axes[2]);
            EXPECT_EQ(d.up, axes[1]);
            for (std::size_t k = 0; k < 3; ++k) {
                // Each canister starts within a ten-bit offset of the blast's centre on each axis.
                // The velocity check below adds the same offset to the ship's velocity, so a
                // canister that starts 100 units to one side also drifts 100 words to that side,
                // away from the centre.
                const std::int64_t offset = d.position[k] - at[k];
                EXPECT_GE(offset, -512);
                EXPECT_LE(offset, 511);
                // The same offset in velocity words.
                EXPECT_EQ(d.velocity[k], velocity[k] + static_cast<double>(offset) * kVelocityUnit);
            }
        }
        break;
    }
}

TEST(EffectMakers, CanisterAndDerelict) {
    const Axes axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        RandomState rng{seed, 3};
        RandomState replay = rng;
        replay.pick_step();
        replay.pick_step();
        // A dropped canister takes exactly two draws, while derelict() below is given no generator
        // at all.
        const Effect c = canister({5, 6, 7}, {1000, 0, 0}, axes, {500, 0, 0}, 12, rng);
        EXPECT_EQ(rng, replay);
        EXPECT_EQ(c.kind, Kind::Debris);
        EXPECT_EQ(c.cargo, 12);
        // A countdown of -1 means that none is running: this canister throws no sparks and does
        // not end by time, unlike those from an explosion, which start at 6.
        EXPECT_EQ(c.countdown, -1);
        EXPECT_EQ(c.velocity, (Vector{quantise(500), 0, 0}));
        EXPECT_NEAR(std::hypot(c.forward[0], c.forward[1], c.forward[2]), 1, 1e-12);
        EXPECT_GE(c.forward[2], -1e-12);  // within a half turn of the nose
        EXPECT_NEAR(std::hypot(c.up[0], c.up[1], c.up[2]), 1, 1e-12);
        // A zero product shows that up stays at right angles to forward after the random turn.
        EXPECT_NEAR(c.forward[0] * c.up[0] + c.forward[1] * c.up[1] + c.forward[2] * c.up[2], 0, 1e-12);
    }
    const Effect d = derelict(60, {1, 2, 3}, {1, 2, 3}, axes);
    EXPECT_EQ(d.kind, Kind::Derelict);
    EXPECT_EQ(d.model, 60u);
    EXPECT_EQ(d.velocity, (Vector{}));  // under half a velocity word
    EXPECT_EQ(d.forward, axes[2]);
    EXPECT_EQ(d.up, axes[1]);
}

TEST(EffectsTable, SparksThrownIntoTheSweep) {
    // A Debris in 50 throws; find a generator whose first XOR draw allows the spark.
    RandomState rng{0, 0};
    for (std::uint32_t seed = 0;; ++seed) {
        RandomState probe{seed, 1};
        // A thrower makes its spark only when bit 0x8000 of the first draw is clear, so a seed
        // that meets this is searched for on a copy first.
        if ((probe.xor_step() & 0x8000) == 0) {
            rng = {seed, 1};
            break;
        }
    }
    // Slots above 50 full: the spark lands below and is stepped in this sweep unmoved.
    Effects t = filled(51, 114, Kind::Cloud);
    // A Cloud ends once the step reaches its life. A million outlasts the 1,600 units below and
    // keeps these slots occupied.
    for (std::size_t i = 51; i <= 114; ++i) t.slot(i)->life = 1000000;
    Effect thrower = effect(Kind::Debris);
    thrower.countdown = 3;
    thrower.shift = 5;
    thrower.size = 9;
    t.slot(50) = thrower;
    t.speed = 50000;
    const auto thrown = t.tick(1600, {}, rng);
    // The sweep runs from high slots to low. With 51 to 114 taken, the spark lands in 49, which
    // the sweep has still to visit, so it is stepped in this same tick and loses its fresh mark
    // there.
    ASSERT_EQ(thrown, (std::vector<std::size_t>{50 - 1}));
    const Effect& spark = *t.slot(49);
    EXPECT_EQ(spark.shift, 4);  // a Debris thrower: one less
    EXPECT_EQ(spark.size, 9);
    EXPECT_FALSE(spark.fresh);
    EXPECT_EQ(t.hits(), 1u);

    // In an empty table above, the spark goes higher and waits for the next tick.
    Effects up = Effects::create();
    up.slot(50) = thrower;
    RandomState again = rng;
    for (std::uint32_t seed = 0;; ++seed) {
        RandomState probe{seed, 1};
        if ((probe.xor_step() & 0x8000) == 0) {
            again = {seed, 1};
            break;
        }
    }
    const auto high = up.tick(1600, {}, again);
    // Here the spark goes to 114, which the sweep has already passed. Its mark is cleared all the
    // same, so it will move on the next tick.
    ASSERT_EQ(high, (std::vector<std::size_t>{114}));
    Effect fresh_spark = *up.slot(114);
    EXPECT_FALSE(fresh_spark.fresh);  // cleared after the sweep
    // Both sparks come from the same generator state and start with the same timer. The one in 49
    // has already lost half of 1,600, hence the difference of 800.
    EXPECT_EQ(fresh_spark.timer, spark.timer + 800);  // not yet stepped
}

TEST(EffectScoop, Probe) {
    struct Case {
        const char* what;
        Triple64 at;
        bool tractor, conversion;
        bool want;
    };
    // The conversion scoop reaches 2,664 inclusive with this probe and works only ahead. The
    // tractor reaches much further but wants the canister near the nose's line: at (0, 100, 50) it
    // lies ahead by 50 over a distance of about 112 and is refused. At distance 0 there is no
    // direction to test, and the canister is taken.
    const Case kCases[] = {
        {"no scoop at all", {0, 0, 100}, false, false, false},
        {"conversion ahead", {0, 0, 100}, false, true, true},
        {"conversion at reach", {0, 0, 2664}, false, true, true},
        {"conversion beyond", {0, 0, 2665}, false, true, false},
        {"conversion behind", {0, 0, -100}, false, true, false},
        {"tractor ahead", {0, 0, 30000}, true, false, true},
        {"tractor too far", {0, 32768, 1}, true, false, false},
        {"tractor beside", {0, 100, 50}, true, false, false},
        {"tractor behind", {0, 0, -2}, true, false, false},
        {"tractor on top", {0, 0, 0}, true, false, true},
    };
    for (const Case& c : kCases) {
        Effect e = effect(Kind::Debris, c.at);
        e.cargo = 3;
        const ScoopProbe probe{{0, 0, 0}, {0, 0, 1}, 1000, c.tractor, c.conversion};
        EXPECT_EQ(e.scooped_by(probe), c.want) << c.what;
        // Without cargo nothing can be scooped, even in the positions that succeeded a moment
        // before.
        e.cargo.reset();
        EXPECT_FALSE(e.scooped_by(probe)) << c.what;
    }
}

TEST(EffectAxes, SideUpForward) {
    Effect e = effect(Kind::Hit);
    EXPECT_EQ(e.axes(), (Axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    e.up = {0, 0, 1};
    // Up and forward are parallel here, so their cross product is zero. The side becomes (0,0,1),
    // not the (1,0,0) that a ship's axes fall back to; the two must not be merged without care.
    EXPECT_EQ(e.axes()[0], (Vector{0, 0, 1}));  // degenerate side
}

// A save keeps the order of the effects but not their slot numbers. The list runs from low slots
// to high, and loading packs it against the top, so slots 3, 70 and 100 come back as 112, 113 and
// 114. Saving again gives the same list.
TEST(EffectsTable, SavedOrderAndFreeing) {
    Effects t = Effects::create();
    t.slot(3) = effect(Kind::Cloud);
    t.slot(70) = effect(Kind::Hit, {1, 0, 0});
    t.slot(100) = effect(Kind::Debris, {2, 0, 0});
    const auto list = t.to_vec();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].kind, Kind::Cloud);
    EXPECT_EQ(list[2].kind, Kind::Debris);

    Effects back = Effects::from_saved(list);
    EXPECT_EQ(back.slot(112)->kind, Kind::Cloud);
    EXPECT_EQ(back.slot(113)->kind, Kind::Hit);
    EXPECT_EQ(back.slot(114)->kind, Kind::Debris);
    EXPECT_EQ(back.hits(), 1u);
    EXPECT_EQ(back.to_vec(), list);

    back.slot(113)->alive = false;
    back.slot(114)->alive = false;
    // The result is the number of sparks left. The only Hit was one of the two dead effects, so it
    // is 0.
    EXPECT_EQ(back.free_dead(), 0u);
    EXPECT_EQ(count(back), 1u);
    back.speed = 7;
    back.set_clock(9);
    // Clearing empties the slots only; the speed and the clock carry on.
    back.clear();
    EXPECT_EQ(count(back), 0u);
    EXPECT_EQ(back.speed, 7);
    EXPECT_EQ(back.clock(), 9u);
}

// The keys stand in the order the writer uses, because this text is also the expected output. The
// velocities are exact binary fractions and survive the round trip unchanged. The error columns
// expected further down count characters in this text, so any change to its length moves them.
const std::string kEffectText =
    R"({"kind":"Debris","model":153,"position":[1,-2,3],"velocity":[97.0703125,0.0,-194.140625],)"
    R"("forward":[0.0,0.0,1.0],"up":[0.0,1.0,0.0],"timer":0,"countdown":-1,"think":0,"alive":true,"shift":-3,)"
    R"("cargo":15,"size":15,"life":0,"exit":false,"tag":-7,"parent":{"centre":[0,0,-5],"mass":3162112},)"
    R"("fraction":[1,2,65535]})";
// The same effect as a bare list of its 18 values, in the order of the keys above. Here position
// alone tells the cargo of 15 from the size of 15 that follows it.
const std::string kEffectArray =
    R"(["Debris",153,[1,-2,3],[97.0703125,0.0,-194.140625],[0.0,0.0,1.0],[0.0,1.0,0.0],0,-1,0,true,-3,15,15,0,)"
    R"(false,-7,{"centre":[0,0,-5],"mass":3162112},[1,2,65535]])";

// Replaces the first occurrence only. A pattern that is not found fails the test, so a case cannot
// pass on a text that was never altered.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const auto at = text.find(from);
    if (at == std::string::npos) ADD_FAILURE() << "no " << from;
    return text.replace(at, from.size(), to);
}

// Returns either the rewritten text or the error message, so good and bad inputs can share one
// table of plain strings.
std::string round_trip(std::string_view text) {
    auto e = json::read_document<Effect>(text, &Effect::read_json);
    if (!e) return e.error().text;
    json::Writer w(json::Writer::Style::Compact);
    e->write_json(w);
    return *w.text();
}

TEST(EffectJson, SavedForms) {
    // Takes out the four keys that may be absent: cargo, tag, parent and fraction. Removing the
    // parent also leaves a single closing brace, which the expected text below relies on when it
    // inserts the fraction before the first one.
    const std::string kBare = replaced(
        replaced(replaced(replaced(kEffectText, R"("cargo":15,)", ""), R"(,"tag":-7)", ""),
                 R"(,"parent":{"centre":[0,0,-5],"mass":3162112})", ""),
        R"(,"fraction":[1,2,65535])", "");
    struct Case {
        const char* what;
        std::string input, want;
    };
    // Reading accepts an object or an array, but writing always gives the object with all its
    // keys: absent optional values come back as null and an absent fraction as zeros. Unknown and
    // repeated keys are refused, not skipped, and so is a number too large for its field, such as
    // 65536 for a 16-bit timer.
    const Case kCases[] = {
        {"object", kEffectText, kEffectText},
        {"array", kEffectArray, kEffectText},
        {"optional keys absent", kBare,
         replaced(replaced(replaced(kBare, R"("size")", R"("cargo":null,"size")"), R"("exit":false)",
                           R"("exit":false,"tag":null,"parent":null)"),
                  "}", R"(,"fraction":[0,0,0]})")},
        {"unknown key", replaced(kEffectText, R"("think")", R"("glow":[1,{"a":null}],"think")"),
         "unknown field `glow`, expected one of `kind`, `model`, `position`, `velocity`, `forward`, `up`, `timer`, "
         "`countdown`, `think`, `alive`, `shift`, `cargo`, `size`, `life`, `exit`, `tag`, `parent`, `fraction` at "
         "line 1 column 163"},
        {"repeated key", replaced(kEffectText, R"("think":0)", R"("think":0,"think":0)"),
         "duplicate field `think` at line 1 column 174"},
        {"missing key", replaced(kEffectText, R"("life":0,)", ""), "missing field `life` at line 1 column 301"},
        {"unknown kind", replaced(kEffectText, "Debris", "Smoke"),
         "unknown variant `Smoke`, expected one of `Hit`, `Explosion`, `Debris`, `Cloud`, `Derelict` at line 1 "
         "column 15"},
        {"parent without mass", replaced(kEffectText, R"(,"mass":3162112)", ""),
         "missing field `mass` at line 1 column 271"},
        {"timer 65536", replaced(kEffectText, R"("timer":0)", R"("timer":65536)"),
         "invalid value: integer `65536`, expected u16 at line 1 column 145"},
        {"short array", "[\"Hit\",158]", "invalid length 2, expected struct Effect with 18 elements at line 1 column 11"},
    };
    for (const Case& c : kCases) EXPECT_EQ(round_trip(c.input), c.want) << c.what;
}

TEST(EffectJson, LoadCheck) {
    struct Case {
        const char* what;
        Effect effect;
        std::string want;  // empty: accepted
    };
    // The base effect sits exactly on both limits, model 465 and cargo 37, so the cases that go
    // one higher test the very edge. Each copy breaks one rule only.
    Effect ok = effect(Kind::Debris);
    ok.model = 465;
    ok.cargo = 37;
    Effect nan_velocity = ok;
    nan_velocity.velocity[1] = std::nan("");
    Effect inf_up = ok;
    inf_up.up[2] = std::numeric_limits<double>::infinity();
    Effect model = ok;
    model.model = 466;
    Effect cargo = ok;
    cargo.cargo = 38;
    const Case kCases[] = {
        {"in range", ok, ""},
        {"velocity", nan_velocity, "Save has an effect with a non-finite motion."},
        {"up", inf_up, "Save has an effect with a non-finite motion."},
        {"model", model, "Save has an effect with model 466 (at most 465)."},
        {"cargo", cargo, "Save has an effect with cargo 38 (at most 37)."},
    };
    for (const Case& c : kCases) {
        // The faulty effect stands second, behind a good one, so a check that stopped at the first
        // entry would not find it.
        const std::vector<Effect> list = {ok, c.effect};
        const auto checked = validate_saved(list);
        EXPECT_EQ(checked ? std::string() : checked.error().text, c.want) << c.what;
    }
}

}  // namespace
}  // namespace orv_core::effects
