/*
 * Checks how text runs are laid out on pages: first the drawer that wraps words, then the ship
 * information page, whose text carries control bytes for colour and position. The wrapping drawer
 * takes its pen by reference and leaves it where the next run should start, so the tests compare
 * the final pen as well as the pixels. Text is read back by place and colour from a frame filled
 * with a colour outside the palette, with glyphs advancing four pixels and lines ten.
 */
#include "orvane/screen/screen.hpp"

#include "support/screen/frame_probe.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/screen/test_screen.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;

constexpr std::uint32_t kBlank = 0x00ABCDEF;  // not a palette colour

Screen blank_screen() {
    Screen s = fixture::coded_screen();
    std::fill(s.rgb.begin(), s.rgb.end(), kBlank);
    return s;
}

// Finds only text in the given palette colour, so a run drawn in another colour does not match.
std::string text_at(const Screen& s, int x, int y, std::uint8_t colour) {
    return fixture::read_text(s.rgb, x, y, fixture::colour(colour));
}

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// ---- The word-wrapped run drawer ----

TEST(PageText, WordsAndWrapping) {
    struct Case {
        const char* label;
        const char* run;
        std::int32_t wrap;
        PagePen start;
        std::vector<std::pair<PagePen, std::string>> drawn;
        PagePen end;
    };
    // A word wraps when the pen's distance from the area's x plus the word's width without its
    // trailing space reaches the wrap width, unless the pen is still at that x. In "AB CD" the
    // second word starts 12 in and is 8 wide, making 20: it stays at width 21 and wraps at 20. A
    // width of 0 turns wrapping off.
    const Case cases[] = {
        {"no wrapping: one line", "AB CD", 0, {10, 20}, {{{10, 20}, "AB CD"}}, {30, 20}},
        // No wrap before the first word: the pen starts at the area's x.
        {"narrower than each word", "AB CD", 4, {10, 20}, {{{10, 20}, "AB "}, {{10, 30}, "CD"}}, {18, 30}},
        {"wide enough", "AB CD", 21, {10, 20}, {{{10, 20}, "AB CD"}}, {30, 20}},
        {"reaching the width wraps", "AB CD", 20, {10, 20}, {{{10, 20}, "AB "}, {{10, 30}, "CD"}}, {18, 30}},
        // "CD " reaches the width only with its space: it stays.
        {"the trimmed width decides", "AB CD EF", 21, {10, 20}, {{{10, 20}, "AB CD "}, {{10, 30}, "EF"}}, {18, 30}},
        {"a pen right of the area wraps at once", "AB CD", 4, {30, 20}, {{{10, 30}, "AB "}, {{10, 40}, "CD"}},
         {18, 40}},
    };
    for (const Case& c : cases) {
        Screen s = blank_screen();
        PagePen pen = c.start;
        const auto run = bytes(c.run);
        s.draw_page_text({.x = 10, .wrap = c.wrap, .colour = 16}, run, pen);
        for (const auto& [at, text] : c.drawn) {
            EXPECT_EQ(text_at(s, at.x, at.y, 16), text) << c.label;
            // Looks one row down in the last column of the text, where colour 0 shows the shadow:
            // for "AB CD" at (10, 20) that is (29, 21).
            EXPECT_EQ(s.rgb[static_cast<std::size_t>((at.y + 1) * 320 + at.x + 4 * static_cast<int>(text.size()) - 1)],
                      fixture::colour(0))
                << c.label << ": shadowed";
        }
        EXPECT_EQ(pen, c.end) << c.label;
    }
}

TEST(PageText, AWordOutsideTheFontHasNoWidth) {
    Screen s = blank_screen();
    PagePen pen{0, 20};
    std::vector<std::uint8_t> run = bytes("ABC D");
    run.push_back(200);
    // "ABC " brings the pen to 16. A width of 4 for the D alone would reach 20 and wrap, so
    // staying on the line shows that the whole word counts as 0.
    s.draw_page_text({.x = 0, .wrap = 20, .colour = 16}, run, pen);
    // "D\xC8" measures 0: it neither wraps nor moves the pen, yet its glyph is drawn.
    EXPECT_EQ(pen, (PagePen{16, 20}));
    EXPECT_EQ(text_at(s, 0, 20, 16), "ABC D");

    // An ordinary letter from the same pen does wrap: 16 + 4 reaches 20, so E goes to the next
    // line and leaves the pen at 4.
    const auto more = bytes("E");
    s.draw_page_text({.x = 0, .wrap = 20, .colour = 16}, more, pen);
    EXPECT_EQ(pen, (PagePen{4, 30}));
}

TEST(PageText, ANegativePenDrawsNothingButAdvances) {
    Screen s = blank_screen();
    PagePen pen{10, -5};
    const auto run = bytes("AB CD");
    // The pen still moves by the full 20 pixels, so a following run keeps its place even though
    // this one is above the frame.
    s.draw_page_text({.x = 10, .wrap = 0, .colour = 16}, run, pen);
    EXPECT_EQ(pen, (PagePen{30, -5}));
    EXPECT_EQ(fixture::count(s.rgb, kBlank), s.rgb.size());
}

// ---- The ship information page's texts ----

TEST(ShipViewPage, TextControls) {
    Screen s = blank_screen();
    ShipViewFrame frame;
    // The literal is split after \x04 because a hex escape takes in all the hex digits that
    // follow, and the C and D of "CD" would become part of it. Positions trace as 0x50 = 80, so x
    // 160; 0x64 and 0x5A, so (200, 90); 0x14 = 20, so x 40; 0x0A and 0x78, so (20, 120).
    frame.blocks[0] = {"AB\x01\x04" "CD\rEF\x01\x09" "GH\x1E\x50IJ\x1F\x64\x5AKL\xFD\x14MN\xFE\x0A\x78OP\x02Q", 10, 20};
    s.draw_ship_view(frame, nullptr);
    struct Want { int x, y; std::uint8_t colour; const char* text; };
    const Want wants[] = {
        {10, 20, 125, "AB"},
        {18, 20, 17, "CD"},   // byte 1 with 4 chooses colour 17
        {10, 30, 17, "EFGH"}, // 13: back to the block's x, 10 down; a selector of 9 keeps the colour
        {160, 30, 17, "IJ"},  // 30: x to twice the byte
        {200, 90, 17, "KL"},  // 31: x and y
        {40, 90, 17, "MN"},   // 253 as 30
        {20, 120, 17, "OPQ"}, // 254 as 31; other controls are skipped
    };
    for (const Want& w : wants) {
        EXPECT_EQ(text_at(s, w.x, w.y, w.colour), w.text) << w.text;
        EXPECT_EQ(s.rgb[static_cast<std::size_t>((w.y + 1) * 320 + w.x + 4 * static_cast<int>(strlen(w.text)) - 1)],
                  fixture::colour(0))
            << w.text << ": shadowed";
    }
    // The page draws something of its own besides the blocks: colour 15 at x 4 on rows 131 to 134.
    // The blank pixel at row 130 fixes its upper edge.
    for (int y = 131; y <= 134; ++y) EXPECT_EQ(s.rgb[static_cast<std::size_t>(y * 320 + 4)], fixture::colour(15));
    EXPECT_EQ(s.rgb[static_cast<std::size_t>(130 * 320 + 4)], kBlank);
}

TEST(ShipViewPage, ColourSelectors) {
    // Indexed by the byte that follows control byte 1. Several selectors share a colour: 0, 5 and
    // 7 give 15, and 1 and 2 give 16.
    constexpr std::uint8_t kWant[9] = {15, 16, 16, 95, 17, 15, 18, 15, 67};
    for (std::uint8_t k = 0; k < 9; ++k) {
        Screen s = blank_screen();
        ShipViewFrame frame;
        // The selector is appended as a char because selector 0 is a zero byte, which would end
        // the text if it were written inside a plain literal.
        frame.blocks[2] = {std::string("\x01") + static_cast<char>(k) + "AB", 30, 40};
        s.draw_ship_view(frame, nullptr);
        EXPECT_EQ(text_at(s, 30, 40, kWant[k]), "AB") << int{k};
    }
}

}  // namespace
}  // namespace orvane::screen
