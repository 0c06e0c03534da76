// The target's marks on the HUD, worked out as numbers: the range line under the target,
// the edges of the target box clipped to the 3D view, the arrow at the view's edge that
// points toward a target outside the view, the gunsight circle's pixels, and the contact
// under the crosshair that a target lock picks. The drawing is the screen's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane::targeter {

// A target box edge from (x0, y0) to (x1, y1), in 3D-view pixels.
struct Edge {
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Edge&) const = default;
};

// The arrow toward a target outside the view: the tip, then the two base corners, in view
// pixels, and the palette colour.
struct EdgeIndicator {
    std::array<std::array<double, 2>, 3> points{};
    std::uint8_t colour = 0;
    bool operator==(const EdgeIndicator&) const = default;
};

// A range in hundredths of a kilometre as "12.05km", or with `au` in thousandths of an AU
// as "1.234AU"; a negative range starts with "-".
std::string range_number(std::int32_t range, bool au);

// As `range_number` with a space before the unit: "12.05 km".
std::string range_spaced(std::int32_t range, bool au);

// The HUD's target line of a status 0..6 as font bytes: 0..3 the target box at or beyond
// the view's edge (bit 0 the right half, bit 1 the lower half), with the font's corner
// arrows 125 ("}"), 126 ("~"), 127 and 128; 4 the box well inside the view (the number
// alone); 5 behind; 6 out of range. Any other status is drawn as 4.
std::vector<std::uint8_t> range_text(std::uint8_t status, std::int32_t range, bool au);

// The visible edges of the box of half size h around (cx, cy), clipped to the 3D view, in
// the order left, right, top, bottom; nothing when the box lies wholly outside.
std::vector<Edge> box_edges(std::int32_t cx, std::int32_t cy, std::int32_t h);

// The arrow for a target at `relative` (x right, y up, z forward of the view); none when
// `on` is off or the target projects into the view.
std::optional<EdgeIndicator> edge_indicator(bool on, const std::array<double, 3>& relative, std::uint8_t colour);

// A contact that a target lock may pick, at its screen position in the 3D view.
struct Candidate {
    std::uint32_t id = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The id of the first candidate under the crosshair (x 1..312, y 1..152, within 6 pixels
// of (160, 79) as |dx| + |dy|), passing over the current target and the id to skip when
// they are given; none when no other candidate is there.
std::optional<std::uint32_t> acquire(std::span<const Candidate> candidates, std::optional<std::uint32_t> current,
                                     std::optional<std::uint32_t> skip);

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};

// The pixels of the renderer's circle of `diameter` about (cx, cy), span by span, left to
// right; none below a diameter of 2.
std::vector<Point> circle(std::int32_t cx, std::int32_t cy, std::int32_t diameter);

}  // namespace orvane::targeter
