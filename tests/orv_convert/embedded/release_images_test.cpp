// The synthetic executable of each release through every decoder: each returns its payload
// and each payload passes the content cache's own check for its kind.
#include "support/exe/pe_image.hpp"
#include "support/exe/synthetic_exe.hpp"

#include "orv_content/cache/catalogue.hpp"
#include "orv_content/cache/manifest.hpp"
#include "orv_content/cache/payload_check.hpp"
#include "orv_convert/embedded/bitmaps.hpp"
#include "orv_convert/embedded/declared_models.hpp"
#include "orv_convert/embedded/glyph_programs.hpp"
#include "orv_convert/embedded/mission_scripts.hpp"
#include "orv_convert/embedded/model_tables.hpp"
#include "orv_convert/embedded/text_tables.hpp"
#include "orv_convert/embedded/world_tables.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/base/sha256.hpp"
#include "orv_core/script/image.hpp"
#include "orv_core/script/queries.hpp"
#include "orv_core/text/journal.hpp"
#include "orv_core/text/message_strings.hpp"

#include <gtest/gtest.h>

#include <map>

namespace embedded = orv_convert::embedded;
namespace catalogue = orv_content::catalogue;
using orv_content::AssetKind;
using orv_test::exe::Release;
using orv_test::exe::SyntheticExe;

namespace {

// Returns the first entry of that kind. The entry at index 0 is a fallback that keeps the
// reference valid when nothing matches, so kEntries must not be empty, and a kind without an entry
// is checked under another entry's id and path.
const catalogue::Entry& entry_of(orv_content::Kind kind) {
    for (const auto& e : catalogue::kEntries)
        if (e.kind == kind) return e;
    return catalogue::kEntries[0];
}

// Runs the content cache's check on a payload with the kind the cache assembly gives it.
void expect_valid(const AssetKind& kind, std::span<const std::uint8_t> payload, std::uint32_t number = 0) {
    // The kind value alone picks the catalogue entry. The number goes into the id and the path,
    // and stays 0 for payloads that exist once per release; glyph sets, models and bitmaps pass
    // their own index.
    const auto& e = entry_of(kind.kind());
    // Length and digest are computed from the payload being checked, so they agree with it by
    // construction. The check can therefore only object to the kind's parameters, the id and path,
    // or the bytes themselves.
    const orv_content::CacheFile record{catalogue::asset_id(e, number), catalogue::asset_path(e, number), payload.size(),
                                        orv_content::digest(payload), kind};
    const auto checked = orv_content::validate_payload(record, payload);
    // The error text is read only on the failing side, because a successful result holds no error.
    EXPECT_TRUE(checked.ok()) << record.id << ": " << (checked.ok() ? "" : checked.error().text);
}

// The value, or an empty one after a failed expectation.
template <class T>
T ok(orv_core::Result<T> r, std::string_view what) {
    // An EXPECT and not an ASSERT, since gtest's ASSERT macros return without a value and need a
    // void function. The test goes on after a failure, so one decoder error can be followed by
    // further failures on the empty value.
    EXPECT_TRUE(r.ok()) << what << ": " << (r.ok() ? "" : r.error().text);
    // The result was taken by value, so its payload can be moved out without a copy. T must be
    // default constructible for the failing side.
    return r.ok() ? std::move(r).value() : T{};
}

// Runs its tests once per release. Both helpers go by the test parameter, so the executable and
// the layouts looked up for it belong to the same release.
class ReleaseImage : public testing::TestWithParam<Release> {
protected:
    const SyntheticExe& x() const { return orv_test::exe::synthetic_exe(GetParam()); }
    std::string_view profile() const { return embedded::profile_of(GetParam()); }
};

// Each step takes an address from the release's layout, decodes there and hands the bytes to
// expect_valid. The layouts are dereferenced without a test, so a release listed in kReleases must
// have every one of them.
TEST_P(ReleaseImage, EveryTableDecodesAndPassesItsPayloadCheck) {
    const auto& exe = x().exe;
    const auto p = profile();
    // Stops at once on an empty image; otherwise the decoders below would report the same cause
    // many times over.
    ASSERT_FALSE(exe.empty());

    const auto font = ok(embedded::decode_font(exe, embedded::font_layout(p)->font), "font");
    // The counts and sizes are literals stated by the test, while the source offset is the
    // decoder's own answer. A table that changes its size needs its literal changed here too.
    expect_valid(AssetKind::BitmapFont{32, 116, 9, font.source_offset}, font.bytes);
    const auto intro = *embedded::intro_layout(p);
    const auto widths = ok(embedded::decode_character_widths(exe, intro.char_widths), "widths");
    expect_valid(AssetKind::CharacterWidths{widths.source_offset}, widths.bytes);
    const auto credits = ok(embedded::decode_intro_credits(exe, intro.credits), "credits");
    expect_valid(AssetKind::IntroStrings{19, credits.source_offset}, credits.bytes);
    const auto names = *embedded::name_text_layout(p);
    const auto name_text = ok(embedded::decode_name_text(exe, names.name_pointers, names.system_text), "name text");
    expect_valid(AssetKind::NameText{name_text.source_offset}, name_text.bytes);
    const auto strings = ok(embedded::decode_system_strings(exe, embedded::system_strings_layout(p)->strings), "strings");
    expect_valid(AssetKind::SystemStrings{strings.source_offset}, strings.bytes);
    const auto messages = ok(embedded::decode_message_tables(exe, *embedded::message_layout(p)), "messages");
    expect_valid(AssetKind::MessageStrings{messages.source_offset}, messages.bytes);
    const auto journal = *embedded::journal_layout(p);
    // This decoder needs two inputs, the executable and mission_dat. Both must come from the same
    // synthetic release, or the offsets would not fit the articles.
    const auto articles = ok(embedded::decode_journal(exe, x().mission_dat, journal.offsets, journal.count), "journal");
    expect_valid(AssetKind::Journal{671, articles.source_offset}, articles.bytes);
    const auto stories = *embedded::stories_layout(p);
    const auto story_table = ok(embedded::decode_journal_stories(exe, stories.records, stories.count), "stories");
    expect_valid(AssetKind::JournalStories{170, story_table.source_offset}, story_table.bytes);
    const auto queries = *embedded::queries_layout(p);
    const auto query_table = ok(embedded::decode_script_queries(exe, queries.records, queries.count), "queries");
    expect_valid(AssetKind::ScriptQueries{68, query_table.source_offset}, query_table.bytes);
    const auto s = *embedded::scripts_layout(p);
    const auto scripts = ok(embedded::decode_mission_scripts(exe, s.start, s.table, s.count, s.static_start, s.static_count), "scripts");
    expect_valid(AssetKind::MissionScripts{105, scripts.source_offset}, scripts.bytes);

    const auto model = *embedded::model_layout(p);
    const auto sine = ok(embedded::decode_sine_table(exe, model.sine_table), "sine");
    expect_valid(AssetKind::SineTable{sine.source_offset}, sine.bytes);
    const auto model_names = ok(embedded::decode_model_names(exe, embedded::names_layout(p)->model_names), "model names");
    // Here the count is the decoder's own, so this check alone would accept a wrong one.
    // TextPayloadsHoldTheWrittenTexts holds it to 466.
    expect_valid(AssetKind::ModelNames{model_names.count, model_names.source_offset}, model_names.bytes);
    const auto dots = ok(embedded::decode_dot_tables(exe, embedded::dot_table_layout(p)->dot_tables), "dots");
    expect_valid(AssetKind::DotTables{dots.source_offset}, dots.bytes);
    // The decoder returns offsets and block apart, so the payload is put together here: first the
    // offsets as 32-bit words, then the block. The set number serves both as a parameter of the
    // kind and as the asset number.
    for (std::uint32_t set = 0; set < embedded::kGlyphSets; ++set) {
        const auto glyphs = ok(embedded::glyph_programs(exe, model.models, set), "glyphs");
        orv_test::ByteBuilder payload;
        for (std::uint32_t o : glyphs.offsets) payload.u32(o);
        payload.raw(glyphs.block);
        expect_valid(AssetKind::GlyphPrograms{set, static_cast<std::uint32_t>(glyphs.offsets.size()), 32,
                                              glyphs.vertex_count, glyphs.scale, glyphs.source_offset, glyphs.newline_vertex},
                     payload.bytes(), set);
    }

    const auto galaxy = *embedded::galaxy_layout(p);
    const auto galaxy_tables = ok(embedded::decode_galaxy_tables(exe, galaxy.head, galaxy.middle, galaxy.drives), "galaxy");
    expect_valid(AssetKind::GalaxyTables{galaxy_tables.source_offset}, galaxy_tables.bytes);
    const auto systems = ok(embedded::decode_system_tables(exe, embedded::system_layout(p)->systems), "systems");
    expect_valid(AssetKind::SystemTables{systems.source_offset}, systems.bytes);
    // The block runs up to the hand-coded system text: 329 records (339 in the shareware release).
    const std::uint32_t records = GetParam() == Release::Shareware ? 339 : 329;
    // Compares the builder's own count first, so that a changed builder shows up here and not as a
    // decoder error in the next line.
    EXPECT_EQ(x().system_records, records);
    // The decoder is given an address but no record count, so the length shows that it found the
    // end of the block itself. 329 records give 54 * 329 + 3218 = 20,984 bytes, and 339 give
    // 21,524.
    EXPECT_EQ(systems.bytes.size(), 54 * records + 3218);
    const auto market = *embedded::market_layout(p);
    const auto market_tables = ok(embedded::decode_market_tables(exe, market.goods, market.names), "market");
    expect_valid(AssetKind::MarketTables{market_tables.source_offset}, market_tables.bytes);
    const auto gameplay = ok(embedded::decode_gameplay_tables(exe, embedded::gameplay_layout(p)->gameplay), "gameplay");
    expect_valid(AssetKind::GameplayTables{gameplay.source_offset}, gameplay.bytes);
    const auto pads = ok(embedded::decode_pad_tables(exe, embedded::pad_layout(p)->pads), "pads");
    expect_valid(AssetKind::PadTables{pads.source_offset}, pads.bytes);
    const auto stars = ok(embedded::decode_star_point_tables(exe, embedded::star_point_layout(p)->tables), "stars");
    expect_valid(AssetKind::StarPointTables{stars.source_offset}, stars.bytes);
    const auto lighting = *embedded::lighting_layout(p);
    const auto shades = ok(embedded::decode_star_shades(exe, lighting.star_shades), "shades");
    expect_valid(AssetKind::StarShades{6, shades.source_offset}, shades.bytes);
    const auto light = ok(embedded::decode_default_lighting(exe, lighting.default_lighting), "light");
    expect_valid(AssetKind::DefaultLighting{light.source_offset}, light.bytes);
    const auto terrain = *embedded::terrain_layout(p);
    // The height map address goes to this decoder and to decode_terrain_maps below, so a wrong
    // value in the layout affects both payloads.
    const auto terrain_tables = ok(embedded::decode_terrain_tables(exe, terrain.tables, terrain.height_maps), "terrain");
    expect_valid(AssetKind::TerrainTables{terrain_tables.source_offset}, terrain_tables.bytes);
    const auto maps = ok(embedded::decode_terrain_maps(exe, terrain.height_maps), "maps");
    expect_valid(AssetKind::TerrainMaps{maps.source_offset}, maps.bytes);

    const auto bitmaps = ok(embedded::decode_bitmaps(exe, *embedded::bitmap_layout(p)), "bitmaps");
    expect_valid(AssetKind::LowPaletteRgb6{}, bitmaps.palette);
    // The loop below would pass without checking anything on an empty list, so the count is
    // asserted first.
    ASSERT_EQ(bitmaps.bitmaps.size(), 347u);
    for (const auto& b : bitmaps.bitmaps) {
        // A height of 0 marks a texture block, whose kind takes a width but no height or drawing
        // offsets. The other entries are bitmaps with their full dimensions.
        if (b.height == 0)
            expect_valid(AssetKind::TextureBlock{b.table, b.index, b.width, b.source_offset}, b.pixels, b.index);
        else
            expect_valid(AssetKind::IndexedBitmap{b.table, b.index, b.width, b.height, b.offset_x, b.offset_y,
                                                  b.masked_zero, b.source_offset},
                         b.pixels, b.index);
    }
    const auto texture = *embedded::texture_layout(p);
    const auto descriptors = ok(embedded::decode_texture_descriptors(exe, texture.descriptors), "descriptors");
    expect_valid(AssetKind::TextureDescriptors{148, descriptors.source_offset}, descriptors.bytes);
    const auto colour_map = ok(embedded::decode_colour_map(exe, texture.colour_map), "colour map");
    expect_valid(AssetKind::FixedColourMap{colour_map.source_offset}, colour_map.bytes);
}

// Every model as the cache assembly takes it: the per-model payloads, and the whole-table
// payloads put together from the per-model decoders.
TEST_P(ReleaseImage, EveryModelDecodesAsDeclared) {
    const auto& exe = x().exe;
    const std::uint32_t models = embedded::model_layout(profile())->models;
    // Records and descriptors grow by appending, so their order is the loop's order. The stats
    // start as 466 * 48 = 22,368 zero bytes and are filled in place, which leaves a zero block for
    // a model that has none.
    orv_test::Bytes records, descriptors, stats(466 * 48, 0);
    std::map<std::uint32_t, embedded::CollisionStream> collisions;
    // Gets one element per pass, so the index is the model number. The object dot decoder after
    // the loop takes the whole list and must not run earlier.
    std::vector<embedded::ObjectDotRecord> dots;
    std::uint32_t geometries = 0, programs = 0;
    for (std::uint32_t m = 0; m < embedded::kModelSlots; ++m) {
        // Adds the model number to the failures reported from this pass; most messages below do
        // not name it.
        SCOPED_TRACE(m);
        const auto record = ok(embedded::decode_model_record(exe, models, m), "record");
        records.insert(records.end(), record.begin(), record.end());
        dots.push_back(ok(embedded::decode_model_object_dot(exe, models, m), "dot"));
        const auto collision = ok(embedded::decode_model_collision(exe, models, m), "collision");
        // Compares presence in both directions: a stream the builder never wrote fails just as a
        // missing one does.
        EXPECT_EQ(collision.has_value(), x().collision_models.contains(m));
        if (collision) collisions.emplace(m, *collision);

        // Vertices, normals and commands do not go through ok(), because a failure is an expected
        // answer for some slots. The totals after the loop catch a model that fails unexpectedly.
        const auto vertices = embedded::decode_model_vertices(exe, models, m);
        const auto normals = embedded::decode_model_normals(exe, models, m);
        const auto commands = embedded::decode_model_commands(exe, models, m);
        const auto words = ok(embedded::decode_model_descriptor(exe, models, m), "descriptor");
        // Holds this slot's 8 bytes of the descriptor table: two words when the model has
        // geometry, zeros when not. Both branches must add the same length, so that model m stays
        // at byte 8 * m.
        orv_test::ByteBuilder desc;
        if (vertices && normals) {
            ++geometries;
            desc.u32(words.word24).u32(words.word28);
            expect_valid(AssetKind::ModelVertices{m, vertices->vertex_count, vertices->scale, vertices->descriptor_offset,
                                                  vertices->offset},
                         vertices->bytes, m);
            expect_valid(AssetKind::ModelNormals{m, normals->vertex_count, normals->normal_count, normals->descriptor_offset,
                                                 normals->offset},
                         normals->bytes, m);
            if (commands) {
                ++programs;
                expect_valid(AssetKind::ModelCommands{m, commands->vertex_count, commands->descriptor_offset,
                                                      commands->program_offset},
                             commands->bytes, m);
            }
            const auto block = ok(embedded::decode_ship_stats(exe, models, m), "stats");
            EXPECT_EQ(block.has_value(), x().stats_models.contains(m));
            // Model m owns the 48 bytes from 48 * m on, so model 20 starts at byte 960. The block
            // must not be longer than 48 bytes, or it would run into the next model's.
            if (block) std::copy(block->begin(), block->end(), stats.begin() + 48 * m);
        } else {
            desc.zeros(8);
        }
        descriptors.insert(descriptors.end(), desc.bytes().begin(), desc.bytes().end());

        // Only a model whose declared row is known yields its command program.
        const bool declared = embedded::kDeclaredModels[m].has_value() && m != embedded::kNullModel;
        // Success must match the declaration both ways, so a program decoded for an undeclared
        // model is a failure too.
        EXPECT_EQ(commands.ok(), declared) << (commands ? "" : commands.error().text);
    }
    // A model whose vertices or normals fail just takes the zero branch, without a failure of its
    // own. This total is what reveals it: one slot of the 466 may lack geometry, no more.
    EXPECT_EQ(geometries, 465u);
    EXPECT_EQ(programs, 10u);

    // The three whole-table payloads can be checked only now, since each pass added or filled the
    // part of one model.
    expect_valid(AssetKind::ModelRecords{466}, records);
    expect_valid(AssetKind::ModelDescriptors{466}, descriptors);
    expect_valid(AssetKind::ShipStats{466}, stats);

    // The builder's collision streams: on every fifth model, after a lead of 2, 10 or 6
    // bytes; below model 20 47 bytes of records (6 + 27 + 5 + 8 and the ending zero), from
    // model 20 on the ending zero alone; the start ships 20, 23, 31 and 38, a box with its
    // probe list of 13 bytes after a lead of 6; the station models 73 and 74, a shape of 17
    // bytes after a lead of 2; the starport models 81..90, one of 20 bytes after a lead of
    // 2; the worlds 120..133, a terrain sphere of 15 bytes after a lead of 2.
    struct Stream {
        std::uint32_t model, lead;
        std::size_t bytes;  // the lead included
    };
    // The lengths are lead plus stream: 2 + 47 = 49 for model 0, 10 + 47 = 57 for model 5, 6 + 13
    // = 19 for ship 20, 6 + 1 = 7 for model 460. Models 90 and 125 are multiples of five as well,
    // but carry the shape of their group: 2 + 20 = 22 and 2 + 15 = 17.
    constexpr Stream kStreams[] = {{0, 2, 49},   {5, 10, 57},  {10, 6, 53},  {15, 2, 49},  {20, 6, 19},
                                   {23, 6, 19},  {31, 6, 19},  {38, 6, 19},  {73, 2, 19},  {74, 2, 19},
                                   {81, 2, 22},  {90, 2, 22},  {120, 2, 17}, {125, 2, 17}, {133, 2, 17},
                                   {460, 6, 7},  {465, 2, 3}};
    // Models 0 to 465 hold 94 multiples of five. The groups add those not yet counted: 3 ships
    // (23, 31, 38), 2 stations, 8 starports without 85 and 90, and 11 worlds without 120, 125 and
    // 130. That makes 94 + 3 + 2 + 8 + 11 = 118.
    EXPECT_EQ(collisions.size(), 118u);
    for (const Stream& want : kStreams) {
        const auto found = collisions.find(want.model);
        // Must stop the test, because the lines below read through the iterator.
        ASSERT_NE(found, collisions.end()) << want.model;
        EXPECT_EQ(found->second.lead, want.lead) << want.model;
        EXPECT_EQ(found->second.bytes.size(), want.bytes) << want.model;
        // The first byte past the lead is a record only in the rows below model 20; the later rows
        // hold a shape or nothing but the ending zero.
        if (want.model < 20) {
            EXPECT_EQ(found->second.bytes[want.lead], 0x81) << want.model;  // the first record
        }
        EXPECT_EQ(found->second.bytes.back(), 0) << want.model;  // the ending zero
    }
    const auto object_dots = *embedded::object_dot_layout(profile());
    // Takes the dots gathered in the loop besides the two addresses, so its payload also depends
    // on every per-model dot having been decoded.
    const auto dot_tables = ok(embedded::decode_object_dot_tables(exe, object_dots.first, object_dots.second, dots), "object dots");
    EXPECT_EQ(dot_tables.bytes.size(), 4139u);
    expect_valid(AssetKind::ObjectDotTables{466, dot_tables.source_offset}, dot_tables.bytes);
}

// What the text decoders make of the builder's texts.
TEST_P(ReleaseImage, TextPayloadsHoldTheWrittenTexts) {
    const auto& exe = x().exe;
    const auto p = profile();
    const auto messages = embedded::decode_message_tables(exe, *embedded::message_layout(p));
    // Asserts directly instead of using ok(), since the next lines read through the result and
    // would have nothing to read after a failure.
    ASSERT_TRUE(messages.ok());
    // Reads the payload back with the engine's own parser. The texts thus travel from the builder
    // through the executable, decoder and parser before they are compared with what the builder
    // wrote.
    const auto parsed = orv_core::message_strings::Messages::from_bytes(messages->bytes);
    ASSERT_TRUE(parsed.ok());
    // Kept in a local because a temporary dereferenced in the loop header could be gone before the
    // loop body runs.
    const auto tables = *embedded::message_layout(p);
    for (const auto& e : tables) {
        const auto want = orv_test::exe::message_strings(e.table, e.count);
        const auto& got = parsed->tables().at(e.table);
        // Stops on a different count, since the loop indexes the parsed strings by the expected
        // number.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(std::string(got[i].begin(), got[i].end()), want[i]) << int{e.table} << "/" << i;
    }

    const auto journal = *embedded::journal_layout(p);
    const auto articles = embedded::decode_journal(exe, x().mission_dat, journal.offsets, journal.count);
    ASSERT_TRUE(articles.ok());
    const auto j = orv_core::journal::Journal::from_bytes(articles->bytes);
    ASSERT_TRUE(j.ok());
    ASSERT_EQ(j->size(), 671u);
    // The first, a middle and the last article; 670 is the last index of 671, where an error in
    // the count or the end offset would show.
    for (std::uint32_t i : {0u, 333u, 670u}) {
        const auto a = *j->article(i);
        // The parser returns an article in three parts without the line breaks between them.
        // Joining them with single newlines must restore the builder's text exactly.
        const std::string text = std::string(a.head.begin(), a.head.end()) + "\n" + std::string(a.middle.begin(), a.middle.end()) +
                                 "\n" + std::string(a.rest.begin(), a.rest.end());
        EXPECT_EQ(text, orv_test::exe::journal_article(i));
    }

    const auto queries = *embedded::queries_layout(p);
    const auto q = embedded::decode_script_queries(exe, queries.records, queries.count);
    ASSERT_TRUE(q.ok());
    const auto list = orv_core::script::decode_queries(q->bytes);
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list->size(), 68u);
    // The last of the 68 queries has index 67 and the number 1067. Checking the end also shows a
    // record size that is off, since such an error grows with the index.
    EXPECT_EQ(list->back(), (orv_core::script::Query{1067, orv_test::exe::query_name(67)}));

    const auto names = embedded::decode_model_names(exe, embedded::names_layout(p)->model_names);
    ASSERT_TRUE(names.ok());
    EXPECT_EQ(names->count, 466u);
}

// The script image keeps the region as the DOS game has it; the engine's reader corrects
// the CD and floppy regions, whose length is the one the corrections are made for.
TEST_P(ReleaseImage, ScriptImageIsTheRelocatedRegion) {
    const auto s = *embedded::scripts_layout(profile());
    const auto table = embedded::decode_mission_scripts(x().exe, s.start, s.table, s.count, s.static_start, s.static_count);
    ASSERT_TRUE(table.ok()) << table.error().text;
    // The layout gives an RVA while the payload records a position in the file, so the start is
    // converted before the comparison.
    EXPECT_EQ(table->source_offset, x().offset(s.start));
    const auto image = orv_core::script::Image::from_bytes(table->bytes);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->mission_count(), 105u);
    // The region runs from the start address to the end of the mission table, whose 105 pointers
    // of 4 bytes take its last 420 bytes.
    const std::uint32_t region = s.table + 4 * 105 - s.start;
    const bool corrected = GetParam() != Release::Shareware;
    EXPECT_EQ(region, corrected ? 57560u : 57964u);
    // The reader's blob is 6 bytes longer than the region in the CD and floppy releases, 57,560 +
    // 6 = 57,566, and keeps its length in the shareware release.
    EXPECT_EQ(image->blob().size(), corrected ? 57566u : region);
    // The stored blob is the uncorrected region, relocated: mission 0's pointer is a blob pointer.
    const std::uint32_t blob_length = orv_core::le::u32(table->bytes, 20 + 4 * orv_core::le::u32(table->bytes, 16));
    // The length is read from the raw payload and not from the parsed image, which may already be
    // corrected. The word at byte 16 counts the 4-byte entries that start at byte 20, and the
    // length follows them: with 105 entries it would be at 20 + 420 = 440.
    EXPECT_EQ(blob_length, region);
    const auto first = image->mission_struct(0);
    ASSERT_TRUE(first.ok());
    // The builder's offset is for the uncorrected region. The shift of 6 equals the whole growth
    // of the blob, so the added bytes lie ahead of mission 0's structure.
    EXPECT_EQ(first->offset, x().script.missions[0] + (corrected ? 6 : 0));
    EXPECT_EQ(first->static_base, orv_core::script::Pointer::static_word(0));
}

// Supplies the suffix of the test names. gtest requires these to be unique and made of letters,
// digits or underscores, so a new release needs its own case here.
std::string release_name(const testing::TestParamInfo<Release>& info) {
    switch (info.param) {
        case Release::Cd: return "Cd";
        case Release::Floppy: return "Floppy";
        case Release::Shareware: return "Shareware";
    }
    // Reached only by a value without a case, and keeps the function from ending without a return
    // value.
    return "Unknown";
}

// Runs the four parameterised tests above for every release in kReleases; a release added there is
// tested without further registration.
INSTANTIATE_TEST_SUITE_P(Releases, ReleaseImage, testing::ValuesIn(orv_test::exe::kReleases), release_name);

TEST(SyntheticExe, IsTheSameOnEveryBuildAndDiffersBetweenReleases) {
    // Builds a fresh copy to compare with the one synthetic_exe() returns. The literal sizes and
    // counts in these tests rely on the builder giving the same bytes for the same release.
    const auto again = orv_test::exe::build_synthetic_exe(Release::Floppy);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->exe, orv_test::exe::synthetic_exe(Release::Floppy).exe);
    EXPECT_EQ(again->mission_dat, orv_test::exe::synthetic_exe(Release::Floppy).mission_dat);
    // Sets drop duplicates, so three elements at the end mean that no two releases share a file
    // size or a digest.
    std::set<std::size_t> sizes;
    std::set<std::string> digests;
    for (Release r : orv_test::exe::kReleases) {
        sizes.insert(orv_test::exe::synthetic_exe(r).exe.size());
        digests.insert(orv_core::sha256::hex(orv_test::exe::synthetic_exe(r).exe));
    }
    EXPECT_EQ(sizes.size(), 3u);
    EXPECT_EQ(digests.size(), 3u);
}

// Two tables that share bytes must agree on them: the builder refuses a byte written again
// with another value, and writes nothing of that call.
TEST(SyntheticExe, RefusesAByteWrittenTwiceWithAnotherValue) {
    // The image begins at RVA 0x1000, so the writes below leave its first four bytes untouched.
    orv_test::exe::PeImage image(0x1000);
    ASSERT_TRUE(image.put(0x1004, orv_test::Bytes{1, 2, 3}).ok());
    // Covers 0x1005 to 0x1007. The bytes 2 and 3 repeat what is already there, so the overlap is
    // accepted and only 0x1007 is new.
    EXPECT_TRUE(image.put(0x1005, orv_test::Bytes{2, 3, 4}).ok());
    // Six bytes from 0x1000 reach 0x1005. The first four places are free and the fifth, 0x1004,
    // already holds 1, so the conflict comes after bytes that could have been written.
    const auto refused = image.put(0x1000, orv_test::Bytes{9, 9, 9, 9, 9, 9});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, "byte at RVA 0x1004 written twice: 0x01, then 0x09");
    // One past the last byte accepted, which is 0x1007; the refused call does not move it.
    EXPECT_EQ(image.data_end(), 0x1008u);
    const auto file = image.write();
    // The four free bytes ahead of the conflict are still zero, which shows that the refused call
    // left no partial write.
    EXPECT_EQ(orv_core::le::u32(file.bytes, file.data), 0u);
    // The bytes 1, 2, 3, 4 from 0x1004 on, read as a little-endian word: the two accepted writes
    // merged, with no 9 among them.
    EXPECT_EQ(orv_core::le::u32(file.bytes, file.data + 4), 0x04030201u);
}

}  // namespace
