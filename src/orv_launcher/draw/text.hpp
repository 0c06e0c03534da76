// One line of text painted at a point in one of the look's font families: the page frame's
// labels, the file rows' titles and the status line. The text is anchored on its left
// edge, its centre or its right edge, and vertically centred on the point.
#pragma once

#include "orv_launcher/draw/color.hpp"
#include "orv_launcher/draw/fonts.hpp"

#include <cstdint>
#include <string_view>

#include <imgui.h>

namespace orv_launcher::draw {

enum class Align : std::uint8_t { Left, Centre, Right };

// The size of the text on one line in the family at the size (points).
ImVec2 text_size(Family family, float size, std::string_view text);

// Paints the text; the colour takes the toolkit's current alpha (a disabled area's fading).
void text(ImDrawList& painter, Family family, float size, Color colour, ImVec2 at, Align align, std::string_view text);

}  // namespace orv_launcher::draw
