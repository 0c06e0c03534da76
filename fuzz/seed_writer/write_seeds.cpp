// Writes the starting inputs of the fuzz targets: `fuzz-seeds FOLDER` replaces FOLDER with
// one folder per target (named as fuzz/<target>.cpp) of valid inputs, made by the test
// builders and the system's own writers, so that every seed is what a reader accepts and
// follows the layouts as they are now. Nothing here comes from the DOS game.
#include "orv_audio/render/rendered_music.hpp"
#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/asset_kind.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/missions/bbs.hpp"
#include "orv_core/missions/bulletin.hpp"
#include "orv_core/missions/journal_library.hpp"
#include "orv_core/npc/effects.hpp"
#include "orv_core/npc/legal.hpp"
#include "orv_core/npc/npc.hpp"
#include "orv_core/npc/persisted.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/script/run.hpp"
#include "orv_core/world/equipment.hpp"
#include "orv_core/world/mining.hpp"
#include "orv_core/world/object_record.hpp"
#include "orv_core/world/objects.hpp"
#include "orv_core/world/physics.hpp"
#include "orv_core/world/thrust.hpp"
#include "orv_core/world/random_state.hpp"
#include "orvane/app/options.hpp"
#include "orvane/app/play.hpp"
#include "orvane/frame/keys/station_keys.hpp"
#include "orvane/missile/field.hpp"
#include "orvane/saves/save_game.hpp"
#include "orvane/saving/apply.hpp"
#include "orvane/session/frame.hpp"
#include "orvane/session/session.hpp"
#include "orvane/settings/config.hpp"
#include "orv_launcher/config/launcher_file.hpp"
#include "support/app/run_state.hpp"
#include "support/app/whole_game.hpp"
#include "support/audio/hmp_builder.hpp"
#include "support/bytes/byte_builder.hpp"
#include "support/content/cache_fixture.hpp"
#include "support/exe/pe_image.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/game_folder.hpp"
#include "support/saves/builders.hpp"
#include "support/missions/bulletin_builders.hpp"
#include "support/media/avi_builder.hpp"
#include "support/media/bmp_builder.hpp"
#include "support/missions/scripted_context.hpp"
#include "support/missions/state_builders.hpp"
#include "support/navigation/save_records.hpp"
#include "support/npc/ships.hpp"
#include "support/player/records.hpp"
#include "support/render/model_asm.hpp"
#include "support/render/payloads.hpp"
#include "support/render/model_program.hpp"
#include "support/render/model_programs.hpp"
#include "support/script/recording_game.hpp"
#include "support/script/script_builder.hpp"
#include "support/terrain/collision_program.hpp"
#include "support/terrain/terrain_tables.hpp"
#include "support/text/journal_builder.hpp"
#include "support/text/text_tables.hpp"
#include "support/traffic/pad_table.hpp"
#include "support/world/galaxy_blob.hpp"
#include "support/world/market_tables.hpp"
#include "support/world/names_text.hpp"
#include "support/world/system_block.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orv_test::ByteBuilder;
using orv_test::Bytes;
using orv_test::bytes_of;

fs::path g_root;
int g_written = 0;

void write(std::string_view target, std::string_view name, const Bytes& bytes) {
    const fs::path folder = g_root / target;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "fuzz-seeds: cannot write %s\n", (folder / name).c_str());
        std::exit(1);
    }
    ++g_written;
}
void write(std::string_view target, std::string_view name, std::string_view text) {
    write(target, name, Bytes(text.begin(), text.end()));
}

// A builder's result, or the end of the program with its error.
void must(const orv_core::Result<void>& r, const char* what) {
    if (!r) {
        std::fprintf(stderr, "fuzz-seeds: %s: %s\n", what, r.error().text.c_str());
        std::exit(1);
    }
}
template <class T>
T must(orv_core::Result<T> r, const char* what) {
    if (!r) must(orv_core::Result<void>(r.error()), what);
    return std::move(*r);
}

// --- the mission-script, text and sound readers ------------------------------------------

void scripts() {
    using namespace orv_test::script;
    Mission first;
    first.param_count = 1;
    first.params = Code().op(6).word(1);
    first.local_count = 2;
    first.static_base = 0;
    first.states = {
        {Code().op(7).constant(5).op(4).word(1).go_to(1).end(), {Code().op(0x0D).constant(1).constant(2).end()}},
        {Code().end(), {}}};
    Mission second;
    second.exit_state = 0;
    second.states = {
        {std::nullopt, {Code().constant(1).op(10).text("ab").constant(0).constant(0).constant(0).constant(0).end()}}};
    write("script_image", "two_missions", build_script({first, second}, 2).image());

    // The walk target's blob: the mission table's one entry at 0, the mission record at 4
    // (no parameters, exit state -1, its one state at 36), the state record at 36 (entry at
    // 44, no conditions), then code.
    ByteBuilder walk;
    walk.u32(0x40000000 | 4);
    walk.u32(0).u32(0).u32(0).u32(0xFFFFFFFF).u32(0).u32(0).u32(0).u32(0x40000000 | 36);
    walk.u32(0x40000000 | 44).u32(0);
    walk.raw(Code().op(7).constant(1).op(0).go_to(0).op(0x0D).op(0x0D).constant(1).end().bytes());
    write("script_walk", "one_mission", walk.bytes());

    write("script_queries", "two", orv_test::text::query_table({{7, "Cargo"}, {9, "Passenger"}}));
}

void texts() {
    using namespace orv_test::text;
    write("message_tables", "three",
          message_tables({{0, {"Hello\rworld", "\xff" "07x"}}, {12, {"\x01" "A\xe9\xfe" "12z"}}, {63, {""}}}));
    write("journal", "three", journal_table({"Head\nMiddle\nRest\nmore", "One line", ""}));
    write("journal", "packed", pack_article(bytes_of("Packed article text")));
    using orv_core::journal::Grid;
    using orv_core::journal::Pair;
    using orv_core::journal::Story;
    write("journal_stories", "three",
          story_table({Story{1, 2, Grid{{{1, -1, 2, -1, 3}, {4, 5, 6, 7, 8}}}}, Story{0, 3, Pair{12, 4}},
                       Story{0, 0, Grid{}}}));
}

void songs() {
    using namespace orv_test::hmp;
    const Bytes first = Events()
                            .channel(0, 0x90, 60, 100)
                            .program(200, 0xC0, 5)
                            .meta(300, 0x01, bytes_of("hi"))
                            .channel(1, 0x80, 60, 0)
                            .end_of_track(0)
                            .bytes();
    const Bytes second = Events().channel(5000, 0xE0, 0, 0x40).end_of_track(0).bytes();
    write("hmp", "two_tracks", build(Song{3, 0x12345678, {first, second}}));
    write("hmp", "header_only", build(Song{1, 0, {}}));
}

// --- the traffic and world records -------------------------------------------------------

void traffic_and_world() {
    orv_test::traffic::PadEntries entries{};
    for (std::int32_t k = 0; k < 18; ++k) entries[k] = {100 * k, -50 * k, 25 * k};
    ByteBuilder pads;
    pads.raw(orv_test::traffic::pad_table(entries));
    for (std::int32_t k = 0; k < 9; ++k) pads.i32(k % 4 == 0 ? 0x40000000 : 0);  // half the identity
    pads.u8('V').u8(3);
    write("pads", "half_scale", pads.bytes());

    // The object form and the array form of a port.
    write("starport_json", "two_ports",
          R"([[2, {"mode": 255, "current": 1, "timeout": 28800, "bays": 3, "pads": [0, 0, 0, 1, 0, 0, 0, 0], )"
          R"("door": 4000, "response": -2, "heat": 0}], )"
          R"([5, [0, 0, 0, -1, [0, 0, 0, 0, 0, 0, 0, 0], 65535, null, 7]]])");

    for (const orv_core::RandomState state : {orv_core::RandomState{0x7910A502, 0x12345678},
                                              orv_core::RandomState{0, 0xFFFFFFFF}}) {
        orv_core::json::Writer w;
        state.write_json(w);
        write("random_state_json", state.a == 0 ? "zero" : "seeded", *w.document());
    }
}

// The saved advert and board lists: the first byte picks the list.
void board_records() {
    namespace missions = orv_test::missions;
    const auto seed = [](char list, const auto& write_list) {
        orv_core::json::Writer w;
        write_list(w);
        return std::string(1, list) + *w.document();
    };
    auto posts = std::vector<orv_core::bulletin::Post>{missions::passage_post(300, 0x1004, 5, 2, 1000),
                                                        missions::removal_post(6000, 0x1005, 77, "x \xC3\xBF" "0\x01", 9)};
    write("board_records_json", "posts", seed('\0', [&](auto& w) { orv_core::bulletin::write_posts(w, posts); }));
    write("board_records_json", "posts_as_arrays",
          std::string(1, '\0') + R"([[38938, 4, 4, [{"Int": -25}, {"Text": "x"}, {"System": 7}, {"Seed": 7}, {"Int": 0}], "t", true]])");
    const auto world = missions::six_destinations(nullptr);
    write("board_records_json", "destinations",
          seed('\1', [&](auto& w) { orv_core::bulletin::write_destinations(w, world.destinations); }));
    const std::vector<orv_core::bbs::BoardTriple> triples = {{7, 0, missions::board(18, 13, 0x0F)},
                                                             {9, 2, missions::board(1, 0, 0)}};
    write("board_records_json", "boards", seed('\2', [&](auto& w) { orv_core::bbs::write_board_triples(w, triples); }));
    const std::vector<orv_core::bbs::Job> jobs = {{38996, 7, 1187100, 900, 39290, 0xDEADBEEF}, {38999, 8, 0, 0, 0, 0}};
    write("board_records_json", "jobs", seed('\3', [&](auto& w) { orv_core::bbs::write_jobs(w, jobs); }));
    write("board_records_json", "remembered",
          seed('\4', [&](auto& w) { orv_core::bbs::write_remembered(w, orv_core::bbs::Remembered{{3, 0, 0, 5}}); }));
}

// --- the content pipeline's readers -------------------------------------------------------

void media() {
    namespace avi = orv_test::avi;
    Bytes palette;
    for (std::uint8_t i = 0; i < 6; ++i) palette.insert(palette.end(), {static_cast<std::uint8_t>(40 * i), i, 255});
    avi::Clip clip;
    clip.video = avi::VideoFormat{4, 3, palette, 6};
    clip.frames = {Bytes{0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5}, Bytes(12, 5)};
    write("avi", "silent", avi::clip(clip));
    clip.audio = avi::AudioFormat{1, 2, 11025, 16};
    clip.sound = {Bytes(8, 0x10), Bytes(8, 0xF0)};
    write("avi", "with_sound", avi::clip(clip));

    namespace bmp = orv_test::bmp;
    Bytes pixels, colours;
    for (std::uint8_t i = 0; i < 15; ++i) pixels.push_back(i % 4);
    for (std::uint8_t i = 0; i < 4; ++i) colours.insert(colours.end(), {static_cast<std::uint8_t>(60 * i), 20, 200});
    write("bmp_png", "bottom_up", bmp::build(bmp::Picture{5, 3, pixels, colours, false, 4}));
    write("bmp_png", "top_down_gap", bmp::build(bmp::Picture{5, 3, pixels, colours, true, 4, 6}));
}

void content() {
    using namespace content_fixture;
    const auto assets = sample_assets();
    const Bytes cache = must(orv_content::build(provenance(), assets), "content cache");
    write("content_cache", "sample", cache);
    write("stored_zip", "cache", cache);
    write("stored_zip", "two_entries",
          zip_archive({ZipEntry("a.txt", bytes_of("hello")), ZipEntry("b.bin", {1, 2, 3})}));
    write("manifest", "sample", manifest_text(manifest_for(assets)));
}

// A payload_check input: the kind's compact JSON, a line feed, the payload.
void payload(std::string_view name, const orv_content::AssetKind& kind, const Bytes& bytes) {
    orv_core::json::Writer w(orv_core::json::Writer::Style::Compact);
    orv_content::write_asset_kind(w, kind);
    ByteBuilder input;
    input.text(*w.text()).u8('\n').raw(bytes);
    write("payload_check", name, input.bytes());
}

void payloads() {
    using K = orv_content::AssetKind;
    namespace render = orv_test::render;
    namespace world = orv_test::world;
    for (const orv_content::Asset& a : content_fixture::sample_assets()) {
        std::string name = a.path;
        for (char& c : name)
            if (c == '/' || c == '.') c = '_';
        payload(name, a.kind, a.bytes);
    }
    const Bytes shades = render::shade_table_bytes();
    Bytes star_shades;
    for (int i = 0; i < 6; ++i) star_shades.insert(star_shades.end(), shades.begin(), shades.end());
    const std::array<std::uint8_t, 9> dots{1, 2, 3, 4, 5, 6, 7, 8, 9};
    payload("sine_table", K::SineTable{0}, render::sine_table_bytes());
    payload("default_lighting", K::DefaultLighting{0}, render::default_lighting_bytes(32768, 0, 0, shades));
    payload("star_shades", K::StarShades{6, 0}, star_shades);
    payload("dot_tables", K::DotTables{0}, render::dot_table_bytes(dots, dots));
    payload("star_points", K::StarPointTables{0}, render::words_le(std::vector<std::uint32_t>(56, 7)));
    payload("galaxy_tables", K::GalaxyTables{0}, world::GalaxyBlob().bytes());
    payload("system_tables", K::SystemTables{0}, world::SystemBlock(329).bytes());
    payload("system_strings", K::SystemStrings{0}, world::system_strings());
    payload("market_tables", K::MarketTables{0}, world::MarketTables().bytes());
    payload("model_commands", K::ModelCommands{74, 10, 0, 0}, render::every_family());
    payload("model_vertices", K::ModelVertices{74, 2, 1, 0, 0}, render::vertex_records({{0, 1, 2, 3}}));
    payload("message_strings", K::MessageStrings{0}, orv_test::text::message_tables({{0, {"One", "Two"}}}));
    payload("script_queries", K::ScriptQueries{2, 0}, orv_test::text::query_table({{7, "Cargo"}, {9, "Passenger"}}));
}

void executables() {
    using namespace orv_test::exe;
    // Small images for the section and relocation readers.
    PeImage small(0x2000, 0x2100);
    must(small.put_u32(0x2000, 0x12345678), "PE image");
    must(small.put_pointer(0x2004, 0x2010), "PE image");
    must(small.put_string(bytes_of("text")), "PE image");
    write("data_section", "pointer_and_text", small.write().bytes);
    PeImage bare(0x1000);
    bare.extend_to(0x1004);
    write("data_section", "four_zero_bytes", bare.write().bytes);

    for (std::uint8_t k = 0; k < std::size(kReleases); ++k) {
        const SyntheticExe x = must(build_synthetic_exe(kReleases[k]), "synthetic executable");
        ByteBuilder input;
        input.raw(x.exe).raw(x.mission_dat).u32(static_cast<std::uint32_t>(x.mission_dat.size())).u8(k);
        write("embedded_tables", std::string(orv_convert::embedded::profile_of(kReleases[k])), input.bytes());
    }
}

void model_programs() {
    using namespace orv_test::render;
    // The first byte picks the vertex count: 2 + 2 * (byte mod 64).
    auto with_vertices = [](std::uint8_t pick, const Bytes& stream) {
        Bytes out{pick};
        out.insert(out.end(), stream.begin(), stream.end());
        return out;
    };
    write("model_commands", "every_family", with_vertices(4, every_family()));
    write("model_commands", "branch_chain", with_vertices(0, branch_chain(256)));
    write("model_commands", "dropped_tail",
          with_vertices(0, ModelAsm().op(2).word(0).raw({0, 1}).end().op(25).bytes()));
}

// The model_render input: the vertex count pick, the record counts, the view, the vertex
// and normal records, the program (fuzz/model_render.cpp).
Bytes model_input(std::uint8_t vertex_pick, const Bytes& vertices, const Bytes& normals, std::uint8_t view,
                  const Bytes& program) {
    ByteBuilder b;
    b.u8(vertex_pick).u8(static_cast<std::uint8_t>(vertices.size() / 6)).u8(static_cast<std::uint8_t>(normals.size() / 6));
    b.u8(view).raw(vertices).raw(normals).raw(program);
    return b.bytes();
}

void model_scenes() {
    using namespace orv_test::render;
    namespace asm_ = orv_test::render::program;
    // Vertices (kind, P, Q, R); each record gives a vertex and its mirror.
    const Bytes vertices = vertex_records({{0, -120, 70, 0},
                                           {0, -80, 70, 0},
                                           {0, -100, 40, 0},
                                           {0, -40, 30, 0},
                                           {0, -60, -50, 0},
                                           {0, 80, -40, 10},
                                           {0, 100, -40, 10},
                                           {0, 0, 0, 0}});
    const Bytes normals = normal_records({{0, 127, 0, 0}, {0, 0, 0, -127}, {2, 0, 90, 90}});
    write("model_render", "every_family", model_input(4, vertices, normals, 0x23, every_family()));

    ModelAsm faces;
    faces.word(6 | 1 << 13).word(0x0002);  // a depth group at the farther of vertices 0 and 2
    asm_::triangle(faces, 0x0000, 0, 2, 4, 2, 7);
    faces.word(6);
    asm_::quad(faces, 0x0F00, 4, 6, 7, 5, 4);
    asm_::polygon(faces, 0x2F80, 4, false, SegmentBytes().circle(8, 4, 20).end().bytes());
    asm_::polygon(faces, 0x00F0, 2, false, SegmentBytes().edge(0, 2).curve_to(4, 6, 8).line_to(0).close().end().bytes());
    asm_::thruster(faces, 0x0FF0, 10, 12, 4096);
    asm_::beam(faces, 0x2123, 8, 9, 2 | 6 << 8, 6 << 8);
    asm_::quad(faces, 0x6001, 0, 2, 6, 4, 0);  // textured, descriptor 1
    asm_::line(faces, 0x0FFF, 1, 3);
    asm_::point(faces, 0x0F0F, 0x0104, 14);
    asm_::child(faces, 7, 0x4000, 14);
    faces.end();
    write("model_render", "faces_and_child", model_input(6, vertices, normals, 0x21, faces.bytes()));
}

void terrain_payloads() {
    using namespace orv_test::terrain;
    // The terrain input: seed, kind, detail bias, depth, flags, the two lengths, the
    // payloads and the feature data (fuzz/terrain.cpp).
    auto input = [](std::uint32_t seed, std::uint8_t kind, std::int8_t bias, std::uint8_t depth, std::uint8_t flags,
                    const Bytes& tables, const Bytes& maps, const Bytes& features) {
        ByteBuilder b;
        b.u32(seed).u8(kind).u8(static_cast<std::uint8_t>(bias)).u8(depth).u8(flags);
        b.u16(static_cast<std::uint16_t>(tables.size())).u16(static_cast<std::uint16_t>(maps.size()));
        b.raw(tables).raw(maps).raw(features);
        return b.bytes();
    };
    const Bytes sphere = TerrainTables{}.kind(0, 0, 0).selector(0, 5, 5).bytes();
    const Bytes no_features = FeatureData{}.end().bytes();
    write("terrain", "sphere", input(0x1234567, 0, 0, 18, 0, sphere, {}, no_features));
    const Bytes mapped = TerrainTables{}
                             .kind(1, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9})
                             .selector(2, 5, 18)
                             .feature_type(1, 1, 2, 6)
                             .bulge(3, 200)
                             .renormalise(4, 100)
                             .bytes();
    const Bytes maps = TerrainMaps{}.fill(1, 40).cell(2, 3, 4, 200).bytes();
    const Bytes features =
        FeatureData{}.feature(feature_key(3, {1}), 1, {{{0, 0}, {64, 0}, {0, 64}}}).end().bytes();
    write("terrain", "mapped_features", input(7, 1, 2, 2, 0, mapped, maps, features));
    write("terrain", "flat", input(7, 0, -3, 0, 1, sphere, maps, no_features));
}

void collision_programs() {
    using namespace orv_test::terrain;
    using orv_test::render::normal_records;
    using orv_test::render::vertex_records;
    // The collision input: the record counts, the probe length, the margin and flags, the
    // point, then the payloads and the program (fuzz/collision_program.cpp).
    auto input = [](const Bytes& vertices, const Bytes& normals, const Bytes& probes, std::uint8_t margin_flags,
                    std::array<std::int16_t, 3> point, const Bytes& program) {
        ByteBuilder b;
        b.u8(static_cast<std::uint8_t>(vertices.size() / 6)).u8(static_cast<std::uint8_t>(normals.size() / 6));
        b.u8(static_cast<std::uint8_t>(probes.size())).u8(margin_flags);
        for (const std::int16_t c : point) b.u16(static_cast<std::uint16_t>(c));
        b.raw(vertices).raw(normals).raw(probes).raw(program);
        return b.bytes();
    };
    const Bytes box_vertices = vertex_records({{0, 0, 0, 0}, {0, 30, 0, 0}, {0, 0, 10, 0}, {0, 0, -10, 0},
                                               {0, 0, 0, 10}, {0, 0, 0, -10}, {0, -10, 0, 0}});
    const Bytes box_normals = normal_records({{2, 64, 0, 0}, {4, 0, 64, 0}, {6, 0, -64, 0}, {8, 0, 0, 64},
                                              {10, 0, 0, -64}, {12, -64, 0, 0}});
    const Bytes planes = CollisionProgram{}
                             .when(3, 5, true)
                             .planes(0x83, {2, 4, 6, 8, 10, 12}, 5)
                             .any_plane(0x86, {2, 4}, 9)
                             .all_planes(0x84, {2, 4, 6, 8, 10, 12}, 1)
                             .sub_model(0x01, 1, 0, 2)
                             .end()
                             .bytes();
    write("collision_program", "box", input(box_vertices, box_normals, probe_list({{36, 1}, {0, 0}}), 0x80 | 3,
                                            {40, 0, 0}, planes));
    const Bytes sphere_vertices =
        vertex_records({{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}, {0, 0, 0, 0}, {0, 0, 0, 100}});
    const Bytes terrain = CollisionProgram{}
                              .terrain(0x82, 0, 2, 4, 8, 0, FeatureData{}.end().bytes(), 6)
                              .any_plane(0x01, {}, 7)
                              .end()
                              .bytes();
    write("collision_program", "terrain_sphere", input(sphere_vertices, {}, {}, 20, {0, 0, -150}, terrain));
}

// --- the game program's files ---------------------------------------------------------------

void settings() {
    using orvane::settings::Config;
    write("config_cfg", "defaults", Config::defaults().to_config());
    Config c;
    c.modern = c.custom = true;
    c.custom_controls.set_from_config("fire", "Key:J|Joy:Axis3-|Joy:Button12");
    c.custom_controls.set_from_config("brake", "none");
    c.display.scale = 6;
    c.display.filter = orvane::display::Filter::Scale2x;
    c.display.scanlines = true;
    c.display.scanline_intensity = 0.7f;
    c.enhancements.autosave = true;
    c.binds = {{"thrust_up", "J"}, {"Space", "K"}};
    write("config_cfg", "edited", c.to_config());

    write("display_cfg", "defaults", orvane::display::DisplaySettings{}.to_config());
    write("display_cfg", "edited",
          "# display\nscale = 2\nfit=fill-window\nfilter=xbrz-3x\naspect=square\nscanlines=on\n"
          "scanline-intensity=0.25\n");

    write("controls_cfg", "preset", "version=2\npreset=modern\n");
    write("controls_cfg", "bare", "# older form\nclassic\n");
}

void recording() {
    using namespace orvane::session;
    Frame still;
    still.dt = 1.0 / 60;
    still.width = 1280;
    still.height = 800;
    still.active = 1;
    Frame moving = still;
    moving.keys_down = {orvane::input::WindowKey::Key1};
    moving.pressed = moving.keys_down;
    moving.pressed_repeat = moving.keys_down;
    moving.mouse = std::pair{640.5f, 400.0f};
    moving.left = true;
    moving.motion = std::pair{-3, 7};
    std::string text = std::string(kRecordingHeader) + "\n";
    text += std::string(kArgsPrefix) + "--record x.txt\n";
    text += std::string(kConfigPrefix) + "version=1\n";
    text += std::string(kConfigPrefix) + "scale=3\n";
    text += still.line() + "\n# a comment\n\n" + moving.line() + "\r\n" + still.line();
    write("recording", "three_frames", text);
}

// --- the saved records -------------------------------------------------------------------

// A record's JSON text through its writer, compact: the news library's pools make large
// texts, and a fuzzer runs faster on a shorter one.
template <class T, class Write>
std::string document(const T& value, Write write_value) {
    orv_core::json::Writer w(orv_core::json::Writer::Style::Compact);
    write_value(w, value);
    return must(w.text(), "JSON text");
}
template <class T>
std::string document(const T& value) {
    return document(value, [](orv_core::json::Writer& w, const T& v) { v.write_json(w); });
}

void script_records() {
    using namespace orv_test::script;
    namespace run = orv_core::script::run;
    Mission waiting;
    waiting.local_count = 3;
    waiting.static_base = 0;
    waiting.states = {State{Code().op(1).word(1).op(0).op(4).constant(2).constant(3).constant(4).constant(5)
                                .constant(6).constant(7).op(29).constant(8).end(),
                            {Code().op(13).global(9).global(9).end(), Code().player(6).end()}}};
    Mission child;
    child.exit_state = 1;
    child.states = {State{Code().end(), {Code().local(0).end()}}, State{Code().end(), {}}};
    const orv_core::script::Image image =
        must(orv_core::script::Image::from_bytes(build_script({waiting, child}, 4).image()), "script image");

    run::Scripts fresh = run::Scripts::create(image);
    write("script_runtime", "fresh", document(fresh));
    write("script_engine", "fresh", document(fresh.engine));

    run::Scripts played = run::Scripts::create(image);
    RecordingGame game;
    must(played.new_game(image, game, 1'187'400, {}, true), "script new game");
    must(played.time(image, game, 1'187'400, 5'000'000), "script time");
    must(played.daily(image, game, 1'187'400, {}, true), "script day");
    must(played.select(image, game, 1'187'400,
                       orv_core::script::menu::Entry{orv_core::script::menu::kFirstBuiltIn, {1, 2, 3}, 4, 5, {6, 7}}),
         "script selection");
    played.library.journals[2].period = 3;
    played.library.add_record(2, 12, 1);
    write("script_runtime", "played", document(played));
    write("script_engine", "played", document(played.engine));

    // A news library after some play: journals opened and subscribed, records queued,
    // published and freed.
    using orv_core::journal_library::Library;
    Library lib;
    orv_test::missions::ScriptedContext ctx;
    ctx.clear_roles();
    ctx.set_role(0, 0);
    const std::vector<orv_core::journal::Story> stories = {
        {2, 0, orv_core::journal::Pair{41, 0}},
        {1, 0, orv_core::journal::Grid{{{50, 60, -1, -1, -1}, {51, 61, -1, -1, -1}}}},
    };
    const std::vector<std::uint8_t> name = {'V', 'e', 'l', 'd', 't', ' ', 0xE9};
    lib.open_journal(name, 3, 0, 1, 2, 100);
    lib.open_journal({}, -4, 0, 7, 30, 100);
    lib.subscribe(0, 10, 100);
    lib.set_stocked(0, true);
    for (std::uint32_t day = 100; day < 106; ++day) lib.daily(stories, day, day % 2 == 0, ctx);
    lib.add_record(1, -7, 9);
    lib.docked();
    write("journal_library", "in_use", document(lib));
    write("journal_library", "empty", document(Library{}));
}

void player_records() {
    namespace missions = orv_test::missions;
    write("missions_state", "sized", document(missions::sized_state(3, 4, 2)));
    orv_core::missions::State long_texts = missions::sized_state(1, 1, 1);
    long_texts.journal[0].text = missions::two_byte_letters(40);
    write("missions_state", "long_texts", document(long_texts));

    namespace player = orv_test::player;
    write("flight_record", "in_flight", document(player::in_flight()));
    write("flight_record", "exploding", document(player::dying(orvane::death::DeathPhase::Exploding)));
    write("flight_record", "system", document(player::system_record({120.5, -3, 77}, {0.25, 0, -1})));
    write("flight_record", "docked", document(orvane::flight::Flight{}));

    using orv_core::npc::Career;
    using orv_core::npc::Legal;
    auto selected = [](char pick, const std::string& text) { return std::string(1, pick) + text; };
    Legal legal;
    (void)legal.record(4, 2);
    (void)legal.record(1, std::nullopt);
    (void)legal.player_fired(true, 3);
    write("legal_career", "legal", selected('\0', document(legal)));
    Career career;
    (void)career.award_federal(900);
    (void)career.award_imperial(65535);
    career.medals = 5;
    write("legal_career", "career", selected('\1', document(career)));
}

void npc_records() {
    namespace npc = orv_core::npc;
    const std::string one = "[" + orv_test::npc::required_ship_json("Quillon 7") + "]";
    write("npc_ships", "required_keys", one);
    const auto ships = must(orv_core::json::read_document<std::vector<npc::NpcShip>>(
                                one, [](orv_core::json::Reader& r) { return npc::read_list(r); }),
                            "ship list");
    write("npc_ships", "written", document(ships, [](orv_core::json::Writer& w, const std::vector<npc::NpcShip>& v) {
              npc::write_list(w, v);
          }));

    namespace fx = orv_core::effects;
    std::vector<fx::Effect> effects;
    for (const fx::Kind kind : {fx::Kind::Hit, fx::Kind::Explosion, fx::Kind::Debris, fx::Kind::Cloud, fx::Kind::Derelict})
        effects.push_back(orv_test::npc::effect(kind, {1000 * static_cast<std::int64_t>(kind), -5, 7}));
    write("effects", "every_kind",
          document(effects, [](orv_core::json::Writer& w, const std::vector<fx::Effect>& v) { fx::write_list(w, v); }));
}

void pursuer_and_missile_records() {
    namespace npc = orv_core::npc;
    namespace missile = orvane::missile;
    // The first byte picks the record, as fuzz/pursuers_missiles.cpp reads it.
    auto pick = [](std::uint8_t record, const std::string& text) { return std::string(1, static_cast<char>(record)) + text; };
    npc::NpcShip ship = orv_test::npc::ship_in(npc::State::Attack, npc::Role::Pirate, {100, 0, 0});
    ship.hostile = true;
    ship.limits = orv_test::npc::ship_spec().limits;
    ship.jump.jump_time = 15288;
    const std::vector<npc::NpcShip> ships{ship};
    write("pursuers_missiles", "pursuers",
          pick(0, document(npc::persist(ships, {0, 0, 0}),
                           [](orv_core::json::Writer& w, const std::vector<npc::Persisted>& v) {
                               npc::Persisted::write_list(w, v);
                           })));
    missile::MissileField field;
    field.missiles.push_back(orv_test::npc::homing_missile({1, 2, 3}, 0xFFFFFFFF));
    field.next_id = 1;
    write("pursuers_missiles", "field", pick(1, document(field)));
    const std::vector<missile::Decoy> decoys{{0x80000001, {1, 2, 3}, 40}};
    write("pursuers_missiles", "decoys",
          pick(2, document(decoys, [](orv_core::json::Writer& w, const std::vector<missile::Decoy>& v) {
                   missile::write_decoys(w, v);
               })));
}

void world_records() {
    using namespace orv_core;
    // The first byte picks the record, as fuzz/world_json.cpp reads it.
    auto pick = [](std::uint8_t record, const std::string& text) { return std::string(1, static_cast<char>(record)) + text; };
    const auto sine = must(model_math::SineTable::from_bytes(orv_test::render::sine_table_bytes()), "sine table");
    const objects::Orbiter orbiter = objects::Orbiter::create(sine, 0x00204000, 0x1234, 0x00184000, -300, 3, 77, 0, 5000);
    write("world_json", "orbiter", pick(0, document(orbiter)));
    write("world_json", "optional_orbiter",
          pick(1, document(std::optional<objects::Orbiter>(orbiter),
                           [](json::Writer& w, const std::optional<objects::Orbiter>& v) { objects::write_optional_json(w, v); })));
    physics::Motion motion;
    motion.orientation = {{{0x7F000000, 0, 0}, {0, 0x7F000000, 0}, {0, 0, 0x7F000000}}};
    motion.thrust = {10, -20, 30};
    motion.velocity = {-4000, 5, 600000};
    motion.drift = 3;
    motion.model = 30;
    motion.parent = 2;
    motion.position = {1 << 20, -(1 << 24), 77};
    write("world_json", "motion", pick(2, document(motion)));
    write("world_json", "scanner", pick(3, document(physics::Scanner{4, 0x8000})));
    write("world_json", "limits",
          pick(4, document(std::optional<thrust::Limits>(thrust::Limits{{{{1000, -500}, {200, -200}, {300, -300}}}}),
                           [](json::Writer& w, const std::optional<thrust::Limits>& v) { thrust::write_optional_json(w, v); })));
    write("world_json", "hyperspace", pick(5, document(object_record::HyperspaceWords{0x00123456, 9000, 700, 2})));
    equipment::Loadout loadout;
    loadout.missiles[0] = 1;
    loadout.cabins = 2;
    write("world_json", "loadout", pick(6, document(loadout)));
    mining::Machine machine;
    machine.code = 1;
    machine.system = 0x00123456;
    machine.system_name = "Orlenz";
    machine.planet = "Orlenz III";
    machine.offset = {1, -2, 3};
    machine.find = 4;
    write("world_json", "machines",
          pick(7, document(std::vector<mining::Machine>{machine},
                           [](json::Writer& w, const std::vector<mining::Machine>& v) { mining::write_list(w, v); })));
}

// --- music.bin and launcher.cfg --------------------------------------------------------------

void music_pack() {
    orv_audio::render::RenderedMusic music;
    for (std::uint32_t i = 0; i < 17; ++i) {
        std::vector<std::int16_t> samples(1 + i % 4);
        for (std::size_t k = 0; k < samples.size(); ++k) samples[k] = static_cast<std::int16_t>(100 * i - k);
        music.tracks[i] = std::make_shared<const std::vector<std::int16_t>>(std::move(samples));
    }
    write("music_bin", "short_tracks", must(orv_audio::render::music_bin_image(music), "music.bin"));
}

void launcher_file() {
    using orv_launcher::config::Launcher;
    write("launcher_cfg", "defaults", Launcher::defaults("/srv/orv").to_text());
    Launcher edited = Launcher::defaults("/srv/orv");
    edited.start = 2;
    edited.skip_intro = edited.record = true;
    edited.check_updates = false;
    edited.skipped_update = "v0.9.3";
    edited.videos = "/media/cd/DATA";
    write("launcher_cfg", "edited", edited.to_text() + "# a comment\n  start = 9\nbad line\n");
}

// The release service's latest-release answer and a release's checksum list.
void release_texts() {
    const std::string downloads = "https://code.example/ostrelwright/orvane/releases/download/v0.9.28/";
    write("release_record", "latest",
          R"({"tag_name":"v0.9.28","html_url":"https://code.example/ostrelwright/orvane/releases/tag/v0.9.28",)"
          R"("assets":[{"name":"SHA256SUMS.txt","browser_download_url":")" + downloads + R"(SHA256SUMS.txt"},)"
          R"({"name":"tools-x86_64.AppImage","browser_download_url":")" + downloads + R"(tools-x86_64.AppImage"},)"
          R"({"name":"orvane-0.9.28-x86_64.AppImage","browser_download_url":")" + downloads +
              R"(orvane-0.9.28-x86_64.AppImage"},)"
          R"({"name":"orvane-0.9.28-x86_64.AppImage","browser_download_url":"https://elsewhere.example/x"},)"
          R"(7,{"name":null}]})");
    write("release_record", "bad_tag", R"({"tag_name":"1.2\n","assets":{}})");
    write("checksum_list", "list",
          std::string(64, 'A') + "  *orvane-0.9.28-x86_64.AppImage\r\n\r\n" + std::string(64, '0') +
              "\tSHA256SUMS.txt\n   \n");
    write("checksum_list", "bad_line", std::string(64, 'f') + "\n");
}

// The ship list's model tables: model 0's record (statistics present), its block (name
// number 1) and two names.
void ship_list() {
    Bytes record(20, 0);
    record[0] = 8;
    record[10] = 40;
    record[14] = 1;
    Bytes block(48, 0);
    block[0] = 100;
    block[14] = 1;
    block[20] = 2;
    Bytes seed = record;
    seed.insert(seed.end(), block.begin(), block.end());
    for (char c : std::string_view("Corvid\0Heron\0", 13)) seed.push_back(static_cast<std::uint8_t>(c));
    write("ship_list", "two_names", seed);
}

}  // namespace

// Saves of the whole game's recording: played headless through the game's own start-up
// and frame loop on the synthetic floppy installation up to its quick save (after a jump, a
// docking by the autopilot, trade and the bulletin board), with the saves F5 would have
// written at two earlier frames: during the lift-off from Gateway's pad, and while the
// autopilot flies to Talvenor's station. The run ends when the recording runs out, as
// --replay-exit ends the game's own.
struct WholeGameSaves {
    std::string quick, lifting_off, autopilot;
};
WholeGameSaves whole_game_saves() {
    namespace exe = orv_test::exe;
    constexpr std::uint64_t kLiftingOff = 100, kAutopilot = 1'000;
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    const orv_test::install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    const fs::path file = folder.root() / "whole-game.rec";
    orv_test::app::assemble(orv_test::app::whole_game(), "save").builder.write(file);
    orvane::OptionSources sources{
        .args = {"--root", folder.root().string(), "--dev", "--replay", file.string(), "--replay-exit"},
        .orv_dev = std::nullopt,
        .executable = [] { return orvane::executable_path(); }};
    const orvane::Options opts = must(orvane::parse_options(sources, std::cerr), "whole game options");
    // The game's start-up makes its saves folder; this loop state is made without it.
    fs::create_directories(folder.root() / "saves");
    orv_test::app::Loop loop = orv_test::app::loop_state(folder.root() / "saves", file, true);
    if (!loop.state) must(orv_core::Result<void>(orv_core::Error{"no loop state"}), "whole game");
    orvane::RunState& state = *loop.state;
    orv_test::app::StillClock clock;
    WholeGameSaves out;
    if (!must(orvane::start_game(opts, state, clock), "whole game")) return out;
    while (state.window.is_open() && !state.session.should_exit()) {
        if (!must(orvane::play_frame(opts, state, clock), "whole game")) break;
        if (state.frame_counter != kLiftingOff && state.frame_counter != kAutopilot) continue;
        orvane::keys::settle_for_save(state, orv_content::CacheLookup(*state.cache));
        const auto text = must(orvane::saves::encode_game(orvane::build_save(
                                   state.commander, state.player, &*state.navigator, state.original.has_value(),
                                   state.time_accel)),
                               "whole game save");
        (state.frame_counter == kLiftingOff ? out.lifting_off : out.autopilot) = text;
    }
    const auto read = orv_core::files::read_regular(folder.root() / "saves" / "quick.json", orvane::saves::kSaveLimit);
    if (read.fault != orv_core::files::ReadFault::None)
        must(orv_core::Result<void>(orv_core::Error{"no quick save"}), "whole game");
    out.quick.assign(read.bytes.begin(), read.bytes.end());
    return out;
}

void saves() {
    namespace build = orv_test::saves;
    const WholeGameSaves played = whole_game_saves();
    const std::string& whole = played.quick;
    write("save_game", "whole_game", whole);
    // The flight's resume words of a pad take-off and of the autopilot, in whole saves.
    write("save_game", "whole_game_lifting_off", played.lifting_off);
    write("save_game", "whole_game_autopilot", played.autopilot);
    const auto decoded = must(orvane::saves::decode_game(whole), "whole game save");
    if (decoded.navigation) {
        orv_core::json::Writer w;
        decoded.navigation->write_json(w);
        write("navigator_save", "whole_game", *w.document());
    }
    namespace player = orv_test::player;
    write("save_game", "sample", *orvane::saves::encode_game(build::sample_save()));
    auto defaults = orvane::saves::SaveGame::create(orvane::saves::Commander::defaults(), player::in_flight());
    write("save_game", "defaults", *orvane::saves::encode_game(defaults));
    write("save_game", "snapshot",
          "{\"format\": \"orvane-experimental\", \"version\": 1, \"state\": " + player::json_text(player::in_flight()) + "}");
    write("save_game", "navigator_record",
          *orvane::saves::encode_game(orvane::saves::SaveGame::create(orvane::saves::Commander::defaults(),
                                                                      player::in_flight(),
                                                                      orv_test::navigation::full_record())));
    write("save_game", "commander_file", build::as_text(build::commander_file("Oda Rann", "Pellucid Gate")));
    write("save_game", "commander_header", build::as_text(build::commander_file("Oda Rann", std::nullopt, true)));

    const auto record_text = [](const orvane::navigation::NavigatorSave& record) {
        orv_core::json::Writer w;
        record.write_json(w);
        return *w.document();
    };
    write("navigator_save", "full", record_text(orv_test::navigation::full_record()));
    write("navigator_save", "smallest", record_text(orv_test::navigation::minimal_record()));
    write("navigator_save", "full_as_arrays", orv_test::navigation::array_form(orv_test::navigation::full_record()));

    write("legacy_commander", "one_block", build::commander_file("Oda Rann", "Pellucid Gate"));
    write("legacy_commander", "no_location", build::commander_file("Oda Rann", std::nullopt, true));
    const Bytes block = build::plain_block(build::string_block("Oda Rann", "Pellucid Gate"));
    const std::vector<Bytes> two = {block, block};
    write("legacy_commander", "two_blocks", build::commander_file(Bytes{2, 0, 0, 0}, two));
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    std::error_code ec;
    fs::remove_all(g_root, ec);
    if (ec) {
        std::fprintf(stderr, "fuzz-seeds: cannot empty %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    scripts();
    texts();
    songs();
    traffic_and_world();
    board_records();
    media();
    content();
    payloads();
    executables();
    model_programs();
    settings();
    recording();
    script_records();
    player_records();
    npc_records();
    pursuer_and_missile_records();
    world_records();
    music_pack();
    launcher_file();
    release_texts();
    model_scenes();
    terrain_payloads();
    collision_programs();
    saves();
    ship_list();
    std::printf("fuzz-seeds: %d seeds in %s\n", g_written, argv[1]);
    return 0;
}
