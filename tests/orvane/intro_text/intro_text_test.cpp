/*
 * Follows the intro credits from cached assets to pixels. IntroText::create checks the credit
 * strings and the character widths and reports a message on failure; wrap then breaks a string by
 * that width table, and draw places glyphs with a separate font. The two measures differ on
 * purpose in the fixtures, 5 per letter in the table against an advance of 4 in the font, so a
 * test can tell which one was used. Control codes in the strings matter to both steps, since they
 * reset the wrap count and move the pen.
 */
#include "orvane/intro_text/intro_text.hpp"

#include "support/content/cache_fixture.hpp"
#include "support/screen/screen_assets.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace orvane::intro_text {
namespace {

using orv_content::AssetKind;
using orv_test::Bytes;
using orv_test::screen::AssetTable;

constexpr const char* kCredits = "base:text/intro-credits";

TEST(IntroText, LoadsTheCreditsAndWidths) {
    const AssetTable table({content_fixture::intro_credits(), content_fixture::char_widths()});
    const auto text = IntroText::create(table);
    ASSERT_TRUE(text.ok()) << text.error().text;
    ASSERT_EQ(text->strings().size(), 2u);
    EXPECT_EQ(text->strings()[1], orv_test::bytes_of("TWO"));
    EXPECT_EQ(text->widths()[10], 1);
}

TEST(IntroText, Refusals) {
    // An empty want marks the one case that must load: its descriptor asks for a single string,
    // and only one comes back although the payload has two.
    struct Case { const char* label; std::function<void(AssetTable&)> change; std::string want; };
    const Case cases[] = {
        {"no credits", [](AssetTable& t) { t.drop_payload(kCredits); },
         "Cache lacks base:text/intro-credits (intro credits, cache v27)."},
        {"no descriptor", [](AssetTable& t) { t.remove(kCredits); t.set_payload(kCredits, Bytes{'A', 0}); },
         "Cache lacks the intro credit descriptor."},
        {"another kind", [](AssetTable& t) { t.record_of(kCredits).asset = AssetKind::CharacterWidths{0}; },
         "Invalid intro credit descriptor."},
        {"empty pieces do not count", [](AssetTable& t) { t.set_payload(kCredits, orv_test::bytes_of(std::string("A\0\0B", 4))); },
         "The intro credits hold 1 non-empty strings, not 2."},
        {"pieces past the count are not read",
         [](AssetTable& t) { t.record_of(kCredits).asset = AssetKind::IntroStrings{1, 0}; },
         ""},
        {"no widths", [](AssetTable& t) { t.remove("base:text/char-widths"); },
         "Cache lacks base:text/char-widths (character widths, cache v27)."},
        {"255 widths", [](AssetTable& t) { t.set_payload("base:text/char-widths", Bytes(255, 1)); },
         "The character-width table is not 256 bytes."},
    };
    for (const Case& c : cases) {
        // Built anew for each case because the change alters the table in place.
        AssetTable table({content_fixture::intro_credits(), content_fixture::char_widths()});
        c.change(table);
        const auto text = IntroText::create(table);
        if (c.want.empty()) {
            ASSERT_TRUE(text.ok()) << c.label << ": " << text.error().text;
            EXPECT_EQ(text->strings().size(), 1u) << c.label;
            // The checks below are for refusals only.
            continue;
        }
        ASSERT_FALSE(text.ok()) << c.label;
        EXPECT_EQ(text.error().text, c.want) << c.label;
    }
}

// Credits over a width table where letters are 5 wide, the space 3, '!' 0x80 (below 2 as
// a signed byte) and '#' 1; both of those count 1.
IntroText credits(const std::vector<std::string>& strings) {
    Bytes widths(256, 0);
    for (int c = 'A'; c <= 'Z'; ++c) widths[c] = 5;
    widths[' '] = 3;
    widths['!'] = 0x80;
    widths['#'] = 1;
    // The table ends with this call while the returned text lives on, so the tests rely on
    // IntroText keeping what it needs itself.
    const AssetTable table({orv_test::screen::intro_credits_asset(strings), orv_test::screen::char_widths_asset(widths)});
    auto text = IntroText::create(table);
    EXPECT_TRUE(text.ok());
    return std::move(*text);
}

// The view carries its length, so bytes after an embedded zero are passed on as well; the zero
// cases depend on that.
Bytes b(std::string_view s) { return orv_test::bytes_of(s); }

TEST(IntroText, Wrap) {
    const IntroText text = credits({"X"});
    // At width 20, "ABC DEF" counts 15, 18, then 23 at D, so the space becomes code 13; at 33 the
    // total of 6 x 5 + 3 just fits. Without a space, "ABCDEF" at 12 reaches 15 at C and a 13 is
    // inserted before it, which lengthens the string. In "\x01\x41" "AB" at width 10 the two
    // letters use the whole width, so the code and its argument must add nothing. Literals are
    // split after some escapes because a hex escape would swallow a following A to F.
    struct Case { const char* label; std::string in; std::int64_t width; std::string want; };
    const Case cases[] = {
        {"no width", "ABCDEF", 0, "ABCDEF"},
        {"a negative width", "ABCDEF", -4, "ABCDEF"},
        {"two words break at the space", "ABC DEF", 20, "ABC\rDEF"},
        {"the whole string fits", "ABC DEF", 33, "ABC DEF"},
        {"no space: a break before each overflowing glyph", "ABCDEF", 12, "AB\rCD\rEF"},
        {"the line after a space is measured again", "A BC D", 17, "A\rBC\rD"},
        {"narrow entries count 1", "!!!!!#A", 7, "!!!!!#\rA"},
        {"a new line starts the count again", "ABC\rABC", 15, "ABC\rABC"},
        {"3 starts the count again", "ABC\x03" "ABC", 15, "ABC\x03" "ABC"},
        {"30 x sets the count to 2x", "\x1e\x0a" "AB", 22, "\x1e\x0a\rAB"},
        {"253 x acts as 30 x", "\xfd\x0a" "AB", 22, "\xfd\x0a\rAB"},
        {"31 x y and 254 x y take three bytes", "\x1f\x01\x41" "A\xfe\x01\x41" "A", 11, "\x1f\x01\x41" "A\xfe\x01\x41" "A"},
        {"the colour code's argument has no width", "\x01\x41" "AB", 10, "\x01\x41" "AB"},
        {"a zero ends the string", std::string("AB\0CD", 5), 40, "AB"},
    };
    for (const Case& c : cases) EXPECT_EQ(text.wrap(b(c.in), c.width), b(c.want)) << c.label;
}

namespace fixture = orv_test::screen;

constexpr std::uint32_t kMarker = 0xABCDEF;  // no palette colour

struct Canvas {
    // 320 x 200 pixels, row by row. Starting from the marker makes an untouched pixel
    // distinguishable from ink and from shadow.
    std::vector<std::uint32_t> rgb = std::vector<std::uint32_t>(64000, kMarker);
    // No range check: x must be 0 to 319 and y 0 to 199. An x of 320 would read the start of the
    // next row.
    std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * 320 + x)]; }
};

// Only the low 128 colours exist, which is why colour 200 has nothing to draw with.
std::array<std::uint32_t, 128> palette() {
    std::array<std::uint32_t, 128> p{};
    for (std::uint8_t i = 0; i < 128; ++i) p[i] = fixture::colour(i);
    return p;
}

// Glyphs are solid blocks four pixels wide and nine high, advancing four.
const indexed::BitmapFont& font() {
    static const indexed::BitmapFont f = *indexed::BitmapFont::create(fixture::font_bytes(4));
    return f;
}

front_end::IntroLine line(std::uint32_t credit, std::int32_t x, std::int32_t y, std::uint32_t colour = 15,
                          std::uint32_t wrap = 0) {
    // Positional, so the order must follow the fields of IntroLine. The default wrap of 0 leaves
    // the string unbroken.
    return {std::nullopt, credit, 0, 0, colour, x, y, wrap};
}

TEST(IntroText, DrawsGlyphsOverTheirShadows) {
    // Credit 3 walks the codes: 13 goes down to y 30, 3 returns to the margin, 31 with 50 and 80
    // goes to (100, 80) because x is doubled and y is not, and 30 with 100 goes to x 200.
    const IntroText text = credits({"A", "AB", std::string("\x94" "A"), "A\rA\x03" "A\x1f\x32\x50" "A\x1e\x64" "A\x01\x09" "A",
                                    "AAAA AAAA", "\xfe\x32\x50" "A\xfd\x0a" "A"});
    // A glyph at (10, 20) covers x 10 to 13 and y 20 to 28, and its shadow the same block one
    // pixel right and down; ink wins where they overlap. In the wrap case the table counts "AAAA
    // AAAA" as 43, over 40, so it breaks. The font's advance would give only 36 and no break, and
    // the second word would then cover x 38.
    struct Case { const char* label; front_end::IntroLine line; std::vector<std::tuple<int, int, std::uint32_t>> pixels; };
    const std::uint32_t ink = fixture::colour(15), shadow = fixture::colour(0);
    const Case cases[] = {
        {"a glyph and its shadow", line(0, 10, 20), {{10, 20, ink}, {13, 28, ink}, {14, 21, shadow}, {14, 29, shadow},
                                                     {11, 29, shadow}, {10, 29, kMarker}, {14, 20, kMarker}}},
        {"colour 300 draws 15", line(0, 10, 20, 300), {{10, 20, ink}}},
        {"colour 16", line(0, 10, 20, 16), {{10, 20, fixture::colour(16)}}},
        {"a colour the low palette lacks draws nothing", line(0, 10, 20, 200), {{10, 20, kMarker}, {14, 21, kMarker}}},
        {"no glyph starts past x 315", line(1, 312, 20), {{315, 20, ink}, {316, 21, shadow}, {317, 21, kMarker}}},
        {"bytes past 147 are skipped without advance", line(2, 10, 20), {{10, 20, ink}, {14, 20, kMarker}}},
        {"codes move the pen", line(3, 10, 20),
         {{10, 30, ink},      // 13: ten rows down at the margin
          {14, 30, kMarker},  // 3 went back to the margin, over the same place
          {100, 80, ink},     // 31 x y
          {200, 80, ink},     // 30 x keeps the row
          {204, 80, ink},     // 1 x draws nothing and does not move the pen
          {208, 80, kMarker}}},
        {"253 and 254 act as 30 and 31", line(5, 10, 20), {{100, 80, ink}, {20, 80, ink}}},
        {"rows and columns beyond the frame are dropped", line(0, 312, 195), {{315, 199, ink}, {316, 199, shadow}}},
        {"the line's wrap width", line(4, 10, 20, 15, 40), {{10, 20, ink}, {10, 30, ink}, {38, 20, kMarker}}},
    };
    for (const Case& c : cases) {
        // A new canvas each time, as pixels left by an earlier case would hide a glyph that was
        // not drawn.
        Canvas canvas;
        const auto drawn = text.draw(c.line, font(), palette(), canvas.rgb);
        ASSERT_TRUE(drawn.ok()) << c.label << ": " << drawn.error().text;
        for (const auto& [x, y, want] : c.pixels) EXPECT_EQ(canvas.at(x, y), want) << c.label << " at " << x << "," << y;
    }
    Canvas canvas;
    // Credits count from 0, so with six strings 6 is the first number without one.
    const auto missing = text.draw(line(6, 10, 20), font(), palette(), canvas.rgb);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text, "Intro credit 6 has no string.");
}

}  // namespace
}  // namespace orvane::intro_text
