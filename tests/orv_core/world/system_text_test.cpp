#include "orv_core/world/system_text.hpp"

#include "orv_core/base/format.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orv_core::system_text {
namespace {

std::string code(std::uint16_t c) {
    return std::string{'\xFF', static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
}

TEST(SystemText, Expand) {
    struct Case {
        const char* what;
        std::string text;
        Words words;
        std::string want;
    };
    const Case kCases[] = {
        {"w0 in decimal", code(0x3001), {42}, "42"},
        {"w1 and w2", code(0x3002) + "/" + code(0x3003), {0, -7, 2147483647}, "-7/2147483647"},
        {"two decimals", code(0x3007), {5}, "0.05"},
        {"one decimal", code(0x3004), {1234}, "123.4"},
        {"one decimal, one digit", code(0x3005), {0, 5}, "0.5"},
        {"three decimals of w2", code(0x300C), {0, 0, 12345}, "12.345"},
        {"negative with decimals", code(0x3004), {-5}, "-0.5"},
        {"w3 and w4", code(0x301D) + code(0x301E), {0, 0, 0, 3, -4}, "3-4"},
        {"tonnes", code(0x301F), {7}, "7t"},
        {"tonnes of nothing", code(0x301F), {0}, "-"},
        {"tonnes of w2", code(0x3021), {1, 1, 12}, "12t"},
        {"a code held in w0", code(0x3018), {0x3002, 9}, "9"},
        {"a code held in w4", code(0x301C), {5, 0, 0, 0, 0x3001}, "5"},
        {"a code that refers to itself", code(0x3018), {0x3018}, ""},
        {"two words referring to each other", code(0x3018), {0x3019, 0x3018}, ""},
        {"below 0x3000", code(0x2FFF), {1}, ""},
        {"unused codes", code(0x3000) + code(0x300D) + code(0x3017) + code(0x3022), {1, 2, 3}, ""},
        {"plain bytes around a code", "Pay " + code(0x3001) + " now", {10}, "Pay 10 now"},
        {"control sequences pass through", "a\xFD\x01" "b\xFE\x02\x03" "c", {}, "a\xFD\x01" "b\xFE\x02\x03" "c"},
        {"a control sequence holding a code byte", "\xFE\xFF\x30" "d", {}, "\xFE\xFF\x30" "d"},
        {"a zero byte ends the text", std::string("ab\0cd", 5), {}, "ab"},
        {"a code cut off by the end", "ab\xFF\x30", {}, "ab"},
        {"a control sequence cut off", "ab\xFE\x01", {}, "ab\xFE\x01"},
        {"code bytes may be zero", code(0x3000) + "x", {}, "x"},
    };
    for (const auto& c : kCases) EXPECT_EQ(expand(c.text, c.words, nullptr), c.want) << c.what;
}

TEST(SystemText, CallerTexts) {
    // Code 0x8000 + k gives a text holding code 0x8000 + k + 1; 0x8008 gives "x".
    const Lookup chain = [](std::uint16_t c) -> std::optional<std::string> {
        if (c == 0x8008) return std::string("x");
        if (c == 0x8100) return std::nullopt;
        if (c == 0x8200) return orv_core::format("<{}>", code(0x3001));
        return code(static_cast<std::uint16_t>(c + 1));
    };
    struct Case {
        const char* what;
        std::uint16_t first;
        std::string want;
    };
    const Case kCases[] = {
        {"a text with a number", 0x8200, "<42>"},
        {"no text", 0x8100, ""},
        // Each text is expanded one level deeper; a code at depth 8 gives nothing.
        {"seven texts deep", 0x8001, "x"},
        {"eight texts deep", 0x8000, ""},
    };
    for (const auto& c : kCases) EXPECT_EQ(expand(code(c.first), {42}, chain), c.want) << c.what;
    EXPECT_EQ(expand(code(0x8200), {42}, nullptr), "");
}

// Texts whose codes refer to themselves several times over: the DOS game's expansion has no
// limit of its own, so this one stops at 64 KiB of output or 65,536 codes instead of
// growing without end. The
// lookup gives up after a million calls so that a walk without limits would still end.
TEST(SystemText, SelfReferringTextsEnd) {
    struct Case {
        const char* what;
        std::string text;  // the text of code 0x8000
        std::string want;
        std::size_t max_lookups;
    };
    std::string eight, twenty;
    for (int i = 0; i < 8; ++i) eight += code(0x8000);
    for (int i = 0; i < 20; ++i) twenty += code(0x8000);
    std::string pairs;
    for (int i = 0; i < 32768; ++i) pairs += "xy";
    const Case kCases[] = {
        // 26 bytes that would give 8^8 copies of "xy": cut at 65,536 bytes, 2 a text.
        {"eight times itself after two bytes", "xy" + eight, pairs, 32768},
        // 20^8 expansions that write nothing: ended by the count of codes.
        {"twenty times itself and nothing else", twenty, "", 65536},
    };
    for (const auto& c : kCases) {
        std::size_t lookups = 0;
        const Lookup self = [&](std::uint16_t) -> std::optional<std::string> {
            if (++lookups > 1000000) return std::nullopt;
            return c.text;
        };
        EXPECT_EQ(expand(code(0x8000), {}, self), c.want) << c.what;
        EXPECT_LE(lookups, c.max_lookups) << c.what;
    }
}

TEST(SystemText, WriteInt) {
    EXPECT_EQ(write_int(0), "0");
    EXPECT_EQ(write_int(-42), "-42");
    EXPECT_EQ(write_int(INT32_MIN), "-2147483648");
}

}  // namespace
}  // namespace orv_core::system_text
