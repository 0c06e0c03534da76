/*
 * Pins down two parts of depth ordering: the unsigned sort key computed from a position and a
 * shift, and the parsing of depth-order commands from a byte stream. Each test walks a table of
 * literal cases, so a new rule is one more row. Commands are written as 16-bit words and turned
 * into bytes before they are decoded. Accepted commands are compared whole, refused ones by their
 * exact error text.
 */
#include "orv_core/render/model_depth.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace orv_core::model_depth {
namespace {

TEST(ModelDepth, Key) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::int32_t x, y, z, shift;
        // Unsigned because coarse keys set bit 31. For z = 0x40000000 and shift 4, s is 1:
        // 0x80000000 | (1 << 25) | (z >> 7) = 0x82800000.
        std::uint32_t want;
    };
    const Case cases[] = {
        {5, 5, 0, 3, 1},                 // z of 0 or below: key 1, whatever x and y
        {1000, -7, -5, 8, 1},
        {17, -9, 100, 3, 103},           // z + (|x| + |y|) / 8
        {0, 0, 800, 0, 100},             // shifted down by 3 - shift
        {0, 0, 1000, 5, 4000},           // shifted up by shift - 3
        {0, 0, 4, 33, 0xBC000000u},      // s = 30: 0x80000000 | (30 << 25) | (4 >> 7)
        {0, 0, 0x40000000, 4, 0x82800000u},  // k does not fit below 0x80000000 >> 1: coarse
        {0, 0, 0x3FFFFFFF, 4, 0x7FFFFFFEu},  // it fits
        {0, 0, 800, -29, 800},           // 3 - shift = 32: counts are taken mod 32
        {kMin, 0, 8, 3, 0xF0000008u},    // |-2^31| wraps to -2^31, shifted as a signed word
    };
    for (const auto& c : cases)
        EXPECT_EQ(key({c.x, c.y, c.z}, c.shift), c.want) << c.x << "," << c.y << "," << c.z << " shift " << c.shift;
}

// Low byte first: 0x2026 becomes 0x26, 0x20.
std::vector<std::uint8_t> words(std::initializer_list<std::uint16_t> ws) {
    std::vector<std::uint8_t> out;
    for (std::uint16_t w : ws) {
        out.push_back(static_cast<std::uint8_t>(w));
        out.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return out;
}

TEST(ModelDepth, Decode) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        DepthCommand want;
    };
    // The low five bits are opcode 6, the next eight a vertex and the top three the mode: 0x2026
    // is mode 1, vertex 1. The last field is the bytes consumed. In "farthest of", 0xFF05 adds 5
    // and asks for another word, 0x0007 adds 7 and ends the list, so the trailing 0x0000 stays
    // unread and the length is 6.
    const Case cases[] = {
        {"close", words({0x0006}), {DepthKind::Close, 0, {}, 0, false, 2}},
        {"mode 4 closes", words({0x8026}), {DepthKind::Close, 1, {}, 0, false, 2}},
        {"mode 5 closes", words({0xA006, 0x0000}), {DepthKind::Close, 0, {}, 0, false, 2}},
        {"mode 6 closes", words({0xC006}), {DepthKind::Close, 0, {}, 0, false, 2}},
        {"farthest of", words({0x2026, 0xFF05, 0x0007, 0x0000}), {DepthKind::FarthestOf, 1, {1, 5, 7}, 0, false, 6}},
        {"nearest of", words({0x6046, 0x1209}), {DepthKind::NearestOf, 2, {2, 9}, 0, false, 4}},
        {"single vertex", words({0x4066}), {DepthKind::SingleVertex, 3, {}, 0, false, 2}},
        {"origin", words({0xFFE6}), {DepthKind::Origin, 0xFF, {}, 0, false, 2}},
        {"farthest", words({0xFFC6}), {DepthKind::Farthest, 0xFE, {}, 0, false, 2}},
        {"offset at a vertex", words({0xE0A6, 0xFFFE}), {DepthKind::Offset, 5, {}, -2, true, 4}},
        {"offset without a vertex", words({0xFFA6, 0x0010}), {DepthKind::Offset, 0xFD, {}, 16, false, 4}},
    };
    for (const auto& c : cases) {
        auto d = decode(c.bytes);
        // Must be fatal, since the next line dereferences the result.
        ASSERT_TRUE(d.ok()) << c.name << ": " << d.error().text;
        EXPECT_EQ(*d, c.want) << c.name;
    }
}

TEST(ModelDepth, DecodeRefusals) {
    const std::string truncated = "Truncated depth-order command.";
    auto odd = words({0x2026, 0xFF05});
    odd.push_back(0x07);  // an odd last byte is no word
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string want;
    };
    // The 16386 bytes are an even count and start with 0x0606, itself a mode 0 close, so size is
    // the reason for that refusal.
    const Case cases[] = {
        {"past the bounded stream", std::vector<std::uint8_t>(16386, 0x06),
         "Depth-order command exceeds the bounded model stream size."},
        {"one byte", {0x06}, truncated},
        {"another opcode", words({0x0007}), "Not a depth-order command."},
        {"list without its last word", words({0x2026, 0xFF05}), truncated},
        {"list ending in an odd byte", odd, truncated},
        {"offset without its word", words({0xFFA6}), truncated},
    };
    for (const auto& c : cases) {
        auto d = decode(c.bytes);
        ASSERT_FALSE(d.ok()) << c.name;
        EXPECT_EQ(d.error().text, c.want) << c.name;
    }
}

}  // namespace
}  // namespace orv_core::model_depth
