/*
 * Checks how pad_bodies finds the body the ship is docked at or landed on, together with that
 * body's parent, and returns both positions and orientations. It gives no result unless both
 * bodies are in the navigator's list. Each test starts from three_bodies and then sets docked or
 * landed, and the second also sets the axes to be converted into 32-bit words.
 */
#include "orvane/actions/pad_bodies.hpp"

#include "orvane/navigation/navigator.hpp"
#include "support/navigation/live_world.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

namespace nav = orvane::navigation;
namespace nav_test = orv_test::navigation;
using nav::Kind;

// A moon "Vell" (0), a starport "Corrin Reach" (1) on it and a station "Ostry Ring" (2)
// around nothing in the list.
nav::Navigator three_bodies() {
    nav::Navigator n = nav_test::navigator_of(
        {nav_test::body({.kind = Kind::Moon, .position = {100, -200, 300}, .name = "Vell"}),
         nav_test::body({.kind = Kind::Starport, .position = {7, 8, 9}, .name = "Corrin Reach"}),
         nav_test::body({.kind = Kind::Station, .position = {1, 1, 1}, .name = "Ostry Ring"})});
    n.bodies[1].parent = 0;
    n.bodies[2].parent = 9;  // a parent outside the list
    return n;
}

TEST(PadBodies, NeedThePadAndItsParentInTheList) {
    struct Case {
        std::optional<std::size_t> docked;
        std::optional<std::size_t> landed;
        bool want;
    };
    const Case kCases[] = {
        {std::nullopt, std::nullopt, false},  // no pad body
        {1, std::nullopt, true},
        {std::nullopt, 1, true},              // landed on it
        {0, std::nullopt, false},             // the moon has no parent
        {2, std::nullopt, false},             // its parent is not in the list
        {5, std::nullopt, false},             // no such body
    };
    for (const Case& c : kCases) {
        nav::Navigator n = three_bodies();
        n.docked = c.docked;
        if (c.landed) n.landed = nav::Landed{.index = *c.landed, .state = 52};
        // 99 stands for an unset index in the failure text only.
        EXPECT_EQ(orvane::pad_bodies(n).has_value(), c.want) << c.docked.value_or(99) << " " << c.landed.value_or(99);
    }
}

TEST(PadBodies, PositionsAndTruncatedSaturatedWords) {
    nav::Navigator n = three_bodies();
    n.docked = 1;
    // Each component is multiplied by 2,147,483,647 and cut towards zero: 0.5 gives
    // 1,073,741,823.5 and so 1,073,741,823, and -0.5 gives the same with a minus sign. 1.5 and
    // -1.5 stop at the ends of the range, so -1.5 reaches kMin while -1.0 gives only -kMax. 1e-10
    // is too small to count, and a NaN becomes 0.
    n.bodies[0].axes = {{{0.5, -0.5, 1.0}, {1.5, -1.5, 0.0}, {-1.0, 1e-10, std::numeric_limits<double>::quiet_NaN()}}};
    n.bodies[1].axes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const auto record = orvane::pad_bodies(n);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->parent_position, (nav::Triple64{100, -200, 300}));
    EXPECT_EQ(record->pad_position, (nav::Triple64{7, 8, 9}));
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(record->parent_orientation,
              (nav::Matrix{{{1'073'741'823, -1'073'741'823, kMax}, {kMax, kMin, 0}, {-kMax, 0, 0}}}));
    EXPECT_EQ(record->pad_orientation, nav_test::identity());
}

}  // namespace
