// The hyperspace tunnel: a fixed field of 2,100 particles (1,400 light streaks, 700 dust
// specks) flying toward the viewer along a speed profile that speeds up, cruises and slows
// down, drawn as streaks of accumulated light over a tinted, vignetted tunnel with a
// rippling ring; at the start the last flight picture is pulled into the tunnel by a
// radial zoom blur, at the end a white flash builds up, and after arrival a short phase
// blends from the tunnel into the new scene. Also the red glow ink of the countdowns.
//
// Every drawer works on a slice of 0x00RRGGBB words of a given width and uses min(height,
// slice length / width) rows. The particle field is built once, on first use, and read
// only afterwards; everything else is a pure function of its arguments.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace orvane::hyperspace_streaks {

inline constexpr std::size_t kStreaks = 1'400;
inline constexpr std::size_t kDust = 700;

struct Particle {
    double angle = 0;    // radians around the tunnel axis
    double radius = 0;   // from the axis: 2..8 for streaks, 0.8..2.4 for dust
    double phase = 0;    // 0..60 along the repeating 60-unit tunnel
    double spin = 0;     // radians per unit travelled: 0 for streaks, 0.004 for dust
    std::array<float, 3> colour{};  // red, green, blue weights
    float brightness = 0;
};

// A jump's speed profile in seconds: every user builds it with accelerate = decelerate =
// min(total / 2, 2.2).
struct Profile {
    double accelerate = 0;
    double decelerate = 0;
    double total = 0;

    // The profile of a jump of `total` seconds (a total that is not finite and positive
    // counts as 0).
    static Profile of_jump(double total);
    // Speed in units per second at t: 0.6 rising to 110, cruising, falling to 2.
    double speed(double t) const;
    // Distance travelled after t seconds (t held to 0..total).
    double distance(double t) const;
};

using Light = std::array<float, 3>;  // red, green, blue

// The shared particle field, built on the first call.
std::span<const Particle> particles();

// The length of a jump in seconds: 9..45.
double transit_seconds(double distance, std::uint32_t jumps);

// Adds the particles' streak light into `light` (width x height triples, row-major).
void field_light(std::span<Light> light, std::size_t width, std::size_t height, double travelled, double length,
                 double gain);

// A radially zoom-blurred sample at (x, y) of an RGB image of width x height words, toward
// the centre; points outside the image read `background`.
Light streaked(std::span<const std::uint32_t> image, std::size_t width, std::size_t height, std::uint32_t background,
               double x, double y, double zoom, double stretch);

// The tunnel `elapsed` seconds into a jump of `total` seconds, tinted by `tint`; `picture`
// (the last flight view, at least as large as the frame's rows) is pulled into it at the
// start.
void draw(std::span<std::uint32_t> frame, std::size_t width, std::size_t height, std::uint32_t tint,
          std::optional<std::span<const std::uint32_t>> picture, double elapsed, double total);

// The arrival phase `since` seconds (0..2) after a jump of `total` seconds, over the scene
// already drawn in the frame.
void arrive(std::span<std::uint32_t> frame, std::size_t width, std::size_t height, std::uint32_t tint, double since,
            double total);

// Lights pixel positions in the red glow ink.
void glow_ink(std::span<std::uint32_t> frame, std::size_t width, std::size_t height,
              std::span<const std::pair<std::int32_t, std::int32_t>> points);

}  // namespace orvane::hyperspace_streaks
