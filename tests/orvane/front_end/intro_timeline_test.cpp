/*
 * Pins the intro's table of credit lines and the mapping from a clock time to the lines and the
 * scene on display. Boundaries are tried from both sides, because a start is inclusive and an end
 * exclusive. Both lookups share the end at 8,289,142, from which no line and no scene is left.
 */
#include "orvane/front_end/intro_timeline.hpp"

#include <gtest/gtest.h>

namespace orvane::front_end {
namespace {

std::vector<std::uint32_t> credits_at(std::uint32_t t) {
    std::vector<std::uint32_t> out;
    for (const IntroLine& line : IntroTimeline::at(t)) out.push_back(line.credit);
    return out;
}

TEST(IntroTimeline, LinesUpAtATime) {
    struct Case { std::uint32_t t; std::vector<std::uint32_t> credits; };
    // Results come in table order, not by credit number. Credit 17 has no end time of its own, so
    // it is the end of the intro that takes it down at 8,289,142.
    const Case cases[] = {
        {1'024, {}},
        {534'381, {}},
        {534'382, {0}},
        {1'031'481, {0}},
        {1'031'482, {}},             // ends are exclusive
        {2'323'942, {2, 3}},
        {5'057'992, {8, 9}},         // credit 7 ends where 9 starts
        {6'700'000, {13, 12}},       // the table lists 13 before 12
        {7'841'751, {}},
        {7'841'752, {16, 17}},       // the last two stay up
        {8'289'141, {16, 17}},
        {8'289'142, {}},
        {0xFFFF'FFFF, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(credits_at(c.t), c.credits) << c.t;
}

TEST(IntroTimeline, TableRowsAndTheExtraLine) {
    ASSERT_EQ(IntroTimeline::lines().size(), 18u);
    // The first value is the end time and the fourth the start, 1,031,482 and 534,382 here, the
    // same times at which the lookup above changes.
    EXPECT_EQ(IntroTimeline::lines()[0], (IntroLine{1'031'482, 0, 37915, 534'382, 15, 90, 15, 0}));
    EXPECT_EQ(IntroTimeline::lines()[15], (IntroLine{7'493'782, 15, 37930, 7'145'813, 15, 220, 20, 0}));
    EXPECT_EQ(IntroTimeline::lines()[17], (IntroLine{std::nullopt, 17, 37932, 7'841'752, 15, 5, 68, 310}));
    EXPECT_EQ(kExtraLine, (IntroLine{std::nullopt, 18, 37933, 7'444'072, 16, 10, 60, 310}));
}

TEST(IntroTimeline, SceneOfATime) {
    struct Case { std::uint32_t t; IntroScene scene; };
    // The second value fits whole steps of 1,024 since the scene began: 534,381 / 1,024 is 521.9,
    // giving 521, and at 534,382 the next scene counts from 0 again.
    const Case cases[] = {
        {0, {177, 0, 0x000, false, true}},
        {497'100, {177, 485, 0x000, false, true}},
        {497'101, {177, 485, 0x000, true, true}},
        {534'381, {177, 521, 0x000, true, true}},
        {534'382, {176, 0, 0x004, true, true}},  // t + 66,574,482 is 2^26 here
        {8'289'141, {176, 7573, 0x004, true, true}},
        {8'289'142, {std::nullopt, 0, 0x004, false, false}},
        {0xFFFF'FFFF, {std::nullopt, 0, 0x004, false, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(intro_scene(c.t), c.scene) << c.t;
}

}  // namespace
}  // namespace orvane::front_end
