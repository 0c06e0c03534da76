// The model renderer's frame work: a synthetic 200-face model run through execute_scene
// and drawn by the test drawer; a polygon filling the whole view; a textured quad
// covering the whole view; circle outlines centred in the view, up to the largest
// diameter (all 158 rows in the view).
#include "orv_core/render/model_dot.hpp"
#include "orv_core/render/model_execute.hpp"
#include "orv_core/render/model_fill.hpp"
#include "orv_core/render/model_pixels.hpp"
#include "orv_core/render/model_texture.hpp"
#include "support/render/child_models.hpp"
#include "support/render/drawer.hpp"
#include "support/render/model_program.hpp"
#include "support/render/payloads.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

namespace ex = orv_core::model_execute;
namespace asm_ = orv_test::render::program;
using orv_core::model_polygon::pack;
using orv_test::render::ModelAsm;

constexpr std::int32_t kHalf = 0x40000000;

// 64 vertex records on an 8 x 8 grid (128 vertices, each pair mirrored in x) and 100
// mirrored triangles between neighbours: 200 faces.
struct Model {
    // Record k takes place k in grid order and gives the vertex pair 2k and 2k + 1, so the 64
    // records make vertices 0 to 127.
    std::vector<std::uint8_t> vertices;
    std::vector<std::uint8_t> program;
};

Model two_hundred_faces() {
    std::vector<orv_test::render::VertexRecord> records;
    // Column values run from -112 to -14 and row values from -100 to 96; the last value cycles
    // through 0, 3, 6, 9 and 12, so the grid is not flat. Record 63 gets -14, 96 and 9.
    for (int k = 0; k < 64; ++k) records.push_back({0, -112 + (k % 8) * 14, -100 + (k / 8) * 28, (k % 5) * 3});
    Model m;
    for (const auto& r : records) {
        const auto one = orv_test::render::vertex_records({r});
        m.vertices.insert(m.vertices.end(), one.begin(), one.end());
    }
    ModelAsm a;
    int faces = 0;
    // Seven by seven cells with two triangles each give 98, so the limit of 100 is not reached in
    // these loops.
    for (int row = 0; row < 7 && faces < 100; ++row) {
        for (int col = 0; col < 7 && faces < 100; ++col) {
            const int k = row * 8 + col;
            // Doubled indices pick the even vertex of each pair. Cell 0 is split into the
            // triangles 0, 2, 16 and 2, 18, 16, which share the edge from 2 to 16.
            asm_::triangle(a, 0x0000, 2 * k, 2 * (k + 1), 2 * (k + 8), 0, 7);
            ++faces;
            if (faces < 100) {
                asm_::triangle(a, 0x0000, 2 * (k + 1), 2 * (k + 9), 2 * (k + 8), 0, 7);
                ++faces;
            }
        }
    }
    // The two triangles still needed repeat the first one of cell 0, drawn over the same place.
    for (; faces < 100; ++faces) asm_::triangle(a, 0x0000, 0, 2, 16, 0, 7);
    m.program = a.end().bytes();
    return m;
}

// The tables, the scene and the drawer are built once. The timed part is making the vertices and
// the image, running the program, clearing the frame and drawing.
void BM_ExecuteAndDraw200Faces(benchmark::State& state) {
    const Model model = two_hundred_faces();
    const auto sine = *orv_core::model_math::SineTable::from_bytes(orv_test::render::sine_table_bytes());
    const std::vector<orv_core::model_normals::Normal> lit = {{0, 15, 8, 0}, {0, 0, 8, 15}};
    orv_test::render::FakeChildModels children;
    const ex::Scene scene{&children, {}, {0, 0, 32767}, 0};
    const auto table = *orv_core::model_texture::Descriptors::from_bytes(orv_test::render::descriptor_table_bytes());
    orv_test::render::TestDrawer drawer;
    // The drawer keeps a pointer to the table, so the table must outlive it.
    drawer.descriptors = &table;
    for (auto _ : state) {
        // Made anew for each run because execute_scene gets a pointer it can write through; 128 is
        // two vertices for each of the 64 records.
        auto vertices = *orv_core::model_instance::Vertices::create(model.vertices, 128);
        ex::InstanceImage image;
        image.set_frame({kHalf, 0, 0, 0, kHalf, 0, 0, 0, kHalf});
        image.set_scale(2);
        image.set_basis(orv_core::model_math::kIdentity);
        auto run = ex::execute_scene(model.program, &vertices, image, {{lit, 0, 0, 0, 0}, {}}, &sine,
                                     {{0, 0, 512}, 2, 3, 0, 1}, ex::kMaxBudget, &scene);
        std::fill(drawer.frame.begin(), drawer.frame.end(), 0);
        benchmark::DoNotOptimize(drawer.draw(*run));
        // Guards the figure: 100 mirrored triangles must give 200 primitives, or the time would be
        // for a smaller model.
        if (run->primitives.size() != 200) state.SkipWithError("the model did not file 200 faces");
    }
}
BENCHMARK(BM_ExecuteAndDraw200Faces)->Unit(benchmark::kMicrosecond);

void BM_FillPolygonFullView(benchmark::State& state) {
    std::vector<std::uint32_t> frame(orv_core::model_pixels::kPixels);
    // Each edge starts where the one before ended, and the last returns to (0, 0), so the outline
    // is closed.
    const std::vector<orv_core::model_polygon::Edge> edges = {
        {pack(0, 0), pack(320, 0)}, {pack(320, 0), pack(320, 158)}, {pack(320, 158), pack(0, 158)},
        {pack(0, 158), pack(0, 0)}};
    for (auto _ : state) {
        orv_core::model_fill::fill_polygon(edges, orv_core::model_pixels::ClippedWriter{frame, 0x123456, 158});
        // Nothing reads the frame, so this makes the compiler treat the pixel writes as needed.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillPolygonFullView)->Unit(benchmark::kMicrosecond);

void BM_TexturedQuadFullView(benchmark::State& state) {
    std::vector<std::uint32_t> frame(orv_core::model_pixels::kPixels);
    std::vector<std::uint8_t> texels(128 * 128);
    // Values stay within 0 to 6, one for each of the seven colours; a larger modulus needs more
    // colours. As 128 % 7 is 2, each row of 128 starts two steps further on than the row above.
    for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<std::uint8_t>(i % 7);
    const std::vector<std::uint32_t> colours = {0x000000, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666};
    const orv_core::model_texture::Texture texture{texels, 128, false};
    for (auto _ : state) {
        benchmark::DoNotOptimize(orv_core::model_texture::draw_quad(
            {pack(0, 0), pack(320, 0), pack(320, 158), pack(0, 158)}, orv_core::model_texture::quad_uv(128, 0),
            texture, orv_core::model_pixels::TexelWriter{frame, colours}));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TexturedQuadFullView)->Unit(benchmark::kMicrosecond);

void BM_CircleOutline(benchmark::State& state) {
    // The largest argument, 2'147'483'647, is the top of the 32-bit range, so the cast loses
    // nothing.
    const auto diameter = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(orv_core::model_dot::circle(160, 79, diameter));
}
// Diameter 12 lies well inside the view. From 1'000 up, the radius of at least 500 exceeds the 79
// rows on either side of the centre, so the circle spans every row.
BENCHMARK(BM_CircleOutline)->Arg(12)->Arg(1'000)->Arg(100'000'000)->Arg(2'147'483'647)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main, which runs the benchmarks that the BENCHMARK lines registered during static
// initialisation.
BENCHMARK_MAIN();
