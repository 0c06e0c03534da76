/*
 * Checks the journal's in-place line breaking, which turns spaces into code 13 and leaves the text
 * length as it was. The width table also decides how code 13 itself behaves: as a marker that
 * starts a new budget, or as an ordinary code that uses some of it.
 */
#include "orvane/journal_page/journal_page.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace orvane::journal_page {
namespace {

// Every code 10 pixels wide; code 13 and 'A' as given.
std::array<std::uint8_t, 256> widths(std::uint8_t cr = 0x80) {
    std::array<std::uint8_t, 256> w{};
    w.fill(10);
    // 0x80 is negative as a signed byte, unlike the 10 passed by the last check.
    w[13] = cr;
    return w;
}

std::string wrapped(std::string text, std::int32_t width, const std::array<std::uint8_t, 256>& w = widths()) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    wrap(bytes, width, w);
    return {bytes.begin(), bytes.end()};
}

TEST(JournalWrap, BreaksAtSpaces) {
    struct Case {
        const char* what;
        std::string text;
        std::int32_t width;
        std::string want;
    };
    // When no space precedes the overflow, the first one after it is used, so "abcde" stays whole
    // at width 30. Bytes behind a zero are kept unchanged.
    const Case kCases[] = {
        {"fits", "ab cd", 60, "ab cd"},
        {"the full line ends on a space", "abc def", 40, "abc\rdef"},
        {"the nearest space before", "ab cdef", 40, "ab\rcdef"},
        {"two breaks", "aa bb cc", 30, "aa\rbb\rcc"},
        {"a marker code starts a new budget", "abc\rdefg hi", 50, "abc\rdefg\rhi"},
        {"no space at all", "abcdefgh", 30, "abcdefgh"},
        {"the first space of the text when none is before", "abcde fg", 30, "abcde\rfg"},
        {"a space just before the end does not count", "abcdef ", 30, "abcdef "},
        {"codes 1 and 2 take an argument, 3 costs nothing", std::string("a\x01xb\x03 c"), 50, std::string("a\x01xb\x03 c")},
        {"code 2 costs 10", std::string("a\x02xb c"), 30, std::string("a\x02xb\rc")},
        {"a zero byte ends the text", std::string("ab\0cdefgh ij", 12), 30, std::string("ab\0cdefgh ij", 12)},
    };
    for (const Case& c : kCases) EXPECT_EQ(wrapped(c.text, c.width), c.want) << c.what;
    // A code 13 of positive width only costs its width and keeps the budget.
    EXPECT_EQ(wrapped("ab\rc d", 50, widths(10)), "ab\rc\rd");
}

}  // namespace
}  // namespace orvane::journal_page
