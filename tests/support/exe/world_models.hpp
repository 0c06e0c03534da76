// How the synthetic installation draws its worlds, stars and surface starports, made as
// the DOS game's model programs are and from nothing of it:
//   - every world (models 120..133) is a surface over its centre (vertex 0) and the ends of
//     its three axes on the ground (vertices 2, 4 and 6), whatever size its vertices give
//     it: a terrain kind of its class, a feature on each face of its mesh that lays its
//     lands and seas from the terrain maps, an atmosphere with its haze where the class has
//     one, and a colour word that is the atmosphere's colour. Its program draws the surface
//     of its class's near kind while the eye is inside a cube round it (its normals, on six
//     vertices added to the world's own), that of the far kind from farther away;
//   - every star (models 140..148) is a surface of the unlit kind, its colour the star's,
//     with a glow as its atmosphere;
//   - every surface starport (models 81..90) draws an apron on the ground, the deck on it,
//     two halls and two towers, and calls the pad field (model 91) at its centre on the
//     ground: the eight pads where the pad table puts them, at the pad table's own scale;
//   - the terrain kinds that the surfaces name, with their palettes and the colour tables
//     that the terrain emission mixes them with: seas by depth, lands of the class's
//     colours, distinct for each class of world;
//   - the terrain textures that the emission's records name (64 the ground, 289 the sea,
//     67 the haze, the blocks 94 and 95 the height ramps).
// The size of a world or port (its scale, radius words and vertices) is synthetic_exe.cpp's;
// what is here reads it from there through the arguments.
#pragma once

#include "support/bytes/byte_builder.hpp"
#include "support/terrain/terrain_tables.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace orv_test::exe {

inline constexpr std::uint32_t kFirstWorldModel = 120, kLastWorldModel = 133;
inline constexpr std::uint32_t kFirstStarModel = 140, kLastStarModel = 148;
inline constexpr std::uint32_t kFirstPortModel = 81, kLastPortModel = 90;
// The pad field every starport calls, at the pad table's scale (a unit is 1.024 m).
inline constexpr std::uint32_t kPadField = 91;

constexpr bool is_world_model(std::uint32_t m) { return m >= kFirstWorldModel && m <= kLastWorldModel; }
constexpr bool is_star_model(std::uint32_t m) { return m >= kFirstStarModel && m <= kLastStarModel; }
constexpr bool is_port_model(std::uint32_t m) { return m >= kFirstPortModel && m <= kLastPortModel; }

// The command program of a world or star of `radius_units` vertex units (the length of its
// axes): its surface command and the end word.
Bytes surface_program(std::uint32_t model, std::uint32_t radius_units);

// What a world's drawing adds to its vertices (the centre and the axis ends on the ground):
// the ends of the half-axes of a cube round it, and that cube's six normals.
inline constexpr std::uint32_t kWorldCubeVertices = 10, kWorldNormals = 12;
Bytes world_cube_vertex_bytes(std::uint32_t radius_units);
Bytes world_normal_bytes(std::uint32_t first_cube_vertex);

// A star's shape: scale, vertices (the centre and its axis ends) and the radius words.
inline constexpr std::uint32_t kStarScale = 30;
inline constexpr std::uint32_t kStarVertices = 8;
Bytes star_vertex_bytes(std::uint32_t model);
std::uint16_t star_radius_word(std::uint32_t model);

// A surface starport's program, and its vertex and normal records: the records the port's
// collision shape reads first (given), then those of the drawing.
Bytes port_program();
Bytes port_vertex_bytes(const Bytes& collision_vertices);
Bytes port_normal_bytes(const Bytes& collision_normals);
std::uint32_t port_vertex_count(std::uint32_t collision_vertices);
std::uint32_t port_normal_count(std::uint32_t collision_normals);

// The pad field: program, vertices and normals, scale.
inline constexpr std::uint32_t kPadFieldScale = 10;
Bytes pad_field_program();
Bytes pad_field_vertex_bytes();
Bytes pad_field_normal_bytes();
std::uint32_t pad_field_vertex_count();
std::uint32_t pad_field_normal_count();

// What a model's descriptor tells the distant-object test and the dot drawer: the radius
// in vertex units (word 28), the classes of distance from which it is too far to draw
// (word 32) and drawn as a dot (word 40), and the dot's colour (bytes 36..38, low nibbles;
// bit 7 of the first clear: the dot is lit).
struct FarDrawing {
    std::uint32_t radius = 0, far_class = 0, dot_class = 0;
    std::array<std::uint8_t, 3> dot{};
};
// A model of `radius` vertex units at `scale`, dotted in `colour` (a 12-bit colour).
FarDrawing far_drawing(std::uint32_t radius, std::uint32_t scale, std::uint16_t colour);
// The colour a world, star or port shows from afar.
std::uint16_t far_colour(std::uint32_t model);

// The terrain kinds the surfaces name, their palettes, the emission's colour tables and
// the worlds' feature type.
void add_world_terrain(terrain::TerrainTables& tables);
// The worlds' heights on page 1 of the terrain maps (their first 16,384 bytes).
void paint_world_map(Bytes& maps);

// The terrain textures: primary bitmaps 64 (ground) and 67 (haze), each as a bitmap with its
// header, and the pixels of the texture blocks 94 and 95 (the height ramps of 22 and 32
// colours).
inline constexpr std::uint32_t kGroundTexture = 64, kHazeTexture = 67;
inline constexpr std::uint32_t kRamp22Texture = 94, kRamp32Texture = 95;
std::optional<Bytes> terrain_bitmap(std::uint32_t texture);
Bytes ramp_block_pixels(std::uint32_t texture);

}  // namespace orv_test::exe
