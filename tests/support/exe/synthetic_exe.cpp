#include "support/exe/synthetic_exe.hpp"

#include "support/exe/pe_image.hpp"
#include "support/exe/ship_models.hpp"
#include "support/exe/synthetic_world.hpp"
#include "support/exe/world_models.hpp"
#include "support/render/model_program.hpp"
#include "support/render/payloads.hpp"
#include "support/script/script_builder.hpp"
#include "support/text/bitmap_font.hpp"
#include "support/text/journal_builder.hpp"
#include "support/terrain/terrain_tables.hpp"
#include "support/traffic/pad_table.hpp"
#include "support/world/galaxy_blob.hpp"
#include "support/world/market_tables.hpp"
#include "support/world/system_block.hpp"

#include "orv_convert/embedded/bitmaps.hpp"
#include "orv_convert/embedded/declared_models.hpp"
#include "orv_convert/embedded/glyph_programs.hpp"
#include "orv_convert/embedded/world_tables.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/script/corrections.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

namespace orv_test::exe {

namespace embedded = orv_convert::embedded;
using orv_core::Error;
using orv_core::Result;

namespace {

std::uint8_t byte(int v) { return static_cast<std::uint8_t>(v); }

// Writes through a PeImage and keeps the first refusal, so that the table writers below
// read as lists of what goes where.
class Writer {
public:
    explicit Writer(PeImage& image) : image_(image) {}

    void put(std::uint32_t rva, std::span<const std::uint8_t> bytes) { keep(image_.put(rva, bytes)); }
    void u32(std::uint32_t rva, std::uint32_t v) { keep(image_.put_u32(rva, v)); }
    void pointer(std::uint32_t rva, std::uint32_t target) { keep(image_.put_pointer(rva, target)); }
    // A word already laid out in bytes written with `put`, relocated.
    void relocate(std::uint32_t rva) { image_.relocate(rva); }
    std::uint32_t allocate(std::size_t size, std::uint32_t align = 4) { return image_.allocate(size, align); }
    std::uint32_t string(std::string_view text) {
        auto r = image_.put_string(bytes_of(text));
        if (!r) {
            keep(std::move(r).error());
            return 0;
        }
        return *r;
    }
    // Bytes in freshly allocated memory; their RVA.
    std::uint32_t block(const Bytes& bytes, std::uint32_t align = 4) {
        const std::uint32_t at = allocate(bytes.size(), align);
        put(at, bytes);
        return at;
    }
    std::uint32_t image_base() const { return image_.image_base(); }
    const std::optional<Error>& error() const { return error_; }

private:
    void keep(Result<void> r) {
        if (!r && !error_) error_ = std::move(r).error();
    }
    PeImage& image_;
    std::optional<Error> error_;
};

void set_word(Bytes& b, std::size_t at, std::uint32_t v) { orv_core::le::set_u32(b, at, v); }

// ---- Models -------------------------------------------------------------------------------

struct ModelShape {
    std::uint32_t vertices = 0, normals = 0, scale = 0;
    std::uint16_t program_bytes = 0;
};

// ---- Worlds and surface starports ----------------------------------------------------------
// The worlds (planets and moons, models 120..133) are made as the DOS engine's are: a
// surface test (record byte 9, from the collision stream's first byte) and a collision
// program whose first record is a terrain sphere over the terrain tables (planet kind 0,
// a sphere without relief, no features). At scale 26 a vertex unit is 2^26 mm (67 km), a
// radius word 2^18 mm. The ground lies at the axis vertices, 0x4000 radius words (4,295
// km) from the centre; the first radius lies 0x80 words (33.5 km) above it, so that the
// height over the ground is read from there down, and the second radius as far below it.
// The start world's model, 125, which the generator's classes give it and every other world
// that carries ports, is larger: scale 27, a radius word 2^19 mm, its ground
// 0x7000 words (15,032 km) from the centre, its first radius 0x80 words (67 km) above it.
// That lies well inside the orbit at which the generator puts every station (17,179 km),
// and the start world's pull on the pads (the masses are the generator's, light in this
// installation: synthetic_world.cpp) takes about 1% of a start ship's vertical thrust, so
// that a ship flown level on its set speed sinks only slowly (docs/LIMITS.md says how
// fast). Its terrain record carries the atmosphere flag (bit 0): a ship low over it feels
// the drag.
// The surface starports (models 81..90) have scale 15 (a vertex unit is 32.768 m) and a
// shape: the airspace over a field of pads along x, 120 units long, 8 wide and 5 high, standing
// on the ground at the port's centre, and the pads' deck, one unit deep, on the ground.
// Up is +y, the port's row 1, which its placement turns along the world's outward normal.
// The pad table puts the pads 4 x 2, 71.7 m apart, 53.2 m over the ground (20.5 m over
// the deck); a ship's seat lies its own radius higher.
struct SurfaceSize {
    std::uint32_t scale;
    std::uint16_t radius_a, radius_b;
};
constexpr std::uint32_t kFirstStarport = 81, kLastStarport = 90;
constexpr std::uint32_t kFirstWorld = 120, kLastWorld = 133;
constexpr std::uint32_t kStartMoon = 125;
constexpr std::uint16_t kGround = 0x4000, kStartMoonGround = 0x7000, kOverGround = 0x80;
bool is_starport(std::uint32_t m) { return m >= kFirstStarport && m <= kLastStarport; }
bool is_world(std::uint32_t m) { return m >= kFirstWorld && m <= kLastWorld; }
std::uint16_t ground(std::uint32_t m) { return m == kStartMoon ? kStartMoonGround : kGround; }
std::optional<SurfaceSize> surface_size(std::uint32_t m) {
    if (is_world(m))
        return SurfaceSize{m == kStartMoon ? 27u : 26u, static_cast<std::uint16_t>(ground(m) + kOverGround),
                           static_cast<std::uint16_t>(ground(m) - kOverGround)};
    if (is_starport(m)) return SurfaceSize{15, 0x7FFF, 0x7FFF};
    return std::nullopt;
}
constexpr std::uint32_t kStarportVertices = 8, kStarportNormals = 16;
constexpr std::uint32_t kWorldVertices = 8;

// Vertex 0: the centre; 2, 4, 6: the ends of the axes x, y and z on the ground.
Bytes world_vertex_bytes(std::uint32_t m) {
    const int a = ground(m) >> 8;
    return orv_test::render::vertex_records({{0, 0, 0, 0}, {0, a, 0, 0}, {0, 0, a, 0}, {0, 0, 0, a}});
}

// An empty probe list, then the terrain sphere (flags: near, and the atmosphere on the
// start world) over the centre and the three axis vertices, planet kind 0, no features;
// a point that does not touch the terrain goes on to an empty any-plane list, which
// answers clear (near).
Bytes world_collision_bytes(std::uint32_t m) {
    const std::uint8_t flags = m == kStartMoon ? 0x03 : 0x02;
    return {0, 0,                                 // the lead: an empty probe list
            0x01, flags, 0xFF, 0, 2, 4, 6, 0, 0,  // the terrain sphere, kind 0
            0, 0,                                 // the features' end key
            0x41, 0x02, 0,                        // clear
            0};
}

// Vertex 0: the airspace's far upper corner (60, 5, 4), 1 its mirror; 2: a lower corner
// (0, 0, -4) on the ground; 4 and 6: the top (0, 1, 0) and the bottom (0, 0, 0) of the
// deck.
Bytes starport_vertex_bytes() {
    return orv_test::render::vertex_records({{0, 60, 5, 4}, {0, 0, 0, -4}, {0, 0, 1, 0}, {0, 0, 0, 0}});
}

// Normals 2/3: +x/-x at the field's ends; 4: +z; 6: -z; 8: up (+y) at the top of the
// airspace; 10: up at the top of the deck; 12 (unused): up at the lower corner; 14: down
// (-y) at the bottom of the deck.
Bytes starport_normal_bytes() {
    return orv_test::render::normal_records({
        {0, 100, 0, 0}, {0, 0, 0, 100}, {2, 0, 0, -100}, {0, 0, 100, 0}, {4, 0, 100, 0}, {2, 0, 100, 0}, {6, 0, -100, 0},
    });
}

// The starport's shape for collisions, after a zero word (no probes): clear (near)
// outside the airspace over the pad field and under the deck; over the deck, inside the
// launch port (0x20); in the deck a bay contact (0x60, region 0: any pad). A ship seated
// on a pad holds its probe some 10 m over the deck; a landing ship touches the deck with
// it as its centre comes down to its seat. A ship lifted off its pad is in the launch
// port until it leaves the airspace, whose top lies 5 units (164 m) over the ground: a
// ship that the lift-off thrust carries 200 m up is out of it.
Bytes starport_collision_bytes() {
    return {0, 0,                          // the lead: an empty probe list
            0x01, 0x02, 2, 3, 4, 6, 8, 0,  // outside the airspace
            0x01, 0x22, 10, 0,             // above the deck
            0x01, 0x02, 14, 0,             // below it
            0x40, 0x62, 0,                 // in it
            0};
}

// The start ships (20, 23, 31, 38) are boxes of 8 x 8 x 12 units at scale 12 (a unit is
// 4.096 m), both radii 20 m (radius words of 2^4 mm); ship_models.hpp lays out the box and
// draws a hull inside it. Their probe list holds one probe straight down (row 1, negated)
// 30 m from the centre, 10 m under the hull's sphere, with a margin of 1 m: the point that
// stands on a pad.
const std::set<std::uint32_t> kStartShips{20, 23, 31, 38};
constexpr std::uint16_t kShipRadius = 1250;
constexpr std::uint16_t kProbeDown = 1875;               // 30,000 mm in units of 16 mm
constexpr std::uint16_t kProbeWord = 64 | 1 << 1 | 1;  // margin 64 x 16 mm; row 1, negated

// The probe list (read backwards: the end's zero word first in memory, then the probe),
// then the box: clear in front of any face, a touch inside all of them.
Bytes ship_collision_bytes() {
    return {0, 0,                                     // the list's end
            byte(kProbeWord), byte(kProbeWord >> 8),  // probe 0: axis and margin
            byte(kProbeDown), byte(kProbeDown >> 8),  // its length
            0x01, 0x00, 2, 3, 4, 6, 8, 10, 0,         // outside the box
            0xC1, 0x80, 0,                            // inside every face: a touch
            0};
}
constexpr std::uint32_t kShipLead = 6;

// The worlds, stars, starports and the ports' pad field: the shapes world_models.hpp draws,
// in the sizes given here.
std::optional<ModelShape> drawn_shape(std::uint32_t m) {
    const auto length = [](const Bytes& program) { return static_cast<std::uint16_t>(program.size()); };
    if (is_starport(m))
        return ModelShape{port_vertex_count(kStarportVertices), port_normal_count(kStarportNormals),
                          surface_size(m)->scale, length(port_program())};
    if (const auto size = surface_size(m))
        return ModelShape{kWorldVertices + kWorldCubeVertices, kWorldNormals, size->scale, length(surface_program(m, 0))};
    if (is_star_model(m)) return ModelShape{kStarVertices, 2, kStarScale, length(surface_program(m, 0))};
    if (m == kPadField)
        return ModelShape{pad_field_vertex_count(), pad_field_normal_count(), kPadFieldScale, length(pad_field_program())};
    return std::nullopt;
}

// Declared models take their declared row, the scene and drawn models theirs
// (synthetic_world.hpp, ship_models.hpp, world_models.hpp); the others a small shape of
// their own, whose program this build cannot cut out.
ModelShape model_shape(std::uint32_t m) {
    if (const auto& row = embedded::kDeclaredModels[m])
        return {row->vertices, row->normals, row->scale, row->program_bytes};
    if (const auto drawn = drawn_shape(m)) return *drawn;
    for (const embedded::DeclaredRow& r : scene_model_rows())
        if (r.model == m) return {r.row.vertices, r.row.normals, r.row.scale, r.row.program_bytes};
    return {4 + 2 * (m % 6), 2 + 2 * (m % 5), m % 16, 8};
}

// Literal vertex pairs; model 7 also negates a parent model's vertex, which a model
// evaluated alone cannot resolve (the decoder accepts it).
Bytes vertex_bytes(std::uint32_t m, std::uint32_t vertices) {
    Bytes out;
    for (std::uint32_t k = 0; k < vertices / 2; ++k) {
        if (m == 7 && k == 1)
            out.insert(out.end(), {5, 0, 0, 0, 0xFF, 0});
        else
            out.insert(out.end(), {0, 0, byte(k + 1), byte(-static_cast<int>(k % 7) - 1), byte((k * 3) % 11), 0});
    }
    return out;
}

Bytes normal_bytes(std::uint32_t normals) {
    Bytes out;
    for (std::uint32_t j = 0; j + 2 < normals; j += 2)
        out.insert(out.end(), {byte(j % 2), 0, byte(j % 50), byte(-static_cast<int>(j % 30)), 40, 0});
    return out;
}

// Lines between vertices, then end words up to the length.
Bytes program_bytes(std::uint32_t length, std::uint32_t vertices) {
    Bytes out;
    const std::uint32_t lines = std::min<std::uint32_t>((length - 2) / 6, 10);
    for (std::uint32_t j = 0; j < lines; ++j) {
        out.insert(out.end(), {2, 0, byte(j), 0, byte(j % vertices), byte((j + 1) % vertices)});
    }
    while (out.size() < length) out.insert(out.end(), {0, 0});
    return out;
}

// The reference station, model 74, is a real model so that the flight view draws it and
// ships can launch from it and dock with it: a cube of half-side 40 (327 m at its scale
// of 13) with a docking slot through it along z, whose mouth on the +z face is the side
// that the launch seat and the autopilot's approach point lie on; each record a vertex
// and its mirror in x. Its
// declared counts are 54 vertices and 18 normals (eight records). Every station of the
// synthetic systems is this model, and so is the hand-made start systems' station (73).
bool is_station(std::uint32_t m) { return m == kSyntheticStationModel || m == kStartStationModel; }

Bytes station_vertex_bytes(std::uint32_t vertices) {
    Bytes out = orv_test::render::vertex_records({
        {0, 40, 40, 40},    // 0, 1
        {0, 40, -40, 40},   // 2, 3
        {0, 40, 40, -40},   // 4, 5
        {0, 40, -40, -40},  // 6, 7
        {0, 14, 10, 41},    // 8, 9: the slot's mouth on +z
        {0, 14, -10, 41},   // 10, 11
        {0, 14, 10, -41},   // 12, 13: and on -z
        {0, 14, -10, -41},  // 14, 15
    });
    out.resize(std::size_t{vertices} / 2 * 6, 0);  // the other records at the centre
    return out;
}

// Normals 2/3: +x/-x; 4: +y; 6: -y; 8: +z (the slot's side); 10: -z; the walls of the
// slot, facing into it: 12/13 x below 14 and above -14, 14 y below 10, 16 y above -10.
Bytes station_normal_bytes(std::uint32_t normals) {
    Bytes out = orv_test::render::normal_records({
        {0, 100, 0, 0}, {0, 0, 100, 0}, {2, 0, -100, 0}, {0, 0, 0, 100}, {4, 0, 0, -100},
        {8, -100, 0, 0}, {8, 0, -100, 0}, {10, 0, 100, 0},
    });
    out.resize(std::size_t{normals - 2} / 2 * 6, 0);
    return out;
}

// Six lit grey faces, then the slot's dark mouths over the +z and -z faces; end words up
// to the length.
Bytes station_program_bytes(std::uint32_t length) {
    namespace program = orv_test::render::program;
    orv_test::render::ModelAsm a;
    program::quad(a, 0x0AAA, 0, 2, 6, 4, 2);   // +x
    program::quad(a, 0x0AAA, 1, 5, 7, 3, 3);   // -x
    program::quad(a, 0x0CCC, 0, 4, 5, 1, 4);   // +y
    program::quad(a, 0x0888, 2, 3, 7, 6, 6);   // -y
    program::quad(a, 0x0AAA, 0, 1, 3, 2, 8);   // +z
    program::quad(a, 0x0AAA, 4, 6, 7, 5, 10);  // -z
    program::quad(a, 0x0222, 8, 9, 11, 10, 8);
    program::quad(a, 0x0222, 12, 14, 15, 13, 10);
    Bytes out = a.bytes();
    out.resize(length, 0);
    return out;
}

// A collision stream of the four record forms, after a lead of `lead` bytes (a chain entry
// that starts with a zero word).
Bytes collision_bytes(std::uint32_t lead) {
    Bytes out(lead, 0xAA);
    out[0] = 0;
    out[1] = 0;
    out.insert(out.end(), {0x81, 1, 2, 3, 4, 5});                // 0x80..0xBF, 2 + 4 bytes
    Bytes stepped(27, 0x11);                                      // below 0x40 with 0xFF at +2
    stepped[0] = 0x05;
    stepped[2] = 0xFF;
    stepped[25] = 0;
    stepped[26] = 0;
    out.insert(out.end(), stepped.begin(), stepped.end());
    out.insert(out.end(), {0x45, 0x33, 0x44, 0x55, 0});           // runs to its zero byte
    out.insert(out.end(), {0xA1, 1, 2, 3, 4, 5, 6, 7});           // 0x80..0xBF with bit 5, 4 + 4 bytes
    out.push_back(0);                                             // end of the stream
    return out;
}

// The station's shape for collisions, after a zero word (no probes): clear outside any
// face of the cube; inside the slot, which runs through the station along z, clear with
// the bay flags (0x60: a bay contact, and inside the launch port), region 0; anywhere else
// inside the cube a touch. Both clear answers carry the near flag (2), which keeps a ship
// in the station's turning frame. The slot holds the launch seat (z = 8, 65,536 mm from
// the centre) and the centre the autopilot's final leg aims at.
Bytes station_collision_bytes() {
    return {0, 0,                               // the lead: an empty probe list
            0x01, 0x02, 2, 3, 4, 6, 8, 10, 0,   // in front of any face of the cube
            0x40, 0x62, 12, 13, 14, 16, 0,      // inside every wall of the slot
            0};
}

// From this model on the collision streams are empty.
constexpr std::uint32_t kFlownModels = 20;

// An empty collision stream after a lead of `lead` bytes.
Bytes empty_collision(std::uint32_t lead) {
    Bytes out(lead, 0xAA);
    out[0] = 0;
    out[1] = 0;
    out.push_back(0);
    return out;
}

Bytes stats_bytes(std::uint32_t m) {
    Bytes out(embedded::kShipStatsBytes);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = byte(static_cast<int>(1 + (i + m) % 200));
    return out;
}

// Glyph sets: how many programs and table entries each has and its newline vertex.
struct GlyphSet {
    std::uint32_t programs, pointers;
    std::uint8_t newline;
};
constexpr GlyphSet kGlyphSets[] = {{12, 95, 63}, {20, 95, 5}, {6, 40, 0}};

// Program i: one to three pen strokes, then a return record with its pen vertex.
Bytes glyph_program(std::uint32_t i, std::uint32_t vertices) {
    Bytes out;
    for (std::uint32_t j = 0; j <= i % 3; ++j)
        out.insert(out.end(), {2, 0, byte(i), 0, byte((i + j) % vertices), byte((i + j + 1) % vertices)});
    const std::uint16_t ret = static_cast<std::uint16_t>(((i * 5) % vertices) << 6);
    out.insert(out.end(), {byte(ret & 0xFF), byte(ret >> 8)});
    return out;
}

struct Pointer {
    std::size_t at;
    std::uint32_t target;
};

// The length of a world's or star's axes in vertex units: its first axis end's x (vertex 2).
std::uint32_t axis_units(const Bytes& vertices) { return vertices.at(8); }

// The program, vertex and normal records of a drawn world, star, starport or pad field.
struct DrawnBytes {
    Bytes program, vertices, normals;
};
std::optional<DrawnBytes> drawn_bytes(std::uint32_t m) {
    if (is_starport(m))
        return DrawnBytes{port_program(), port_vertex_bytes(starport_vertex_bytes()),
                          port_normal_bytes(starport_normal_bytes())};
    if (is_world(m)) {
        const Bytes ground = world_vertex_bytes(m);
        Bytes vertices = ground;
        const Bytes cube = world_cube_vertex_bytes(axis_units(ground));
        vertices.insert(vertices.end(), cube.begin(), cube.end());
        return DrawnBytes{surface_program(m, axis_units(ground)), vertices, world_normal_bytes(kWorldVertices)};
    }
    if (is_star_model(m)) return DrawnBytes{surface_program(m, axis_units(star_vertex_bytes(m))), star_vertex_bytes(m), {}};
    if (m == kPadField) return DrawnBytes{pad_field_program(), pad_field_vertex_bytes(), pad_field_normal_bytes()};
    return std::nullopt;
}

// How the distant-object test and the dot drawer see a drawn world, star or starport (the
// pad field is drawn only as the ports' child): its radius in vertex units (a world's and
// a star's from its first axis end, a port's its deck's half length) at its scale.
std::optional<FarDrawing> drawn_far(std::uint32_t m) {
    if (is_starport(m)) return far_drawing(60, surface_size(m)->scale, far_colour(m));
    if (is_world(m)) return far_drawing(axis_units(world_vertex_bytes(m)), surface_size(m)->scale, far_colour(m));
    if (is_star_model(m)) return far_drawing(axis_units(star_vertex_bytes(m)), kStarScale, far_colour(m));
    return std::nullopt;
}

void write_models(Writer& w, std::uint32_t models, SyntheticExe& out) {
    const std::uint32_t base = w.image_base();
    for (std::uint32_t m = 0; m < embedded::kModelSlots; ++m) {
        const ModelShape shape = model_shape(m);
        const bool glyphs = m < embedded::kGlyphSets;
        Bytes d(glyphs ? 64 + 4 * embedded::kGlyphSlots : 64, 0);
        std::vector<Pointer> pointers;

        if (m != embedded::kNullModel) {
            const bool station = is_station(m);
            const std::optional<SceneModel> scene = scene_model(m);
            const std::optional<DrawnBytes> world_drawn = drawn_bytes(m);
            const std::optional<DrawnModel> drawn = drawn_model(m);
            pointers.push_back({0, w.block(world_drawn ? world_drawn->program
                                           : scene     ? scene->program
                                           : drawn     ? drawn->program
                                           : station ? station_program_bytes(shape.program_bytes)
                                                     : program_bytes(shape.program_bytes, shape.vertices),
                                           2)});
            const bool starport = is_starport(m);
            const bool world = is_world(m);
            const bool ship = kStartShips.contains(m);
            pointers.push_back({4, w.block(world_drawn ? world_drawn->vertices
                                           : scene    ? scene->vertices
                                           : drawn    ? drawn->vertices
                                           : station  ? station_vertex_bytes(shape.vertices)
                                           : starport ? starport_vertex_bytes()
                                           : world    ? world_vertex_bytes(m)
                                                      : vertex_bytes(m, shape.vertices),
                                           2)});
            if (shape.normals > 2)
                pointers.push_back({12, w.block(world_drawn ? world_drawn->normals
                                                : scene    ? scene->normals
                                                : drawn    ? drawn->normals
                                                : station  ? station_normal_bytes(shape.normals)
                                                : starport ? starport_normal_bytes()
                                                           : normal_bytes(shape.normals),
                                                1)});
            // The stations, ports, worlds and start ships carry the shapes the game's
            // collisions test; every other fifth model a stream too. The models from 20
            // on, which the game places and flies, have an empty stream (nothing in them
            // to hit); the first ones carry the stream's four record forms for the
            // decoders.
            if (station || starport) {
                pointers.push_back({52, w.block(station ? station_collision_bytes() : starport_collision_bytes(), 1) + 2});
                out.collision_models.insert(m);
            } else if (world) {
                pointers.push_back({52, w.block(world_collision_bytes(m), 1) + 2});
                out.collision_models.insert(m);
            } else if (ship) {
                pointers.push_back({52, w.block(ship_collision_bytes(), 1) + kShipLead});
                out.collision_models.insert(m);
            } else if (m % 5 == 0) {
                const std::uint32_t lead = 2 + 4 * (m % 3);
                pointers.push_back({52, w.block(m < kFlownModels ? collision_bytes(lead) : empty_collision(lead), 1) + lead});
                out.collision_models.insert(m);
            }
            if (const std::optional<Bytes> ship = ship_stats(m)) {
                pointers.push_back({56, w.block(*ship)});
                out.stats_models.insert(m);
            } else if (m % 3 == 1) {
                pointers.push_back({56, w.block(stats_bytes(m))});
                out.stats_models.insert(m);
            }
        }
        set_word(d, 8, shape.vertices);
        set_word(d, 16, shape.normals);
        set_word(d, 20, shape.scale);
        // The scene models and the ships with statistics, which the game draws, place their
        // children and scale their records by word 24: it is 0 there, their radius in word 28.
        const bool drawn = scene_model(m).has_value() || ship_stats(m).has_value() || is_station(m);
        set_word(d, 24, drawn || surface_size(m) || kStartShips.contains(m) ? 0 : m * 1000);
        set_word(d, 28, drawn ? 0x9000 : m ^ 0x5A5A);
        set_word(d, 32, m % 200);
        d[36] = byte(m & 0xFF);
        d[37] = byte(m >> 8);
        d[38] = 7;
        set_word(d, 40, m % 7);
        d[44] = byte(m * 3);
        d[46] = byte(m * 5);
        d[48] = byte(m * 7);
        if (const auto size = surface_size(m)) {
            orv_core::le::set_u16(d, 44, size->radius_a);
            orv_core::le::set_u16(d, 46, 0);
            orv_core::le::set_u16(d, 48, size->radius_b);
        }
        if (is_star_model(m)) {
            set_word(d, 24, 0);
            orv_core::le::set_u16(d, 44, star_radius_word(m));
            orv_core::le::set_u16(d, 46, 0);
            orv_core::le::set_u16(d, 48, star_radius_word(m));
        }
        if (m == kPadField) {
            set_word(d, 24, 0);
            set_word(d, 28, 140);
        }
        if (const auto far = drawn_far(m)) {
            set_word(d, 28, far->radius);
            set_word(d, 32, far->far_class);
            set_word(d, 40, far->dot_class);
            // The class bits and the unlit flag above the red nibble stay the model's.
            d[36] = byte((d[36] & 0xF0) | far->dot[0]);
            d[37] = far->dot[1];
            d[38] = far->dot[2];
        }
        if (kStartShips.contains(m)) {
            orv_core::le::set_u16(d, 44, kShipRadius);
            orv_core::le::set_u16(d, 46, 0);
            orv_core::le::set_u16(d, 48, kShipRadius);
        }
        // The drawn models' distant test, dot and hull radii (ship_models.hpp).
        if (const auto drawn = drawn_model(m); drawn && drawn->look) {
            const ModelLook& look = *drawn->look;
            set_word(d, 24, 0);
            set_word(d, 28, look.radius);
            set_word(d, 32, look.far_class);
            set_word(d, 40, look.dot_class);
            d[36] = byte((d[36] & 0xF0) | look.dot[0]);
            d[37] = look.dot[1];
            d[38] = look.dot[2];
            if (look.hull_radius) {
                orv_core::le::set_u16(d, 44, *look.hull_radius);
                orv_core::le::set_u16(d, 46, 0);
                orv_core::le::set_u16(d, 48, *look.hull_radius);
            }
        }

        if (glyphs) {
            const GlyphSet& set = kGlyphSets[m];
            Bytes block;
            std::vector<std::uint32_t> starts;
            for (std::uint32_t i = 0; i < set.programs; ++i) {
                starts.push_back(static_cast<std::uint32_t>(block.size()));
                const Bytes p = glyph_program(i, shape.vertices);
                block.insert(block.end(), p.begin(), p.end());
            }
            block.insert(block.end(), {0x10, 0x00});  // a refused command: nothing decodes past the last program
            const std::uint32_t at = w.block(block, 2);
            d[embedded::kGlyphNewlineVertexAt] = set.newline;
            for (std::uint32_t k = 0; k < set.pointers; ++k)
                pointers.push_back({embedded::kGlyphPointersAt + 4 * k, at + starts[k % set.programs]});
        }

        const std::uint32_t at = w.allocate(d.size());
        for (const Pointer& p : pointers) set_word(d, p.at, base + p.target);
        w.put(at, d);
        for (const Pointer& p : pointers) w.relocate(at + static_cast<std::uint32_t>(p.at));
        w.pointer(models + 4 * m, at);
        out.descriptors[m] = at;
    }
}

// ---- Texts --------------------------------------------------------------------------------

std::string padded(std::string text, std::size_t length, char fill) {
    text.resize(length, fill);
    return text;
}

std::string name_string(std::uint32_t i) {
    // The last name is as long as a name can be. The generator draws no name from it (its
    // lists and patterns end before it), as a player's copy has no name of that length in
    // its lists: one in a board's advert would fill the page.
    return i == kLongestName ? padded("Name 509 ", 79, 'x') : "Name " + std::to_string(i);
}

Bytes system_text_block() {
    Bytes b(7706);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = i % 40 == 39 ? 0 : byte('a' + static_cast<int>(i % 26));
    const std::string_view sol{"Sol\0", 4};
    std::copy(sol.begin(), sol.end(), b.begin() + 6333);
    b.back() = 0;
    return b;
}

// ---- Scripts ------------------------------------------------------------------------------

constexpr std::uint32_t kScriptCodeAt = 2048;  // after the first correction's bytes

// Mission 0's opening of the news journal: opened (its slot into global 20), stocked,
// subscribed to, and its first article queued.
orv_test::script::Code news_journal() {
    using orv_test::script::Code;
    return Code()
        .op(10).text(kJournalName).constant(kJournalMasthead).constant(0).constant(kJournalPeriod)
        .constant(kJournalRetention).to_global(kJournalGlobal)
        .op(11).global(kJournalGlobal)
        .op(17).global(kJournalGlobal).constant(kJournalDays)
        .op(14).global(kJournalGlobal).constant(kNewsArticle).constant(1);
}

// Expression and statement bytes of the advert's state.
constexpr std::uint8_t kEquals = 21, kDiffers = 22, kBoth = 26, kSum = 13, kDayOf = 54;
constexpr std::uint8_t kStore = 7, kOpenMenu = 4, kClearMenu = 5, kShowMenu = 6, kEntry = 23, kEntryWords = 55,
                       kLineWords = 31, kDelivery = 49;
// Player variables: the current system's code and the time in the scripts' seconds.
constexpr std::int32_t kSystemCode = 4, kTime = 5;
constexpr std::int32_t kDay = 86'400;
constexpr std::int32_t kDialogScreen = 1;  // a screen type outside the game's 2..8
constexpr std::int32_t kParcel = 0x2000;   // the delivery's flag word: carried goods, no passengers

// The reward and the due day: the words of the dialog's lines and rows.
orv_test::script::Code terms() {
    return orv_test::script::Code().constant(kGrainReward).op(kDayOf).global(kGrainDueGlobal);
}
orv_test::script::Code chosen(std::int32_t code) {
    return orv_test::script::Code().op(kEquals).global(0).constant(code);
}
orv_test::script::Code line(std::uint32_t message) {
    return orv_test::script::Code().op(kLineWords).constant(advert_message(message)).then(terms());
}
orv_test::script::Code row(std::uint32_t message) {
    return orv_test::script::Code().op(kEntryWords).constant(advert_message(message)).then(terms());
}

// Mission 0's second state, where it stays from the new game on: it posts the board advert
// each time the game enters the bulletin board (global 0 pulsed with 1), unless it is taken
// or the board is Talvenor's, and answers the advert and its dialog's rows (global 0 pulsed
// with the chosen entry's code) as synthetic_world.hpp says.
orv_test::script::State advert_state() {
    using orv_test::script::Code;
    orv_test::script::State board;
    board.conditions.push_back(Code()
                                   .op(kBoth).op(kEquals).global(0).constant(1)
                                   .op(kBoth).op(kEquals).global(kGrainTakenGlobal).constant(0)
                                   .op(kDiffers).player(kSystemCode).constant(static_cast<std::int32_t>(kNeighbour))
                                   .op(kEntry).constant(kBoardAdvert)
                                   .end());
    board.conditions.push_back(chosen(kBoardAdvert)
                                   .op(kStore).op(kSum).player(kTime).constant(kGrainDays * kDay).to_global(kGrainDueGlobal)
                                   .op(kOpenMenu).constant(kDialogScreen).constant(advert_message(kGrainTitle))
                                   .then(terms()).constant(static_cast<std::int32_t>(kNeighbour)).constant(0)
                                   .then(line(kGrainRequest))
                                   .then(row(kGrainAskPay)).then(row(kGrainAskDue)).then(row(kGrainAccept))
                                   .op(kEntry).constant(kHangUp)
                                   .op(kShowMenu)
                                   .end());
    board.conditions.push_back(chosen(advert_message(kGrainAskPay)).then(line(kGrainPay)).end());
    board.conditions.push_back(chosen(advert_message(kGrainAskDue)).then(line(kGrainDue)).end());
    board.conditions.push_back(chosen(advert_message(kGrainAccept))
                                   .op(kDelivery).constant(kParcel).constant(kGrainReward)
                                   .constant(static_cast<std::int32_t>(kNeighbour)).global(kGrainDueGlobal).constant(0)
                                   .op(kStore).constant(1).to_global(kGrainTakenGlobal)
                                   .then(line(kGrainAccepted))
                                   .op(kClearMenu).op(kEntry).constant(kHangUp).op(kShowMenu)
                                   .end());
    return board;
}

std::vector<orv_test::script::Mission> missions(std::uint64_t count) {
    using orv_test::script::Code;
    std::vector<orv_test::script::Mission> out;
    for (std::uint32_t m = 0; m < count; ++m) {
        orv_test::script::Mission mission;
        if (m % 3 == 0) mission.static_base = m % 10;
        orv_test::script::State first;
        first.entry = m % 2 == 0 ? Code().go_to(1).end() : Code().end();
        if (m == 0) first.entry = news_journal().go_to(1).end();
        first.conditions.push_back(Code().constant(static_cast<std::int32_t>(m)).end());
        mission.states.push_back(first);
        if (m == 0) {
            mission.states.push_back(advert_state());
        } else if (m % 2 == 0) {
            orv_test::script::State second;
            // It stays there: a way back to the first state, whose entry comes here again,
            // would never let the scheduler settle.
            second.conditions.push_back(Code().constant(1).end());
            mission.states.push_back(second);
        }
        out.push_back(std::move(mission));
    }
    return out;
}

// The bytes that the script engine's built-in corrections replace, at their places in the
// region as it stands before any correction (each correction's offset counts the length
// changes of those before it).
void put_correction_bytes(Bytes& blob) {
    std::int64_t shift = 0;
    for (const auto& c : orv_core::script::known_corrections()) {
        const auto at = static_cast<std::size_t>(static_cast<std::int64_t>(c.offset) - shift);
        std::copy(c.old_bytes.begin(), c.old_bytes.end(), blob.begin() + static_cast<std::ptrdiff_t>(at));
        shift += static_cast<std::int64_t>(c.new_bytes.size()) - static_cast<std::int64_t>(c.old_bytes.size());
    }
}

void write_scripts(Writer& w, const embedded::ScriptsLayout& l, SyntheticExe& out) {
    const std::uint32_t table_at = l.table - l.start;
    const auto built = orv_test::script::build_script(missions(l.count), l.static_count, {kScriptCodeAt, table_at});
    Bytes region = built.blob.blob;
    if (region.size() == orv_core::script::kCorrectedBlobLength && l.count == orv_core::script::kCorrectedMissionCount)
        put_correction_bytes(region);

    // Pointer words become addresses; a null pointer stays a zero word without relocation.
    std::vector<std::uint32_t> relocated;
    for (std::uint32_t o : built.blob.relocations) {
        const std::uint32_t word = orv_core::le::u32(region, o);
        if (word == 0) continue;
        const std::uint32_t target = (word & 0x80000000u) != 0 ? l.static_start + 4 * (word & 0x7FFFFFFFu)
                                                                : l.start + (word & 0x3FFFFFFFu);
        set_word(region, o, w.image_base() + target);
        relocated.push_back(l.start + o);
    }
    w.put(l.start, region);
    for (std::uint32_t r : relocated) w.relocate(r);

    ByteBuilder statics;
    for (std::uint32_t i = 0; i < l.static_count; ++i) statics.u32(0x100 + i);
    w.put(l.static_start, statics.bytes());
    out.script = built.layout;
}

// ---- Tables of the layouts ---------------------------------------------------------------

// Model names, ended by a zero word.
void write_model_names(Writer& w, std::uint32_t names) {
    for (std::uint32_t i = 0; i < embedded::kModelSlots; ++i) w.pointer(names + 4 * i, w.string(model_name(i)));
    w.u32(names + 4 * embedded::kModelSlots, 0);
}

// Plain pictures for the console, so that a capture of it reads: low-palette colours 59
// (near white), 44 (slate), and the scanner plane's 40 (grey), 41 (light grey) and 43
// (dark). The plane's lines are drawn in these: the scanner leaves them over the marks of
// contacts below the plane, which show between them, on the ellipse's dark ground 47.
constexpr std::uint8_t kBright = 59, kSlate = 44, kPlaneGrey = 40, kPlaneLine = 41, kPlaneDark = 43, kScannerGround = 47;

// The console panel, primary 043, is as large as the screen needs it: 320x43 at no offset,
// a slate panel in a bright frame.
constexpr std::uint32_t kConsolePanel = 43;
// The scanner pictures, secondary 158..165 (one for each zoom), stand at the scanner's
// place: 93x25 at no offset.
constexpr std::uint32_t kFirstScanner = 158, kScanners = 8;
constexpr std::int32_t kScannerWidth = 93, kScannerHeight = 25;

// A bitmap's header: the masked-zero flag, the height, the width and the offsets.
void bitmap_header(ByteBuilder& bmp, bool masked, std::uint32_t height, std::uint32_t width, int offset_x, int offset_y) {
    bmp.u8(masked ? 1 : 0).u8(byte(static_cast<int>(height))).u16(static_cast<std::uint16_t>(width));
    bmp.u16(static_cast<std::uint16_t>(offset_x)).u16(static_cast<std::uint16_t>(offset_y));
}

// Primary bitmaps 68..93, which no screen draws, keep negative offsets of their own for
// the decoder's tests (67 is the haze's texture).
constexpr std::uint32_t kFirstOffsetBitmap = 68, kLastOffsetBitmap = 93;

// Every other bitmap: a box of one colour of its own in a bright frame one pixel wide, at
// no offset, so that it stands where its caller puts it.
Bytes bitmap_bytes(std::uint32_t j, bool texture_block, bool widest, bool offset) {
    ByteBuilder bmp;
    if (texture_block) {
        bmp.u8(0).u8(0).u16(embedded::kTextureBlockWidth).u32(0);
        bmp.raw(ramp_block_pixels(j));  // the terrain's height ramps
        return bmp.take();
    }
    const std::uint32_t width = widest ? 320 : 1 + (j * 7) % 24;
    const std::uint32_t height = 1 + (j * 3) % 9;
    const int k = static_cast<int>(j);
    bitmap_header(bmp, j % 2 == 1, height, width, offset ? 20 - k : 0, offset ? 60 - k : 0);
    const std::uint8_t fill = byte(static_cast<int>(1 + j % 120));
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            bmp.u8(x == 0 || y == 0 || x + 1 == width || y + 1 == height ? kBright : fill);
    return bmp.take();
}

// The preference pages' option boxes, primary 044 (chosen) and 045 (not chosen), are
// eight pixels square as the pages' rows are laid out for: a bright frame, filled slate
// when chosen and dark when not.
constexpr std::uint32_t kOptionChosen = 44, kOptionUnchosen = 45;
constexpr std::uint32_t kOptionBoxSize = 8;

Bytes option_box_bytes(bool chosen) {
    ByteBuilder bmp;
    bitmap_header(bmp, false, kOptionBoxSize, kOptionBoxSize, 0, 0);
    for (std::uint32_t y = 0; y < kOptionBoxSize; ++y)
        for (std::uint32_t x = 0; x < kOptionBoxSize; ++x) {
            const bool edge = x == 0 || y == 0 || x + 1 == kOptionBoxSize || y + 1 == kOptionBoxSize;
            bmp.u8(edge ? kBright : chosen ? kSlate : kPlaneDark);
        }
    return bmp.take();
}

Bytes console_panel_bytes() {
    ByteBuilder bmp;
    bitmap_header(bmp, false, 43, 320, 0, 0);
    for (std::uint32_t y = 0; y < 43; ++y)
        for (std::uint32_t x = 0; x < 320; ++x) bmp.u8(x == 0 || y == 0 || x == 319 || y == 42 ? kBright : kSlate);
    return bmp.take();
}

// Scanner picture `zoom`: a dark ellipse with a light rim, its centre lines, and an inner
// ring that shrinks as the zoom grows, all of them the plane's lines; transparent around
// the ellipse.
Bytes scanner_bytes(std::uint32_t zoom) {
    ByteBuilder bmp;
    bitmap_header(bmp, true, kScannerHeight, kScannerWidth, 0, 0);
    // (x, y) against the ellipse of half-axes (a, b) about the centre, in 1/256ths of its
    // radius squared.
    const auto reach = [](std::int32_t x, std::int32_t y, std::int32_t a, std::int32_t b) {
        const std::int32_t dx = x - kScannerWidth / 2, dy = y - kScannerHeight / 2;
        return (dx * dx * 256) / (a * a) + (dy * dy * 256) / (b * b);
    };
    const std::int32_t ring_a = 46 * static_cast<std::int32_t>(kScanners - zoom) / 9;
    const std::int32_t ring_b = std::max<std::int32_t>(12 * static_cast<std::int32_t>(kScanners - zoom) / 9, 1);
    for (std::int32_t y = 0; y < kScannerHeight; ++y)
        for (std::int32_t x = 0; x < kScannerWidth; ++x) {
            const std::int32_t outer = reach(x, y, 46, 12), inner = reach(x, y, 44, 11);
            const std::int32_t ring = reach(x, y, ring_a, ring_b);
            std::uint8_t pixel = 0;
            if (outer <= 256) pixel = inner <= 256 ? kScannerGround : kPlaneLine;
            if (pixel == kScannerGround && (x == kScannerWidth / 2 || y == kScannerHeight / 2)) pixel = kPlaneGrey;
            if (pixel == kScannerGround && ring <= 256 && ring >= 200) pixel = kPlaneGrey;
            bmp.u8(pixel);
        }
    return bmp.take();
}

// The low palette: 128 entries of three 6-bit channels.
Bytes low_palette_bytes() {
    Bytes palette(embedded::kLowPaletteBytes);
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = byte(static_cast<int>((i * 5) % 64));
    return palette;
}

// The low palette and both bitmap tables; primary 43 is the console panel, 44 and 45 the
// option boxes, 64 and 67 the ground's and the haze's textures, 94 and 95 the texture
// blocks of the terrain's height ramps, secondary 158..165 the scanner pictures, and the
// last secondary bitmap is as wide as a bitmap can be.
void write_bitmaps(Writer& w, const embedded::BitmapLayout& l) {
    w.put(l.low_palette, low_palette_bytes());
    for (std::uint32_t j = 0; j < embedded::kPrimaryBitmaps; ++j)
        w.pointer(l.primary + 4 * j,
                  w.block(j == kConsolePanel                            ? console_panel_bytes()
                          : j == kOptionChosen || j == kOptionUnchosen ? option_box_bytes(j == kOptionChosen)
                          : terrain_bitmap(j)                          ? *terrain_bitmap(j)
                                                                        : bitmap_bytes(j, j == 94 || j == 95, false,
                                                                                       j >= kFirstOffsetBitmap &&
                                                                                           j <= kLastOffsetBitmap),
                          1));
    for (std::uint32_t j = 0; j < embedded::kSecondaryBitmaps; ++j) {
        const bool scanner = j >= kFirstScanner && j < kFirstScanner + kScanners;
        w.pointer(l.secondary + 4 * j,
                  w.block(scanner ? scanner_bytes(j - kFirstScanner)
                                  : bitmap_bytes(j, false, j == embedded::kSecondaryBitmaps - 1, false),
                          1));
    }
}

// The fixed colour map: a 12-bit colour that the low palette shows (each nibble times 4 its
// 6-bit channel) maps to the first index that shows it, plus one; every other colour to 0,
// so that the model front gives it a slot of the high palette of its own.
Bytes fixed_colour_map() {
    const Bytes palette = low_palette_bytes();
    Bytes map(4096, 0);
    for (std::size_t c = 0; c < map.size(); ++c) {
        const std::array<std::size_t, 3> six = {(c >> 8 & 15) * 4, (c >> 4 & 15) * 4, (c & 15) * 4};
        for (std::size_t i = 0; i < 128 && map[c] == 0; ++i)
            if (palette[3 * i] == six[0] && palette[3 * i + 1] == six[1] && palette[3 * i + 2] == six[2])
                map[c] = byte(static_cast<int>(i + 1));
    }
    return map;
}

void write_texture_tables(Writer& w, const embedded::TextureLayout& l) {
    Bytes descriptors(148 * 30, 0);
    for (std::size_t r = 1; r < 148; ++r) {
        const std::size_t at = r * 30;
        const std::uint32_t colours = 1 + r % 7;
        set_word(descriptors, at, static_cast<std::uint32_t>(r * 2));
        set_word(descriptors, at + 4, colours);
        for (std::uint32_t c = 0; c < 3 * colours; ++c) descriptors[at + 8 + c] = byte(static_cast<int>((r + c) % 16));
    }
    w.put(l.descriptors, descriptors);
    w.put(l.colour_map, fixed_colour_map());
}

void write_font_and_credits(Writer& w, std::uint32_t font, const embedded::IntroLayout& intro) {
    const Bytes glyphs = orv_test::text::legible_font_bytes();
    w.put(font, glyphs);
    // The character widths agree with the font: each glyph code its advance (the tenth byte
    // of its record), the line feed code 13 the marker that ends a line, every other code 0.
    Bytes widths(256, 0);
    for (std::size_t c = 32; c < 32 + glyphs.size() / 10; ++c) widths[c] = glyphs[(c - 32) * 10 + 9];
    widths[13] = 0x80;
    w.put(intro.char_widths, widths);
    ByteBuilder credits;
    for (int i = 0; i < 19; ++i) credits.cstring("Credit line " + std::to_string(i));
    w.put(intro.credits, credits.bytes());
}

// Person names: 510 pointers, 24 other bytes, the 120-byte header; and the hand-coded
// system text.
void write_name_text(Writer& w, const embedded::NameTextLayout& l) {
    for (std::uint32_t i = 0; i < 510; ++i) w.pointer(l.name_pointers + 4 * i, w.string(name_string(i)));
    ByteBuilder header;
    for (std::uint32_t i = 0; i < 30; ++i) header.u32(i * 11 + 1);
    w.put(l.name_pointers + 2064, header.bytes());
    w.put(l.system_text, system_text_block());
}

void write_system_strings(Writer& w, std::uint32_t strings) {
    for (std::uint32_t i = 0; i < 267; ++i)
        w.pointer(strings + 4 * i, w.string(i == kNeighbourStar ? std::string(kNeighbourName)
                                                                : "System string " + std::to_string(i)));
}

void write_messages(Writer& w, std::span<const embedded::MessageEntry> tables) {
    for (const embedded::MessageEntry& e : tables) {
        const auto texts = message_strings(e.table, e.count);
        for (std::uint32_t i = 0; i < e.count; ++i) w.pointer(e.pointers + 4 * i, w.string(texts[i]));
    }
}

// The journal's offsets into MISSION.DAT and the packed articles there.
void write_journal(Writer& w, const embedded::JournalLayout& l, SyntheticExe& out) {
    for (std::uint32_t i = 0; i + 1 < l.count; ++i) {
        w.u32(l.offsets + 4 * i, static_cast<std::uint32_t>(out.mission_dat.size()));
        const Bytes packed = orv_test::text::pack_article(bytes_of(journal_article(i)));
        out.mission_dat.insert(out.mission_dat.end(), packed.begin(), packed.end());
    }
    const auto last = static_cast<std::uint32_t>(l.count - 1);
    w.u32(l.offsets + 4 * last, static_cast<std::uint32_t>(out.mission_dat.size()));
}

// Every third story a grid of one to four rows, the others single articles.
void write_stories(Writer& w, const embedded::StoriesLayout& l) {
    for (std::uint32_t i = 0; i < l.count; ++i) {
        const std::uint32_t at = l.records + 16 * i;
        if (i % 3 == 0) {
            const std::uint32_t rows = 1 + i % 4;
            ByteBuilder grid;
            for (std::uint32_t r = 0; r < rows; ++r)
                for (std::uint32_t k = 0; k < 5; ++k) grid.u32(k == 4 ? 0xFFFFFFFFu : (i * 5 + r * 3 + k) % 671);
            w.u32(at, 0);
            w.pointer(at + 4, w.block(grid.bytes()));
            w.u32(at + 8, rows);
        } else {
            w.u32(at, 1);
            w.u32(at + 4, i % 10 == 1 ? 0xFFFFFFFFu : (i * 7) % 671);
            w.u32(at + 8, i % 5);
        }
        ByteBuilder words;
        words.u16(static_cast<std::uint16_t>(i)).u16(static_cast<std::uint16_t>(i * 3));
        w.put(at + 12, words.bytes());
    }
}

void write_queries(Writer& w, const embedded::QueriesLayout& l) {
    for (std::uint32_t i = 0; i < l.count; ++i) {
        w.pointer(l.records + 8 * i, w.string(query_name(i)));
        w.u32(l.records + 8 * i + 4, 1000 + i);
    }
}

void write_galaxy(Writer& w, const embedded::GalaxyLayout& l) {
    const auto blob = synthetic_galaxy().bytes();
    const auto head_end = blob.begin() + 936, middle_end = head_end + 17740;
    w.put(l.head, Bytes(blob.begin(), head_end));
    w.put(l.middle, Bytes(head_end, middle_end));
    w.put(l.drives, Bytes(middle_end, blob.end()));
}

// The special-system block ends where the hand-coded system text begins, which gives its
// record count; its last 2,716 bytes are other DOS data read by address, among them message
// table 0's pointers (left to that table) and the star-system generator's tables.
std::uint32_t write_systems(Writer& w, std::uint32_t systems, std::uint32_t system_text,
                            const embedded::MessageEntry& table_0) {
    const std::uint32_t records = (system_text - systems - 3218) / 54;
    const Bytes block = synthetic_systems(records).bytes();
    const auto skip_from = static_cast<std::ptrdiff_t>(table_0.pointers - systems);
    const auto skip_to = skip_from + static_cast<std::ptrdiff_t>(4 * table_0.count);
    w.put(systems, Bytes(block.begin(), block.begin() + skip_from));
    w.put(systems + static_cast<std::uint32_t>(skip_to), Bytes(block.begin() + skip_to, block.end()));
    return records;
}

void write_market(Writer& w, const embedded::MarketLayout& l) {
    const auto tables = orv_test::world::MarketTables().bytes();
    w.put(l.goods, Bytes(tables.begin(), tables.begin() + 704));
    w.put(l.names, Bytes(tables.begin() + 704, tables.end()));
}

void write_gameplay_and_pads(Writer& w, std::uint32_t gameplay, std::uint32_t pads) {
    Bytes tables(647);
    for (std::size_t i = 0; i < tables.size(); ++i) tables[i] = byte(static_cast<int>(i * 13));
    w.put(gameplay, tables);
    // The pads of a port, 4 x 2 of them 70 units (71.7 m) apart along the port's x and z,
    // 52 units (53.2 m) over its centre on the ground (its up is +y, its row 1): a port
    // reads eight consecutive entries, which hold each place of the field once.
    orv_test::traffic::PadEntries entries{};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto column = static_cast<std::int32_t>(i % 4), row = static_cast<std::int32_t>(i / 4 % 2);
        entries[i] = {70 * column - 105, 52, 70 * row - 35};
    }
    w.put(pads, orv_test::traffic::pad_table(entries));
}

// The six star shade tables, one for each colour class of star, each as a DOS table runs:
// the light a face takes when it faces the star (entry 0) down to the light at the
// terminator (entry 7). A class's light is its stars' colour at full strength (class 0 the
// yellow stars, 1 the white ones, 2 the orange ones).
Bytes star_shade_bytes() {
    constexpr std::array<std::array<int, 3>, 6> kFull = {{{7, 7, 5}, {7, 7, 7}, {7, 5, 3}, {6, 7, 7}, {7, 6, 4}, {5, 6, 7}}};
    Bytes out;
    for (const auto& full : kFull)
        for (int i = 0; i < 8; ++i)
            for (const int c : full) out.push_back(byte(c * (8 - i) / 8));
    return out;
}

void write_lighting_and_stars(Writer& w, const embedded::LightingLayout& lighting,
                              const embedded::StarPointLayout& stars) {
    const Bytes shade = orv_test::render::shade_table_bytes();
    w.put(lighting.star_shades, star_shade_bytes());
    w.put(lighting.default_lighting, orv_test::render::default_lighting_bytes(0, 32768, 0, shade));
    // Colour words, sizes, distances, line colour words.
    for (std::uint32_t t = 0; t < 4; ++t) {
        std::vector<std::uint32_t> words;
        for (std::uint32_t i = 0; i < 14; ++i) words.push_back(t % 2 == 0 ? (t + 1) * 0x111 * i : 128 * (i + 1) + t);
        w.put(stars.tables[t], orv_test::render::words_le(words));
    }
}

// The dot tables, whose halo sizes are the first nine bytes of the terrain table; the
// object dot tables; the terrain table with its map and code pointers; the height maps.
void write_dots_and_terrain(Writer& w, std::uint32_t dots, const embedded::ObjectDotLayout& object_dots,
                            const embedded::TerrainLayout& terrain) {
    const std::array<std::uint8_t, 9> halo = {2, 3, 4, 5, 6, 7, 8, 9, 10};
    w.put(dots, orv_test::render::dot_table_bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}, halo));
    const Bytes sprites = orv_test::render::object_dot_bytes_valid(0);
    w.put(object_dots.first, Bytes(sprites.begin(), sprites.begin() + 378));
    w.put(object_dots.second, Bytes(sprites.begin() + 378, sprites.end()));

    // The terrain tables of a regular icosahedron with spherical midpoints (the worlds'
    // planet kind 0 keeps every point on the sphere), with the kinds and colours that the
    // worlds are drawn in (world_models.hpp); its first bytes the halo sizes.
    orv_test::terrain::TerrainTables tables;
    add_world_terrain(tables);
    Bytes t = tables.bytes();
    t.resize(embedded::kTerrainTableBytes, 0);
    std::copy(halo.begin(), halo.end(), t.begin());
    std::vector<std::uint32_t> pointers;
    const auto pointer = [&](std::uint64_t at, std::uint32_t target) {
        set_word(t, at, w.image_base() + target);
        pointers.push_back(static_cast<std::uint32_t>(at));
    };
    const std::uint32_t second_map = terrain.height_maps + embedded::kHeightMapBytes;
    pointer(embedded::kTerrainSecondMapAt, second_map);
    pointer(embedded::kTerrainFirstMapAt, terrain.height_maps);
    for (std::uint64_t at : embedded::kTerrainSecondMapCopiesAt) pointer(at, second_map);
    // Code pointers, below the DATA section: number n of group g is the address 0x1000 + 0x100 g + 0x10 n.
    std::uint32_t g = 0;
    for (const auto& group : embedded::kTerrainCodeGroups) {
        for (std::uint32_t k = 0; k < group.words; ++k)
            pointer(group.first + std::uint64_t{group.stride} * k, 0x1000 + 0x100 * g + 0x10 * group.numbers[k]);
        ++g;
    }
    w.put(terrain.tables, t);
    for (std::uint32_t at : pointers) w.relocate(terrain.tables + at);

    Bytes maps(embedded::kTerrainMapBytes);
    for (std::size_t i = 0; i < maps.size(); ++i) maps[i] = byte(static_cast<int>((i * 31) ^ (i >> 7)));
    paint_world_map(maps);
    w.put(terrain.height_maps, maps);
}

// ---- The whole image ----------------------------------------------------------------------

struct Span {
    std::uint32_t rva;
    std::uint64_t length;
};

// Past every table that a layout places.
std::uint32_t fixed_end(std::string_view p) {
    const auto scripts = *embedded::scripts_layout(p);
    const auto bitmaps = *embedded::bitmap_layout(p);
    const auto model = *embedded::model_layout(p);
    const Span spans[] = {
        {scripts.static_start, 4ull * scripts.static_count},
        {bitmaps.secondary, 4ull * embedded::kSecondaryBitmaps},
        {model.sine_table, 65536},
    };
    std::uint64_t end = 0;
    for (const Span& s : spans) end = std::max(end, s.rva + s.length);
    return static_cast<std::uint32_t>((end + 0xFFF) & ~std::uint64_t{0xFFF});
}

}  // namespace

std::vector<embedded::DeclaredRow> world_model_rows() {
    std::vector<embedded::DeclaredRow> out;
    for (std::uint32_t m = 0; m < embedded::kModelSlots; ++m)
        if (const auto shape = drawn_shape(m))
            out.push_back({static_cast<std::uint16_t>(m),
                           {shape->program_bytes, static_cast<std::uint8_t>(shape->vertices),
                            static_cast<std::uint8_t>(shape->normals), static_cast<std::uint8_t>(shape->scale)}});
    return out;
}

std::vector<std::string> message_strings(std::uint8_t table, std::uint64_t count) {
    std::vector<std::string> out;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (table == 12 && i == 0)
            out.emplace_back();  // an empty message
        else if (table == kAdvertTable && i == kAdvertIndex)
            out.emplace_back(kBoardAdvertText);
        else if (const auto dialog = table == kAdvertTable ? grain_message(static_cast<std::uint32_t>(i)) : std::nullopt)
            out.push_back(*dialog);
        else if (table == 12 && i == (kHangUp & 511))
            out.emplace_back(kHangUpText);
        else if (table == kJournalTable && i == 1)
            out.emplace_back(kIssueHeading);
        else if (table == kJournalTable && i == 2)
            out.emplace_back(kBylineLabel);
        else if (table == kJournalTable && i == 5)
            out.emplace_back(kSubscribedLine);
        else if (table == kJournalTable && i == 6)
            out.emplace_back(kUnsubscribedLine);
        else if (i % 50 == 7)
            out.push_back(orv_core::format("Message {}.{}\r\xFF", table, i));  // a line break and an ellipsis
        else
            out.push_back(orv_core::format("Message {}.{}", table, i));
    }
    return out;
}

std::string journal_article(std::uint32_t i) {
    // The journal's first article: a byline, a headline and five paragraphs, more than
    // the page shows at once in the synthetic installation's narrow font.
    if (i == static_cast<std::uint32_t>(kNewsArticle))
        return "harbour desk\n"
               "Seed grain reaches Talvenor\n"
               "The first grain convoy of the season docked at Talvenor's station this morning, "
               "three days ahead of the autumn rains, after a quiet run from Gateway.\n"
               "Farm cooperatives on the planet below had feared a second lean year. Their "
               "spokeswoman thanked the independent pilots who carried the cargo and said the "
               "fields would be sown within the week.\n"
               "Traders expect grain prices at Gateway to rise until the next convoy sails. "
               "Pilots with room in their holds are asked to call at the bulletin board.\n"
               "The harbour master reminded captains that the outer docking lanes close at "
               "dusk while the beacon towers are repainted, and that late arrivals will be "
               "held in the waiting orbit until the lanes open again at first light.\n"
               "In other news, the mill at the river crossing will open its doors to visitors "
               "on the first day of the harvest fair, and the school choir will sing at the "
               "landing field when the last convoy of the season comes home.\n";
    return orv_core::format("Headline {}\nSubtitle {}\nThe story of article {}.", i, i % 17, i);
}

std::string query_name(std::uint32_t i) {
    // The last query's name is as long as a name can be.
    return i == 67 ? padded("query_67_", 63, 'q') : "query_" + std::to_string(i);
}

std::string model_name(std::uint32_t i) { return i == 1 ? std::string() : "Model " + std::to_string(i); }

std::uint8_t SyntheticExe::u8(std::uint32_t rva) const { return exe.at(offset(rva)); }
std::uint32_t SyntheticExe::u32(std::uint32_t rva) const { return orv_core::le::u32(exe, offset(rva)); }
void SyntheticExe::set_u8(std::uint32_t rva, std::uint8_t value) { exe.at(offset(rva)) = value; }
void SyntheticExe::set_u16(std::uint32_t rva, std::uint16_t value) {
    exe.at(offset(rva)) = static_cast<std::uint8_t>(value);
    exe.at(offset(rva) + 1) = static_cast<std::uint8_t>(value >> 8);
}
void SyntheticExe::set_u32(std::uint32_t rva, std::uint32_t value) { orv_core::le::set_u32(exe, offset(rva), value); }
void SyntheticExe::set(std::uint32_t rva, std::span<const std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), exe.begin() + static_cast<std::ptrdiff_t>(offset(rva)));
}

Result<SyntheticExe> build_synthetic_exe(Release release) {
    const std::string_view p = embedded::profile_of(release);
    SyntheticExe out;
    out.release = release;
    PeImage image(kDataRva, fixed_end(p));
    Writer w(image);

    const auto model = *embedded::model_layout(p);
    write_models(w, model.models, out);
    w.put(model.sine_table, orv_test::render::sine_table_bytes());
    write_model_names(w, embedded::names_layout(p)->model_names);
    write_bitmaps(w, *embedded::bitmap_layout(p));
    write_texture_tables(w, *embedded::texture_layout(p));
    write_font_and_credits(w, embedded::font_layout(p)->font, *embedded::intro_layout(p));
    write_name_text(w, *embedded::name_text_layout(p));
    write_system_strings(w, embedded::system_strings_layout(p)->strings);
    write_messages(w, *embedded::message_layout(p));
    write_journal(w, *embedded::journal_layout(p), out);
    write_stories(w, *embedded::stories_layout(p));
    write_queries(w, *embedded::queries_layout(p));
    write_scripts(w, *embedded::scripts_layout(p), out);
    write_galaxy(w, *embedded::galaxy_layout(p));
    const std::uint32_t system_text = embedded::name_text_layout(p)->system_text;
    out.system_records =
        write_systems(w, embedded::system_layout(p)->systems, system_text, embedded::message_layout(p)->front());
    write_market(w, *embedded::market_layout(p));
    write_gameplay_and_pads(w, embedded::gameplay_layout(p)->gameplay, embedded::pad_layout(p)->pads);
    write_lighting_and_stars(w, *embedded::lighting_layout(p), *embedded::star_point_layout(p));
    write_dots_and_terrain(w, embedded::dot_table_layout(p)->dot_tables, *embedded::object_dot_layout(p),
                           *embedded::terrain_layout(p));

    if (w.error()) return *w.error();
    const PeFile file = image.write();
    out.exe = file.bytes;
    out.image_base = image.image_base();
    out.data_rva = image.data_rva();
    out.data_offset = file.data;
    out.data_size = file.data_size;
    out.relocations_offset = file.relocations;
    out.relocations_size = file.relocations_size;
    out.pe_header = file.pe_header;
    out.section_table = file.section_table;
    out.relocations = image.relocations();
    return out;
}

const SyntheticExe& synthetic_exe(Release release) {
    static std::map<Release, SyntheticExe> built;
    auto it = built.find(release);
    if (it == built.end()) {
        auto r = build_synthetic_exe(release);
        if (!r) ADD_FAILURE() << "synthetic executable not built: " << r.error().text;
        it = built.emplace(release, r ? std::move(r).value() : SyntheticExe{}).first;
    }
    return it->second;
}

}  // namespace orv_test::exe
