#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/screen/screen.hpp"

#include "support/model_viewer/front_assets.hpp"
#include "support/render/model_program.hpp"
#include "support/screen/frame_probe.hpp"
#include "support/screen/screen_assets.hpp"

#include <gtest/gtest.h>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;
namespace fx = orv_test::model_viewer;
namespace render = orv_test::render;
using model_viewer::ModelViewer;

// A Screen on the synthetic screen cache (glyphs solid blocks 4 wide) without intro
// credits or logo.
Screen bare_screen() {
    static const orv_content::VerifiedCache cache = fixture::verified_cache(fixture::screen_assets(4));
    auto screen = Screen::create(cache);
    EXPECT_TRUE(screen.ok());
    return std::move(*screen);
}

// The credits: `count` strings of one glyph each.
intro_text::IntroText credits(std::size_t count) {
    const fixture::AssetTable table({fixture::intro_credits_asset(std::vector<std::string>(count, "A")),
                                     fixture::char_widths_asset(orv_test::Bytes(256, 4))});
    return *intro_text::IntroText::create(table);
}

// The logo: seven pixels of colours 66..72 in one row, drawn 26 right of and 46 above its place.
indexed::IndexedImage logo() {
    return *indexed::IndexedImage::create(7, 1, 26, -46, false, orv_test::Bytes{66, 67, 68, 69, 70, 71, 72});
}

Screen intro_screen(std::size_t strings = 19) {
    Screen s = bare_screen();
    s.intro_text = credits(strings);
    s.intro_logo = logo();
    return s;
}

std::uint32_t at(const Screen& s, int x, int y) { return s.rgb[static_cast<std::size_t>(y * 320 + x)]; }

TEST(IntroFrame, BackgroundLogoAndOutput) {
    Screen s = intro_screen();
    ASSERT_TRUE(s.draw_intro(nullptr, 1'024, false).ok());
    // Without a model front: the low palette's colour 0 everywhere, no model, no logo yet.
    EXPECT_TRUE(std::all_of(s.rgb.begin(), s.rgb.end(), [](std::uint32_t w) { return w == fixture::colour(0); }));

    ASSERT_TRUE(s.draw_intro(nullptr, 497'100, false).ok());
    EXPECT_EQ(at(s, 183, 112), fixture::colour(0));
    ASSERT_TRUE(s.draw_intro(nullptr, 497'101, false).ok());
    // At 160 - 7 / 2 = 157 and 158, moved by the picture's offsets.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(at(s, 183 + i, 112), fixture::colour(static_cast<std::uint8_t>(66 + i))) << i;
    EXPECT_EQ(at(s, 182, 112), fixture::colour(0));
    // The output frame: row r shows source row r * 200 / 480, each pixel twice.
    for (int r : {0, 268, 269, 479})
        for (int c : {0, 365, 366, 379, 380, 639})
            EXPECT_EQ(s.output[static_cast<std::size_t>(r * 640 + c)], at(s, c / 2, r * 200 / 480)) << r << "," << c;
    EXPECT_EQ(s.output[269 * 640 + 366], fixture::colour(66));  // row 269 shows row 112
}

TEST(IntroFrame, CreditLines) {
    struct Case { const char* label; std::uint32_t t; bool extra; int x, y; std::uint32_t want; };
    const std::uint32_t background = fixture::colour(0);
    const Case cases[] = {
        {"no credit before 534,382", 534'381, false, 90, 15, background},
        {"credit 0 from 534,382", 534'382, false, 90, 15, fixture::colour(15)},
        {"credit 0 gone at its end", 1'031'482, false, 90, 15, background},
        {"V before 149.78 s changes nothing", 7'444'071, true, 10, 60, background},
        {"the extra line in colour 16", 7'444'072, true, 10, 60, fixture::colour(16)},
        {"not without the flag", 7'444'072, false, 10, 60, background},
        {"credits 16 and 17 stay up", 8'289'141, false, 5, 68, fixture::colour(15)},
        {"nothing after the end", 8'289'142, true, 10, 60, background},
    };
    for (const Case& c : cases) {
        Screen s = intro_screen();
        ASSERT_TRUE(s.draw_intro(nullptr, c.t, c.extra).ok()) << c.label;
        EXPECT_EQ(at(s, c.x, c.y), c.want) << c.label;
    }
}

TEST(IntroFrame, Refusals) {
    struct Case { const char* label; std::uint32_t t; bool logo; std::size_t strings; std::string want; };
    const Case cases[] = {
        {"no logo is needed before it shows", 497'100, false, 0, ""},
        {"the logo", 497'101, false, 19, "Cache lacks base:bitmap/primary/066 (R962's bitmap 0x42)."},
        {"no credits are needed without a line", 534'381, true, 0, ""},
        {"the credits", 534'382, true, 0, "Cache lacks the intro credits/widths (cache v27)."},
        {"a credit without its string", 2'174'812, true, 2, "Intro credit 2 has no string."},
        {"nothing is needed after the end", 8'289'142, false, 0, ""},
    };
    for (const Case& c : cases) {
        Screen s = bare_screen();
        if (c.logo) s.intro_logo = logo();
        if (c.strings > 0) s.intro_text = credits(c.strings);
        const auto drawn = s.draw_intro(nullptr, c.t, true);
        if (c.want.empty()) {
            EXPECT_TRUE(drawn.ok()) << c.label;
        } else {
            ASSERT_FALSE(drawn.ok()) << c.label;
            EXPECT_EQ(drawn.error().text, c.want) << c.label;
        }
    }
}

// ---- The model scenes through the model front ----

// Intro model n at its own scale 8. While its time word (global 0) is 0 the run ends at
// once. Otherwise it draws a triangle 40 units across around the origin, which its own
// scale would make about 30 pixels wide but the intro's scale key 0 shrinks to nothing,
// and calls child model `child` at the origin, which keeps its own scale.
fx::TestModel intro_model(std::uint32_t index, std::uint32_t child) {
    fx::TestModel m = fx::triangle_model(index, 0xFFF, {{{0, 20}, {20, -20}, {-20, -20}}});
    m.scale = 8;
    render::ModelAsm program;
    program.op(19).word(0x0080);  // branch while global 0 is clear, with no displacement: the end
    render::program::triangle(program, 0xFFF, 0, 2, 4, 0);
    render::program::child(program, child, 0, 0).end();
    m.program = program.bytes();
    return m;
}

// A triangle at scale 8 about 30 pixels wide, left of the view's centre (x < 0) or right.
fx::TestModel part(std::uint32_t index, int side) {
    fx::TestModel m = fx::triangle_model(index, 0xF00, {{{60 * side, 20}, {60 * side + 20, -20}, {60 * side - 20, -20}}});
    m.scale = 8;
    return m;
}

// Models 177 (its part on the left) and 176 (its part on the right), with descriptors for
// the child calls and, when asked, the two palette tables that give a runtime palette.
ModelViewer intro_viewer(bool palettes, std::vector<fx::TestModel> models = {}) {
    if (models.empty()) models = {intro_model(177, 178), part(178, -1), intro_model(176, 179), part(179, 1)};
    auto assets = fx::front_assets(models);
    assets.push_back(fx::descriptors_asset());
    if (palettes) {
        assets.push_back(fx::fixed_map_asset(orv_test::Bytes(4096, 0)));
        assets.push_back(fx::low_palette_asset(fixture::palette_bytes()));
    }
    return fx::viewer_of(assets);
}

std::uint32_t word(model_viewer::Rgb c) { return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue; }

TEST(IntroScene, TheModelAndItsWordByTime) {
    // Model 177 is animated by t >> 10 (521 at 534,381), model 176 by (t + 66,574,482) >> 10
    // in 16 bits, which is 0 at 534,382 and 7,572 at the end.
    struct Case { std::uint32_t t; bool left, right; };
    constexpr Case kCases[] = {
        {0, false, false},      {1'023, false, false},     {1'024, true, false},      {534'381, true, false},
        {534'382, false, false}, {535'405, false, false}, {535'406, false, true}, {8'289'141, false, true},
        {8'289'142, false, false},
    };
    for (const Case& c : kCases) {
        ModelViewer v = intro_viewer(false);
        Screen s = intro_screen();
        ASSERT_TRUE(s.draw_intro(&v, c.t, false).ok()) << c.t;
        const std::uint32_t background = fixture::colour(0);
        EXPECT_EQ(at(s, 116, 88) != background, c.left) << c.t;
        EXPECT_EQ(at(s, 204, 88) != background, c.right) << c.t;
        // The model's own triangle at the centre: the scale key 0 leaves nothing of it.
        EXPECT_EQ(at(s, 160, 79), background) << c.t;
    }
}

TEST(IntroScene, SceneSettingsAndBackground) {
    // The background code is 0x000 before 534,382 and 0x004 from then on; the runtime
    // palette gives its colour, else the low palette's colour 0.
    struct Case { std::uint32_t t; std::uint16_t code; };
    constexpr Case kCases[] = {{1'024, 0x000}, {534'382, 0x004}, {8'289'142, 0x004}};
    std::vector<std::uint32_t> backgrounds;
    for (bool palettes : {true, false}) {
        for (const Case& c : kCases) {
            ModelViewer v = intro_viewer(palettes);
            Screen s = intro_screen();
            s.surface_word = palettes ? 7 : -5;  // the detail value, raised to 0
            const std::uint32_t generation = v.palette_generation;
            ASSERT_TRUE(s.draw_intro(&v, c.t, false).ok()) << c.t;
            EXPECT_EQ(v.always_colour, c.code) << c.t;
            EXPECT_EQ(v.surface_seed, 0x789A3456u) << c.t;
            EXPECT_EQ(v.surface_word, palettes ? 7u : 0u) << c.t;
            // A render rebuilds the runtime palette, and so does the end, where no model runs.
            EXPECT_GT(v.palette_generation, generation) << c.t;
            const auto colour = v.palette_rgb(c.code);
            ASSERT_EQ(colour.has_value(), palettes);
            const std::uint32_t want = colour ? word(*colour) : fixture::colour(0);
            for (auto [x, y] : {std::pair{2, 2}, {319, 157}, {0, 199}}) EXPECT_EQ(at(s, x, y), want) << c.t;
            backgrounds.push_back(want);
        }
    }
    // The runtime palette tells the two codes apart.
    EXPECT_NE(backgrounds[0], backgrounds[1]);
}

TEST(IntroScene, RenderErrorsAndNotes) {
    // A model the front lacks: the frame ends with the render's text.
    ModelViewer lacking = intro_viewer(false, {intro_model(176, 179), part(179, 1)});
    Screen s = intro_screen();
    const auto refused = s.draw_intro(&lacking, 1'024, false);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, "Model 177 is not in the cache.");
    ASSERT_TRUE(s.draw_intro(&lacking, 535'406, false).ok());

    // A child part the front lacks: a note, told once for the screen; the rest is drawn.
    ModelViewer noted = intro_viewer(false, {intro_model(177, 200), part(178, -1)});
    Screen t = intro_screen();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(t.draw_intro(&noted, 1'024, false).ok());
    ASSERT_TRUE(t.draw_intro(&noted, 2'048, false).ok());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Intro model 177: Child model 200 is not in the cache.\n");
    EXPECT_EQ(t.intro_flag, 1);
    testing::internal::CaptureStderr();
    Screen fresh = intro_screen();
    ASSERT_TRUE(fresh.draw_intro(&noted, 1'024, false).ok());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Intro model 177: Child model 200 is not in the cache.\n");
}

}  // namespace
}  // namespace orvane::screen
