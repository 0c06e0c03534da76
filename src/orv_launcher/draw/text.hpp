// One line of text painted at a point in one of the look's font families: the page frame's
// labels, the file rows' titles and the status line. The text is anchored on its left
// edge, its centre or its right edge, and vertically centred on the point.
#pragma once

#include "orv_launcher/draw/color.hpp"
#include "orv_launcher/draw/fonts.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace orv_launcher::draw {

enum class Align : std::uint8_t { Left, Centre, Right };

// The size of the text on one line in the family at the size (points).
ImVec2 text_size(Family family, float size, std::string_view text);

// Paints the text; the colour takes the toolkit's current alpha (a disabled area's fading).
void text(ImDrawList& painter, Family family, float size, Color colour, ImVec2 at, Align align, std::string_view text);

// The text broken into lines that `measure` finds no wider than `width`: at spaces (which
// the break swallows), and inside a word only when that word alone is wider than a line,
// then at a character boundary. Every other character of the text is kept, in order.
std::vector<std::string> wrap(std::string_view text, float width,
                              const std::function<float(std::string_view)>& measure);

}  // namespace orv_launcher::draw
