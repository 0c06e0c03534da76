/*
 * Pins how text is cut into numbered lines, settings lines, key and value pairs and separated
 * fields. Split keeps a line's text as it stands, while settings trims it and drops blank lines
 * and comments. Both count from 1 over the original text, so a line number still fits the source
 * after lines were dropped.
 */
#include "orv_core/base/lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv_core::lines {
namespace {

// Each line as "number:text".
std::vector<std::string> shown(const std::vector<Line>& lines) {
    std::vector<std::string> out;
    for (const Line& l : lines) out.push_back(std::to_string(l.number) + ":" + std::string(l.text));
    return out;
}

struct SplitCase {
    const char* what;
    std::string text;
    std::vector<std::string> split, settings;
};

TEST(Lines, SplitAndSettings) {
    const SplitCase kCases[] = {
        {"empty text", "", {}, {}},
        {"no final line feed", "a\nb", {"1:a", "2:b"}, {"1:a", "2:b"}},
        {"the rest after the last line feed is no line", "a\n", {"1:a"}, {"1:a"}},
        {"empty lines count", "\n\na\n\n", {"1:", "2:", "3:a", "4:"}, {"3:a"}},
        {"a carriage return before a line feed only", "a\r\nb\rc\r", {"1:a", "2:b\rc\r"}, {"1:a", "2:b\rc"}},
        {"two carriage returns", "a\r\r\n", {"1:a\r"}, {"1:a"}},
        {"settings trim and skip comments", "  # c\n\t k = v \n#\n x", {"1:  # c", "2:\t k = v ", "3:#", "4: x"},
         {"2:k = v", "4:x"}},
        {"a hash later in the line is text", "a#b\n", {"1:a#b"}, {"1:a#b"}},
    };
    for (const SplitCase& c : kCases) {
        EXPECT_EQ(shown(split(c.text)), c.split) << c.what;
        EXPECT_EQ(shown(settings(c.text)), c.settings) << c.what;
    }
}

TEST(Lines, KeyValue) {
    struct Case {
        std::string line;
        std::optional<std::pair<std::string, std::string>> want;
    };
    // The first equals sign divides the line, so "a=b" survives as a value. An empty key or value
    // is still a pair; a line without the sign gives nothing.
    const Case kCases[] = {
        {"scale=3", std::pair{"scale", "3"}},
        {" key  =  value ", std::pair{"key", "value"}},
        {"bind.x = a=b", std::pair{"bind.x", "a=b"}},
        {"=5", std::pair{"", "5"}},
        {"key=", std::pair{"key", ""}},
        {"scale 3", std::nullopt},
    };
    for (const Case& c : kCases) {
        const auto kv = key_value(c.line);
        ASSERT_EQ(kv.has_value(), c.want.has_value()) << c.line;
        // The assertion above has shown that both sides agree, so a line without a pair has
        // nothing more to compare.
        if (!kv) continue;
        EXPECT_EQ(kv->key, c.want->first) << c.line;
        EXPECT_EQ(kv->value, c.want->second) << c.line;
    }
}

TEST(Lines, Fields) {
    EXPECT_EQ(fields("a|b|c", '|'), (std::vector<std::string_view>{"a", "b", "c"}));
    // There is one field more than there are separators, so empty text gives one empty field, not
    // none.
    EXPECT_EQ(fields("", '|'), (std::vector<std::string_view>{""}));
    EXPECT_EQ(fields("|x|", '|'), (std::vector<std::string_view>{"", "x", ""}));
    EXPECT_EQ(fields("1,2", '|'), (std::vector<std::string_view>{"1,2"}));
}

}  // namespace
}  // namespace orv_core::lines
