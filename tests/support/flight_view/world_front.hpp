// A synthetic model front for the flight view's world pass: the reference station 74 (a
// flat triangle of radius 80, so that the world scale k is 2), a hull (20), the laser beam
// (156), the hit flash (157) and the background star field (315), each a triangle of its
// own unlit colour (0xF00, 0x0F0, 0x00F, 0xFF0 and 0x0FF, bit 13 set); and probe models
// whose triangles show the instance globals they were drawn with.
#pragma once

#include "orvane/model_viewer/model_viewer.hpp"
#include "support/model_viewer/front_assets.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace orv_test::flight_view {

inline constexpr std::uint32_t kHull = 20;

// The front of the five models above and the `extra` models (a model of the same number
// as one above replaces it).
orvane::model_viewer::ModelViewer world_front(const std::vector<model_viewer::TestModel>& extra = {});

// A model of one triangle for each of `globals`, in that order: triangle i is coloured by
// the low three bits of global `globals[i]` (see probe_values). Its points as those of
// model_viewer::triangle_model.
model_viewer::TestModel global_probe(std::uint32_t index, const std::vector<unsigned>& globals,
                                     std::array<std::array<int, 2>, 3> points = {{{40, 0}, {0, 40}, {-40, 0}}});

// The one colour of a shape; none for a shape of several colours or none.
std::optional<orvane::model_viewer::Rgb> shape_colour(const orvane::model_viewer::Shape& shape);

// The low three bits of the global each shape of a probe shows, in shape order; none for
// a shape in another colour.
std::vector<std::optional<unsigned>> probe_values(const orvane::model_viewer::ModelViewer& viewer,
                                                  const std::vector<orvane::model_viewer::Shape>& shapes);

}  // namespace orv_test::flight_view
