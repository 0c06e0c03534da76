/*
 * Checks how a Library cuts a model's shape and facts out of a verified cache. cache_with builds a
 * small archive from hand-made tables, leaves out the assets a test switches off, and reads it
 * back before the Library gets it. Model 5 has complete data, while model 6 has a collision entry
 * without a program.
 */
#include "orvane/navigation/library.hpp"

#include "orv_content/cache/archive.hpp"
#include "orv_core/base/little_endian.hpp"
#include "support/content/cache_fixture.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace orvane::navigation {
namespace {

using orv_content::Asset;
using orv_content::AssetKind;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kModels = 466;
// 466 entries of 12 bytes take 5,592 bytes, so the data area starts right after the table.
constexpr std::size_t kData = 5592;

// Model 5: scale words 3 and 4, a collision entry of data offset 10, program length 3 and
// probe length 4 over a data area whose byte k is k + 1; model 6: a program length of 0.
Bytes records() {
    Bytes r(kModels * 20, 0);
    orv_core::le::set_u32(r, 5 * 20, 3);
    orv_core::le::set_u32(r, 5 * 20 + 4, 4);
    r[5 * 20 + 14] = 1;  // a statistics block
    return r;
}

Bytes collision() {
    Bytes c(kData + 32, 0);
    // Numbering the bytes from 1 makes a slice show where it was cut: one from offset 10 begins
    // with the value 11.
    for (std::size_t k = 0; k < 32; ++k) c[kData + k] = static_cast<std::uint8_t>(k + 1);
    orv_core::le::set_u32(c, 5 * 12, 10);
    orv_core::le::set_u32(c, 5 * 12 + 4, 3);
    orv_core::le::set_u32(c, 5 * 12 + 8, 4);
    orv_core::le::set_u32(c, 6 * 12, 0);
    // The probe length is the same as model 5's, so the missing program is what makes model 6
    // fail.
    orv_core::le::set_u32(c, 6 * 12 + 8, 4);
    return c;
}

const Bytes kVertices = orv_test::render::vertex_records({{0, 1, 2, 3}, {0, 4, 5, 6}});
const Bytes kNormals = orv_test::render::normal_records({{2, 0, 0, 64}});

struct Assets {
    bool records = true, collision = true, stats = true, vertices = true, normals = true;
};

std::shared_ptr<const orv_content::VerifiedCache> cache_with(const Assets& a) {
    std::vector<Asset> assets = {content_fixture::low_palette()};
    if (a.records) assets.push_back({"base:model/records", "models/records.bin", records(), AssetKind::ModelRecords{kModels}});
    if (a.collision)
        assets.push_back({"base:model/collision", "models/collision.bin", collision(), AssetKind::ModelCollision{kModels}});
    if (a.stats) assets.push_back({"base:ship/stats", "ships/stats.bin", Bytes(kModels * 48, 7), AssetKind::ShipStats{kModels}});
    if (a.vertices)
        assets.push_back({"base:model-vertices/005", "models/005.vtx", kVertices, AssetKind::ModelVertices{5, 4, 0, 0, 0}});
    if (a.normals)
        assets.push_back({"base:model-normals/005", "models/005.nrm", kNormals, AssetKind::ModelNormals{5, 4, 4, 0, 0}});
    auto archive = orv_content::build(content_fixture::provenance(), assets);
    // EXPECT is used because a failed ASSERT returns without a value, which a function with a
    // result does not allow.
    EXPECT_TRUE(archive.ok()) << (archive.ok() ? "" : archive.error().text);
    auto cache = orv_content::read(*archive);
    EXPECT_TRUE(cache.ok()) << (cache.ok() ? "" : cache.error().text);
    return std::make_shared<const orv_content::VerifiedCache>(std::move(*cache));
}

Bytes bytes_of(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }

TEST(Library, ShapeRunsAreSlicedFromTheCollisionData) {
    const Library library(cache_with({}));
    const std::optional<orv_core::surface::Shape> s = library.shape(5);
    ASSERT_TRUE(s.has_value());
    // The probes first, the program directly after them.
    EXPECT_EQ(bytes_of(s->probes), (Bytes{11, 12, 13, 14}));
    // 4 probe bytes from offset 10 put the program at offset 14, whose byte is 15.
    EXPECT_EQ(bytes_of(s->program), (Bytes{15, 16, 17}));
    EXPECT_EQ(s->scale_a, 3u);
    EXPECT_EQ(s->scale_b, 4u);
    EXPECT_EQ(bytes_of(s->vertices), kVertices);
    EXPECT_EQ(bytes_of(s->normals), kNormals);
}

TEST(Library, NoShape) {
    struct Case {
        const char* label;
        Assets assets;
        std::uint32_t model;
    };
    // 466 is the first number past the tables, whose last model is 465. With 0xFFFFFFFF an offset
    // worked out in 32 bits would wrap.
    const Case kCases[] = {
        {"no model records", {.records = false}, 5},
        {"no collision table", {.collision = false}, 5},
        {"a program length of 0", {}, 6},
        {"a model past the tables", {}, kModels},
        {"far past them", {}, 0xFFFFFFFF},
    };
    for (const Case& c : kCases) EXPECT_FALSE(Library(cache_with(c.assets)).shape(c.model).has_value()) << c.label;
}

TEST(Library, MissingVertexOrNormalAssetsGiveEmptyRuns) {
    // A shape can do without its vertices and normals, but not without the model record or the
    // collision program.
    const Library library(cache_with({.vertices = false, .normals = false}));
    const std::optional<orv_core::surface::Shape> s = library.shape(5);
    ASSERT_TRUE(s.has_value());
    EXPECT_TRUE(s->vertices.empty());
    EXPECT_TRUE(s->normals.empty());
    EXPECT_EQ(s->program.size(), 3u);
}

TEST(Library, ModelFacts) {
    const Library library(cache_with({}));
    const std::optional<orv_core::objects::ModelInfo> info = library.model(5);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->scale_a, 3u);
    ASSERT_TRUE(info->stats.has_value());
    // The statistics bytes are all 7, so this shows that a block was found but not which one.
    EXPECT_EQ((*info->stats)[0], 7);
    EXPECT_FALSE(library.model(kModels).has_value());
    // Unlike a missing vertex asset, a missing statistics table takes the whole answer away for
    // model 5, although stats is an optional field.
    EXPECT_FALSE(Library(cache_with({.stats = false})).model(5).has_value());
    EXPECT_FALSE(Library(cache_with({.records = false})).model(5).has_value());
}

}  // namespace
}  // namespace orvane::navigation
