/*
 * Checks the arithmetic of a random generator whose whole state is two 32-bit words, and the JSON
 * form of that state. The step tests start each case from a fresh state, since a step changes it
 * in place, and compare the outcome with fixed numbers, including sums that wrap at 2^32. The JSON
 * tests read through one helper, which returns either a state or an error text, and the last one
 * sends written states back through it.
 */
#include "orv_core/world/random_state.hpp"

#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orv_core {
namespace {

struct StepCase {
    std::uint32_t a, b;
    std::uint32_t want_a, want_b;
};

// In the second case bit 0 of b lands on bit 25, giving 0x7B10A502, and adding 0xFFFFFFFF wraps to
// 0x7B10A501. In the third, bit 6 lands on bit 31 and flips the top bit.
TEST(RandomState, XorStep) {
    // a' = a + rotl(b ^ 0x8852813C, 25), b' = rotl(a, 13). From (0, 0) the new first
    // word is rotl(0x8852813C, 25) itself.
    constexpr StepCase kCases[] = {
        {0, 0, 0x7910A502, 0},
        {0xFFFFFFFF, 1, 0x7B10A501, 0xFFFFFFFF},
        {0, 0x40, 0xF910A502, 0},  // b with bit 6 set
        {1, 0xFFFFFFFF, 0x86EF5AFE, 0x2000},
        {0x12345678, 0x9ABCDEF0, 0xAA5A3337, 0x8ACF0246},
    };
    for (const auto& c : kCases) {
        RandomState s{c.a, c.b};
        // The returned value is the new first word, so one expected number serves both checks.
        EXPECT_EQ(s.xor_step(), c.want_a) << std::hex << c.a << "," << c.b;
        // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
        // comma inside the braces.
        EXPECT_EQ(s, (RandomState{c.want_a, c.want_b})) << std::hex << c.a << "," << c.b;
    }
}

// The expected numbers fit t = a + b, a' = t + rotl(a, 3) and b' = rotl(t, 5), modulo 2^32. From
// (1, 2): t = 3, a' = 3 + 8 = 0xB, b' = 3 x 32 = 0x60.
TEST(RandomState, SectorStep) {
    struct Case {
        std::uint32_t a, b, want_a, want_b, want_t;
    };
    constexpr Case kCases[] = {
        {0, 0, 0, 0, 0},
        {1, 2, 0xB, 0x60, 3},
        {0x12345678, 0x9ABCDEF0, 0x3E93E928, 0x9E26AD15, 0xACF13568},
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFDF, 0xFFFFFFFE},
    };
    for (const auto& c : kCases) {
        RandomState s{c.a, c.b};
        const auto out = s.sector_step();
        EXPECT_EQ(out.a, c.want_a) << std::hex << c.a;
        EXPECT_EQ(out.t, c.want_t) << std::hex << c.a;
        EXPECT_EQ(s, (RandomState{c.want_a, c.want_b})) << std::hex << c.a;
    }
}

// The new first word is the sum with its halves swapped, and the new second word is rotl(s, 5).
// Seed 1 gives 2 + 32 = 0x22, so the words become 0x220000 and 0x20, while the output is 0 because
// the sum's high half is empty.
TEST(RandomState, PickStepFromEqualWords) {
    // Seeded (s, s), the first output is the high half of 2s + rotl(s, 5).
    struct Case {
        std::uint32_t seed, want_a, want_b;
        std::uint16_t want_output;
    };
    constexpr Case kCases[] = {
        {0, 0, 0, 0},
        {1, 0x220000, 0x20, 0},
        {0x12345678, 0x7BF26AF3, 0x468ACF02, 0x6AF3},
        {0xFFFFFFFF, 0xFFFDFFFF, 0xFFFFFFFF, 0xFFFF},
    };
    for (const auto& c : kCases) {
        RandomState s{c.seed, c.seed};
        EXPECT_EQ(s.pick_step(), c.want_output) << std::hex << c.seed;
        EXPECT_EQ(s, (RandomState{c.want_a, c.want_b})) << std::hex << c.seed;
    }
}

// The sum 0x6AF37BF2 shifted right by 27 gives 13. Swapping its halves gives the expected first
// word, 0x7BF26AF3.
TEST(RandomState, RotateAddStepGivesTheWholeSum) {
    // The same step as pick_step; its value is s = a + b + rotl(b, 5) whole, whose top
    // bits the adverts read (s >> 27), not only the high half.
    struct Case {
        std::uint32_t seed, want_sum, want_a;
    };
    constexpr Case kCases[] = {
        {0x12345678, 0x6AF37BF2, 0x7BF26AF3},
        {0xFFFFFFFF, 0xFFFFFFFD, 0xFFFDFFFF},
    };
    for (const auto& c : kCases) {
        RandomState s{c.seed, c.seed};
        EXPECT_EQ(s.rotate_add_step(), c.want_sum) << std::hex << c.seed;
        EXPECT_EQ(s.a, c.want_a) << std::hex << c.seed;
    }
}

TEST(RandomState, PickBelowScalesTheOutput) {
    // (output * n) >> 16: 0x6AF3 * 12 >> 16 = 5, never a remainder (0x6AF3 % 12 = 3).
    RandomState s{0x12345678, 0x12345678};
    // 27379 x 12 = 328548, which is a little over 5 x 65536.
    EXPECT_EQ(s.pick_below(12), 5u);
    RandomState top{0xFFFFFFFF, 0xFFFFFFFF};
    // The largest output, 0xFFFF, still stays below the bound: 65535 x 138 / 65536 is just under
    // 138 and is cut to 137.
    EXPECT_EQ(top.pick_below(138), 137u);
}

Result<RandomState> parse(std::string_view text) {
    return json::read_document<RandomState>(text, [](json::Reader& r) { return RandomState::read_json(r); });
}

// Keys may come in either order, while the array form goes by position, a first. 4294967295 is the
// largest value a word can hold.
TEST(RandomStateJson, ReadsObjectAndArray) {
    struct Case {
        const char* text;
        RandomState want;
    };
    const Case kCases[] = {
        {R"({"a": 1, "b": 2})", {1, 2}},
        {R"({"b": 2, "a": 1})", {1, 2}},
        {R"({"a": 1, "b": 4294967295})", {1, 0xFFFFFFFF}},
        {R"([7, 0])", {7, 0}},
    };
    for (const auto& c : kCases) {
        auto s = parse(c.text);
        ASSERT_TRUE(s.ok()) << c.text << ": " << s.error().text;
        EXPECT_EQ(*s, c.want) << c.text;
    }
}

// The whole message is compared, position included. Columns count from 1 and point at the
// character where reading stopped: a repeated or unknown key is refused at its closing quote,
// before its value is read, and a number too large at its last digit.
TEST(RandomStateJson, Refusals) {
    struct Case {
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        {R"([1])", "invalid length 1, expected struct RandomState with 2 elements at line 1 column 3"},
        {R"([])", "invalid length 0, expected struct RandomState with 2 elements at line 1 column 2"},
        {R"([1, 2, 3])", "trailing characters at line 1 column 8"},
        {R"({"a": 1, "a": 2, "b": 3})", "duplicate field `a` at line 1 column 12"},
        {R"({"a": 1})", "missing field `b` at line 1 column 8"},
        {R"({"b": 1})", "missing field `a` at line 1 column 8"},
        {R"(5)", "invalid type: integer `5`, expected struct RandomState at line 1 column 1"},
        {R"("ab")", "invalid type: string \"ab\", expected struct RandomState at line 1 column 4"},
        {R"({"a": 4294967296, "b": 0})", "invalid value: integer `4294967296`, expected u32 at line 1 column 16"},
        {R"({"a": -1, "b": 0})", "invalid value: integer `-1`, expected u32 at line 1 column 8"},
        {R"({"a": 1, "extra": [true, {"x": null}], "b": 4294967295})",
         "unknown field `extra`, expected `a` or `b` at line 1 column 16"},
    };
    for (const auto& c : kCases) {
        auto s = parse(c.text);
        // Stops the test here, because the next line reads the error, which a successful parse
        // does not have.
        ASSERT_FALSE(s.ok()) << c.text;
        EXPECT_EQ(s.error().text, c.want) << c.text;
    }
}

// The words are written as unsigned decimals, so 0xFFFFFFFF must come out as 4294967295 and not as
// -1.
TEST(RandomStateJson, WritesAndReadsBackWordForWord) {
    const RandomState kStates[] = {{0, 0}, {0xFFFFFFFF, 0xFFFFFFFF}, {0, 0xFFFFFFFF}, {0x7910A502, 1}};
    for (const auto& state : kStates) {
        json::Writer out;
        state.write_json(out);
        const std::string text = *out.document();
        auto back = parse(text);
        ASSERT_TRUE(back.ok()) << text;
        EXPECT_EQ(*back, state) << text;
    }
    json::Writer pretty;
    RandomState{0, 0xFFFFFFFF}.write_json(pretty);
    // The default style puts each field on its own line, indented by two spaces, and the document
    // ends with a newline. The compact text below has no spaces and no newline.
    EXPECT_EQ(*pretty.document(), "{\n  \"a\": 0,\n  \"b\": 4294967295\n}\n");
    json::Writer compact(json::Writer::Style::Compact);
    RandomState{3, 4}.write_json(compact);
    EXPECT_EQ(*compact.text(), R"({"a":3,"b":4})");
}

}  // namespace
}  // namespace orv_core
