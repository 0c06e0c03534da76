// Writes the starting inputs of the fuzz targets: `fuzz-seeds FOLDER` replaces FOLDER with
// one folder per target (named as fuzz/<target>.cpp) of valid inputs, made by the test
// builders and the system's own writers, so that every seed is what a reader accepts and
// follows the layouts as they are now. Nothing here comes from the DOS game.
#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/asset_kind.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/missions/bbs.hpp"
#include "orv_core/missions/bulletin.hpp"
#include "orv_core/world/random_state.hpp"
#include "orvane/session/frame.hpp"
#include "orvane/session/session.hpp"
#include "orvane/settings/config.hpp"
#include "support/audio/hmp_builder.hpp"
#include "support/bytes/byte_builder.hpp"
#include "support/content/cache_fixture.hpp"
#include "support/exe/pe_image.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/missions/bulletin_builders.hpp"
#include "support/media/avi_builder.hpp"
#include "support/media/bmp_builder.hpp"
#include "support/render/model_asm.hpp"
#include "support/render/payloads.hpp"
#include "support/render/model_programs.hpp"
#include "support/script/script_builder.hpp"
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

}  // namespace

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
    std::printf("fuzz-seeds: %d seeds in %s\n", g_written, argv[1]);
    return 0;
}
