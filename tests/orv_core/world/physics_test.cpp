/*
 * Tests the fixed-point motion arithmetic: scaling a vector to a bit width, thrust, gravity,
 * turning, renormalising, speed requests and moving, plus the clamp that turns a request into
 * thrust words. Most tests walk a table of cases, build a fresh Motion for each, make one call and
 * compare exact integers, because rounding direction, saturation and carries are part of the
 * expected behaviour. Near matches are used only where a vector length is measured. Velocity
 * carries a 16-bit fraction beside it, and orient counts down a drift value that decides when the
 * rows are renormalised.
 */
#include "orv_core/world/physics.hpp"
#include "orv_core/world/thrust.hpp"

#include "orv_core/render/model_math.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace orv_core::physics {
namespace {

// The largest positive 32-bit value stands for 1.0, since products of matrix entries are brought
// back with a shift of 31.
constexpr std::int32_t kOne = 0x7FFFFFFF;
// The row length that normalise and renormalise aim for, slightly under kOne: 127/128 of 2^31.
constexpr std::int32_t kAxis = 0x7F000000;
constexpr Matrix kIdentity = {{{kOne, 0, 0}, {0, kOne, 0}, {0, 0, kOne}}};
// Rows already at the target length, so a turn in the orient tests starts from a matrix that needs
// no correction.
constexpr Matrix kKeptAxes = {{{kAxis, 0, 0}, {0, kAxis, 0}, {0, 0, kAxis}}};

// The bits argument is the index of the highest bit that may stay set, not a count: 16,384 has bit
// 14 set, so 13 bits needs a shift of 14 - 13 = 1 and leaves 8,192. One shift serves all three
// components, taken from the largest, and it floors negatives: -3 >> 1 is -2.
TEST(PhysicsFit, MeasuresLowOrHighWords) {
    struct Case {
        const char* what;
        Triple64 v;
        std::int32_t bits;
        std::int32_t want_shift;
        Triple64 want;
    };
    // A full low word has bit 31 set, giving 31 - 13 = 18 and 0xFFFFFFFF >> 18 = 16,383. For 2^40
    // into 28 bits the shift is 40 - 28 = 12, which also drops a small neighbour such as 5 to 0.
    const Case kCases[] = {
        {"zero", {0, 0, 0}, 13, 0, {0, 0, 0}},
        {"fits already", {8191, 0, -8192}, 13, 0, {8191, 0, -8192}},
        {"one bit over", {16384, 0, -3}, 13, 1, {8192, 0, -2}},
        {"2^40 into 28 bits", {std::int64_t{1} << 40, 0, 0}, 28, 12, {std::int64_t{1} << 28, 0, 0}},
        {"-2^40 by its high word", {-(std::int64_t{1} << 40), 5, 0}, 28, 12, {-(std::int64_t{1} << 28), 0, 0}},
        {"a full low word", {0xFFFFFFFF, 0, 0}, 13, 18, {16383, 0, 0}},
        // Kept: -2^32 has a high word of all ones and a low word of 0, which the DOS
        // engine measures as 0.
        {"-2^32 measures as 0", {-(std::int64_t{1} << 32), 0, 0}, 13, 0, {-(std::int64_t{1} << 32), 0, 0}},
    };
    for (const Case& c : kCases) {
        const Fitted f = fit(c.v, c.bits);
        EXPECT_EQ(f.shift, c.want_shift) << c.what;
        EXPECT_EQ(f.value, c.want) << c.what;
    }
}

TEST(PhysicsIntegrate, CapsFractionsAndLongSteps) {
    // Thrust along row 2 of the unit rows: orientation >> 16 is 32,767, so an axis gains
    // 2 x T x ((32,767 e) >> 15) per step in 1/65,536 units (e = dt >> 3).
    struct Case {
        const char* what;
        std::int32_t dt;
        bool capped;
        std::int16_t thrust;
        std::int32_t cap;
        std::uint16_t fraction;
        std::int32_t want_velocity;
        std::uint16_t want_fraction;
    };
    // Tracing the first row: (32,767 x 16,403) >> 15 = 16,402, times 2 x 1000 is 32,804,000, which
    // is 500 x 65,536 + 36,000. With e one larger the cap applies and velocity stops at 5, yet the
    // fraction still takes its new value of 38,000. Starting from a fraction of 30,000, the sum
    // 66,000 carries one unit into velocity and leaves 464.
    const Case kCases[] = {
        {"e 16,403 overshoots the cap", 8 * 16403, true, 1000, 5, 0, 500, 36000},
        {"e 16,404 stops at the cap", 8 * 16404, true, 1000, 5, 0, 5, 38000},
        {"an increment against the cap is 0", 8 * 16404, true, -1000, 5, 0, 0, 27536},
        {"uncapped ignores the cap", 8 * 16404, false, 1000, 5, 0, 500, 38000},
        {"the fraction carries", 8 * 16403, true, 1000, 5, 30000, 501, 464},
        // e = 40,000 halves once to 20,000 and the shift 16 becomes 15: 2 x 1000 x 19,999 >> 15.
        {"a long step leaves the fraction", 8 * 40000, true, 1000, 5000, 1234, 1220, 1234},
        {"a long step is capped too", 8 * 40000, true, 1000, 700, 1234, 700, 1234},
        // Capped, dt is shifted logically: -8 gives e = 0x1FFFFFFF, halved 14 times (k = 2).
        {"capped negative dt is a long step", -8, true, 1, 100000, 0, 16383, 0},
        {"uncapped negative dt shifts arithmetically", -8, false, 1, 100000, 0, -1, 0xFFFE},
    };
    for (const Case& c : kCases) {
        Motion m;
        m.orientation = kIdentity;
        m.thrust = {0, 0, c.thrust};
        m.cap = {0, 0, c.cap};
        m.fraction = {0, 0, c.fraction};
        // The last argument is the starting shift, which drops by one for each halving of a long
        // step. With k = 2, 2 x 32,766 >> 2 gives the 16,383 in the table.
        m.integrate(c.dt, c.capped, 16);
        EXPECT_EQ(m.velocity, (Triple32{0, 0, c.want_velocity})) << c.what;
        EXPECT_EQ(m.fraction[2], c.want_fraction) << c.what;
    }
}

// An empty result means there is no pull to compute, which differs from the zero vector returned
// at the parent's own position. Comparing the whole Motion shows that neither refusal leaves a
// partial update in velocity or fraction.
TEST(PhysicsGravity, AbsentWithoutMassOrParent) {
    Motion m;
    m.position = {4096, 0, 0};
    m.velocity = {1, 2, 3};
    m.fraction = {4, 5, 6};
    Motion no_parent = m;
    EXPECT_FALSE(no_parent.gravity(0x00004000, 1000).has_value());
    EXPECT_EQ(no_parent, m);
    m.parent = 1;
    Motion no_mantissa = m;
    // The low 16 bits are the mantissa and the high 16 the exponent, so this mass counts as none
    // although the word itself is not zero.
    EXPECT_FALSE(no_mantissa.gravity(0x12340000, 1000).has_value());
    EXPECT_EQ(no_mantissa, m);
}

// With zero distance there is no direction to pull along, so the call must return early with a
// value and leave velocity alone.
TEST(PhysicsGravity, AtTheParentReturnsZeroAndChangesNothing) {
    Motion m;
    m.parent = 1;
    m.velocity = {7, 8, 9};
    const Motion before = m;
    EXPECT_EQ(m.gravity(0x00004000, 1000), (Triple32{0, 0, 0}));
    EXPECT_EQ(m, before);
}

TEST(PhysicsGravity, PullsByTheMassExponent) {
    // Position (4096, 0, 0): L = 4096 doubles twice to 0x4000 (s = -2); C = 4096 doubles
    // twice to 0x4000 (E = -6); mantissa 0x4000 gives q = 16,384, outside +-16,383, so
    // G = q and i = ex + 7; H = -(16,384 x 1000 >> 15) = -500; D = -500 x 4096.
    struct Case {
        const char* what;
        std::uint16_t exponent;
        std::int32_t want_velocity;
        std::uint16_t want_fraction;
    };
    // D is -2,048,000, and the net right shift is 16 - i. For i = 7 that is 9, giving -4,000. For
    // i = -9 the pull is -4,000 in 1/65,536 units, stored as velocity -1 plus fraction 61,536
    // (0xF060), because the fraction is unsigned.
    const Case kCases[] = {
        {"i = 7: D >> 9", 0, -4000, 0},
        {"i = 16: D unshifted", 9, -2048000, 0},
        {"i = -9: through the fraction", 0xFFF0, -1, 0xF060},
        {"i = -41: no change", 0xFFD0, 0, 0},
    };
    for (const Case& c : kCases) {
        Motion m;
        m.parent = 1;
        m.position = {4096, 0, 0};
        const std::uint32_t mass = (std::uint32_t{c.exponent} << 16) | 0x4000;
        // The returned vector is the offset from the parent, not the pull; here the parent's
        // position is the origin.
        EXPECT_EQ(m.gravity(mass, 1000), (Triple32{4096, 0, 0})) << c.what;
        EXPECT_EQ(m.velocity, (Triple32{c.want_velocity, 0, 0})) << c.what;
        EXPECT_EQ(m.fraction[0], c.want_fraction) << c.what;
    }
}

// A turn is made in fixed step sizes, and the step taken is subtracted from the rate, so a small
// rate can change sign: 15 - 20 = -5. The budget limits the step as well: 100 allows 82, its half
// 50 allows 41, and its quarter 25 allows 20.
TEST(PhysicsOrient, StepsBySizeOfTheTurn) {
    struct Case {
        const char* what;
        std::uint32_t model;
        std::int32_t budget;
        std::int16_t rate;
        std::int16_t want_rate;
    };
    // The magnitude of -32,768 does not fit in 16 bits, so it has to be taken in a wider type; the
    // step of 2,555 then leaves -30,213.
    const Case kCases[] = {
        {"-32,768 has a magnitude of 32,768", 0, 40000, -32768, -30213},
        {"a budget below 15 turns nothing", 0, 14, 1000, 1000},
        {"15 takes the smallest step, 20", 0, 100, 15, -5},
        {"14 is left alone", 0, 100, 14, 14},
        {"41 takes a step of 41", 0, 100, 41, 0},
        {"model 52 keeps the budget", 52, 100, 1000, 918},
        {"model 53 halves the budget", 53, 100, 1000, 959},
        {"model 59 quarters it", 59, 100, 1000, 980},
    };
    for (const Case& c : kCases) {
        Motion m;
        m.orientation = kKeptAxes;
        m.model = c.model;
        // Starting the countdown at 60 keeps a single turn from triggering renormalisation, which
        // would alter the rows as well.
        m.drift = 60;
        m.rate = {c.rate, 0, 0};
        Scanner scanner;
        m.orient(c.budget, false, 0, scanner);
        EXPECT_EQ(m.rate[0], c.want_rate) << c.what;
        // When no step is taken the matrix must stay identical bit for bit, not merely close.
        if (c.rate == c.want_rate) {
            EXPECT_EQ(m.orientation, kKeptAxes) << c.what;
        }
    }
}

TEST(PhysicsOrient, TurnsRowsTwoAndOneForWordZero) {
    // Step 20, v = 9: row 2 loses row 1 >> 9 and row 1 gains row 2 >> 9.
    Motion m;
    m.orientation = kKeptAxes;
    m.drift = 60;
    m.rate = {15, 0, 0};
    Scanner scanner;
    m.orient(100, false, 0, scanner);
    // Both changes use the rows as they were before the turn. Had row 1 been computed from the
    // updated row 2, its middle entry would no longer be exactly kAxis.
    const Matrix want = {{{kAxis, 0, 0}, {0, kAxis, kAxis >> 9}, {0, -(kAxis >> 9), kAxis}}};
    EXPECT_EQ(m.orientation, want);
    // The smallest step costs one unit of the countdown.
    EXPECT_EQ(m.drift, 59);
}

// The budget is 0, so no turn uses up the rate and only the autopilot addition shows. Without the
// hold at 32,767, 4 x 100,000 >> 16 would give 6 instead of 1.
TEST(PhysicsOrient, AutopilotWordsAddTheHighHalfOfTheProduct) {
    struct Case {
        std::int16_t autopilot;
        std::int32_t scale;
        std::int16_t want_rate;
    };
    const Case kCases[] = {
        {1, 1, 0},
        {-1, 1, -1},  // the product's high half floors
        {4, 100000, 1},  // the scale is held at 32,767: 131,068 >> 16
        {-16, -65536, 16},  // negative scales pass unchanged
    };
    for (const Case& c : kCases) {
        Motion m;
        m.orientation = kKeptAxes;
        m.autopilot = {c.autopilot, 0, 0};
        Scanner scanner;
        m.orient(0, true, c.scale, scanner);
        EXPECT_EQ(m.rate[0], c.want_rate) << c.autopilot << " x " << c.scale;
    }
}

// Each of these large steps costs 18, so 60 runs through 42, 24 and 6. The fourth would fall below
// zero, which triggers renormalisation and sets the countdown back to 60.
TEST(PhysicsOrient, FourthLargeStepRenormalises) {
    Motion m;
    m.orientation = kKeptAxes;
    m.drift = 60;
    Scanner scanner;
    const std::int8_t want_drift[] = {42, 24, 6, 60};
    for (int call = 0; call < 4; ++call) {
        // The previous call used up part of the rate, so it is set again to make each call take
        // the same step.
        m.rate = {30000, 0, 0};
        Motion unrenormalised = m;
        // A copy with a countdown of 100 makes the same turn but cannot run out in one call. It
        // gives the rows as they stand before any renormalisation.
        unrenormalised.drift = 100;
        unrenormalised.orient(30000, false, 0, scanner);
        m.orient(30000, false, 0, scanner);
        EXPECT_EQ(m.drift, want_drift[call]) << "call " << call;
        if (call == 3) {
            unrenormalised.renormalise();
            EXPECT_EQ(m.orientation, unrenormalised.orientation);
        } else {
            EXPECT_EQ(m.orientation, unrenormalised.orientation);
        }
    }
}

// The craft turns the same way for either player, but the scanner moves only when its player
// number equals the craft's. It takes the step with the opposite sign: 100 - 18 = 82, and -82 as
// 16 bits is 0xFFAE.
TEST(PhysicsOrient, ScannerFollowsTheWordTwoTurnOfItsCraft) {
    for (std::uint32_t player : {3u, 4u}) {
        Motion m;
        m.orientation = kKeptAxes;
        m.craft = 3;
        m.rate = {0, 0, 100};
        Scanner scanner{player, 0};
        m.orient(100, false, 0, scanner);
        EXPECT_EQ(m.rate[2], 18);
        EXPECT_EQ(scanner.rotation, player == 3 ? 0xFFAE : 0) << player;
    }
}

TEST(PhysicsRenormalise, KeepsRowTwoAndRestoresRightAngles) {
    Motion m;
    // The rows are deliberately skewed and of unequal length, so both the lengths and the angles
    // need correcting.
    m.orientation = {{{0x70000000, 0x08000000, 0}, {0x01000000, 0x72000000, 0x03000000}, {0, -0x02000000, 0x75000000}}};
    m.renormalise();
    // The products are summed in 64 bits and shifted by 31, so a result near 0 means the rows are
    // at right angles and one near 2^31 would mean parallel unit rows.
    auto dot = [](const Triple32& a, const Triple32& b) {
        return (std::int64_t{a[0]} * b[0] + std::int64_t{a[1]} * b[1] + std::int64_t{a[2]} * b[2]) >> 31;
    };
    for (int i = 0; i < 3; ++i) {
        const std::int64_t len = model_math::length({m.orientation[i][0], m.orientation[i][1], m.orientation[i][2]});
        // Row 0 comes out shorter: 0x7F000000 squared and shifted right by 31 is 0x7E020000, the
        // length of a cross product of two perpendicular rows of the axis length.
        EXPECT_NEAR(static_cast<double>(len), i == 0 ? 0x7E020000 : 0x7F000000, 0x100000) << "row " << i;
    }
    EXPECT_LT(std::abs(dot(m.orientation[0], m.orientation[1])), 0x10000);
    EXPECT_LT(std::abs(dot(m.orientation[1], m.orientation[2])), 0x10000);
    EXPECT_LT(std::abs(dot(m.orientation[0], m.orientation[2])), 0x10000);
    // Row 2 keeps its direction: its first component stays 0.
    EXPECT_EQ(m.orientation[2][0], 0);
    // The sign must survive too, as a reversed row 2 would pass the length and right-angle checks.
    EXPECT_LT(m.orientation[2][1], 0);
}

TEST(PhysicsNormalise, ScalesToTheAxisLength) {
    EXPECT_EQ(normalise({0, 0, 0}), (Triple32{0, 0, 0}));
    // The engine's length of (2^30, 0, 0) is 2^30 + 2, so n = 2^30 + 3, N >> 1 = 0x40000003
    // and r = (0x1FC0000000000000 / N >> 1) - 1 = 0x3F7FFFFD; (2^30 r >> 31) << 2.
    EXPECT_EQ(normalise({1 << 30, 0, 0}), (Triple32{0x7EFFFFF8, 0, 0}));
    // These cover an exact 3-4-5 shape, a vector dominated by one component, and one whose length
    // exceeds 31 bits. The tolerance is 1/254 of the target length.
    for (const Triple32 v : {Triple32{3000000, -4000000, 0}, Triple32{-100000, 5, 77}, Triple32{kOne, kOne, 0}}) {
        const Triple32 n = normalise(v);
        EXPECT_NEAR(static_cast<double>(model_math::length({n[0], n[1], n[2]})), 0x7F000000, 0x800000);
    }
}

// The cap is the wanted velocity minus the current one, which is why the side axes show -5 and 5
// against a velocity of 5 and -5. Flooring makes the change uneven there as well: -5 stays -5 and
// gives -20, while 5 becomes 4 and gives 16. The speed itself is truncated toward zero, so -1,000
// gives -1,008 and not -1,010.
TEST(PhysicsSpeedRequest, WritesTheCapAndTheChangeAlongTheAxes) {
    struct Case {
        std::int32_t speed;
        std::int32_t want_cap;
        std::int32_t want_change;
    };
    // s = speed + speed / 100; p = 32,767 x 1,010 / 65,536 = 504; w = 2p. The change is
    // 4 x (0x7FFFFFFF x cap >> 31), which floors: -1,008 gives -1,008 but 1,008 gives 1,007.
    const Case kCases[] = {{1000, 1008, 4028}, {-1000, -1008, -4032}, {0, 0, 0}};
    for (const Case& c : kCases) {
        Motion m;
        m.orientation = kIdentity;
        m.velocity = {5, -5, 0};
        const Triple32 change = m.set_speed_request(c.speed);
        EXPECT_EQ(m.cap, (Triple32{-5, 5, c.want_cap})) << c.speed;
        EXPECT_EQ(change, (Triple32{-20, 16, c.want_change})) << c.speed;
    }
}

TEST(PhysicsAdvance, MovesByVelocityTimesDtOver512) {
    struct Case {
        const char* what;
        Triple32 velocity;
        std::int64_t dt;
        Triple64 want;
    };
    // For the flooring rows, 640 is 5 x 128, so -3 x 640 / 512 becomes -15 >> 2 = -4. Going back
    // negates that to 4, so equal steps forward and back cancel exactly.
    const Case kCases[] = {
        {"512 units", {512, -512, 3}, 512, {512, -512, 3}},
        {"512 units back", {512, -512, 3}, -512, {-512, 512, -3}},
        {"a long step keeps 15 bits of dt", {3, 0, 0}, std::int64_t{1} << 30, {3 << 21, 0, 0}},
        {"a long step back", {3, 0, 0}, -(std::int64_t{1} << 30), {-(3 << 21), 0, 0}},
        // The sign is applied after the shift: -15 >> 2 is -4 both ways.
        {"flooring before the sign", {-3, 0, 0}, 640, {-4, 0, 0}},
        {"flooring before the sign, back", {-3, 0, 0}, -640, {4, 0, 0}},
    };
    for (const Case& c : kCases) {
        // Starting from zero makes the result the displacement alone; the check after the loop
        // covers adding to an existing position.
        Triple64 position{};
        advance_position(position, c.velocity, c.dt);
        EXPECT_EQ(position, c.want) << c.what;
    }
    Motion m;
    m.velocity = {512, 0, 0};
    m.position = {10, 0, 0};
    m.advance(512);
    EXPECT_EQ(m.position, (Triple64{522, 0, 0}));
}

// The side axes use only the sign of the request and go to a full limit, with zero counting as
// positive. Forward is eight times the request, held between the limits: -20 becomes -160 and is
// held at -50.
TEST(ThrustRequestClamp, FullThrustOnSideAxesAndProportionalForward) {
    struct Case {
        const char* what;
        std::array<std::array<std::int16_t, 2>, 3> limits;
        Triple32 request;
        Triple32 want;
    };
    // Each pair is the upper limit followed by the lower one.
    constexpr std::array<std::array<std::int16_t, 2>, 3> kWide = {{{32767, -32767}, {32767, -32767}, {32767, -32767}}};
    // In the crossed row the upper limit is -10 and the lower 10. Forward 2 becomes 16, drops to
    // -10 and is then raised to 10, so the lower limit has to be applied last.
    const Case kCases[] = {
        {"a zero request", kWide, {0, 0, 0}, {32767, 32767, 0}},
        {"directions and eight times forward", kWide, {-5, 3, 1000}, {-32767, 32767, 8000}},
        {"forward held at the upper limit", kWide, {0, 0, 5000}, {32767, 32767, 32767}},
        {"tight limits", {{{100, -50}, {100, -50}, {100, -50}}}, {-1, 1, -20}, {-50, 100, -50}},
        {"crossed limits: the lower wins", {{{-10, 10}, {-10, 10}, {-10, 10}}}, {1, -1, 2}, {10, 10, 10}},
    };
    for (const Case& c : kCases) {
        const thrust::Clamped out = thrust::request_clamp(thrust::Limits{c.limits}, c.request);
        EXPECT_EQ(out.values, c.want) << c.what;
        // The 16-bit words must carry the same numbers as the wide values; every expected value
        // fits, so the casts lose nothing.
        EXPECT_EQ(out.words, (Triple16{static_cast<std::int16_t>(c.want[0]), static_cast<std::int16_t>(c.want[1]),
                                       static_cast<std::int16_t>(c.want[2])}))
            << c.what;
    }
}

}  // namespace
}  // namespace orv_core::physics
