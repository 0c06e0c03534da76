// Fuzzes the DATA section of the DOS executable and every table decoder that reads it.
// The input is the executable, then MISSION.DAT, then a five-byte trailer: MISSION.DAT's
// length (32 bits) and the release (one byte, taken mod 3) whose layouts place the tables.
// Every decoder of the cache assembly runs on it; a mapping the section accepts must lie
// inside the file.
#include "orv_convert/embedded/bitmaps.hpp"
#include "orv_convert/embedded/data_section.hpp"
#include "orv_convert/embedded/declared_models.hpp"
#include "orv_convert/embedded/glyph_programs.hpp"
#include "orv_convert/embedded/layouts.hpp"
#include "orv_convert/embedded/mission_scripts.hpp"
#include "orv_convert/embedded/model_tables.hpp"
#include "orv_convert/embedded/text_tables.hpp"
#include "orv_convert/embedded/world_tables.hpp"
#include "orv_core/base/little_endian.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

using namespace orv_convert::embedded;

// A mapping the section gives lies inside the executable's bytes.
void check_mapping(Bytes exe, const DataSection& section, std::uint32_t rva, std::uint64_t length) {
    auto at = section.offset(rva, length);
    // The offset is compared first so that the subtraction cannot wrap; adding offset and length
    // instead could overflow for a huge length.
    if (at && (*at > exe.size() || length > exe.size() - *at)) std::abort();
}

// Every decoder of a model's parts, for every model; the object dot records found.
std::vector<ObjectDotRecord> models(Bytes exe, std::uint32_t table) {
    // One record for each slot from the start, so a model whose dot record is refused keeps a
    // default one and the index stays equal to the model number.
    std::vector<ObjectDotRecord> dots(kModelSlots);
    for (std::uint32_t i = 0; i < kModelSlots; ++i) {
        // The two descriptor readers need a descriptor that was found; the decoders below take the
        // table and the index, so they run for every slot, found or not.
        if (auto lookup = model_descriptor(exe, table, i)) {
            (void)mapped_word(exe, *lookup, 20);
            (void)descriptor_rva(*lookup);
        }
        (void)decode_model_descriptor(exe, table, i);
        (void)decode_model_record(exe, table, i);
        (void)decode_model_commands(exe, table, i);
        (void)decode_model_vertices(exe, table, i);
        (void)decode_model_normals(exe, table, i);
        (void)decode_model_collision(exe, table, i);
        (void)decode_ship_stats(exe, table, i);
        if (auto dot = decode_model_object_dot(exe, table, i)) dots[i] = *dot;
    }
    // The glyph sets are reached through the same table address as the models.
    for (std::uint32_t set = 0; set < kGlyphSets; ++set) (void)glyph_programs(exe, table, set);
    return dots;
}

// Runs each decoder whose layout exists for the profile. A refused table is a normal outcome, so
// results are dropped and one refusal does not keep the later decoders from running.
void tables(Bytes exe, Bytes mission_dat, std::string_view profile) {
    // Declared out here because the object dot decoder further down needs the records; without a
    // model layout it gets the default ones.
    std::vector<ObjectDotRecord> dots(kModelSlots);
    if (auto l = model_layout(profile)) {
        (void)decode_sine_table(exe, l->sine_table);
        dots = models(exe, l->models);
    }
    if (auto l = font_layout(profile)) (void)decode_font(exe, l->font);
    if (auto l = bitmap_layout(profile)) (void)decode_bitmaps(exe, *l);
    if (auto l = texture_layout(profile)) {
        (void)decode_texture_descriptors(exe, l->descriptors);
        (void)decode_colour_map(exe, l->colour_map);
    }
    if (auto l = names_layout(profile)) (void)decode_model_names(exe, l->model_names);
    if (auto l = lighting_layout(profile)) {
        (void)decode_default_lighting(exe, l->default_lighting);
        (void)decode_star_shades(exe, l->star_shades);
    }
    if (auto l = gameplay_layout(profile)) (void)decode_gameplay_tables(exe, l->gameplay);
    if (auto l = pad_layout(profile)) (void)decode_pad_tables(exe, l->pads);
    if (auto l = name_text_layout(profile)) (void)decode_name_text(exe, l->name_pointers, l->system_text);
    if (auto l = intro_layout(profile)) {
        (void)decode_intro_credits(exe, l->credits);
        (void)decode_character_widths(exe, l->char_widths);
    }
    if (auto l = terrain_layout(profile)) {
        (void)decode_terrain_tables(exe, l->tables, l->height_maps);
        (void)decode_terrain_maps(exe, l->height_maps);
    }
    if (auto l = dot_table_layout(profile)) (void)decode_dot_tables(exe, l->dot_tables);
    // Must come after the models step, which fills dots from the same executable.
    if (auto l = object_dot_layout(profile)) (void)decode_object_dot_tables(exe, l->first, l->second, dots);
    if (auto l = star_point_layout(profile)) (void)decode_star_point_tables(exe, l->tables);
    if (auto l = message_layout(profile)) (void)decode_message_tables(exe, *l);
    if (auto l = queries_layout(profile)) (void)decode_script_queries(exe, l->records, l->count);
    if (auto l = stories_layout(profile)) (void)decode_journal_stories(exe, l->records, l->count);
    if (auto l = scripts_layout(profile))
        (void)decode_mission_scripts(exe, l->start, l->table, l->count, l->static_start, l->static_count);
    // The one decoder here that reads MISSION.DAT as well as the executable.
    if (auto l = journal_layout(profile)) (void)decode_journal(exe, mission_dat, l->offsets, l->count);
    if (auto l = system_strings_layout(profile)) (void)decode_system_strings(exe, l->strings);
    if (auto l = galaxy_layout(profile)) (void)decode_galaxy_tables(exe, l->head, l->middle, l->drives);
    if (auto l = market_layout(profile)) (void)decode_market_tables(exe, l->goods, l->names);
    if (auto l = system_layout(profile)) (void)decode_system_tables(exe, l->systems);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kTrailer = 5;
    if (size < kTrailer) return 0;
    const Bytes input(data, size - kTrailer);
    // The length is the first four bytes of the trailer, so it is read from the whole input, which
    // still includes them.
    const std::uint32_t mission_length = orv_core::le::u32(Bytes(data, size), size - kTrailer);
    // A length larger than what precedes the trailer counts as 0. With 105 input bytes, 100
    // remain: a length of 30 gives a 70-byte executable and 30 bytes of MISSION.DAT, while 101
    // gives 100 bytes and none.
    const std::size_t mission = mission_length <= input.size() ? mission_length : 0;
    const Bytes exe = input.first(input.size() - mission);
    const Bytes mission_dat = input.last(mission);
    constexpr Release kReleases[] = {Release::Cd, Release::Floppy, Release::Shareware};
    // The last byte picks the release: 5 % 3 = 2 is the shareware one.
    const Release release = kReleases[data[size - 1] % 3];

    // A refused section skips only the mapping checks; the relocation reader and the decoders
    // below still get the raw bytes.
    if (auto section = DataSection::parse(exe)) {
        check_mapping(exe, *section, section->rva, 1);
        check_mapping(exe, *section, section->rva, section->file_size);
        // Starts one byte in at full length, so the range runs one byte past the section's file
        // data.
        check_mapping(exe, *section, section->rva + 1, section->file_size);
        // Starts one byte before the section; at an address of 0 the unsigned subtraction wraps to
        // 0xFFFFFFFF. The section may refuse either range, as only an accepted one is checked.
        check_mapping(exe, *section, section->rva - 1, 4);
    }
    (void)base_relocations(exe);
    tables(exe, mission_dat, profile_of(release));
    return 0;
}
