/*
 * Checks the list of ships in range and the button that goes with it, by drawing into a frame and
 * reading its pixels back. A test sets the labels, highlight or button images on a Screen first,
 * then calls the draw method, since the drawing takes its input from those fields. The frame
 * starts in a colour outside the palette, so a pixel that still holds it was not drawn. Icons,
 * text and markers are told apart by colour alone.
 */
#include "orvane/screen/screen.hpp"

#include "orv_core/base/text.hpp"
#include "support/screen/frame_probe.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/screen/test_screen.hpp"

#include <gtest/gtest.h>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;
using fixture::Box;

constexpr std::uint32_t kBlank = 0x00ABCDEF;  // not a palette colour

Screen blank_screen() {
    Screen s = fixture::coded_screen();
    std::fill(s.rgb.begin(), s.rgb.end(), kBlank);
    return s;
}

// Derives the label's fields from the id, so rows differ visibly: ship 7 is "Vessel 7", "QX-7", at
// range 700.
combat_computer::CombatLabel ship(std::uint32_t id, std::uint8_t kind) {
    return {.name = "Vessel " + std::to_string(id), .registration = "QX-" + std::to_string(id),
            .position = {}, .id = id, .range = static_cast<std::int32_t>(100 * id), .stance = kind};
}

// Nine rows to a column, 15 pixels apart: row 8 is at (10, 125), row 9 starts the second column at
// (230, 5), and row 17 ends it at (230, 125).
constexpr int row_x(std::size_t k) { return k < 9 ? 10 : 230; }
constexpr int row_y(std::size_t k) { return 5 + 15 * static_cast<int>(k % 9); }

TEST(ShipsInRange, EighteenRowsInTwoColumns) {
    Screen s = blank_screen();
    // Two labels more than the list has rows, with the stances cycling through 0 to 3 so that each
    // colour occurs.
    for (std::uint32_t i = 0; i < 20; ++i) s.combat_labels.push_back(ship(i + 1, static_cast<std::uint8_t>(i % 4)));
    s.draw_npc_list();

    constexpr std::uint8_t kKindColour[4] = {16, 67, 17, 0};
    for (std::size_t k = 0; k < 18; ++k) {
        const auto& label = s.combat_labels[k];
        const int x = row_x(k), y = row_y(k);
        // The searched area is wider than the 9 by 9 icon, so an icon that is too large or out of
        // place changes the box found. Box corners are inclusive.
        EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(fixture::kBoxPixel), {x, y, x + 12, y + 12}),
                  (Box{x, y, x + 8, y + 8}))
            << k;
        // The wording comes from row_label itself; what is checked here is the capitals, the
        // colour and the start 15 pixels right of the icon.
        const std::string text = orv_core::text::ascii_upper(combat_computer::row_label(label, k));
        EXPECT_EQ(fixture::read_text(s.rgb, x + 15, y, fixture::colour(kKindColour[label.stance])), text) << k;
    }
    EXPECT_EQ(row_y(8), 125);
    EXPECT_EQ(row_y(17), 125);
    // Counted over the whole frame, so labels 19 and 20 must leave no icon anywhere.
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(fixture::kBoxPixel)), 18u * 81u);
}

TEST(ShipsInRange, HighlightedRowShowsTheBox) {
    for (bool flag : {true, false}) {
        Screen s = blank_screen();
        s.combat_labels = {ship(7, 0), ship(9, 1), ship(11, 2)};
        s.npc_highlight = flag;
        // The highlight names a ship by its id, not its row: 9 is the second label, hence the
        // marker at y 20.
        s.npc_highlighted = 9;
        s.npc_highlight_colour = 0x00FF8000;
        s.draw_npc_list();
        const Box marker{10, 20, 19, 29};
        // The marker is a solid 10 by 10 field that replaces the row's icon, so two icons of 81
        // pixels remain instead of three.
        EXPECT_EQ(fixture::count(s.rgb, 0x00FF8000, marker), flag ? 100u : 0u) << flag;
        EXPECT_EQ(fixture::count(s.rgb, fixture::colour(fixture::kBoxPixel)), flag ? 2u * 81u : 3u * 81u) << flag;
    }
}

TEST(ShipsInRange, EmptyListSaysSo) {
    Screen s = blank_screen();
    s.draw_npc_list();
    EXPECT_EQ(fixture::read_text(s.rgb, 10, 5, fixture::colour(17)), "No ships in range.");

    Screen none = blank_screen();
    none.box_bitmap.reset();
    none.combat_labels = {ship(3, 3)};
    none.draw_npc_list();
    EXPECT_EQ(fixture::count(none.rgb, kBlank, {10, 5, 19, 14}), 100u);  // no icon, no box
    // Without the bitmap the text keeps its place at x 25; it does not move left into the gap.
    EXPECT_FALSE(fixture::read_text(none.rgb, 25, 5, fixture::colour(0)).empty());
}

combat_computer::NpcIcon icon(std::uint8_t red, std::uint8_t alpha) {
    combat_computer::NpcIcon image;
    // Four bytes to a pixel, red first and alpha last; green and blue keep the image's initial
    // values.
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = red;
        image.pixels[i + 3] = alpha;
    }
    return image;
}

TEST(ShipsInRangeButton, BlendsByAlpha) {
    struct Case {
        std::uint8_t red, alpha;
        std::uint32_t frame, want;
    };
    // Each channel is (icon x alpha + frame x (255 - alpha)) / 255, truncated: 254 x 127 / 255 is
    // 126.5, which must give 7E and not 7F.
    constexpr Case kCases[] = {
        {255, 255, 0x00102030, 0x00FF0000},
        {255, 128, 0x00000000, 0x00800000},  // (255 x 128 + 0) / 255
        {0, 128, 0x00FEFEFE, 0x007E7E7E},    // (254 x 127) / 255
        {255, 0, 0x00102030, 0x00102030},
        {255, 255, 0xFF000000, 0x00FF0000},  // the top byte is cleared
    };
    for (const Case& c : kCases) {
        Screen s = blank_screen();
        std::fill(s.rgb.begin(), s.rgb.end(), c.frame);
        s.npc_icon = icon(c.red, c.alpha);
        s.npc_icon_pressed.reset();
        s.draw_npc_button();
        // The image covers 25 by 25 pixels; the two checks after this one look just above it and
        // just right of it.
        EXPECT_EQ(fixture::count(s.rgb, c.want, {237, 174, 261, 198}), 625u) << int(c.alpha);
        EXPECT_EQ(s.rgb[173 * 320 + 237], c.frame);
        EXPECT_EQ(s.rgb[174 * 320 + 262], c.frame);
    }
}

TEST(ShipsInRangeButton, PressedImageWhenThere) {
    struct Case {
        bool pressed, has_normal, has_pressed;
        std::optional<std::uint8_t> red;
    };
    // A pressed button falls back to the normal image when it has no pressed one, but an unpressed
    // button never borrows the pressed image and draws nothing.
    constexpr Case kCases[] = {
        {false, true, true, 10}, {true, true, true, 20}, {true, true, false, 10}, {true, false, true, 20},
        {false, false, true, std::nullopt}, {true, false, false, std::nullopt},
    };
    for (const Case& c : kCases) {
        Screen s = blank_screen();
        s.npc_icon = c.has_normal ? std::optional(icon(10, 255)) : std::nullopt;
        s.npc_icon_pressed = c.has_pressed ? std::optional(icon(20, 255)) : std::nullopt;
        s.npc_pressed = c.pressed;
        s.draw_npc_button();
        const std::uint32_t at = s.rgb[180 * 320 + 240];
        EXPECT_EQ(at, c.red ? std::uint32_t{*c.red} << 16 : kBlank) << c.pressed << c.has_normal << c.has_pressed;
    }
}

}  // namespace
}  // namespace orvane::screen
