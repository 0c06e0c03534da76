// Breaking a text into lines: at spaces, and inside a word only when it alone is wider
// than a line, never inside a character.
#include "orv_launcher/draw/text.hpp"

#include <gtest/gtest.h>

namespace orv_launcher::draw {
namespace {

// One unit per character (a UTF-8 sequence counts once).
float characters(std::string_view text) {
    float n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

TEST(TextWrap, BreaksAtSpacesAndCutsOnlyWordsWiderThanALine) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"", 10, {}},
        {"short", 10, {"short"}},
        {"its window opened, but sounds", 12, {"its window", "opened, but", "sounds"}},
        {"exactly ten", 11, {"exactly ten"}},
        {"a  b", 10, {"a b"}},
        {"abcdefghijkl mn", 5, {"abcde", "fghij", "kl mn"}},
        {"\xE2\x80\x93\xE6\xBC\xA2\xE2\x80\x93\xE6\xBC\xA2", 3, {"\xE2\x80\x93\xE6\xBC\xA2\xE2\x80\x93", "\xE6\xBC\xA2"}},
        {"xyz", 0, {"x", "y", "z"}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrap(c.text, c.width, characters), c.want) << c.text;
}

}  // namespace
}  // namespace orv_launcher::draw
