/*
 * Builds synthetic assets, each an id, a file path, payload bytes and a manifest kind, from which
 * a model viewer can be created. A TestModel comes from triangle_model or planet_model,
 * model_assets splits it into three assets, front_assets joins those of several models behind the
 * sine table, and viewer_of turns the finished list into a viewer. Other builders wrap bytes given
 * by the caller. No state is shared between calls.
 */
#include "support/model_viewer/front_assets.hpp"

#include "orv_core/base/format.hpp"
#include "support/content/cache_fixture.hpp"
#include "support/render/model_program.hpp"
#include "support/terrain/terrain_tables.hpp"

#include <gtest/gtest.h>

namespace orv_test::model_viewer {

using orv_content::AssetKind;

namespace {

// Used both for the size of the descriptor table and for the slot count announced in the
// descriptor, record and statistics kinds, so these agree with each other.
constexpr std::uint32_t kModelSlots = 466;

// Pads with zeros to the width that ids and paths use: 7 becomes "007".
std::string three_digits(std::uint32_t n) { return orv_core::format("{:03}", n); }

}  // namespace

TestModel triangle_model(std::uint32_t index, std::uint16_t colour, std::array<std::array<int, 2>, 3> points) {
    TestModel m;
    m.index = index;
    m.vertices = render::vertex_records({{0, points[0][0], points[0][1], 0},
                                         {0, points[1][0], points[1][1], 0},
                                         {0, points[2][0], points[2][1], 0}});
    // Each of the three records yields an even vertex and its odd mirror, hence 6. The triangle
    // below names the even ones, 0, 2 and 4.
    m.vertex_count = 6;
    render::ModelAsm program;
    render::program::triangle(program, colour, 0, 2, 4, 0).end();
    m.program = program.bytes();
    return m;
}

// The three assets carry the same index and vertex count, both taken from the TestModel. The
// counts are not derived from the payloads, so a test that changes m.vertices has to change
// m.vertex_count too, unless it wants a mismatch.
std::vector<Asset> model_assets(const TestModel& m) {
    const std::string n = three_digits(m.index);
    return {
        {"base:model-commands/" + n, "models/" + n + ".cmd", m.program,
         AssetKind::ModelCommands{m.index, m.vertex_count, 0, 0}},
        {"base:model-vertices/" + n, "models/" + n + ".vtx", m.vertices,
         AssetKind::ModelVertices{m.index, m.vertex_count, m.scale, 0, 0}},
        {"base:model-normals/" + n, "models/" + n + ".nrm", m.normals,
         AssetKind::ModelNormals{m.index, m.vertex_count, m.normal_count, 0, 0}},
    };
}

Asset sine_asset() { return {"base:math/sine", "math/sine.i32", render::sine_table_bytes(), AssetKind::SineTable{0}}; }

Asset descriptors_asset(const std::vector<std::pair<std::uint32_t, orvane::model_viewer::Descriptor>>& entries) {
    // Eight zeroed bytes a slot, the distance base in the first four and the radius in the last
    // four. Model 5 thus has its values at offsets 40 and 44. A model number must be below 466 for
    // its slot to lie inside the table, and a model listed twice keeps the later entry.
    Bytes table(std::size_t{kModelSlots} * 8, 0);
    for (const auto& [model, d] : entries) {
        render::put32_at(table, std::size_t{model} * 8, static_cast<std::uint32_t>(d.distance_base));
        render::put32_at(table, std::size_t{model} * 8 + 4, static_cast<std::uint32_t>(d.radius));
    }
    return {"base:model/descriptors", "models/descriptors.bin", table, AssetKind::ModelDescriptors{kModelSlots}};
}

// The kind announces 466 slots whatever the length of `records`, so a short payload gives a table
// that disagrees with its manifest. The same holds for stats_asset.
Asset records_asset(const Bytes& records) {
    return {"base:model/records", "models/records.bin", records, AssetKind::ModelRecords{kModelSlots}};
}

Asset stats_asset(const Bytes& blocks) {
    return {"base:ship/stats", "ships/stats.bin", blocks, AssetKind::ShipStats{kModelSlots}};
}

Asset names_asset(const Bytes& names) {
    // Names are counted by their terminating zero bytes: "A\0B\0" counts as 2, and a last name
    // without its zero is not counted.
    const auto count = static_cast<std::uint32_t>(std::count(names.begin(), names.end(), 0));
    return {"base:text/model-names", "text/model-names.bin", names, AssetKind::ModelNames{count, 0}};
}

Asset char_widths_asset(const Bytes& widths) {
    return {"base:text/char-widths", "text/char-widths.bin", widths, AssetKind::CharacterWidths{0}};
}

Asset lighting_asset(const Bytes& bytes) {
    return {"base:lighting/default", "lighting/default.bin", bytes, AssetKind::DefaultLighting{0}};
}

Asset star_shades_asset(const Bytes& bytes) {
    return {"base:lighting/star-shades", "lighting/star-shades.bin", bytes, AssetKind::StarShades{6, 0}};
}

Asset dot_tables_asset(const Bytes& bytes) {
    return {"base:world/dot-tables", "world/dot-tables.bin", bytes, AssetKind::DotTables{0}};
}

// The model count comes from the caller and is not checked against the length of the bytes.
Asset object_dots_asset(const Bytes& bytes, std::uint32_t models) {
    return {"base:world/object-dots", "world/object-dots.bin", bytes, AssetKind::ObjectDotTables{models, 0}};
}

Asset star_points_asset(const Bytes& bytes) {
    return {"base:world/star-points", "world/star-points.bin", bytes, AssetKind::StarPointTables{0}};
}

Asset galaxy_assets_tables(const Bytes& tables) {
    return {"base:world/galaxy-tables", "world/galaxy-tables.bin", tables, AssetKind::GalaxyTables{0}};
}

Asset system_strings_asset(const Bytes& strings) {
    return {"base:text/system-strings", "text/system-strings.bin", strings, AssetKind::SystemStrings{0}};
}

Asset terrain_tables_asset(const Bytes& tables) {
    return {"base:terrain/tables", "terrain/tables.bin", tables, AssetKind::TerrainTables{0}};
}

Asset terrain_maps_asset(const Bytes& maps) {
    return {"base:terrain/maps", "terrain/maps.bin", maps, AssetKind::TerrainMaps{0}};
}

Asset glyph_asset(std::uint32_t set, const std::vector<std::uint32_t>& starts, const Bytes& programs,
                  std::uint32_t vertex_count, std::uint32_t scale, std::optional<std::uint32_t> newline) {
    // The start table goes first and the programs follow directly, in one payload. The count in
    // the kind is the number of starts, which tells where the table ends.
    Bytes payload = render::words_le(starts);
    payload.insert(payload.end(), programs.begin(), programs.end());
    AssetKind::GlyphPrograms kind;
    kind.index = set;
    kind.count = static_cast<std::uint32_t>(starts.size());
    kind.first_char = 32;
    kind.vertex_count = vertex_count;
    kind.scale = scale;
    kind.newline_vertex = newline;
    const std::string n = three_digits(set);
    return {"base:model-glyphs/" + n, "models/" + n + ".glp", payload, kind};
}

// A position runs through both tables, while the id and the kind need the index within one. With
// 96 primary bitmaps, position 95 is primary/095 and position 100 is secondary/004.
Asset texture_asset(std::size_t position, std::uint32_t width, const Bytes& texels, bool masked_zero) {
    const bool primary = position < orvane::textures::kPrimaryBitmaps;
    const std::string table = primary ? "primary" : "secondary";
    const auto index = static_cast<std::uint32_t>(primary ? position : position - orvane::textures::kPrimaryBitmaps);
    const std::string name = table + "/" + three_digits(index);
    // The height is the number of whole rows: 130 texels at width 64 give 2. The width must not be
    // 0, since it is the divisor.
    AssetKind::IndexedBitmap kind{table, index, width, static_cast<std::uint32_t>(texels.size() / width), 0, 0,
                                  masked_zero, 0};
    return {"base:bitmap/" + name, "bitmaps/" + name + ".idx", texels, kind};
}

Asset texture_descriptors_asset(const Bytes& table) {
    return {"base:texture/descriptors", "textures/descriptors.bin", table, AssetKind::TextureDescriptors{148, 0}};
}

Asset fixed_map_asset(const Bytes& map) {
    return {"base:palette/fixed-map", "palettes/fixed-map.bin", map, AssetKind::FixedColourMap{0}};
}

Asset low_palette_asset(const Bytes& palette) {
    return {"base:palette/low", "palettes/low.rgb6", palette, AssetKind::LowPaletteRgb6{}};
}

// Starts from a triangle model for its index and its default normals, then replaces the vertices,
// scale and program, so the triangle's colour and points have no effect on the result.
TestModel planet_model(std::uint32_t index, std::uint16_t atmosphere) {
    TestModel model = triangle_model(index, 0x0F00, {{{0, 10}, {10, 0}, {-10, 0}}});
    // The centre and the three axis ends become vertices 0, 2, 4 and 6, each with an odd mirror,
    // which makes 8. At scale 16 an axis is 16 * 2^16 = 2^20 long.
    model.vertices = render::vertex_records({{0, 0, 0, 0}, {0, 16, 0, 0}, {0, 0, 16, 0}, {0, 0, 0, 16}});
    model.vertex_count = 8;
    model.scale = 16;
    render::ModelAsm p;
    // The raw bytes are the centre and axis vertices from above, so the order of the records must
    // match them. The atmosphere is the second word after these bytes.
    p.op(31).word(0x0468).raw({0, 2, 4, 6}).word(0).word(atmosphere).word(0).word(0).end();
    model.program = p.bytes();
    return model;
}

std::pair<Bytes, Bytes> terrain_payloads() {
    terrain::TerrainTables t;
    std::array<std::uint32_t, 9> palette{};
    // Nine different colours, one component in each of the low three bytes: entry 0 is 0x000102
    // and entry 8 is 0x08090A.
    for (std::uint32_t i = 0; i < 9; ++i) palette[i] = (i + 2) | (i + 1) << 8 | i << 16;
    t.kind(0, 0, 0, palette);
    for (std::int32_t s : {0, 2, 8, 10}) t.selector(s, 16, 16);
    for (std::uint32_t r = 0; r < 21; ++r)
        for (std::uint32_t k = 0; k < 7; ++k) t.band(r, k, {(r + k) % 9, 8, (r + 2 * k) % 9, 8});
    for (std::uint32_t i = 0; i < 22; ++i) t.mix22(i, {i % 9, 16, 0, 0});
    for (std::uint32_t i = 0; i < 32; ++i) t.mix32(i, {(i + 3) % 9, 16, 0, 0});
    return {t.bytes(), terrain::TerrainMaps().bytes()};
}

std::vector<Asset> front_assets(const std::vector<TestModel>& models) {
    // The sine table is present even when `models` is empty.
    std::vector<Asset> out{sine_asset()};
    for (const TestModel& m : models) {
        auto assets = model_assets(m);
        out.insert(out.end(), assets.begin(), assets.end());
    }
    return out;
}

orvane::model_viewer::ModelViewer viewer_of(const std::vector<Asset>& assets) {
    const screen::AssetTable table(assets);
    auto viewer = orvane::model_viewer::ModelViewer::create(table);
    // A fatal gtest assertion needs a function returning void, so the failure is recorded with
    // ADD_FAILURE and a stand-by viewer is returned.
    if (!viewer) {
        // The calling test fails; it goes on with a front of one empty model.
        ADD_FAILURE() << viewer.error().text;
        return std::move(*orvane::model_viewer::ModelViewer::from_models(
            {orvane::model_viewer::ViewerModel::create(0, 2, 0, {}, {}, {}, 2)}, {}));
    }
    return std::move(*viewer);
}

}  // namespace orv_test::model_viewer
