// A synthetic content cache, verified, through the model front onto the screen: a model
// with a flat face, a textured face, a text and a child model, drawn after a palette
// registration pass in the runtime palette's colours, the same twice.
#include "orvane/model_viewer/model_viewer.hpp"

#include "orvane/screen/screen.hpp"
#include "support/model_viewer/front_assets.hpp"
#include "support/model_viewer/screen_text.hpp"
#include "support/render/model_program.hpp"
#include "support/render/payloads.hpp"
#include "support/screen/screen_assets.hpp"

#include <gtest/gtest.h>

#include <map>

namespace orvane::model_viewer {
namespace {

namespace fx = orv_test::model_viewer;
namespace asm_ = orv_test::render::program;
using orv_core::Result;
using orv_test::render::ModelAsm;
using Bytes = std::vector<std::uint8_t>;

constexpr Mat3d kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Model 3 at scale 0, seen from 256 ahead: a red triangle at the left (screen (40, 20),
// (80, 20), (40, 60)), a textured quad at the right (screen (199..259, 20..79); the
// descriptor's corner order mirrors its texture), the text
// "A" at vertex 16 (screen (40, 119)) and child model 9, a green triangle, at vertex 8
// (screen (160, 120)).
fx::TestModel scene_model() {
    fx::TestModel m;
    m.index = 3;
    m.vertices = orv_test::render::vertex_records({{0, -120, 60, 0},    // 0
                                                   {0, -80, 60, 0},     // 2
                                                   {0, -120, 20, 0},    // 4
                                                   {0, 40, 60, 0},      // 6
                                                   {0, 0, -41, 0},      // 8
                                                   {0, 100, 60, 0},     // 10
                                                   {0, 100, 0, 0},      // 12
                                                   {0, 40, 0, 0},       // 14
                                                   {0, -120, -40, 0}}); // 16
    m.vertex_count = 18;
    ModelAsm p;
    asm_::triangle(p, 0x2F00, 0, 2, 4, 0);
    asm_::quad(p, 0x7001, 6, 10, 12, 14, 0);  // descriptor 1 with the tint, no lit colour added
    p.op(10).word(0x4000).raw({0, 0x20, 16, 0}).word(0x20FF);  // model string 0, glyph set 2, scale 0
    asm_::child(p, 9, 0x4000, 8).end();
    m.program = p.bytes();
    return m;
}

fx::TestModel child_model() {
    return fx::triangle_model(9, 0x20F0, {{{0, 10}, {10, -10}, {-10, -10}}});
}

// Glyph model 2 and its set: 'A' is a line from the pen to vertex 2.
std::vector<orv_content::Asset> glyphs() {
    fx::TestModel m;
    m.index = 2;
    m.vertices = orv_test::render::vertex_records({{0, 0, 0, 0}, {0, 9, 0, 0}});
    m.vertex_count = 4;
    ModelAsm program;
    program.end();
    m.program = program.bytes();
    ModelAsm a;
    asm_::line(a, 0x1000, 0, 2).word(orv_test::render::command_word(0, 4));
    std::vector<std::uint32_t> starts(34, 0);
    auto assets = fx::model_assets(m);
    assets.push_back(fx::glyph_asset(2, starts, a.bytes(), 4, 0, std::nullopt));
    return assets;
}

std::vector<orv_content::Asset> scene_assets(bool palettes) {
    auto assets = fx::front_assets({scene_model(), child_model()});
    const auto g = glyphs();
    assets.insert(assets.end(), g.begin(), g.end());
    assets.push_back(fx::descriptors_asset({{9, {0, 20}}}));
    assets.push_back(fx::names_asset({'A', 0}));
    Bytes table = orv_test::render::descriptor_table_bytes();
    // Texture 1 in corner order 7: mirrored left to right.
    orv_test::render::set_descriptor(table, 1, 0x7001, {{1, 2, 3}, {4, 5, 6}});
    assets.push_back(fx::texture_descriptors_asset(table));
    Bytes texels(64 * 64);
    for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = (i % 64) < 32 ? 0 : 1;
    assets.push_back(fx::texture_asset(1, 64, texels, false));
    if (palettes) {
        assets.push_back(fx::fixed_map_asset(Bytes(4096, 0)));
        assets.push_back(fx::low_palette_asset(orv_test::screen::palette_bytes()));
    }
    return assets;
}

std::uint32_t word(Rgb c) { return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue; }

Result<Frame> render(ModelViewer& v) {
    return v.render_scene_with_instance(3, kIdentity, {0, 0, 256}, {0, 0, 1}, Instance{}, 0);
}

TEST(ModelFrontScenario, RegisteredColoursOnTheScreen) {
    const orv_content::VerifiedCache cache = orv_test::screen::verified_cache(scene_assets(true));
    auto made = ModelViewer::create(cache);
    ASSERT_TRUE(made.ok()) << made.error().text;
    ModelViewer& v = *made;
    ASSERT_NE(v.textures.palette(), nullptr);

    v.begin_registration();
    const auto collecting = render(v);
    ASSERT_TRUE(collecting.ok()) << collecting.error().text;
    EXPECT_TRUE(collecting->shapes.empty());
    EXPECT_EQ(collecting->texts, 1u);
    v.finish_registration();

    const auto colour = [&](std::uint16_t c) {
        const auto rgb = v.palette_rgb(c);
        EXPECT_TRUE(rgb.has_value()) << std::hex << c;
        return rgb ? word(*rgb) : 0xFFFFFFFFu;
    };
    // The runtime palette's colours, not the widened nibbles.
    struct Registered { std::uint16_t colour; std::uint32_t rgb; };
    constexpr Registered kRegistered[] = {{0xF00, 0xF40404}, {0x456, 0x445464}, {0x123, 0x142434}, {0x0F0, 0x04F404}};
    for (const Registered& r : kRegistered) EXPECT_EQ(colour(r.colour), r.rgb) << std::hex << r.colour;

    screen::Screen s = fx::code_font_screen(0x123456);
    std::vector<std::uint32_t> first;
    for (int pass = 0; pass < 2; ++pass) {
        const auto frame = render(v);
        ASSERT_TRUE(frame.ok()) << frame.error().text;
        EXPECT_FALSE(frame->error.has_value()) << *frame->error;
        EXPECT_EQ(frame->missing, 0u);
        std::fill(s.rgb.begin(), s.rgb.end(), 0x123456u);
        s.draw_shapes_in(v, frame->shapes, 158);
        const auto at = [&](int x, int y) { return s.rgb[static_cast<std::size_t>(y * 320 + x)]; };
        EXPECT_EQ(at(45, 25), colour(0xF00));    // the flat face
        EXPECT_EQ(at(205, 40), colour(0x456));   // the texture's right half (texel 1), mirrored
        EXPECT_EQ(at(250, 40), colour(0x123));   // its left half (texel 0)
        EXPECT_EQ(at(160, 115), colour(0x0F0));  // the child's face
        EXPECT_EQ(at(42, 119), word(v.textures.rgb(0x0FF)));  // the text's glyph line, not registered
        if (pass == 0) {
            // Every pixel accounted for: the red triangle (half of 40x40 and its edges), the
            // textured quad's 60x59 pixels in two halves, the child's triangle, the glyph
            // line's 9 pixels (the only unregistered colour) and the background.
            std::map<std::uint32_t, std::size_t> counts;
            for (std::uint32_t w : s.rgb) ++counts[w];
            EXPECT_EQ(counts, (std::map<std::uint32_t, std::size_t>{{0xF40404, 820},
                                                                     {0x445464, 1770},
                                                                     {0x142434, 1770},
                                                                     {0x04F404, 171},
                                                                     {word(v.textures.rgb(0x0FF)), 9},
                                                                     {0x123456, 59460}}));
            first = s.rgb;
        } else {
            EXPECT_EQ(s.rgb, first);
        }
    }
}

TEST(ModelFrontScenario, WithoutBothPaletteTablesNoRuntimePalette) {
    for (const char* missing : {"base:palette/fixed-map", "base:palette/low"}) {
        auto assets = scene_assets(true);
        std::erase_if(assets, [&](const orv_content::Asset& a) { return a.id == missing; });
        const orv_content::VerifiedCache cache = orv_test::screen::verified_cache(assets);
        auto v = ModelViewer::create(cache);
        ASSERT_TRUE(v.ok()) << v.error().text;
        EXPECT_EQ(v->textures.palette(), nullptr) << missing;
        v->begin_registration();
        EXPECT_TRUE(render(*v)->shapes.empty());
        v->finish_registration();
        EXPECT_FALSE(v->palette_rgb(0xF00).has_value());
        const auto frame = render(*v);
        ASSERT_TRUE(frame.ok());
        EXPECT_EQ(std::get<Shape::Face>(frame->shapes[0].value).colour, (Rgb{240, 0, 0}));
    }
}

}  // namespace
}  // namespace orvane::model_viewer
