// The two station models of the model lab as cache assets: a vertex program of three
// record pairs (literal, literal with x set to 0, a negation, so that two vertices are
// computed), a drawing program of a triangle and a mirrored triangle (three declared
// faces), and a normal table of one pair anchored at vertex 0 pointing along +z.
#pragma once

#include "support/render/payloads.hpp"

#include "orv_content/cache/archive.hpp"

#include <cstdint>
#include <vector>

namespace orv_test::flight_view {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t kStationVertices = 6;
inline constexpr std::uint32_t kStationNormals = 4;  // two implicit, one pair

// Vertices 0, 1: (99, 0, 0) and its mirror; 2, 3: (0, 49, 0) twice; 4, 5: -v0, -v1.
Bytes station_vertices();
// Faces: {2, 0, 4} normal 0 (material 0x1234, at 0); the mirrored triangle's reflection
// {3, 1, 2} normal 3 and the triangle {2, 0, 3} normal 2 (material 0x0567, both at 8).
// `normal` replaces the mirrored triangle's normal byte.
Bytes station_commands(std::uint8_t normal = 2);
// One normal pair anchored at vertex 0: (0, 0, 100) and its mirror.
Bytes station_normals();

// The vertex, command and normal assets of station model `model` (74 or 75): the kinds'
// descriptor offsets 0x100 + model, source offsets 0x200 + model.
std::vector<orv_content::Asset> station_assets(std::uint32_t model, bool commands = true, bool normals = true);
// Both stations' assets.
std::vector<orv_content::Asset> lab_assets(bool commands = true, bool normals = true);

}  // namespace orv_test::flight_view
