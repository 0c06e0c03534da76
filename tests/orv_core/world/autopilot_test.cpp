#include "orv_core/world/autopilot.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace orv_core::autopilot {
namespace {

using physics::Matrix;
using physics::Triple16;
using physics::Triple32;
using physics::Triple64;

constexpr std::int32_t kOne = 0x7FFFFFFF;
constexpr Matrix kIdentity = {{{kOne, 0, 0}, {0, kOne, 0}, {0, 0, kOne}}};
constexpr thrust::Limits kWide{{{{32767, -32767}, {32767, -32767}, {32767, -32767}}}};

physics::Motion facing_forward() {
    physics::Motion m;
    m.orientation = kIdentity;
    return m;
}

TEST(AutopilotGuide, TurnsTowardTheTarget) {
    struct Case {
        const char* what;
        Triple64 target;
        Triple16 want_turn;
    };
    const Case kCases[] = {
        {"exactly ahead", {0, 0, 100000}, {0, 0, 0}},
        {"exactly behind: hard over", {0, 0, -100000}, {0x4000, 0, 0x4000}},
        // Y = 32,767 x 12,500; the yaw is its bits 15..30.
        {"ahead and to the side", {100000, 0, 100}, {0, 0, 12499}},
        // Behind and to the side: bit 30 of Y is clear, -2P is 0.
        {"behind and to the side", {100000, 0, -100000}, {0x4000, 0, 0x4000}},
        {"behind and below", {0, -100000, -100000}, {0x4000, 0, 0x4000}},
        {"behind and above", {0, 100000, -100000}, {static_cast<std::int16_t>(0xC000), 0, 0x4000}},
    };
    for (const Case& c : kCases) {
        const Guidance g = guide(facing_forward(), {0, 0, 0}, c.target, {0, 0, 0}, kWide, 0);
        EXPECT_EQ(g.turn, c.want_turn) << c.what;
        EXPECT_EQ(g.distance_shift, 3) << c.what;
    }
}

TEST(AutopilotGuide, StoppingRadiusFromOneHundredMillion) {
    struct Case {
        std::int64_t radius;
        std::int32_t want_z;
    };
    // The offset 200,000,000 fits with shift 14 (12,207); the radius >> 14 is 6,103 and
    // the unit vector's high half 0x7EF80000 takes 6,053 off.
    const Case kCases[] = {{0, 12207}, {99999999, 12207}, {100000000, 6154}};
    for (const Case& c : kCases) {
        const Guidance g = guide_to_radius(facing_forward(), {0, 0, 0}, {0, 0, 200000000}, {0, 0, 0}, kWide, 0,
                                           c.radius);
        EXPECT_EQ(g.offset, (Triple32{0, 0, c.want_z})) << c.radius;
        EXPECT_EQ(g.distance_shift, 14) << c.radius;
    }
}

TEST(AutopilotGuide, NothingToDoGivesNoRequest) {
    physics::Motion m = facing_forward();
    m.velocity = {5, -6, 7};
    const Guidance g = guide(m, {10, 20, 30}, {10, 20, 30}, {5, -6, 7}, kWide, 3);
    EXPECT_EQ(g.offset, (Triple32{0, 0, 0}));
    EXPECT_EQ(g.request, (Triple32{0, 0, 0}));
    EXPECT_EQ(g.velocity_change, (Triple32{0, 0, 0}));
    EXPECT_EQ(g.velocity_shift, -14);
    EXPECT_EQ(g.thrust, (Triple16{0, 0, 0}));
}

TEST(AutopilotGuide, CrossedLimitsGiveTheUpperOneFromTheLowerOneUp) {
    // Upper -10 below lower -5: a request of 0 is at or above the lower limit, so the
    // guidance takes the upper one, where request_clamp lets the lower one win.
    const thrust::Limits crossed{{{{-10, -5}, {-10, -5}, {-10, -5}}}};
    const Guidance g = guide(facing_forward(), {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, crossed, 0);
    EXPECT_EQ(g.request, (Triple32{0, 0, 0}));
    EXPECT_EQ(g.thrust, (Triple16{-10, -10, -10}));
    EXPECT_EQ(thrust::request_clamp(crossed, {0, 0, 0}).words, (Triple16{-5, -5, -5}));
    // Below the lower limit both give the lower one.
    const thrust::Limits high_floor{{{{-10, 5}, {-10, 5}, {-10, 5}}}};
    EXPECT_EQ(guide(facing_forward(), {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, high_floor, 0).thrust, (Triple16{5, 5, 5}));
}

TEST(AutopilotRequest, ScalesTheOffsetFromKEight) {
    // dv = 0 (shift -14), s = 0, offset along row 2: k = gain.
    struct Case {
        const char* what;
        std::int32_t gain;
        std::int32_t x;
        std::int32_t want_request;
        std::int32_t want_change;
    };
    const Case kCases[] = {
        // m < 0: x stays, E = -3, e = -3: T = 4,095 >> 1.
        {"k = 7 leaves the offset", 7, 4096, 2047, 4096},
        // h = 0: x = (4096 << 15) / root(root(2^24) << 16) = 2^27 / 16,384; E = e = -2.
        {"k = 8 takes h = 0", 8, 4096, 8191, 8192},
        // k odd: x halved to 4,096 first, h = 1, E = e = -1: T << 1.
        {"k = 9 halves the offset and takes h = 1", 9, 8192, 16382, 8192},
    };
    for (const Case& c : kCases) {
        const Request r = request(kIdentity, {0, 0, 0}, -14, {0, 0, c.x}, 0, c.gain);
        EXPECT_EQ(r.request, (Triple32{0, 0, c.want_request})) << c.what;
        EXPECT_EQ(r.velocity_change, (Triple32{0, 0, c.want_change})) << c.what;
    }
}

TEST(AutopilotRequest, VelocityTermTakesOverWhenItIsCoarser) {
    // dv (0, 0, 16384) at shift 2 against the offset's E = -3: c = 5, so the offset is
    // shifted down by 5 and dv added; e = 2 shifts the change up by 2 and T by 2.
    const Request r = request(kIdentity, {0, 0, 16384}, 2, {0, 0, 4096}, 0, 7);
    EXPECT_EQ(r.velocity_change, (Triple32{0, 0, (16384 + 128) * 4}));
    EXPECT_EQ(r.request, (Triple32{0, 0, 16511 * 4}));
}

TEST(AutopilotRetro, FullThrustAgainstEachAxisOfTheVelocity) {
    const thrust::Limits limits{{{{100, -100}, {200, -200}, {300, -300}}}};
    const Braking b = retro_thrust(limits, kIdentity, {0.0, 5.0, -3.0});
    EXPECT_EQ(b.thrust, (Triple16{0, -200, 300}));
    const double unit = kOne / 2147483648.0;
    EXPECT_DOUBLE_EQ(b.measure, (200 * (5 * unit)) * 18.40360462665558 + (3 * unit * 300) * 18.40360462665558);
    // A NaN component makes every axis NaN (0 x NaN): no thrust at all.
    EXPECT_EQ(retro_thrust(limits, kIdentity, {NAN, 0.0, 1.0}).thrust, (Triple16{0, 0, 0}));
}

TEST(AutopilotNormaliseVelocity, TopBitAtFourteen) {
    struct Case {
        Triple32 v;
        Triple32 want;
        std::int32_t want_shift;
    };
    const Case kCases[] = {
        {{0, 0, 0}, {0, 0, 0}, -14},
        {{1 << 20, -3, 0}, {16384, -1, 0}, 6},
        {{5, 0, -1}, {20480, 0, -4096}, -12},
    };
    for (const Case& c : kCases) {
        Triple32 v = c.v;
        EXPECT_EQ(normalise_velocity(v), c.want_shift);
        EXPECT_EQ(v, c.want);
    }
}

TEST(AutopilotMatch, TurnWordsTowardAnotherOrientation) {
    EXPECT_EQ(match_orientation(kIdentity, kIdentity, true), (Triple16{0, 0, 0}));
    const Matrix tilted = {{{0x6ED9EBA1, 0x40000000, 0}, {-0x40000000, 0x6ED9EBA1, 0}, {0, 0, kOne}}};
    const Triple16 same = match_orientation(tilted, tilted, true);
    EXPECT_EQ(same[1], 0);
    EXPECT_LE(std::abs(same[0]), 1);
    EXPECT_LE(std::abs(same[2]), 1);
    // Row 1 of B leans toward x by 0x4000 in its high half: -(32,767 x 16,384) >> 16.
    const Matrix leaning = {{{kOne, 0, 0}, {0x40000000, 0x6ED9EBA1, 0}, {0, 0, kOne}}};
    EXPECT_EQ(match_orientation(kIdentity, leaning, false), (Triple16{0, -8192, 0}));
}

TEST(AutopilotFaceAway, NearFullTurnWhoseSignFollowsTheSide) {
    struct Case {
        const char* what;
        Triple16 direction;
        Triple16 want;
    };
    const Case kCases[] = {
        {"already behind", {0, 0, -100}, {0, 0, 0}},
        // Y = 3,276,700, P = 1,638,350: pitch (49 >> 8) ^ 0x3FFF, yaw (-6,553,400 >> 24) ^ 0x3FFF.
        {"ahead, right and up", {100, 50, 1000}, {0x3FFF, 0, static_cast<std::int16_t>(0xC000)}},
        {"ahead, left and down", {-100, -50, 1000}, {static_cast<std::int16_t>(0xC000), 0, 0x3FFF}},
        // Behind: the pitch is P's bits 15..30 and the yaw -2Y's bits 16..31.
        {"behind and right", {1000, 0, -1000}, {0, 0, -1000}},
    };
    for (const Case& c : kCases) EXPECT_EQ(face_away(kIdentity, c.direction), c.want) << c.what;
}

}  // namespace
}  // namespace orv_core::autopilot
