// The look's drawn shapes: the gradient fill with rounded ends, the small button's face, the
// busy spinner and the big launch button. Each paints through the toolkit's draw list; the
// geometry is also given as plain values (rows, points, layout) so that it can be checked
// without a window.
#pragma once

#include "orv_launcher/draw/color.hpp"
#include "orv_launcher/draw/rect.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include <imgui.h>

namespace orv_launcher::draw {

// One colour stop of a gradient: position 0..1 from the top.
struct Stop {
    float position = 0;
    Color color;
};

// The number of row steps n of a gradient `height` points high: one per two points, 48 to
// 600. The mesh has n + 1 rows of two vertices and 6n indices.
std::uint32_t gradient_rows(float height);
// The colour at t (0..1): the premultiplied channels of the two stops around t interpolated
// and rounded; before the first stop its colour, past the last the last's. `stops` is not
// empty and sorted by position.
Color gradient_color(std::span<const Stop> stops, float t);
// How far a row `d` points from the nearer end of a rectangle is pulled in by corners of
// radius r: quarter circles.
float gradient_inset(float d, float r);

// Fills the rectangle with one triangle mesh whose rows take the gradient's colours.
void chamfer_gradient(ImDrawList& painter, const Rect& rect, std::span<const Stop> stops, float radius);

// The small square button's face: rounded fill (hot: the pointer is over it) and outline.
void small_button(ImDrawList& painter, const Rect& rect, bool hot);

// The 25 points of the spinner's arc at clock t (seconds) in a square rectangle.
std::array<ImVec2, 25> spinner_points(const Rect& square, double t);
void spinner(ImDrawList& painter, const Rect& square, double t);

// The launch button.
enum class ButtonState : std::uint8_t { Normal, Hovered, Pressed, Disabled };
// Disabled wins over pressed, pressed over hovered.
ButtonState launch_state(bool enabled, bool hovered, bool pressed);

struct LaunchLook {
    std::array<Color, 3> stops;  // at 0, 0.45 and 1
    Color outline;
    Color caption;  // the caption and the play triangle
};
const LaunchLook& launch_look(ButtonState state);

inline constexpr float kLaunchRadius = 24;
inline constexpr float kLaunchOutline = 3;
inline constexpr float kLaunchCaptionSize = 48;
inline constexpr float kLaunchGap = 92;  // from the triangle's left edge to the caption

struct LaunchLayout {
    std::array<ImVec2, 3> triangle;
    ImVec2 caption;  // the caption's top-left corner
};
// Triangle, gap and a caption of the given size, centred together in the rectangle.
LaunchLayout launch_layout(const Rect& rect, ImVec2 caption_size);

void launch_button(ImDrawList& painter, const Rect& rect, std::string_view caption, bool enabled, bool hovered,
                   bool pressed);

// Outlines drawn inside a rectangle's edge: the stroke's outer side on the edge, the outer
// corners of the given radius.
void inside_outline(ImDrawList& painter, const Rect& rect, float radius, float width, Color color);

}  // namespace orv_launcher::draw
