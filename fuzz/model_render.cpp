// Fuzzes the model interpreter on fuzzed programs and payloads, and draws what it emits
// through the renderer's fillers, line drawers and textured rasterisers (the test
// builders' drawer). The input:
//   byte 0   the vertex count, 2 + 2 * (byte mod 64)
//   byte 1   the number of 6-byte vertex records (mod 64)
//   byte 2   the number of 6-byte normal records (mod 32)
//   byte 3   the view: the origin's depth 128 (1 + low nibble), the scale the high nibble
//   then the vertex records, the normal records, and the program. Child model 7 is the
//   same model again, so child calls run too.
#include "orv_core/render/model_execute.hpp"
#include "orv_core/render/model_instance.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/render/model_texture.hpp"
#include "support/render/child_models.hpp"
#include "support/render/drawer.hpp"
#include "support/render/payloads.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

using namespace orv_core;
using namespace orv_core::model_execute;

constexpr std::int32_t kHalf = 0x40000000;
constexpr model_math::Rows kHalfFrame = {kHalf, 0, 0, 0, kHalf, 0, 0, 0, kHalf};

const model_math::SineTable& sine() {
    static const auto table = *model_math::SineTable::from_bytes(orv_test::render::sine_table_bytes());
    return table;
}

const model_texture::Descriptors& descriptors() {
    static const orv_test::render::Bytes bytes = [] {
        orv_test::render::Bytes t = orv_test::render::descriptor_table_bytes();
        orv_test::render::set_descriptor(t, 1, 1, {{0, 8, 0}, {8, 0, 8}});
        return t;
    }();
    static const auto table = *model_texture::Descriptors::from_bytes(bytes);
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::uint32_t vertex_count = 2 + 2 * (data[0] % 64);
    const std::size_t vertex_bytes = 6 * static_cast<std::size_t>(data[1] % 64);
    const std::size_t normal_bytes = 6 * static_cast<std::size_t>(data[2] % 32);
    const std::uint8_t view_pick = data[3];
    if (size < 4 + vertex_bytes + normal_bytes) return 0;
    const std::span<const std::uint8_t> vertex_records(data + 4, vertex_bytes);
    const std::span<const std::uint8_t> normal_records(data + 4 + vertex_bytes, normal_bytes);
    const std::span<const std::uint8_t> program(data + 4 + vertex_bytes + normal_bytes,
                                                size - 4 - vertex_bytes - normal_bytes);

    auto vertices = model_instance::Vertices::create(vertex_records, vertex_count);
    if (!vertices) return 0;
    model_image::InstanceImage image;
    image.set_frame(kHalfFrame);
    image.set_scale(view_pick >> 4);
    image.set_basis(model_math::kIdentity);
    const std::vector<model_normals::Normal> lit = {{0, 1, 1, 1},  {1, 0, 0, 0},  {0, 15, 0, 0}, {0, 0, 0, 15},
                                                    {0, 15, 15, 0}, {0, 0, 15, 15}, {0, 15, 0, 15}};
    orv_test::render::FakeChildModels children;
    orv_test::render::OwnedChild self;
    self.program.assign(program.begin(), program.end());
    self.vertices.assign(vertex_records.begin(), vertex_records.end());
    self.normals.assign(normal_records.begin(), normal_records.end());
    self.vertex_count = vertex_count;
    self.normal_count = static_cast<std::uint32_t>(normal_bytes / 6);
    self.scale = 2;
    self.radius = 40;
    children.models[7] = self;
    Scene scene{&children, {}, {0, 0, 32767}, 0};
    scene.shades[3] = {15, 15, 15};
    const ModelView view{{0, 0, 128 * (1 + (view_pick & 15))}, 2, 3, 0, 1};
    auto run = execute_scene(program, &*vertices, image, {{lit, 0, 0, 0, 0}, normal_records}, &sine(), view,
                             kMaxBudget, &scene);
    if (!run) return 0;

    orv_test::render::TestDrawer drawer;
    drawer.descriptors = &descriptors();
    orv_test::render::TestTexture texture;
    texture.texels.resize(64 * 64);
    for (std::size_t i = 0; i < texture.texels.size(); ++i) texture.texels[i] = static_cast<std::uint8_t>(i % 7);
    drawer.textures[1] = texture;
    (void)drawer.draw(*run);
    return 0;
}
