/*
 * Decodes the tables inside the game's executable and appends each as an asset. table_pass reads
 * the executable once and passes the same bytes to every step. Per-model data is gathered in
 * ModelSlots, which gather_model_slots and model_geometry fill in turn, so a slot payload may be
 * moved into an asset only after its last writer has run. Required tables end the build when they
 * fail to decode, while single models and the far-object dot tables may be left out. The returned
 * model counts let the caller check the number of assets.
 */
#include "orv_tools/cache/table_pass.hpp"

#include "orv_content/cache/catalogue.hpp"
#include "orv_convert/embedded/bitmaps.hpp"
#include "orv_convert/embedded/declared_models.hpp"
#include "orv_convert/embedded/glyph_programs.hpp"
#include "orv_convert/embedded/mission_scripts.hpp"
#include "orv_convert/embedded/model_tables.hpp"
#include "orv_convert/embedded/text_tables.hpp"
#include "orv_convert/embedded/world_tables.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_tools/cache/asset_rows.hpp"
#include "orv_tools/installation/external.hpp"

#include <algorithm>

namespace orv_tools::cache {
namespace {

namespace embedded = orv_convert::embedded;
namespace catalogue = orv_content::catalogue;
namespace le = orv_core::le;
using K = orv_content::AssetKind;
using orv_core::Error;
using orv_core::Result;
using Assets = std::vector<orv_content::Asset>;
using Exe = std::span<const std::uint8_t>;

constexpr std::uint32_t kModels = embedded::kModelSlots;
// Two 32-bit words, word24 and then word28.
constexpr std::size_t kDescriptorSlotBytes = 8;
// Three 32-bit words: where the stream starts, its length without the lead, and the lead's length.
constexpr std::size_t kCollisionEntryBytes = 12;
constexpr std::string_view kMissionFile = "MISSION.DAT";

// The two station models: a build without them fails.
bool is_station(std::uint32_t model) { return model == 74 || model == 75; }

// The payloads that hold a slot for each of the 466 models, zero-filled at their full
// size; a slot stays zero when its model yields nothing for it.
struct ModelSlots {
    Payload descriptors = Payload(kModels * kDescriptorSlotBytes);
    Payload records = Payload(kModels * embedded::kModelRecordBytes);
    Payload stats = Payload(kModels * embedded::kShipStatsBytes);
    // Not stored as an asset itself; it is the input for decoding the far-object dot tables later
    // in the pass.
    std::vector<embedded::ObjectDotRecord> object_dots = std::vector<embedded::ObjectDotRecord>(kModels);
    // The collision index, then the collision stream appended behind it.
    Payload collision = Payload(kModels * kCollisionEntryBytes);
};

// Records, object dots and collision streams. A model whose part does not decode keeps
// that slot zero; nothing here ends the build.
void gather_model_slots(Exe exe, std::uint32_t models, ModelSlots& slots) {
    // The index takes 466 * 12 = 5592 bytes, and the streams start right behind it.
    constexpr std::size_t kIndexBytes = kModels * kCollisionEntryBytes;
    for (std::uint32_t i = 0; i < kModels; ++i) {
        // A failed decode is dropped here without an error, which leaves the zeros from the slot's
        // construction in place.
        if (auto record = embedded::decode_model_record(exe, models, i))
            std::copy(record->begin(), record->end(), slots.records.begin() + i * embedded::kModelRecordBytes);
        if (auto dot = embedded::decode_model_object_dot(exe, models, i)) slots.object_dots[i] = *dot;
        auto collision = embedded::decode_model_collision(exe, models, i);
        // Two cases leave the entry zero: the decode failed, or it succeeded and the model has no
        // collision stream.
        if (!collision || !collision->has_value()) continue;
        const embedded::CollisionStream& c = **collision;
        const std::size_t entry = i * kCollisionEntryBytes;
        // The start is counted from the end of the index, so it must be taken before the stream is
        // appended. If the first stream has 40 bytes with a lead of 8, its entry is 0, 32, 8 and
        // the next stream starts at 40. As the first stream starts at 0, a zero start alone does
        // not mark an empty entry.
        le::set_u32(slots.collision, entry, static_cast<std::uint32_t>(slots.collision.size() - kIndexBytes));
        le::set_u32(slots.collision, entry + 4, static_cast<std::uint32_t>(c.bytes.size() - c.lead));
        le::set_u32(slots.collision, entry + 8, c.lead);
        slots.collision.insert(slots.collision.end(), c.bytes.begin(), c.bytes.end());
    }
}

// The vertex, normal and command tables of every model, with the descriptor words and
// ship statistics of the models that have geometry.
Result<ModelCounts> model_geometry(Exe exe, std::uint32_t models, const embedded::DeclaredModels& declared,
                                   ModelSlots& slots, Assets& assets) {
    ModelCounts counts;
    for (std::uint32_t i = 0; i < kModels; ++i) {
        // All three decodes run before any result is judged, because a failure means different
        // things for a station and for other models.
        auto vertices = embedded::decode_model_vertices(exe, models, i);
        auto normals = embedded::decode_model_normals(exe, models, i);
        auto commands = embedded::decode_model_commands(exe, models, i, declared);
        if (is_station(i)) {
            if (!vertices) return std::move(vertices).error();
            if (!normals) return std::move(normals).error();
            if (!commands) return std::move(commands).error();
        }
        // Vertices and normals count only as a pair. A model lacking either adds no asset, not
        // even its commands, and its descriptor and statistics slots stay zero.
        if (!vertices || !normals) continue;

        // expected_assets multiplies geometries by two and adds programs, so these counters must
        // match the pushes below: normals and vertices for each geometry, commands only when they
        // decoded.
        ++counts.geometries;
        if (commands) ++counts.programs;
        // From here on the model is known to have geometry, so a descriptor or statistics error
        // ends the build for any model, not just for the stations.
        ORV_TRY(const embedded::DescriptorWords words, embedded::decode_model_descriptor(exe, models, i));
        // Model 74 has its words at bytes 592 and 596.
        le::set_u32(slots.descriptors, i * kDescriptorSlotBytes, words.word24);
        le::set_u32(slots.descriptors, i * kDescriptorSlotBytes + 4, words.word28);
        ORV_TRY(const std::optional<embedded::ShipStats> stats, embedded::decode_ship_stats(exe, models, i));
        // A model without statistics is no error; its slot keeps the zeros.
        if (stats) std::copy(stats->begin(), stats->end(), slots.stats.begin() + i * embedded::kShipStatsBytes);

        embedded::NormalRecords& n = *normals;
        assets.push_back(numbered(K::ModelNormals{i, n.vertex_count, n.normal_count, n.descriptor_offset, n.offset}, i,
                                  std::move(n.bytes)));
        // Geometry without a command program is still kept, which is why programs can be lower
        // than geometries.
        if (commands) {
            embedded::CommandBytes& c = *commands;
            assets.push_back(numbered(K::ModelCommands{i, c.vertex_count, c.descriptor_offset, c.program_offset}, i,
                                      std::move(c.bytes)));
        }
        embedded::VertexRecords& v = *vertices;
        assets.push_back(numbered(K::ModelVertices{i, v.vertex_count, v.scale, v.descriptor_offset, v.offset}, i,
                                  std::move(v.bytes)));
    }
    return counts;
}

// A glyph set's payload: its program offsets as 32-bit words, then its programs.
orv_content::Asset glyph_set(const embedded::EmbeddedGlyphPrograms& set, std::uint32_t index) {
    // With 3 offsets the programs start at byte 12. The kind stores the number of offsets, so a
    // reader can find that boundary.
    Payload bytes;
    bytes.reserve(4 * set.offsets.size() + set.block.size());
    for (std::uint32_t offset : set.offsets) le::put_u32(bytes, offset);
    bytes.insert(bytes.end(), set.block.begin(), set.block.end());
    return numbered(K::GlyphPrograms{index, static_cast<std::uint32_t>(set.offsets.size()), catalogue::kGlyphFirstChar,
                                     set.vertex_count, set.scale, set.source_offset, set.newline_vertex},
                    index, std::move(bytes));
}

// Pushes a decoded table under the kind that `kind_of` makes from its source offset.
template <class MakeKind>
Result<void> push(Assets& assets, Result<embedded::EmbeddedTable> table, MakeKind kind_of) {
    // The kind is made only once the decode has succeeded, since it needs the table's source
    // offset. On failure the decoder's error is passed on and the list is unchanged.
    if (!table) return std::move(table).error();
    assets.push_back(single(kind_of(table->source_offset), std::move(table->bytes)));
    return {};
}

const FileRecord* find_record(const Inspection& report, std::string_view path) {
    // The path must match exactly. The pointer refers into the report and is valid only while the
    // report's file list stays as it is; null means that no such file was recorded.
    for (const FileRecord& r : report.files)
        if (r.path == path) return &r;
    return nullptr;
}

// The tables that only some layouts place, each decoded when the release's layout
// function gives its record.
Result<void> optional_tables(external::Rereader& source, const Inspection& report, Exe exe,
                             std::string_view profile, const ModelSlots& slots, Assets& assets) {
    // The number of pushes in each branch is mirrored in expected_assets: two for lighting, intro
    // and terrain, one for the others, with the far-object dots counted from the list. A new
    // branch, or another push in an old one, has to be added there too, or the build is refused
    // for its asset count.
    if (const auto l = embedded::names_layout(profile)) {
        ORV_TRY(embedded::ModelNames names, embedded::decode_model_names(exe, l->model_names));
        assets.push_back(single(K::ModelNames{names.count, names.source_offset}, std::move(names.bytes)));
    }
    if (const auto l = embedded::lighting_layout(profile)) {
        ORV_TRY_VOID(push(assets, embedded::decode_default_lighting(exe, l->default_lighting),
                          [](std::uint64_t at) { return K::DefaultLighting{at}; }));
        ORV_TRY_VOID(push(assets, embedded::decode_star_shades(exe, l->star_shades),
                          [](std::uint64_t at) { return K::StarShades{catalogue::kStarShadeCount, at}; }));
    }
    if (const auto l = embedded::gameplay_layout(profile))
        ORV_TRY_VOID(push(assets, embedded::decode_gameplay_tables(exe, l->gameplay),
                          [](std::uint64_t at) { return K::GameplayTables{at}; }));
    if (const auto l = embedded::pad_layout(profile))
        ORV_TRY_VOID(push(assets, embedded::decode_pad_tables(exe, l->pads), [](std::uint64_t at) { return K::PadTables{at}; }));
    if (const auto l = embedded::name_text_layout(profile))
        ORV_TRY_VOID(push(assets, embedded::decode_name_text(exe, l->name_pointers, l->system_text),
                          [](std::uint64_t at) { return K::NameText{at}; }));
    if (const auto l = embedded::intro_layout(profile)) {
        ORV_TRY_VOID(push(assets, embedded::decode_intro_credits(exe, l->credits),
                          [](std::uint64_t at) { return K::IntroStrings{catalogue::kIntroCreditCount, at}; }));
        ORV_TRY_VOID(push(assets, embedded::decode_character_widths(exe, l->char_widths),
                          [](std::uint64_t at) { return K::CharacterWidths{at}; }));
    }
    if (const auto l = embedded::terrain_layout(profile)) {
        // The height map layout goes to both terrain decoders, so a change to it affects the
        // tables as well as the maps.
        ORV_TRY_VOID(push(assets, embedded::decode_terrain_tables(exe, l->tables, l->height_maps),
                          [](std::uint64_t at) { return K::TerrainTables{at}; }));
        ORV_TRY_VOID(push(assets, embedded::decode_terrain_maps(exe, l->height_maps),
                          [](std::uint64_t at) { return K::TerrainMaps{at}; }));
    }
    if (const auto l = embedded::dot_table_layout(profile))
        ORV_TRY_VOID(push(assets, embedded::decode_dot_tables(exe, l->dot_tables), [](std::uint64_t at) { return K::DotTables{at}; }));
    // Relies on the object dots that gather_model_slots collected, so that step must have run
    // before.
    if (const auto l = embedded::object_dot_layout(profile)) {
        // Far-object dot tables that do not decode are left out; whether the build may go on
        // without them is decided once every asset is in.
        auto dots = embedded::decode_object_dot_tables(exe, l->first, l->second, slots.object_dots);
        if (dots) assets.push_back(single(K::ObjectDotTables{catalogue::kModelSlots, dots->source_offset}, std::move(dots->bytes)));
    }
    if (const auto l = embedded::star_point_layout(profile))
        ORV_TRY_VOID(push(assets, embedded::decode_star_point_tables(exe, l->tables),
                          [](std::uint64_t at) { return K::StarPointTables{at}; }));
    if (const auto l = embedded::message_layout(profile))
        ORV_TRY_VOID(push(assets, embedded::decode_message_tables(exe, *l), [](std::uint64_t at) { return K::MessageStrings{at}; }));
    if (const auto l = embedded::queries_layout(profile))
        ORV_TRY_VOID(push(assets, embedded::decode_script_queries(exe, l->records, l->count),
                          [](std::uint64_t at) { return K::ScriptQueries{catalogue::kScriptQueryCount, at}; }));
    if (const auto l = embedded::stories_layout(profile))
        ORV_TRY_VOID(push(assets, embedded::decode_journal_stories(exe, l->records, l->count),
                          [](std::uint64_t at) { return K::JournalStories{catalogue::kJournalStoryCount, at}; }));
    if (const auto l = embedded::scripts_layout(profile))
        ORV_TRY_VOID(push(assets, embedded::decode_mission_scripts(exe, l->start, l->table, l->count, l->static_start, l->static_count),
                          [](std::uint64_t at) { return K::MissionScripts{catalogue::kMissionCount, at}; }));
    if (const auto l = embedded::journal_layout(profile)) {
        // The journal needs a second file besides the executable. Once the release has a journal
        // layout, a missing record is an error, as the asset would otherwise be absent from a
        // total that includes it.
        const FileRecord* missions = find_record(report, kMissionFile);
        if (!missions) return Error{"MISSION.DAT is missing; no cache written"};
        ORV_TRY(const Payload mission_dat, source.recorded_bytes(*missions));
        ORV_TRY_VOID(push(assets, embedded::decode_journal(exe, mission_dat, l->offsets, l->count),
                          [](std::uint64_t at) { return K::Journal{catalogue::kJournalArticles, at}; }));
    }
    if (const auto l = embedded::system_strings_layout(profile))
        ORV_TRY_VOID(push(assets, embedded::decode_system_strings(exe, l->strings),
                          [](std::uint64_t at) { return K::SystemStrings{at}; }));
    if (const auto l = embedded::galaxy_layout(profile))
        ORV_TRY_VOID(push(assets, embedded::decode_galaxy_tables(exe, l->head, l->middle, l->drives),
                          [](std::uint64_t at) { return K::GalaxyTables{at}; }));
    if (const auto l = embedded::market_layout(profile))
        ORV_TRY_VOID(push(assets, embedded::decode_market_tables(exe, l->goods, l->names),
                          [](std::uint64_t at) { return K::MarketTables{at}; }));
    if (const auto l = embedded::system_layout(profile))
        ORV_TRY_VOID(push(assets, embedded::decode_system_tables(exe, l->systems), [](std::uint64_t at) { return K::SystemTables{at}; }));
    return {};
}

// The low palette, then every bitmap in the decoder's order.
Result<void> bitmaps(Exe exe, const embedded::BitmapLayout& layout, Assets& assets) {
    ORV_TRY(embedded::EmbeddedBitmaps decoded, embedded::decode_bitmaps(exe, layout));
    assets.push_back(single(K::LowPaletteRgb6{}, std::move(decoded.palette)));
    for (embedded::EmbeddedBitmap& b : decoded.bitmaps) {
        // A height of 0 marks a texture block, whose kind has no height, offsets or mask. Both
        // arms are wrapped in K because the conditional needs one common type.
        const K kind = b.height == 0 ? K{K::TextureBlock{b.table, b.index, b.width, b.source_offset}}
                                     : K{K::IndexedBitmap{b.table, b.index, b.width, b.height, b.offset_x, b.offset_y,
                                                          b.masked_zero, b.source_offset}};
        // The kind is complete by now, so the pixels can be moved out of the decoded bitmap
        // without a copy.
        assets.push_back(bitmap(kind, b.table, b.index, std::move(b.pixels)));
    }
    return {};
}

}  // namespace

// Appends to the caller's list as it goes, so after an error the list may hold part of the assets
// and is of no use. The executable must be a record of the same report, which also supplies the
// declared models and the mission file.
Result<ModelCounts> table_pass(external::Rereader& source, const Inspection& report, const FileRecord& executable,
                               std::string_view profile, const RequiredLayouts& layouts, Assets& assets) {
    // The executable is read once; every decoder works on these bytes.
    ORV_TRY(const Payload exe, source.recorded_bytes(executable));
    const std::uint32_t models = layouts.models.models;

    ORV_TRY_VOID(push(assets, embedded::decode_sine_table(exe, layouts.models.sine_table),
                      [](std::uint64_t at) { return K::SineTable{at}; }));

    ModelSlots slots;
    gather_model_slots(exe, models, slots);
    // The collision payload is finished after gathering and can be moved out at once. The
    // descriptors and statistics cannot, as model_geometry still writes to them.
    assets.push_back(single(K::ModelCollision{catalogue::kModelSlots}, std::move(slots.collision)));

    // The models declared in the inspection report are needed to decode the command programs.
    ORV_TRY(const ModelCounts counts,
            model_geometry(exe, models, embedded::declared_models(report.declared_models), slots, assets));

    // Unlike a single model, a glyph set that does not decode ends the build, because every build
    // counts all of them.
    for (std::uint32_t set = 0; set < embedded::kGlyphSets; ++set) {
        ORV_TRY(const embedded::EmbeddedGlyphPrograms glyphs, embedded::glyph_programs(exe, models, set));
        assets.push_back(glyph_set(glyphs, set));
    }

    // A release without this layout is not an error; expected_assets then leaves out both texture
    // assets.
    if (const auto l = embedded::texture_layout(profile)) {
        ORV_TRY_VOID(push(assets, embedded::decode_texture_descriptors(exe, l->descriptors),
                          [](std::uint64_t at) { return K::TextureDescriptors{catalogue::kTextureDescriptorCount, at}; }));
        ORV_TRY_VOID(push(assets, embedded::decode_colour_map(exe, l->colour_map),
                          [](std::uint64_t at) { return K::FixedColourMap{at}; }));
    }

    // Moved out only now that model_geometry has filled the descriptors and statistics. Pushing
    // them before that call would store zeros and leave it writing into emptied payloads.
    assets.push_back(single(K::ModelDescriptors{catalogue::kModelSlots}, std::move(slots.descriptors)));
    assets.push_back(single(K::ModelRecords{catalogue::kModelSlots}, std::move(slots.records)));
    assets.push_back(single(K::ShipStats{catalogue::kModelSlots}, std::move(slots.stats)));

    // Of the slots only the object dots are still intact here, as the other payloads have been
    // moved into assets.
    ORV_TRY_VOID(optional_tables(source, report, exe, profile, slots, assets));

    ORV_TRY_VOID(push(assets, embedded::decode_font(exe, layouts.font.font), [](std::uint64_t at) {
        return K::BitmapFont{catalogue::kFontFirstCode, catalogue::kFontGlyphCount, catalogue::kFontRows, at};
    }));
    ORV_TRY_VOID(bitmaps(exe, layouts.bitmaps, assets));
    return counts;
}

}  // namespace orv_tools::cache
