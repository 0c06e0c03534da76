// The model front's frame work: `draw_shapes_in` painting 1,000 shapes of one variant, and
// the render road of a 100-face model with its colours registered and drawn (state 0) or
// drawn in an already built palette (state 2); a planet filling the view end to end (its
// draw queue, the far-first sort, the shapes and their rasterisation) at a detail bias,
// held to its goal of 2 ms beside the same run's baseline.
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/screen/screen.hpp"
#include "support/model_viewer/front_assets.hpp"
#include "support/model_viewer/planet_in_view.hpp"
#include "support/model_viewer/screen_text.hpp"
#include "support/render/model_program.hpp"
#include "support/render/payloads.hpp"
#include "support/screen/screen_assets.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

namespace fx = orv_test::model_viewer;
namespace mv = orvane::model_viewer;
namespace asm_ = orv_test::render::program;
using orv_test::render::ModelAsm;
using Bytes = std::vector<std::uint8_t>;

constexpr mv::Rgb kColour{200, 100, 50};

// One shape of a variant, about 20 pixels across, placed by n over the 3D view.
mv::Shape shape(std::size_t variant, int n) {
    const int x = 20 + (n * 37) % 260, y = 10 + (n * 17) % 120;
    const std::vector<mv::Point> triangle = {{x, y}, {x + 20, y + 5}, {x + 5, y + 20}};
    const std::vector<mv::Point> quad = {{x, y}, {x + 20, y}, {x + 20, y + 20}, {x, y + 20}};
    const auto p16 = [](int a, int b) { return mv::Point16{static_cast<std::int16_t>(a), static_cast<std::int16_t>(b)}; };
    switch (variant) {
        case 0: return {mv::Shape::Polygon{quad, kColour}};
        case 1: return {mv::Shape::Shaded{triangle, {kColour, {0, 0, 0}, {255, 255, 255}}}};
        case 2: return {mv::Shape::Face{quad, kColour}};
        case 3:
            return {mv::Shape::Outline{{{p16(x, y), p16(x + 20, y)},
                                        {p16(x + 20, y), p16(x + 10, y + 20)},
                                        {p16(x + 10, y + 20), p16(x, y)}},
                                       kColour}};
        case 4: return {mv::Shape::Line{{x, y}, {x + 20, y + 15}, kColour}};
        case 5: return {mv::Shape::Curve{{p16(x, y), p16(x + 5, y - 10), p16(x + 15, y + 30), p16(x + 20, y)}, kColour}};
        case 6: return {mv::Shape::Pixel{{x, y}, kColour}};
        case 7: return {mv::Shape::TexturedFace{{quad, {kColour, {0, 0, 0}}, 1}}};
        case 8: return {mv::Shape::MappedFace{{quad, {kColour, {0, 0, 0}}, 1}, {{0, 0}, {63, 0}, {63, 63}, {0, 63}}}};
        case 9: return {mv::Shape::ThrusterFlame{{quad, std::vector<mv::Rgb>(6, kColour), 1}}};
        case 10: return {mv::Shape::Text{{'S', 'H', 'I', 'P'}, x, y}};
        default: return {mv::Shape::Runs{{{x, y, 12}, {x - 2, y + 1, 16}, {x, y + 2, 12}}, kColour}};
    }
}

const char* const kVariants[] = {"Polygon", "Shaded", "Face", "Outline", "Line", "Curve", "Pixel",
                                 "TexturedFace", "MappedFace", "ThrusterFlame", "Text", "Runs"};

mv::ModelViewer textured_viewer() {
    auto assets = fx::front_assets({fx::triangle_model(1, 0x0F00, {{{0, 10}, {10, 0}, {-10, 0}}})});
    Bytes texels(64 * 64);
    for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<std::uint8_t>((i / 7) % 2);
    assets.push_back(fx::texture_asset(1, 64, texels, false));
    return fx::viewer_of(assets);
}

// GCC 12 (-O2 and above) reports the colour list freed inside the inlined `shape` as used after free: a false positive.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
void BM_DrawShapes(benchmark::State& state) {
    const auto variant = static_cast<std::size_t>(state.range(0));
    state.SetLabel(kVariants[variant]);
    const mv::ModelViewer viewer = textured_viewer();
    orvane::screen::Screen screen = fx::code_font_screen();
    std::vector<mv::Shape> shapes;
    for (int n = 0; n < 1000; ++n) shapes.push_back(shape(variant, n));
    for (auto _ : state) {
        screen.draw_shapes_in(viewer, shapes, 158);
        benchmark::DoNotOptimize(screen.rgb.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
#pragma GCC diagnostic pop
BENCHMARK(BM_DrawShapes)->DenseRange(0, 11);

// 64 vertex records on an 8 x 8 grid (128 vertices, each pair mirrored in x) and 50
// mirrored triangle pairs between neighbours: 100 faces in four colours.
fx::TestModel hundred_faces() {
    std::vector<orv_test::render::VertexRecord> records;
    for (int k = 0; k < 64; ++k) records.push_back({0, -112 + (k % 8) * 14, -100 + (k / 8) * 28, (k % 5) * 3});
    fx::TestModel m;
    m.index = 3;
    for (const auto& r : records) {
        const auto one = orv_test::render::vertex_records({r});
        m.vertices.insert(m.vertices.end(), one.begin(), one.end());
    }
    m.vertex_count = 128;
    ModelAsm a;
    constexpr std::uint16_t kColours[] = {0x2F00, 0x20F0, 0x200F, 0x2FF0};
    for (int face = 0; face < 50; ++face) {
        const int cell = face % 49;  // 7 x 7 grid cells; the last pair repeats the first
        const int k = (cell / 7) * 8 + cell % 7;
        asm_::triangle(a, kColours[face % 4], 2 * k, 2 * (k + 1), 2 * (k + 8), 0, 7);
    }
    m.program = a.end().bytes();
    return m;
}

void BM_RenderRoad(benchmark::State& state) {
    const auto registration = static_cast<std::uint8_t>(state.range(0));
    auto assets = fx::front_assets({hundred_faces()});
    assets.push_back(fx::fixed_map_asset(Bytes(4096, 0)));
    assets.push_back(fx::low_palette_asset(orv_test::screen::palette_bytes()));
    mv::ModelViewer viewer = fx::viewer_of(assets);
    viewer.begin_registration();
    const mv::Mat3d identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    (void)viewer.render_scene_with_instance(3, identity, {0, 0, 1024}, {0, 0, 1}, mv::Instance{}, 0);
    viewer.finish_registration();
    viewer.registration = registration;
    std::size_t shapes = 0;
    for (auto _ : state) {
        const auto frame = viewer.render_scene_with_instance(3, identity, {0, 0, 1024}, {0, 0, 1}, mv::Instance{}, 0);
        if (!frame.ok()) {
            state.SkipWithError(frame.error().text.c_str());
            break;
        }
        shapes = frame->shapes.size();
        benchmark::DoNotOptimize(shapes);
    }
    state.counters["shapes"] = static_cast<double>(shapes);
}
BENCHMARK(BM_RenderRoad)->Arg(0)->Arg(2);

// The viewer's road for a planet filling the view: the terrain queue and its far-first
// order, the records turned into shapes, and those drawn into the 3D view. The argument is
// the detail bias.
void BM_PlanetFillingTheViewEndToEnd(benchmark::State& state) {
    mv::ModelViewer viewer = fx::planet_in_view_viewer();
    viewer.surface_word = static_cast<std::uint32_t>(state.range(0));
    const orv_core::model_execute::Execution execution = fx::planet_in_view_execution();
    orvane::screen::Screen screen = fx::code_font_screen();
    std::size_t entries = 0, shapes = 0;
    const orv_bench::AgainstBaseline timed;
    for (auto _ : state) {
        // A frame's first pass over the planet runs the emitter: the viewer's memo of the
        // emitter's last outputs, which a second pass of the same frame would take, is
        // emptied.
        viewer.surface_memo.reset();
        const mv::Surfaces surfaces = viewer.collect_surfaces(execution, {0, 0, 1}, fx::kPlanetInViewModel);
        mv::Frame frame;
        mv::ModelViewer::merge_surface_shapes(frame, viewer.surface_shapes(surfaces.batches));
        screen.draw_shapes_in(viewer, frame.shapes, 158);
        entries = surfaces.batches.empty() ? 0 : surfaces.batches[0].headers.size();
        shapes = frame.shapes.size();
        benchmark::DoNotOptimize(screen.rgb.data());
    }
    timed.finish(state, 2.0);
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["shapes"] = static_cast<double>(shapes);
}
BENCHMARK(BM_PlanetFillingTheViewEndToEnd)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
