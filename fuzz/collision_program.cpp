// Fuzzes the collision programs and probe lists (the shapes' readers) through the surface
// queries: one point streamed through the program, and a mover carrying the probes tested
// against the shape. The input:
//   byte 0   the number of 6-byte vertex records (mod 32)
//   byte 1   the number of 6-byte normal records (mod 32)
//   byte 2   the length of the probe list (mod 64)
//   byte 3   the margin's shift (mod 32) and, bit 7, the mover's surface flag
//   bytes 4..9  the point, three signed 16-bit words
//   then the vertex records, the normal records, the probe list and the program. Models 0
//   to 3 of the shape provider are the same shape, so sub-model records reach it.
#include "orv_core/base/little_endian.hpp"
#include "orv_core/terrain/surface.hpp"
#include "support/terrain/collision_program.hpp"
#include "support/terrain/terrain_tables.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

const std::vector<std::uint8_t>& tables() {
    static const std::vector<std::uint8_t> bytes =
        orv_test::terrain::TerrainTables{}.kind(0, 0, 0).selector(0, 18, 18).selector(2, 18, 18).bytes();
    return bytes;
}
const std::vector<std::uint8_t>& maps() {
    static const std::vector<std::uint8_t> bytes = orv_test::terrain::TerrainMaps{}.bytes();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orv_core::surface;
    if (size < 10) return 0;
    const std::span<const std::uint8_t> input(data, size);
    const std::size_t vertex_bytes = 6 * static_cast<std::size_t>(data[0] % 32);
    const std::size_t normal_bytes = 6 * static_cast<std::size_t>(data[1] % 32);
    const std::size_t probe_bytes = data[2] % 64;
    if (size < 10 + vertex_bytes + normal_bytes + probe_bytes) return 0;
    orv_test::terrain::ShapeBook::Entry entry;
    std::size_t at = 10;
    auto take = [&](std::size_t n) {
        const auto part = input.subspan(at, n);
        at += n;
        return std::vector<std::uint8_t>(part.begin(), part.end());
    };
    entry.vertices = take(vertex_bytes);
    entry.normals = take(normal_bytes);
    entry.probes = take(probe_bytes);
    entry.program = take(size - at);
    orv_test::terrain::ShapeBook book;
    for (std::uint32_t model = 0; model < 4; ++model) book.add_shape(model, entry);
    const Shape shape = *book.shape(0);

    const orv_core::model_math::Vec3 point{orv_core::le::i16(input, 4), orv_core::le::i16(input, 6),
                                           orv_core::le::i16(input, 8)};
    const std::int32_t margin = static_cast<std::int32_t>((std::uint32_t{1} << (data[3] % 32)) >> 1);

    orv_core::terrain::Terrain terrain = orv_core::terrain::Terrain::create(tables(), maps());
    Scene scene{terrain, book, 1};
    Hull target;
    target.slot = 42;
    target.seed = 77;
    target.radius_a = 100;
    target.radius_b = 90;
    target.orientation = orv_core::model_math::kIdentity;

    HitState state;
    std::uint8_t op = 0;
    const Query query{shape.vertices, shape.normals, 0, 0, point, 0};
    (void)scene.stream(state, op, query, shape.program, target, margin);

    Hull mover;
    mover.surface = (data[3] & 0x80) != 0;
    mover.orientation = orv_core::model_math::kIdentity;
    HitState moved;
    (void)scene.hit(moved, mover, shape, target, shape, {point.x, point.y, point.z});
    return 0;
}
