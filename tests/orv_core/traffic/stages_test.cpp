/*
 * Drives a countdown-based stage machine through its step call, first one step at a time from a
 * table of before and after values, then through a full run of steps. A step subtracts the given
 * units from the countdown, may move on to another stage with a fresh countdown, and returns
 * whether the stage changed. It also leaves a report in the same object, which may name a
 * different stage from the one the step ends in. The table starts from a fresh object per row,
 * while the sequence test carries stage and countdown from frame to frame.
 */
#include "orv_core/traffic/stages.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace orv_core::traffic {
namespace {

// The two limits serve the row "countdown wraps": taking 1 from kMin has to give kMax. The
// subtraction therefore has to behave as 32-bit wraparound, and the wrapped value is positive, so
// stage 12 is not treated as done.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The first fields set up the object and the arguments of one step; those below the inner comment
// are what must be found afterwards. The rows fill the struct by position, so a new field has to
// be added at the same place in them.
struct Case {
    const char* name;
    std::uint8_t stage;
    std::int32_t countdown;
    std::int32_t units;
    bool skip;
    // A nonzero value keeps stages 54 and 56 where they are; at 0 they go to 38 and 36. The
    // countdown stays at 7 in those rows whatever the units are.
    std::uint16_t hold;
    // expected
    bool changed;
    std::uint8_t want_stage;
    std::int32_t want_countdown;
    // False for stages that count silently or not at all. The two report fields then have to keep
    // their old values, kOld and 0.
    bool reported;
    std::uint8_t report_stage;
    std::int32_t report_countdown;
};

// A stage record that reported stage 99 before, so that a step without report shows it
// clears `reported` and leaves the rest.
constexpr std::uint8_t kOld = 99;

// Most counting stages end only when the countdown falls below 0, so exactly 0 stays; stage 34
// already ends at 0. When aligning ends without skip, stage 12 starts at 0x1FFFF and takes the
// same units in the same step: 131071 - 101 = 130970. With 0x20000 units it passes 0 too, so one
// step goes from 8 to 14 and reports stage 12 at 0. Skipping from stage 26 drops the 5 still left
// and counts from -1: with 10 units, -1 - 10 = -11.
const Case kCases[] = {
    // name                               stage  cd      units  skip  hold  changed stage cd       rep  rstage rcd
    {"aligning counts down silently",       8,   100,    40,    false, 0,   false,  8,    60,      false, kOld, 0},
    {"aligning reaches 0",                  10,  100,    100,   false, 0,   false,  10,   0,       false, kOld, 0},
    {"aligning done, skip: to the bay",     10,  100,    101,   true,  0,   true,   40,   100,     false, kOld, 0},
    {"aligning done: lift door at once",    8,   100,    101,   false, 0,   true,   12,   130970,  true,  12,   130970},
    {"aligning done, lift door done too",   8,   0,      0x20000, false, 0, true,   14,   0x18000, true,  12,   0},
    {"lift door counts",                    12,  10,     4,     false, 0,   false,  12,   6,       true,  12,   6},
    {"lift door at 0 stays",                12,  10,     10,    false, 0,   false,  12,   0,       true,  12,   0},
    {"lift door done",                      12,  10,     11,    false, 0,   true,   14,   0x18000, true,  12,   0},
    {"into the lift done",                  14,  0,      1,     false, 0,   true,   16,   0x1FFFF, true,  14,   0},
    {"turning done",                        16,  0,      1,     false, 0,   true,   18,   0x1FFFF, true,  16,   0},
    {"closing done",                        18,  0,      1,     false, 0,   true,   20,   0x1FFFF, true,  18,   0},
    {"waiting done",                        20,  0,      1,     false, 0,   true,   22,   0x1FFFF, true,  20,   0},
    {"inner door done",                     22,  0,      1,     false, 0,   true,   24,   95536,   true,  22,   0},
    {"into the bay done",                   24,  0,      1,     false, 0,   true,   40,   0x1FFFF, true,  24,   0},
    {"launch lift done",                    26,  5,      6,     false, 0,   true,   28,   0x1FFFF, true,  26,   0},
    {"launch closing done",                 28,  0,      1,     false, 0,   true,   30,   0x1FFFF, true,  28,   0},
    {"launch waiting done",                 30,  0,      1,     false, 0,   true,   32,   0x1FFFF, true,  30,   0},
    {"launch lift door done",               32,  0,      1,     false, 0,   true,   34,   0x18000, true,  32,   0},
    {"launch lift skipped",                 26,  5,      10,    true,  0,   true,   54,   -11,     true,  34,   -11},
    {"launch lift skipped, no units",       26,  5,      0,     true,  0,   true,   54,   -1,      true,  34,   -1},
    {"docking area counts",                 34,  10,     3,     false, 0,   false,  34,   7,       true,  34,   7},
    {"docking area at 0 is done",           34,  10,     10,    false, 0,   true,   54,   0,       true,  34,   0},
    {"docking area reports below 0",        34,  5,      10,    false, 0,   true,   54,   -5,      true,  34,   -5},
    {"in the bay: docked",                  40,  7,      1,     false, 0,   true,   42,   7,       false, kOld, 0},
    {"docked stays",                        42,  7,      1,     false, 0,   false,  42,   7,       false, kOld, 0},
    {"held out",                            54,  7,      1,     false, 1,   false,  54,   7,       false, kOld, 0},
    {"released out",                        54,  7,      1,     false, 0,   true,   38,   7,       false, kOld, 0},
    {"held in",                             56,  7,      1,     false, 9,   false,  56,   7,       false, kOld, 0},
    {"released in",                         56,  7,      1,     false, 0,   true,   36,   7,       false, kOld, 0},
    {"stage 36 stays",                      36,  7,      1,     false, 0,   false,  36,   7,       false, kOld, 0},
    {"stage 38 stays",                      38,  7,      1,     false, 0,   false,  38,   7,       false, kOld, 0},
    {"stage 44 stays",                      44,  7,      1,     false, 0,   false,  44,   7,       false, kOld, 0},
    {"stage 52 stays",                      52,  7,      1,     false, 0,   false,  52,   7,       false, kOld, 0},
    {"odd stage stays",                     13,  7,      100,   false, 0,   false,  13,   7,       false, kOld, 0},
    {"stage 6 stays",                       6,   7,      100,   false, 0,   false,  6,    7,       false, kOld, 0},
    {"stage 58 stays",                      58,  7,      100,   false, 0,   false,  58,   7,       false, kOld, 0},
    {"countdown wraps",                     12,  kMin,   1,     false, 0,   false,  12,   kMax,    true,  12,   kMax},
    {"negative units count up",             14,  5,      -5,    false, 0,   false,  14,   10,      true,  14,   10},
};

TEST(LiftStages, Step) {
    for (const auto& c : kCases) {
        Stages s;
        s.stage = c.stage;
        s.countdown = c.countdown;
        // Starting with the flag set makes a silent step prove that it clears it; from 0, a step
        // that forgot to do so would still pass.
        s.reported = 1;
        s.report_stage = kOld;
        s.report_countdown = 0;
        EXPECT_EQ(s.step(c.units, c.skip, c.hold), c.changed) << c.name;
        EXPECT_EQ(s.stage, c.want_stage) << c.name;
        EXPECT_EQ(s.countdown, c.want_countdown) << c.name;
        EXPECT_EQ(s.reported, c.reported ? 1u : 0u) << c.name;
        // The report names the stage that was counted, not the one entered: "turning done" ends in
        // stage 18 but reports 16 with countdown 0.
        EXPECT_EQ(s.report_stage, c.report_stage) << c.name;
        EXPECT_EQ(s.report_countdown, c.report_countdown) << c.name;
    }
}

// With 0x10000 units a frame, 1000 is used up at once and stage 12 is entered with 65535 left,
// which the second frame takes to -1. Stages 14 to 24 need two frames apiece, for example 0x18000
// to 32768 to -32768, and stage 40 needs one, so stage 42 is reached on frame 15.
TEST(LiftStages, AWholeDockingSequence) {
    Stages s;
    s.stage = 8;
    s.countdown = 1000;
    std::vector<int> seen = {8};
    // The limit of 100 frames ends the loop if a stage never finishes, so that the comparison
    // below fails instead of the test hanging. Stages are recorded only when step returns true,
    // which keeps the waiting frames out of the list.
    for (int frame = 0; frame < 100 && s.stage != 42; ++frame)
        if (s.step(0x10000, false, 0)) seen.push_back(s.stage);
    EXPECT_EQ(seen, (std::vector<int>{8, 12, 14, 16, 18, 20, 22, 24, 40, 42}));
}

}  // namespace
}  // namespace orv_core::traffic
