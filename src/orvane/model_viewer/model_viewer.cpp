// The model front's construction from the content cache, its table services, the runtime
// palette's registration and rebuild, and the dots of distant objects.
#include "orvane/model_viewer/model_viewer.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/render/model.hpp"
#include "orv_core/render/model_thruster.hpp"
#include "orv_core/world/sector.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvane::model_viewer {

// Lengths below 1 are divided by 1, so a zero direction gives three zeros and not an undefined
// result; {3, 4, 0} gives {0.6, 0.8, 0}.
std::array<double, 3> Lighting::unit_direction() const {
    const double x = direction.x, y = direction.y, z = direction.z;
    const double length = std::max(std::sqrt(x * x + y * y + z * z), 1.0);
    return {x / length, y / length, z / length};
}

namespace {

using orv_core::Error;
using orv_core::Result;
namespace le = orv_core::le;

constexpr std::size_t kRecordBytes = 20;       // base:model/records
constexpr std::size_t kDescriptorBytes = 8;    // base:model/descriptors
constexpr std::size_t kCharWidthBytes = 256;   // base:text/char-widths
// Shared by all spans of an object's dot; it is the largest 32-bit key.
constexpr std::uint32_t kObjectDotKey = 0xFFFFFFFF;

// Gives the viewer bytes of its own, so it does not depend on how long the cache's payloads live.
std::vector<std::uint8_t> copy_of(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

// A companion payload of a model: its record must exist with its payload, of kind K.
template <class K>
const K* companion(const orv_content::AssetLookup& cache, const std::string& id) {
    // Null stands for any of three cases: no record, no payload, or a record of another kind. A
    // non-null result thus proves that the payload is there.
    const orv_content::CacheFile* record = cache.record(id);
    if (record == nullptr || !cache.payload(id)) return nullptr;
    return record->asset.get<K>();
}

// The glyph set `n`: the manifest entry "base:model-glyphs/{:03}" of the glyph-program
// kind with its payload, a count above 0 and a payload longer than its start table.
std::optional<GlyphSet> glyph_set(const orv_content::AssetLookup& cache, std::uint32_t n) {
    const std::string id = orv_core::format("base:model-glyphs/{:03}", n);
    const orv_content::CacheFile* record = cache.record(id);
    if (record == nullptr) return std::nullopt;
    const auto* kind = record->asset.get<orv_content::AssetKind::GlyphPrograms>();
    const auto payload = cache.payload(id);
    // The payload opens with one 4-byte start per glyph and the programs follow. With 96 glyphs
    // the table takes 384 bytes, so at least 385 are needed.
    if (kind == nullptr || !payload || kind->count == 0 || payload->size() <= std::size_t{kind->count} * 4)
        return std::nullopt;
    GlyphSet set;
    // The starts count from the first byte after the table. They are not checked here;
    // collect_texts tests each one before it runs the program.
    for (std::size_t i = 0; i < kind->count; ++i) set.starts.push_back(le::u32(*payload, 4 * i));
    set.programs = copy_of(payload->subspan(std::size_t{kind->count} * 4));
    set.newline_vertex = kind->newline_vertex;
    set.vertex_count = kind->vertex_count;
    set.scale = kind->scale;
    return set;
}

// Names split at every zero byte; the empty piece after a final zero byte is dropped.
std::vector<std::vector<std::uint8_t>> split_names(std::span<const std::uint8_t> bytes) {
    // Starts with one open name, so empty input gives a single empty name. Empty names in the
    // middle are kept, because text_of looks names up by position: A, 0, 0, B, 0 gives "A", "" and
    // "B".
    std::vector<std::vector<std::uint8_t>> names(1);
    for (std::uint8_t b : bytes) {
        if (b == 0) {
            names.emplace_back();
        } else {
            names.back().push_back(b);
        }
    }
    if (!bytes.empty() && bytes.back() == 0) names.pop_back();
    return names;
}

// Ends the program, so callers may use the borrowed palette straight after their test.
[[noreturn]] void palette_borrowed() {
    std::fputs("The runtime palette is borrowed twice: a programming error.\n", stderr);
    std::abort();
}

// The 12-bit colour of a nibble triple, each component kept to its low 4 bits.
std::uint16_t nibble_colour(orv_core::model_lighting::Rgb c) {
    // Red 0x1F, green 2 and blue 3 give 0xF23, as the high bits of red are dropped.
    return static_cast<std::uint16_t>((c.red & 15u) << 8 | (c.green & 15u) << 4 | (c.blue & 15u));
}

}  // namespace

// ---- models ---------------------------------------------------------------------------

ViewerModel ViewerModel::create(std::uint32_t index, std::uint32_t vertex_count, std::uint32_t scale,
                                std::span<const std::uint8_t> vertices, std::span<const std::uint8_t> commands,
                                std::span<const std::uint8_t> normals, std::uint32_t normal_count) {
    ViewerModel m;
    m.vertices = copy_of(vertices);
    m.commands = copy_of(commands);
    m.normals = copy_of(normals);
    m.index = index;
    m.vertex_count = vertex_count;
    m.scale = scale;
    m.normal_count = normal_count;
    // Zero locals and globals under the identity frame at the model's own scale, so that
    // the radius is in the units the model is drawn in.
    auto positions = orv_core::model::evaluate(m.vertices, vertex_count, orv_core::model::neutral_image(scale));
    // A model whose vertices cannot be evaluated is still returned. The radius then holds the
    // error in place of a number, and deepest stays unset.
    if (!positions) {
        m.radius = std::move(positions).error();
        return m;
    }
    double radius = 0.0;
    for (const auto& p : *positions) {
        const double x = p.x, y = p.y, z = p.z;
        radius = std::max(radius, std::sqrt(x * x + y * y + z * z));
        // The first z seeds the maximum, so a model wholly at negative z gets its true value: -9
        // and -5 give -5. Without vertices deepest stays unset and the radius is 0.
        m.deepest = std::max(m.deepest.value_or(z), z);
    }
    m.radius = radius;
    return m;
}

// Only the scale changes; radius and deepest stay as create measured them at the old scale.
ViewerModel ViewerModel::with_scale(std::uint32_t new_scale) const {
    ViewerModel m = *this;
    m.scale = new_scale;
    return m;
}

// ---- construction ---------------------------------------------------------------------

ModelViewer::ModelViewer(std::vector<ViewerModel> models_in, orv_core::model_math::SineTable sine_in)
    : models(std::move(models_in)), sine(std::move(sine_in)), textures({}, std::nullopt, std::nullopt) {}

Result<ModelViewer> ModelViewer::from_models(std::vector<ViewerModel> models, orv_core::model_math::SineTable sine) {
    if (models.empty()) return Error{"The game content holds no models."};
    // find searches by halving and needs this order. The sort is stable, so of two models with the
    // same index the earlier one in the list is the one found.
    std::stable_sort(models.begin(), models.end(),
                     [](const ViewerModel& a, const ViewerModel& b) { return a.index < b.index; });
    return ModelViewer(std::move(models), std::move(sine));
}

Result<ModelViewer> ModelViewer::create(const orv_content::VerifiedCache& cache) {
    return create(orv_content::CacheLookup(cache));
}

// The sine table and at least one complete model are required. Almost everything after that is
// optional: an absent or refused table leaves its member empty or at its default, and the methods
// that need it answer with none or an error.
Result<ModelViewer> ModelViewer::create(const orv_content::AssetLookup& cache) {
    using kinds = orv_content::AssetKind;  // the kinds' parameter records

    const auto sine_bytes = cache.payload("base:math/sine");
    if (!sine_bytes) return Error{"The model viewer needs cache v6 or later (sine table)."};
    ORV_TRY(auto sine, orv_core::model_math::SineTable::from_bytes(*sine_bytes));

    std::vector<ViewerModel> models;
    // The command records lead the search, and the vertex and normal records are looked up by the
    // index these hold.
    for (const orv_content::CacheFile& file : cache.records()) {
        const auto* commands = file.asset.get<kinds::ModelCommands>();
        if (commands == nullptr) continue;
        const std::string vertices_id = orv_core::format("base:model-vertices/{:03}", commands->index);
        const std::string normals_id = orv_core::format("base:model-normals/{:03}", commands->index);
        const auto* vertices = companion<kinds::ModelVertices>(cache, vertices_id);
        const auto* normals = companion<kinds::ModelNormals>(cache, normals_id);
        // A model that lacks either companion is left out without an error.
        if (vertices == nullptr || normals == nullptr) continue;
        const auto program = cache.payload(file.id);
        if (!program) return Error{"Missing command payload."};
        // Both payloads can be read without a test, as the companions found above prove that they
        // exist. The vertex count comes from the command record and the scale from the vertex
        // record.
        models.push_back(ViewerModel::create(commands->index, commands->vertex_count, vertices->scale,
                                             *cache.payload(vertices_id), *program, *cache.payload(normals_id),
                                             normals->normal_count));
    }
    ORV_TRY(ModelViewer viewer, from_models(std::move(models), std::move(sine)));

    // The widths are copied into a fixed array, so only a payload of exactly 256 bytes is taken.
    if (const auto widths = cache.payload("base:text/char-widths"); widths && widths->size() == kCharWidthBytes) {
        viewer.char_widths.emplace();
        std::copy(widths->begin(), widths->end(), viewer.char_widths->begin());
    }
    viewer.textures = textures::TextureSet::from_cache(cache);
    if (const auto bytes = cache.payload("base:world/star-points")) {
        if (auto t = orv_core::star_points::StarTables::from_bytes(*bytes)) viewer.star_tables = std::move(*t);
    }
    if (const auto bytes = cache.payload("base:world/dot-tables")) {
        if (auto t = orv_core::model_dot::DotTables::from_bytes(*bytes)) viewer.dot_tables = std::move(*t);
    }
    if (const auto bytes = cache.payload("base:world/object-dots")) {
        if (auto t = orv_core::model_dot::ObjectDotTables::from_bytes(*bytes)) viewer.object_dots = std::move(*t);
    }
    const auto galaxy_tables = cache.payload("base:world/galaxy-tables");
    const auto system_strings = cache.payload("base:text/system-strings");
    // The tables and the strings are kept as a pair, because system_name needs both.
    if (galaxy_tables && system_strings) viewer.galaxy.emplace(copy_of(*galaxy_tables), copy_of(*system_strings));
    const auto terrain_tables = cache.payload("base:terrain/tables");
    const auto terrain_maps = cache.payload("base:terrain/maps");
    if (terrain_tables && terrain_maps) viewer.terrain.emplace(copy_of(*terrain_tables), copy_of(*terrain_maps));
    if (const auto bytes = cache.payload("base:lighting/default")) {
        if (const auto light = orv_core::model_lighting::default_lighting(*bytes)) {
            viewer.lighting = {light->shades, light->light};
            viewer.default_shades = light->shades;
        }
    }
    if (const auto bytes = cache.payload("base:lighting/star-shades")) {
        if (const auto tables = orv_core::model_lighting::star_shades(*bytes))
            viewer.star_shades.assign(tables->begin(), tables->end());
    }
    if (const auto bytes = cache.payload("base:model/records")) {
        // An incomplete record at the end is ignored: 47 bytes give two records. The signed word
        // at offset 4 is an exponent of two, so 3 gives 8 and -1 gives 0.5.
        for (std::size_t at = 0; at + kRecordBytes <= bytes->size(); at += kRecordBytes)
            viewer.record_scales.push_back(std::ldexp(1.0, le::i32(*bytes, at + 4)));
    }
    if (const auto bytes = cache.payload("base:model/descriptors")) {
        // Descriptors are stored by position, and that position is the model index that
        // model_radius and its neighbours use.
        for (std::size_t at = 0; at + kDescriptorBytes <= bytes->size(); at += kDescriptorBytes)
            viewer.descriptors.push_back({le::i32(*bytes, at), le::i32(*bytes, at + 4)});
    }
    if (const auto bytes = cache.payload("base:ship/stats")) {
        constexpr std::size_t kBlock = orv_core::ships::ShipStats::kBlockBytes;
        // Only whole blocks are read, as with the records above.
        for (std::size_t at = 0; at + kBlock <= bytes->size(); at += kBlock)
            viewer.ship_stats.push_back(orv_core::ships::ShipStats::from_block(bytes->subspan(at, kBlock)));
    }
    if (const auto bytes = cache.payload("base:text/model-names")) viewer.model_names = split_names(*bytes);
    // An absent set leaves its place empty and does not shift the others, since texts name their
    // set by number.
    for (std::uint32_t n = 0; n < viewer.glyph_sets.size(); ++n) viewer.glyph_sets[n] = glyph_set(cache, n);
    return viewer;
}

// ---- tables ---------------------------------------------------------------------------

const ViewerModel* ModelViewer::find(std::uint32_t index) const {
    // Relies on the order made in from_models. The pointer looks into models and must not be kept
    // past a change of that list.
    const auto it = std::lower_bound(models.begin(), models.end(), index,
                                     [](const ViewerModel& m, std::uint32_t i) { return m.index < i; });
    return it != models.end() && it->index == index ? &*it : nullptr;
}

std::optional<std::string> ModelViewer::system_string(std::uint32_t code) const {
    // The low 9 bits number the strings from 1, and 0 means no string: code 0x205 reads string 4,
    // and 0x200 gives none.
    if (!galaxy || (code & 0x1FF) == 0) return std::nullopt;
    const auto strings = orv_core::sector::Strings::from_bytes(galaxy->second);
    if (!strings) return std::nullopt;
    const auto s = strings->get((code & 0x1FF) - 1);
    if (!s) return std::nullopt;
    return std::string(*s);
}

std::optional<std::string> ModelViewer::system_name(std::uint32_t id) const {
    if (!galaxy) return std::nullopt;
    // Both tables are parsed again from the stored bytes at each call, and a failure of either
    // gives none.
    const auto tables = orv_core::sector::Tables::from_bytes(galaxy->first);
    const auto strings = orv_core::sector::Strings::from_bytes(galaxy->second);
    if (!tables || !strings) return std::nullopt;
    return tables->system_name(id, *strings);
}

std::optional<std::uint32_t> ModelViewer::model_radius(std::uint32_t index) const {
    const ViewerModel* m = find(index);
    // The index must be known in two places: as a model, found by its index, and as a position in
    // the descriptor list.
    if (m == nullptr || index >= descriptors.size()) return std::nullopt;
    // The shift is done unsigned and its count kept below 32, so no value makes it undefined; high
    // bits are lost on overflow. A radius of 100 at scale 3 gives 800.
    return static_cast<std::uint32_t>(descriptors[index].radius) << (m->scale % 32);
}

std::optional<std::uint32_t> ModelViewer::camera_minimum(std::uint32_t index) const {
    const ViewerModel* m = find(index);
    if (m == nullptr || index >= descriptors.size()) return std::nullopt;
    // Shifts by 8 more than model_radius, so a radius of 100 at scale 3 gives 204800. The count is
    // reduced after the 8 is added, so scale 24 shifts by 0.
    return static_cast<std::uint32_t>(descriptors[index].radius) << ((m->scale + 8) % 32);
}

std::optional<std::int32_t> ModelViewer::model_distance_exponent(std::uint32_t index) const {
    const ViewerModel* m = find(index);
    if (m == nullptr || index >= descriptors.size()) return std::nullopt;
    // Added as unsigned, so that a negative base wraps to the right sum: -4 at scale 3 gives 9.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(descriptors[index].distance_base) + m->scale + 10u);
}

std::optional<ObjectDescriptor> ModelViewer::object_descriptor(std::uint32_t index) const {
    if (!object_dots || index >= object_dots->models.size()) return std::nullopt;
    const auto& entry = object_dots->models[index];
    const ViewerModel* m = find(index);
    // A first entry of 0 means that the model has no object dot.
    if (entry[0] == 0 || m == nullptr || index >= descriptors.size()) return std::nullopt;
    return ObjectDescriptor{m->scale, descriptors[index], entry[0], entry[1]};
}

// Has three outcomes: an error without tables or when a calculation fails, an empty success when
// there is no dot to draw, and otherwise a frame.
Result<std::optional<Frame>> ModelViewer::object_dot_frame(const DotEntry& entry, std::int32_t a, std::int32_t b,
                                                           std::int32_t c) const {
    if (!object_dots) return Error{"The cache has no object dot tables."};
    ORV_TRY(const std::int32_t size, orv_core::model_thruster::special_divide(b, c));
    ORV_TRY(const auto dot,
            orv_core::model_dot::object_dot(static_cast<std::uint32_t>(a), size, b, c, entry.colour, entry.unlit,
                                            lighting.shades[0], *object_dots, planet_colours[1]));
    if (!dot) return std::optional<Frame>{};
    Frame frame;
    // Each span adds one shape and one key, so the two lists stay the same length and match by
    // position.
    for (const auto& span : dot->spans(*object_dots)) {
        frame.shapes.push_back(
            {Shape::Runs{{{span.span.x, span.span.row, span.span.width}}, textures.rgb(nibble_colour(span.colour))}});
        frame.keys.push_back(kObjectDotKey);
    }
    return std::optional<Frame>(std::move(frame));
}

// Keeps copies of both texts. An empty one makes the texts that need it count as missing when they
// are collected.
void ModelViewer::set_game_over_text(std::string_view commander, std::string_view date) {
    game_over_commander.assign(commander.begin(), commander.end());
    game_over_date.assign(date.begin(), date.end());
}

// ---- the runtime palette --------------------------------------------------------------

std::optional<Rgb> ModelViewer::palette_rgb(std::uint16_t colour) const {
    const auto& cell = textures.palette();
    if (!cell) return std::nullopt;
    // The read borrow lasts until the return, so nothing called while it is held may ask to write.
    const auto reader = cell->read();
    if (!reader) palette_borrowed();
    return (*reader)->resolve(colour);
}

void ModelViewer::register_colour(std::uint16_t colour) {
    const auto& cell = textures.palette();
    if (!cell) return;
    const auto writer = cell->write();
    if (!writer) palette_borrowed();
    // Only the low 12 bits name a colour, so 0x5F23 marks cell 0xF23.
    const std::size_t c = colour & 0xFFFu;
    palette::RuntimePalette& p = **writer;
    // A colour that the fixed map already holds needs no cell, and one past the end of that map
    // counts as not held. A cell that is already set is left alone, so registering a colour twice
    // changes nothing.
    if ((c >= p.fixed_map.size() || p.fixed_map[c] == 0) && p.cells[c] == 0) p.cells[c] = 1;
}

void ModelViewer::clear_registration() {
    const auto& cell = textures.palette();
    if (!cell) return;
    const auto writer = cell->write();
    if (!writer) palette_borrowed();
    (*writer)->cells.fill(0);
}

// Opens a round of registration, which finish_registration closes. The old marks go first, so that
// the new round holds only colours registered after this call, and the background is dropped.
void ModelViewer::begin_registration() {
    clear_registration();
    registration = 1;
    background.reset();
}

void ModelViewer::prepare_palette() {
    if (const auto& cell = textures.palette()) {
        // Must come before the write borrow below: register_colour takes its own, and a second one
        // at the same time would end the program.
        register_colour(always_colour);
        const auto writer = cell->write();
        if (!writer) palette_borrowed();
        (*writer)->build();
    }
    // Rises even when there is no runtime palette.
    ++palette_generation;
}

// The palette is built from the colours registered so far before the state moves to 2.
void ModelViewer::finish_registration() {
    prepare_palette();
    registration = 2;
}

}  // namespace orvane::model_viewer
