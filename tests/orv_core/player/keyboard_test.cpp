#include "orv_core/player/keyboard.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace orv_core::keyboard {
namespace {

KeyBitmap down(std::initializer_list<std::uint8_t> codes) {
    KeyBitmap keys{};
    for (std::uint8_t c : codes) keys[c / 64] |= std::uint64_t{1} << (c % 64);
    return keys;
}

// The clock values of the reads at which `code` produced an event: every event moves its
// repeat time on.
std::vector<std::uint32_t> events(Keyboard& k, std::uint8_t code, std::uint32_t frame_ms, std::uint32_t until) {
    std::vector<std::uint32_t> at;
    while (k.clock <= until) {
        const std::uint8_t state = k.states[code];
        const std::uint32_t due = k.repeat_at[code];
        k.read(down({code}));
        if (state == 0 || k.repeat_at[code] != due) at.push_back(k.clock);
        k.advance(frame_ms);
    }
    return at;
}

TEST(Keyboard, RepeatsAfter300ThenEvery30) {
    Keyboard k;
    EXPECT_EQ(events(k, 30, 20, 440), (std::vector<std::uint32_t>{0, 320, 340, 380, 400, 440}));
    EXPECT_EQ(k.states[30], 2);
}

TEST(Keyboard, LateFramesCatchUpOneRepeatARead) {
    // Held exactly 300 ms: no repeat yet; the next ones are due 30 ms after the last due
    // time, not after the read.
    Keyboard k;
    k.read(down({7}));
    k.advance(300);
    k.read(down({7}));
    EXPECT_EQ(k.states[7], 1);
    EXPECT_EQ(k.repeat_at[7], 300u);
    k.advance(100);  // clock 400
    k.read(down({7}));
    EXPECT_EQ(k.repeat_at[7], 330u);
    k.read(down({7}));
    EXPECT_EQ(k.repeat_at[7], 360u);
}

TEST(Keyboard, CurrentKeyAndHoldCounts) {
    Keyboard k;
    k.read(down({10, 40}));
    EXPECT_EQ(k.current, 40);  // of two new keys the higher code
    EXPECT_EQ(k.current_held, 1u);
    EXPECT_EQ(k.advance(45), 3u);  // ticks at 0, 20 and 40
    EXPECT_EQ(k.held[10], 4u);
    EXPECT_EQ(k.current_held, 4u);
    EXPECT_EQ(k.next_tick, 60u);

    // The current key released: no current key, though key 10 stays down.
    k.read(down({10}));
    EXPECT_EQ(k.current, kNoKey);
    EXPECT_EQ(k.current_held, 0u);
    EXPECT_EQ(k.held[40], 0u);
    EXPECT_EQ(k.held[10], 4u);

    // A new press becomes current.
    k.read(down({10, 3}));
    EXPECT_EQ(k.current, 3);
    EXPECT_EQ(k.current_held, 1u);
}

}  // namespace
}  // namespace orv_core::keyboard
