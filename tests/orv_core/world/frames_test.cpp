/*
 * Checks how bodies are placed relative to a parent and moved from one frame to another. A body
 * keeps its position and velocity relative to its parent, with parent 0 meaning none; absolute
 * sums the chain and caches the result for the current generation. select_frame scores distances
 * to choose a parent, then enter or enter_grandparent rebases the body and records an event.
 * to_rotating and to_linear turn its vectors into and out of the parent's axes and record none.
 * The last test applies the same choice to a plain list of absolute positions.
 */
#include "orv_core/world/frames.hpp"

#include "orv_core/world/collision.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace orv_core::frames {
namespace {

using physics::Matrix;
using physics::Triple32;
using physics::Triple64;

// The largest 32-bit value stands for 1.0 with 31 fraction bits, just short of it. Since products
// are shifted right by 31 and round down, 1000 becomes 999 while -1000 stays -1000, which explains
// the uneven expected values below.
constexpr std::int32_t kOne = 0x7FFFFFFF;
// 0x7F000000 is 127/128 of full scale, so one product with it loses about 0.8 percent.
constexpr std::int32_t kAxis = 0x7F000000;
constexpr Matrix kIdentity = {{{kOne, 0, 0}, {0, kOne, 0}, {0, 0, kOne}}};
// A quarter turn about z: row 0 along y, row 1 along -x.
constexpr Matrix kQuarterTurn = {{{0, kOne, 0}, {-kOne, 0, 0}, {0, 0, kOne}}};

// A table whose entries know their own index, at generation 1.
Bodies table() {
    // The entries still hold generation 0 while the table is at 1, so no cached position counts as
    // current and the first query has to compute it. Without that step, positions set by a test
    // would be ignored.
    Bodies t;
    for (std::size_t i = 0; i < kEntries; ++i) t.bodies[i].slot = static_cast<std::uint8_t>(i);
    t.generation = 1;
    return t;
}

// In a default table both the table and its entries are at generation 0, so the zeroed cache
// passes for a current one. Code that moves bodies must change the generation before it asks for
// absolute positions.
TEST(FramesAbsolute, DefaultTableAnswersTheZeroCacheUntilTheGenerationChanges) {
    Bodies t;
    t.bodies[1].position = {100, 0, 0};
    t.bodies[2].parent = 1;
    t.bodies[2].position = {5, 6, 7};
    EXPECT_EQ(t.absolute(2), (Triple64{0, 0, 0}));
    t.generation = 1;
    EXPECT_EQ(t.absolute(2), (Triple64{105, 6, 7}));
    EXPECT_EQ(t.bodies[2].generation, 1);
    EXPECT_EQ(t.bodies[1].generation, 1) << "a body without a parent is stamped too";
    // The cache holds within the generation.
    t.bodies[2].position = {0, 0, 0};
    // The position was just cleared, yet the old sum is returned: a write to a body does not by
    // itself drop its cache.
    EXPECT_EQ(t.absolute(2), (Triple64{105, 6, 7}));
}

TEST(FramesIndices, IndicesPastTheTableAnswerNoneOrFalseAndChangeNothing) {
    // Indices and parent bytes can come from a save: any past the 115 entries are refused
    // in every build. Each case answers whether it did anything.
    struct Case {
        const char* what;
        std::function<bool(Bodies&)> call;
    };
    const Case kCases[] = {
        {"absolute of 115", [](Bodies& t) { return t.absolute(115).has_value(); }},
        {"absolute of 255", [](Bodies& t) { return t.absolute(255).has_value(); }},
        {"relative from 115", [](Bodies& t) { return t.relative(115, 1).has_value(); }},
        {"relative to 115", [](Bodies& t) { return t.relative(1, 115).has_value(); }},
        {"select_frame of 115", [](Bodies& t) { return t.select_frame(115); }},
        {"enter by 115", [](Bodies& t) { return t.enter(115, 2); }},
        {"enter into 115", [](Bodies& t) { return t.enter(1, 115); }},
        {"enter_grandparent by 115", [](Bodies& t) { return t.enter_grandparent(115, 2); }},
        {"enter_grandparent out of 115", [](Bodies& t) { return t.enter_grandparent(1, 115); }},
        {"to_rotating of 115", [](Bodies& t) { return t.to_rotating(115, 2); }},
        {"to_rotating in 115", [](Bodies& t) { return t.to_rotating(1, 115); }},
        {"to_linear of 115", [](Bodies& t) { return t.to_linear(115, 2); }},
        {"to_linear out of 115", [](Bodies& t) { return t.to_linear(1, 115); }},
        {"collide_with of 115", [](Bodies& t) { return t.collide_with(115, nullptr, false).has_value(); }},
        {"collide_with under a parent byte of 200",
         [](Bodies& t) {
             t.bodies[1].parent = 200;
             const bool swept = t.collide_with(1, nullptr, false).has_value();
             // Puts the parent byte back because the loop compares the bodies with a snapshot
             // taken before the call.
             t.bodies[1].parent = 0;
             return swept;
         }},
    };
    for (const Case& c : kCases) {
        Bodies t = table();
        // Gives bodies 1 and 2 distinct values and marks 2 as a candidate, so a call that went
        // ahead with its valid index would leave a visible change.
        t.bodies[1].position = {7, 8, 9};
        t.bodies[1].velocity = {1, 2, 3};
        t.bodies[1].orientation = kIdentity;
        t.bodies[2].position = {100, 0, 0};
        t.bodies[2].orientation = kQuarterTurn;
        t.frame_candidates[2] = 1;
        t.collision_candidates[2] = 1;
        t.generation = 2;
        const Bodies before = t;
        EXPECT_FALSE(c.call(t)) << c.what;
        // The whole array is compared, so an index must be refused before anything is written,
        // even when the other index is good.
        EXPECT_EQ(t.bodies, before.bodies) << c.what;
        EXPECT_TRUE(t.events.empty()) << c.what;
    }
}

// A rotating body's position is in its parent's own axes, so it is turned by the parent's rows
// before the parent's position is added. Here 1000 along x becomes 999 along y, and 20 + 999 =
// 1019.
TEST(FramesAbsolute, RotatingBodyTurnsThroughItsParentsRows) {
    Bodies t = table();
    t.bodies[1].position = {10, 20, 30};
    t.bodies[1].orientation = kQuarterTurn;
    t.bodies[2].parent = 1;
    t.bodies[2].rotating = 1;
    t.bodies[2].position = {1000, 0, 0};
    // p[j] = x[0] x M[0][j] >> 31: (0, 999, 0).
    EXPECT_EQ(t.absolute(2), (Triple64{10, 1019, 30}));
}

// The walk up the parents must end even when two bodies name each other, and must not index the
// table with a parent of 200. Both cases answer none, so callers have to check the result before
// using it.
TEST(FramesAbsolute, BrokenChainsAnswerNoneAndLeaveTheBodyInPlace) {
    struct Case {
        const char* what;
        std::uint8_t parent_of_1, parent_of_2;
    };
    const Case kCases[] = {{"a two-body loop", 2, 1}, {"a parent past the table", 200, 1}};
    for (const Case& c : kCases) {
        Bodies t = table();
        t.bodies[1].parent = c.parent_of_1;
        t.bodies[2].parent = c.parent_of_2;
        t.bodies[1].position = {7, 0, 0};
        // Body 3 lies close by and is marked, so select_frame has a candidate within reach and
        // must still leave body 1 alone.
        t.frame_candidates[3] = 1;
        const Bodies before = t;
        EXPECT_FALSE(t.absolute(1).has_value()) << c.what;
        EXPECT_FALSE(t.relative(1, 3).has_value()) << c.what;
        EXPECT_FALSE(t.select_frame(1)) << c.what;
        EXPECT_EQ(t.bodies[1], before.bodies[1]) << c.what;
        EXPECT_TRUE(t.events.empty()) << c.what;
    }
}

// The offset is the target minus the body, here (-100000, 0, 3). Components are shifted right
// together until the largest is below 2^14: a shift of 2 leaves 25000, a shift of 3 leaves 12500.
// The small z component of 3 is lost on the way.
TEST(FramesRelative, ToTheOwnParentIsTheNegatedPositionFitted) {
    Bodies t = table();
    t.bodies[2].parent = 1;
    t.bodies[2].position = {100000, 0, -3};
    const auto r = t.relative(2, 1);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->offset, (Triple32{-12500, 0, 0}));
    EXPECT_EQ(r->shift, 3);
}

// Body 3 is one unit away and marked, so only the rotating flag keeps body 2 where it is. The call
// still answers true: staying put is a success, not a refusal.
TEST(FramesSelect, ARotatingBodyStays) {
    Bodies t = table();
    t.bodies[2].rotating = 1;
    t.bodies[3].position = {1, 0, 0};
    t.frame_candidates[3] = 1;
    const Bodies before = t;
    EXPECT_TRUE(t.select_frame(2));
    EXPECT_EQ(t.bodies[2], before.bodies[2]);
}

// The scale is the shift that fits the distance, less the candidate's size exponent. A distance of
// 2^16 needs a shift of 3 and 2^17 a shift of 4, so 16 x 3 = 48 passes and 16 x 4 = 64 does not. A
// size exponent of 1 brings the farther body back to 48.
TEST(FramesSelect, WithoutAParentACandidateNeedsSixteenTimesItsScaleBelowFifty) {
    struct Case {
        const char* what;
        std::int64_t distance;
        std::int16_t size_exponent;
        std::uint8_t want_parent;
    };
    const Case kCases[] = {
        {"2^16 away: 16 x 3 < 50", 1 << 16, 0, 6},
        {"2^17 away: 16 x 4 is not", 1 << 17, 0, 0},
        {"2^17 away, size 1: 48", 1 << 17, 1, 6},
    };
    for (const Case& c : kCases) {
        Bodies t = table();
        t.bodies[5].position = {0, 0, 0};
        t.bodies[5].velocity = {10, 0, 0};
        t.bodies[6].position = {c.distance, 0, 0};
        t.bodies[6].velocity = {3, 0, 0};
        t.bodies[6].size_exponent = c.size_exponent;
        t.frame_candidates[6] = 1;
        EXPECT_TRUE(t.select_frame(5)) << c.what;
        EXPECT_EQ(t.bodies[5].parent, c.want_parent) << c.what;
        if (c.want_parent != 0) {
            // The body sat at the origin, so relative to its new parent it is at minus the
            // distance; its velocity becomes 10 - 3 = 7.
            EXPECT_EQ(t.bodies[5].position, (Triple64{-c.distance, 0, 0})) << c.what;
            EXPECT_EQ(t.bodies[5].velocity, (Triple32{7, 0, 0})) << c.what;
            EXPECT_EQ(t.events, std::vector<std::uint64_t>{kFrameChangeEvent}) << c.what;
        } else {
            EXPECT_TRUE(t.events.empty()) << c.what;
        }
    }
}

// At distance zero from itself the body would get the best score of all, and taking itself as
// parent would make a loop that absolute cannot resolve.
TEST(FramesSelect, TheMovingBodyIsNotItsOwnCandidate) {
    Bodies t = table();
    t.frame_candidates[5] = 1;
    EXPECT_TRUE(t.select_frame(5));
    EXPECT_EQ(t.bodies[5].parent, 0);
    EXPECT_TRUE(t.events.empty());
}

TEST(FramesSelect, FarOutRelativeToTheParentMovesUpToTheGrandparent) {
    // Body 3 lies 2^20 from its parent 2 (size 10): c = 4 x (7 - 10) + 32 = 20. It moves
    // up when c >= 7 - size(1) + 40, that is from a grandparent size of 27.
    for (std::int16_t size : {27, 26}) {
        // No candidate is marked, so the move up depends on the parent chain alone. With size 27
        // the limit is 7 - 27 + 40 = 20, which the score of 20 just reaches; with size 26 it is 21
        // and the body stays.
        Bodies t = table();
        t.bodies[2].parent = 1;
        t.bodies[2].size_exponent = 10;
        t.bodies[2].position = {500, 0, 0};
        t.bodies[2].velocity = {0, 4, 0};
        t.bodies[1].size_exponent = size;
        t.bodies[3].parent = 2;
        t.bodies[3].position = {1 << 20, 0, 0};
        EXPECT_TRUE(t.select_frame(3)) << size;
        if (size == 27) {
            EXPECT_EQ(t.bodies[3].parent, 1);
            // Moving up adds the old parent's own position and velocity, so the body keeps its
            // place in absolute terms.
            EXPECT_EQ(t.bodies[3].position, (Triple64{(1 << 20) + 500, 0, 0}));
            EXPECT_EQ(t.bodies[3].velocity, (Triple32{0, 4, 0}));
            EXPECT_EQ(t.events.size(), 1u);
        } else {
            EXPECT_EQ(t.bodies[3].parent, 2);
            EXPECT_TRUE(t.events.empty());
        }
    }
}

// Entering subtracts the new parent's position, but its velocity only when it is not a station. A
// station is refused unless its starport flag is set, and a refusal changes neither the body nor
// the event list.
TEST(FramesEnter, StationsRefuseWithoutTheStarportFlag) {
    struct Case {
        const char* what;
        std::uint8_t object_type, starport;
        bool want;
        Triple32 want_velocity;
    };
    const Case kCases[] = {
        {"a station without the flag", 1, 0, false, {10, 10, 10}},
        {"a starport keeps the velocity", 1, 1, true, {10, 10, 10}},
        {"a planet takes its velocity off", 0, 0, true, {7, 8, 9}},
    };
    for (const Case& c : kCases) {
        Bodies t = table();
        t.bodies[3].position = {100, 200, 300};
        t.bodies[3].velocity = {10, 10, 10};
        t.bodies[4].position = {1, 2, 3};
        t.bodies[4].velocity = {3, 2, 1};
        t.bodies[4].object_type = c.object_type;
        t.bodies[4].starport = c.starport;
        const Bodies before = t;
        EXPECT_EQ(t.enter(3, 4), c.want) << c.what;
        if (!c.want) {
            EXPECT_EQ(t.bodies[3], before.bodies[3]) << c.what;
            EXPECT_TRUE(t.events.empty()) << c.what;
            // select_frame passes the refusal on and the body keeps its frame (only its
            // absolute-position cache is refreshed).
            t.frame_candidates[4] = 1;
            EXPECT_FALSE(t.select_frame(3)) << c.what;
            EXPECT_EQ(t.bodies[3].parent, 0) << c.what;
            EXPECT_EQ(t.bodies[3].position, before.bodies[3].position) << c.what;
            EXPECT_EQ(t.bodies[3].velocity, before.bodies[3].velocity) << c.what;
            EXPECT_TRUE(t.events.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(t.bodies[3].parent, 4) << c.what;
        EXPECT_EQ(t.bodies[3].position, (Triple64{99, 198, 297})) << c.what;
        EXPECT_EQ(t.bodies[3].velocity, c.want_velocity) << c.what;
        EXPECT_EQ(t.events, std::vector<std::uint64_t>{kFrameChangeEvent}) << c.what;
        // Back out to the grandparent: the same rule, the other way.
        EXPECT_TRUE(t.enter_grandparent(3, 4)) << c.what;
        // Equality of the whole body shows that leaving undoes entering exactly: 99 + 1 = 100 for
        // the position and, for the planet, 7 + 3 = 10 for the velocity. Were the station rule
        // applied one way only, the starport case would drift by the station's velocity.
        EXPECT_EQ(t.bodies[3], before.bodies[3]) << c.what;
        EXPECT_EQ(t.events.size(), 2u) << c.what;
    }
}

TEST(FramesRotating, RoundTripWithFullRowsAndShrinkWithKeptRows) {
    struct Case {
        const char* what;
        Matrix parent;
        Triple64 want_rotating;
        Triple64 want_back;
    };
    const Case kCases[] = {
        // Full rows: (x, y, z) -> (y, -x, z) -> back, within the rounding of the products.
        {"a quarter turn of full rows", kQuarterTurn, {0, -1000000, 499}, {999999, 0, 498}},
        {"identity of full rows", kIdentity, {999999, 0, 499}, {999998, 0, 498}},
        // Rows kept at 127/128 of full scale shrink the vectors at each conversion.
        {"rows kept at 0x7F000000", {{{kAxis, 0, 0}, {0, kAxis, 0}, {0, 0, kAxis}}}, {992187, 0, 496}, {984435, 0, 492}},
    };
    for (const Case& c : kCases) {
        Bodies t = table();
        // Generation 0 is chosen so that the stamp of generation minus one wraps in its byte to
        // 255.
        t.generation = 0;
        t.bodies[1].orientation = c.parent;
        t.bodies[2].parent = 1;
        t.bodies[2].position = {1000000, 0, 500};
        t.bodies[2].velocity = {1000000, 0, 500};
        t.bodies[2].orientation = kIdentity;
        t.to_rotating(2, 1);
        EXPECT_EQ(t.bodies[2].position, c.want_rotating) << c.what;
        // The velocity starts with the same numbers as the position and must come out the same, so
        // both go through the same rows.
        EXPECT_EQ(t.bodies[2].velocity, (Triple32{static_cast<std::int32_t>(c.want_rotating[0]),
                                                  static_cast<std::int32_t>(c.want_rotating[1]),
                                                  static_cast<std::int32_t>(c.want_rotating[2])}))
            << c.what;
        EXPECT_EQ(t.bodies[2].rotating, 1) << c.what;
        EXPECT_EQ(t.bodies[2].updated, 255) << c.what << ": generation 0 - 1";
        t.to_linear(2, 1);
        EXPECT_EQ(t.bodies[2].position, c.want_back) << c.what;
        EXPECT_EQ(t.bodies[2].rotating, 0) << c.what;
        // Full rows cost the orientation only a few units of rounding. Rows at 127/128 applied
        // twice leave about 98.4 percent, a loss of some 33 million on the diagonal, so that case
        // is allowed 0x4000000, about 67 million.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(t.bodies[2].orientation[i][j], kIdentity[i][j], c.parent == kIdentity || c.parent == kQuarterTurn ? 4 : 0x4000000)
                    << c.what << " " << i << j;
        EXPECT_TRUE(t.events.empty()) << c.what;
    }
}

TEST(FramesRotating, PositionsBeyond28BitsAreFittedAndShiftedBack) {
    Bodies t = table();
    t.bodies[1].orientation = kIdentity;
    t.bodies[2].parent = 1;
    // The product loses one unit at the fitted scale, and shifting back up by 12 turns that into
    // 4096. Far positions therefore come through a conversion with a coarser error than near ones.
    t.bodies[2].position = {std::int64_t{1} << 40, 0, 0};
    t.to_rotating(2, 1);
    // Fitted to 2^28 (shift 12), times kOne >> 31 = 2^28 - 1, shifted back up by 12.
    EXPECT_EQ(t.bodies[2].position, (Triple64{((std::int64_t{1} << 28) - 1) << 12, 0, 0}));
}

TEST(FramesHelpers, TruncateShiftUpAndProducts) {
    EXPECT_EQ(truncate({0, 0, 0}, 28), (physics::Fitted{{0, 0, 0}, 0}));
    // One shift serves all three components, and the largest magnitude sets it: 2^40 needs 12 to
    // come down to 2^28, while 2^39 alone would need 11.
    EXPECT_EQ(truncate({std::int64_t{1} << 40, 0, -(std::int64_t{1} << 39)}, 28).shift, 12);
    EXPECT_EQ(shift_up({-1, 3, 0x40000000}, 0), (Triple64{-1, 3, 0x40000000}));
    EXPECT_EQ(shift_up({-1, 3, 0x40000000}, 4), (Triple64{-16, 48, std::int64_t{1} << 34}));
    // From 32 on only the low word moves into the high word.
    EXPECT_EQ(shift_up({-1, 3, 0}, 33), (Triple64{static_cast<std::int64_t>(0xFFFFFFFE00000000ull), 6ll << 32, 0}));
    // Two quarter turns make a half turn. kOne squared, shifted right by 31, rounds down to kOne -
    // 1 when positive and to -kOne when negative, hence the one-unit difference between the
    // diagonal entries.
    EXPECT_EQ(mat_mat_mul(kQuarterTurn, kQuarterTurn),
              (Matrix{{{-kOne, 0, 0}, {0, -kOne, 0}, {0, 0, kOne - 1}}}));
    EXPECT_EQ(vec_mat_mul({1000, 0, 0}, kQuarterTurn), (Triple32{0, 999, 0}));
}

// The two directions treat the index differently: give_motion leaves craft as it finds it, while
// take_motion sets slot from craft. A round trip through a Motion made for another craft therefore
// changes the slot.
TEST(FramesMotion, GiveAndTakeCopyTheFlightWords) {
    Body b;
    b.position = {1, 2, 3};
    b.velocity = {4, 5, 6};
    b.parent = 7;
    b.rotating = 1;
    b.switch_delay = 127;
    b.updated = 9;
    b.orientation = kIdentity;
    b.slot = 11;
    physics::Motion m;
    m.craft = 12;
    m.model = 99;
    b.give_motion(m);
    EXPECT_EQ(m.position, b.position);
    EXPECT_EQ(m.velocity, b.velocity);
    EXPECT_EQ(m.parent, 7);
    EXPECT_EQ(m.rotating, 1);
    EXPECT_EQ(m.switch_delay, 127);
    EXPECT_EQ(m.updated, 9);
    EXPECT_EQ(m.orientation, kIdentity);
    EXPECT_EQ(m.craft, 12) << "give leaves craft";
    Body back;
    back.take_motion(m);
    EXPECT_EQ(back.slot, 12);
    // After the copy the slot is 12 instead of 11; once it is set back, the bodies must match in
    // full.
    back.slot = b.slot;
    EXPECT_EQ(back, b);
}

// Works on a list of absolute positions, without a Bodies table, and returns the number of the
// chosen frame, or 0 for none. Each entry gives a position, a size exponent, its own number and
// its parent's number.
TEST(FramesOfReference, ChoosesByTheSameRulesOverAbsolutePositions) {
    struct Case {
        const char* what;
        Triple64 position;
        std::uint8_t current;
        std::vector<FrameBody> list;
        std::uint8_t want;
    };
    // For the tie at 2^14, both bodies score 16 and the list is searched from its end, so 6 is met
    // first and 5 does not beat it. In the sibling cases, size 4 gives 4 x -4 + 32 = 16, below 20,
    // and size 3 gives exactly 20, which is not enough. The winner there is grandparent 2, not the
    // sibling 8 itself.
    const Case kCases[] = {
        {"no frame: a body 2^16 away wins", {0, 0, 0}, 0, {{{1 << 16, 0, 0}, 0, 5, 0}}, 5},
        {"no frame: 2^17 away does not", {0, 0, 0}, 0, {{{1 << 17, 0, 0}, 0, 5, 0}}, 0},
        {"the nearest of two, by the last in the list first",
         {0, 0, 0}, 0, {{{1 << 14, 0, 0}, 0, 5, 0}, {{1 << 14, 0, 0}, 0, 6, 0}}, 6},
        // In the frame of 5 (size 10, 2^20 away: score 20, grandparent 2 at the body):
        // the grandparent wins when 13 - its size <= 4 x (7 - 10) + 5.
        {"the grandparent test passes",
         {1 << 20, 0, 0}, 5, {{{0, 0, 0}, 10, 5, 2}, {{1 << 20, 0, 0}, 30, 2, 0}}, 2},
        {"the grandparent test fails",
         {1 << 20, 0, 0}, 5, {{{0, 0, 0}, 10, 5, 2}, {{1 << 20, 0, 0}, 0, 2, 0}}, 5},
        // A sibling of the frame (child of the grandparent) sends the body up when
        // 4u + 32 < 20: at the body, from a size of 4.
        {"a child of the grandparent of size 4",
         {1 << 20, 0, 0}, 5, {{{0, 0, 0}, 10, 5, 2}, {{1 << 20, 0, 0}, 0, 2, 0}, {{1 << 20, 0, 0}, 4, 8, 2}}, 2},
        {"a child of the grandparent of size 3",
         {1 << 20, 0, 0}, 5, {{{0, 0, 0}, 10, 5, 2}, {{1 << 20, 0, 0}, 0, 2, 0}, {{1 << 20, 0, 0}, 3, 8, 2}}, 5},
        {"a child of the frame close by",
         {1 << 20, 0, 0}, 5, {{{0, 0, 0}, 10, 5, 2}, {{1 << 20, 0, 0}, 0, 2, 0}, {{1 << 20, 0, 0}, 0, 8, 5}}, 8},
        {"an unknown frame scores 50", {0, 0, 0}, 9, {{{1 << 16, 0, 0}, 0, 5, 9}}, 5},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(select_frame_of_reference(c.position, c.current, c.list), c.want) << c.what;
}

}  // namespace
}  // namespace orv_core::frames
