// The developer model viewer's screen, and the composer's preparation of the model front.
#include "orvane/screen/screen.hpp"

#include "orvane/model_viewer/model_viewer.hpp"
#include "support/model_viewer/front_assets.hpp"
#include "support/model_viewer/screen_text.hpp"
#include "support/player/records.hpp"
#include "support/render/model_program.hpp"
#include "support/world/model_tables.hpp"

#include <gtest/gtest.h>

namespace orvane::screen {
namespace {

namespace fx = orv_test::model_viewer;
namespace mv = orvane::model_viewer;
namespace asm_ = orv_test::render::program;
using orv_test::render::ModelAsm;

// Palette indices the viewer's lines are expected in. read_text is given one of them, so a check
// covers a line's colour along with its words and place.
constexpr std::uint8_t kTitle = 18, kText = 15, kMessage = 12;

// Large enough to cover the middle of the view. The first frame expects the face there as
// 0xF00000: the low twelve bits of 0x2F00, F00, give one hex digit to each channel.
fx::TestModel big_triangle(std::uint32_t index) {
    return fx::triangle_model(index, 0x2F00, {{{0, 40}, {40, -20}, {-40, -20}}});
}

// Keeps the screen beside the viewer it draws, so a test can change the viewer's fields and draw
// again on the same frame.
struct Viewed {
    Screen screen = fx::code_font_screen();
    mv::ModelViewer viewer;
};

Viewed viewed(std::vector<orv_content::Asset> assets) {
    Viewed v{fx::code_font_screen(), fx::viewer_of(assets)};
    return v;
}

TEST(ModelViewerScreen, TheFirstFrame) {
    // With two models the title tells the place in the list (1/2) apart from the model's own index
    // (4).
    Viewed v = viewed(fx::front_assets({big_triangle(4), big_triangle(9)}));
    v.screen.draw_model_viewer(v.viewer);
    const Screen& s = v.screen;
    EXPECT_EQ(fx::read_text(s, 3, 1, kTitle), "MODEL VIEWER 1/2  MODEL 4  F12 BACK");
    EXPECT_EQ(fx::read_text(s, 3, 12, kText), "1 SHAPES");
    EXPECT_EQ(fx::read_text(s, 3, 23, kMessage), "");  // no second line of messages
    EXPECT_EQ(fx::read_text(s, 3, 126, kText), "TIME 0000  DOOR 0000  X1  ENGINES OFF");
    EXPECT_EQ(fx::read_text(s, 3, 137, kText), "PGUP/PGDN MODEL  ARROWS TURN  +/- ZOOM");
    EXPECT_EQ(fx::read_text(s, 3, 148, kTitle), "0/5/9 TEST C CLOCK G GEAR T RATE E ENGINES");
    // The empty view, the model's red face at the centre, and the expansion into the output.
    EXPECT_EQ(s.rgb[2 * 320 + 300], 0x001028u);
    EXPECT_EQ(s.rgb[79 * 320 + 160], 0xF00000u);
    EXPECT_EQ(s.rgb[170 * 320 + 300], 0u);  // the console rows are not touched
    for (const int r : {0, 100, 479})
        for (const int x : {0, 159, 319}) {
            // Output row r shows frame row r * 200 / 480, and a frame column fills two output
            // columns: row 100 shows row 41, row 479 shows row 199, and x 319 lands on 638 and
            // 639. The division has to truncate before the multiplication by 320, or the index
            // would point into the middle of a row.
            const std::uint32_t want = s.rgb[static_cast<std::size_t>(r * 200 / 480 * 320 + x)];
            EXPECT_EQ(s.output[static_cast<std::size_t>(r * 640 + 2 * x)], want);
            EXPECT_EQ(s.output[static_cast<std::size_t>(r * 640 + 2 * x + 1)], want);
        }
}

TEST(ModelViewerScreen, StatusLines) {
    Viewed v = viewed(fx::front_assets({big_triangle(4)}));
    v.viewer.gear_motion = 1;
    // The only advance in this test. The later frames change just the viewer's fields, so TIME and
    // DOOR must read the same until the test input replaces them.
    v.viewer.advance(1000);
    v.screen.draw_model_viewer(v.viewer);
    EXPECT_EQ(fx::read_text(v.screen, 3, 126, kText), "TIME 0030  DOOR 6112  X1  ENGINES OFF");
    // The rate is not the printed factor itself: 3 is shown as X1000.
    v.viewer.rate = 3;
    v.viewer.thrust = 2048;
    v.screen.draw_model_viewer(v.viewer);
    EXPECT_EQ(fx::read_text(v.screen, 3, 126, kText), "TIME 0030  DOOR 6112  X1000  ENGINES 2048");
    // A test value takes the place of time, door and rate on the status line and is printed in
    // decimal, 0xFFFF as 65535. The engines' figure stays.
    v.viewer.uniform_value = 0xFFFF;
    v.screen.draw_model_viewer(v.viewer);
    EXPECT_EQ(fx::read_text(v.screen, 3, 126, kText), "TEST INPUT 65535  ENGINES 2048");
    v.viewer.step(1);  // one model: stays
    v.screen.draw_model_viewer(v.viewer);
    EXPECT_EQ(fx::read_text(v.screen, 3, 1, kTitle), "MODEL VIEWER 1/1  MODEL 4  F12 BACK");
}

TEST(ModelViewerScreen, ErrorsAndParts) {
    auto broken = big_triangle(4);
    // Leaves the vertex data unusable, so the model has no radius and the frame carries an error
    // instead of a shape.
    broken.vertices.resize(5);
    Viewed failing = viewed(fx::front_assets({broken}));
    failing.screen.draw_model_viewer(failing.viewer);
    EXPECT_EQ(fx::read_text(failing.screen, 3, 12, kText), "NOT DRAWN");
    EXPECT_EQ(fx::read_text(failing.screen, 3, 23, kMessage), "CANNOT SHOW THIS MODEL YET:");
    // The expected text comes from the error kept in the model's radius, passed through the same
    // cutting and capitals as the drawn line, so rewording the error does not break the test.
    const auto message = viewer_message(failing.viewer.models[0].radius.error().text);
    EXPECT_EQ(fx::read_text(failing.screen, 3, 34, kMessage), std::string(message.begin(), message.end()));

    // A child that failed, a text without glyphs: the frame is shown with its messages.
    auto parent = big_triangle(3);
    // The parent's program draws one triangle, calls model 9 and places one text, which gives the
    // three counts expected in the summary line.
    ModelAsm p;
    asm_::triangle(p, 0x2F00, 0, 2, 4, 0);
    asm_::child(p, 9, 0x4000, 0);
    asm_::text(p, 0x4000, 0, 0).end();
    parent.program = p.bytes();
    auto child = big_triangle(9);
    // The child's program opens with the command word 0x001E, which is refused. The refusal must
    // surface as a message on the parent's frame and not stop the parent's own triangle.
    ModelAsm c;
    c.word(0x001E).end();
    child.program = c.bytes();
    auto assets = fx::front_assets({parent, child});
    assets.push_back(fx::descriptors_asset({{9, {0, 20}}}));
    Viewed parts = viewed(assets);
    parts.screen.draw_model_viewer(parts.viewer);
    EXPECT_EQ(fx::read_text(parts.screen, 3, 12, kText), "1 SHAPES, 1 NOT DRAWN YET, 1 TEXT");
    EXPECT_EQ(fx::read_text(parts.screen, 3, 23, kMessage), "PARTS NOT SHOWN YET:");
    // "Child model 9 at 0x8: Vertex base offset ..." cut to 60 capitals.
    EXPECT_EQ(fx::read_text(parts.screen, 3, 34, kMessage),
              "CHILD MODEL 9 AT 0X8: VERTEX BASE OFFSET COMMAND 0X001E AT 0");
}

TEST(ModelViewerScreen, MessagesAreCutAndCapitalised) {
    const auto bytes = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    EXPECT_EQ(viewer_message(std::string(61, 'q')), bytes(std::string(60, 'Q')));
    // C3 A9 is one character in UTF-8, and it becomes a single question mark, not one for each
    // byte.
    EXPECT_EQ(viewer_message("a-z: \xC3\xA9!"), bytes("A-Z: ?!"));
    EXPECT_EQ(viewer_message(""), bytes(""));
}

// ---- the composer's preparation of the model front ----------------------------------------

TEST(ComposerModelFront, BackgroundColourSurfaceWordAndMountings) {
    orv_test::world::ModelTables tables;
    // The third figure is the number of mountings: three for ship 20, two for ship 21. Slot 22 is
    // expected to show with three and to hide with two.
    tables.stats(20, {1, 1, 3, 0, 0, 0, false});
    tables.stats(21, {1, 1, 2, 0, 0, 0, false});
    auto assets = fx::front_assets({big_triangle(4)});
    assets.push_back(fx::stats_asset(tables.stats_blocks()));
    Viewed v = viewed(assets);
    Screen& s = v.screen;
    // The viewer gets the high four bits of each channel: AB, CD and EF become A, C and E, so
    // 0x0ACE.
    s.space_colour = 0x00ABCDEF;
    // A negative surface word reaches the viewer as 0, while the 6 set further down passes
    // unchanged.
    s.surface_word = -4;
    flight::Flight player = orv_test::player::in_flight();
    // Drawing with a viewer also writes the colour and surface word into it, so both are read back
    // from the viewer after the call.
    s.draw(player, ViewRecord{}, &v.viewer);
    EXPECT_EQ(v.viewer.always_colour, 0x0ACEu);
    EXPECT_EQ(v.viewer.surface_word, 0u);
    EXPECT_TRUE(s.console.slots()[22].visible);  // three mountings show the turret slot

    s.surface_word = 6;
    player.ship = 21;
    s.draw(player, ViewRecord{}, &v.viewer);
    EXPECT_EQ(v.viewer.surface_word, 6u);
    EXPECT_FALSE(s.console.slots()[22].visible);
    player.ship = 400;  // beyond the statistics
    s.draw(player, ViewRecord{}, &v.viewer);
    EXPECT_FALSE(s.console.slots()[22].visible);
}

}  // namespace
}  // namespace orvane::screen
