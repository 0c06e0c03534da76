#include "orvane/navigation/transit.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace orvane::navigation {
namespace {

TEST(Transit, PhaseAndAnimation) {
    struct Case {
        const char* what;
        Transit transit;
        double phase;
        std::uint32_t word;
    };
    const Case kCases[] = {
        // 3 real seconds in all: whole phases times 256.
        {"3 s, half flown", {393'216, 786'432, 1}, 72.5, 18'432},
        {"3 s, not begun", {786'432, 786'432, 1}, 0, 0},
        {"3 s, done", {0, 786'432, 1}, 145, 37'120},
        // 6 real seconds: smooth.
        {"6 s, half flown", {786'432, 1'572'864, 1}, 86.216216, 22'071},
        {"6 s, done", {0, 1'572'864, 1}, 145, 37'120},
        {"3 s at stretch 2 is 6 s", {393'216, 786'432, 2}, 86.216216, 22'071},
        {"stretch below 1 counts 1", {393'216, 786'432, 0.25}, 72.5, 18'432},
        {"remaining above total", {900'000, 786'432, 1}, 0, 0},
        {"no total", {0, 0, 1}, 145, 37'120},
    };
    for (const auto& c : kCases) {
        EXPECT_NEAR(c.transit.share(), c.phase, 1e-5) << c.what;
        EXPECT_EQ(c.transit.animation(), c.word) << c.what;
    }
    EXPECT_EQ(Transit({393'216, 786'432, 2}).real_seconds(), (std::pair<double, double>{3, 6}));
}

TEST(Misjump, RollOutcome) {
    // With the second word 0x8852813C the step leaves the first word's value, so k is
    // the first word's low 4 bits.
    struct Case {
        std::uint32_t k;
        std::uint32_t low;
        std::uint32_t outcome;
    };
    const Case kCases[] = {
        {0, 0, 2u << 16},       {10, 1, 1 + (2u << 16)},      {11, 1, 1 + 256 + (3u << 16)},
        {12, 0, 256 + (3u << 16)}, {13, 0, 4u << 16},          {14, 1, 1 + (5u << 16)},
        {15, 0, 512 + (6u << 16)},
    };
    for (const auto& c : kCases) {
        orv_core::RandomState words{0x5550 | c.k, 0x8852813C};
        EXPECT_EQ(Misjump::roll(c.low, words), c.outcome) << c.k;
        EXPECT_EQ(words.a, 0x5550 | c.k);
    }
    // A forced mis-jump of k 11 carries the jump flags 0x0301.
    orv_core::RandomState words{11, 0x8852813C};
    EXPECT_EQ(Misjump::roll(1, words) >> 8, 0x0301u);
}

}  // namespace
}  // namespace orvane::navigation
