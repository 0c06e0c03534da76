/*
 * Checks two calculations against tables of worked results: the objects listed for a lift stage at
 * a given progress, and what an acceleration choice adds to the second counter.
 */
#include "orv_core/world/lift.hpp"
#include "orv_core/world/second_events.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace orv_core {
namespace {

using lift::Object;

TEST(LiftObjects, StagesAndTheirObjects) {
    struct Case {
        std::uint8_t stage;
        std::int32_t progress;
        std::optional<std::vector<Object>> want;
    };
    // Halving rounds down for negative values: at stage 18 progress 3 gives -3 >> 1 = -2, kept as
    // 0xFFFE. Stage 26 takes 2 x 100 from 191,072 and gets 190,872. Stage 34 adds twice the
    // progress to -196,608, with a progress below 0 counted as 0. A stage without objects yields
    // nullopt, not an empty list.
    const Case kCases[] = {
        {12, 7, std::vector<Object>{{234, 196608, 3, 0x8000}}},
        {14, 100, std::vector<Object>{{234, 200, 0, 0x8000}}},
        {16, 0x40001, std::vector<Object>{{234, 0, 0, 0}}},  // p >> 2 keeps the low 16 bits
        {16, 403, std::vector<Object>{{234, 0, 100, 100}}},
        {18, 3, std::vector<Object>{{234, 0, 0xFFFE, 0}}},
        {20, 5, std::vector<Object>{{236, -1, 0, 0}}},
        {22, 9, std::vector<Object>{{236, 0, 4, 0}, {233, 191072, 4, 0}}},
        {24, 0x10001, std::vector<Object>{{233, 0x20002, 2, 0}}},
        {26, 100, std::vector<Object>{{233, 190872, 200, 0}}},
        {28, 0, std::vector<Object>{{236, 0, 0xFFFF, 0}, {233, 191072, 0xFFFF, 0}}},
        {30, 5, std::vector<Object>{{236, -1, 0, 0}}},
        {32, 9, std::vector<Object>{{234, 0, 4, 0}}},
        {34, 0, std::vector<Object>{{234, -196608, 0, 0}}},
        {34, 100, std::vector<Object>{{234, -196408, 0, 0}}},
        {34, -5, std::vector<Object>{{234, -196608, 0, 0}}},
        {42, 12345, std::vector<Object>{{233, 0, 0, 0}}},
        {13, 0, std::nullopt},
        {11, 0, std::nullopt},
        {36, 0, std::nullopt},
        {41, 0, std::nullopt},
        {43, 0, std::nullopt},
        {44, 0, std::nullopt},
    };
    for (const Case& c : kCases) EXPECT_EQ(lift::objects(c.stage, c.progress), c.want) << int{c.stage} << " " << c.progress;
}

TEST(SecondEvents, AccelerationChoicesOneToFourAddASecond) {
    struct Case {
        std::uint32_t counter, choice, want;
    };
    // Choices 1 to 4 add 49,710, while 0 and 5 leave the counter alone. The sum wraps at 32 bits:
    // 4,294,967,295 + 49,710 becomes 49,709.
    const Case kCases[] = {
        {0, 0, 0}, {0, 5, 0}, {0, 1, 49710}, {100, 4, 49810}, {4294967295u, 2, 49709},
    };
    for (const Case& c : kCases) {
        second_events::SecondEvents clock{c.counter};
        clock.select_acceleration(c.choice);
        EXPECT_EQ(clock.counter, c.want) << c.counter << " " << c.choice;
    }
}

}  // namespace
}  // namespace orv_core
