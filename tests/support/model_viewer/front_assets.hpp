// Builders of a synthetic content cache for the model front: the sine table, models (their
// command program, vertex and normal records under the three asset kinds), glyph sets of
// the 3D font, the descriptor, record and statistics tables at the cache's sizes, model
// names, lighting, dot tables, texture bitmaps, the texture descriptor table and the two
// palette tables. Each builder lays out bytes and a manifest kind; nothing is checked, so
// tests can build the broken tables a lookup may hand over as easily as good ones.
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "support/render/model_asm.hpp"
#include "support/render/payloads.hpp"
#include "support/screen/screen_assets.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv_test::model_viewer {

using Bytes = std::vector<std::uint8_t>;
using orv_content::Asset;

// One model: its program and its vertex and normal records (normal count 2: only the two
// implicit normals, both facing, lit by shades 3 and 4).
struct TestModel {
    std::uint32_t index = 0;
    Bytes program;
    Bytes vertices;
    std::uint32_t vertex_count = 2;
    std::uint32_t scale = 0;
    Bytes normals;
    std::uint32_t normal_count = 2;
};

// A flat triangle model: vertices (p, q, 0) for the three points given (each literal record
// gives an even vertex at p and its odd mirror at -p), one triangle of `colour` over the
// even vertices 0, 2 and 4, normal 0.
TestModel triangle_model(std::uint32_t index, std::uint16_t colour, std::array<std::array<int, 2>, 3> points);

// The three assets of a model: "base:model-commands/{:03}", "-vertices/" and "-normals/".
std::vector<Asset> model_assets(const TestModel& model);

Asset sine_asset();
// 466 descriptors (distance base, radius), all (0, 0) but those given by model number.
Asset descriptors_asset(const std::vector<std::pair<std::uint32_t, orvane::model_viewer::Descriptor>>& entries = {});
Asset records_asset(const Bytes& records);
Asset stats_asset(const Bytes& blocks);
Asset names_asset(const Bytes& names);
Asset char_widths_asset(const Bytes& widths);
Asset lighting_asset(const Bytes& bytes);
Asset star_shades_asset(const Bytes& bytes);
Asset dot_tables_asset(const Bytes& bytes);
Asset object_dots_asset(const Bytes& bytes, std::uint32_t models);
Asset star_points_asset(const Bytes& bytes);
Asset galaxy_assets_tables(const Bytes& tables);
Asset system_strings_asset(const Bytes& strings);
Asset terrain_tables_asset(const Bytes& tables);
Asset terrain_maps_asset(const Bytes& maps);

// A glyph set: `starts` (one per character from 32 up) and the glyph programs after them.
Asset glyph_asset(std::uint32_t set, const std::vector<std::uint32_t>& starts, const Bytes& programs,
                  std::uint32_t vertex_count, std::uint32_t scale, std::optional<std::uint32_t> newline);

// Texture bitmap `position` (0..95 primary, 96..346 secondary) of `width` texels a row.
Asset texture_asset(std::size_t position, std::uint32_t width, const Bytes& texels, bool masked_zero);
Asset texture_descriptors_asset(const Bytes& table);
Asset fixed_map_asset(const Bytes& map);
Asset low_palette_asset(const Bytes& palette);

// A planet model at scale 16: the literal 16 is 2^20 long; vertices 0 (the centre), 2, 4
// and 6 (the ends of its axes); one surface with the atmosphere word given.
TestModel planet_model(std::uint32_t index, std::uint16_t atmosphere);
// Terrain tables of one kind (the banded style) whose colour mixes give every table a
// colour, and flat maps.
std::pair<Bytes, Bytes> terrain_payloads();

// The sine table and the models' assets.
std::vector<Asset> front_assets(const std::vector<TestModel>& models);

// A model front read through the asset lookup; a refusal fails the calling test.
orvane::model_viewer::ModelViewer viewer_of(const std::vector<Asset>& assets);

}  // namespace orv_test::model_viewer
