// The console's scanner: the contacts around the player and their marks on the scanner
// ellipse, each with a stalk that shows the contact's height above or below the player's
// plane and a colour by the contact's mass. The main loop fills the view each frame; the
// zoom level also picks the console's scanner picture. Only computes: the screen draws.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::scanner {

using Axes = std::array<std::array<double, 3>, 3>;  // rows: right, up, forward

// One object that may show on the scanner.
struct Contact {
    std::array<std::int64_t, 3> position{};  // world position
    std::optional<std::size_t> frame;        // the reference frame it moves in (a body index)
    std::optional<std::size_t> body;         // its own body index when it is a body
    bool starport = false;                   // starports are never marked
    std::optional<std::uint16_t> mass;       // picks the mark's colour
    bool operator==(const Contact&) const = default;
};

// A projected contact: its point on the scanner plane in frame pixels, the stalk height
// (positive above the player's plane) and a palette colour.
struct Mark {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t stalk = 0;
    std::uint8_t colour = 0;
    bool operator==(const Mark&) const = default;
};

// The colour of a contact's mark: by mass / 16 below a mass of 300, else 15.
std::uint8_t mass_colour(std::optional<std::uint16_t> mass);

// A position relative to the player projected with the player's axes; colour 15. None
// for a contact beyond the scanner's range.
std::optional<Mark> project(const std::array<std::int64_t, 3>& relative, const Axes& axes);

// The heading word of a yaw in radians: the yaw modulo 2 pi scaled to 0..65,536 and
// rounded (a yaw just short of a full turn rounds to 65,536); a yaw that is not a finite
// number gives 0.
std::uint32_t heading_word(double yaw);

// The scanner's input for one frame.
struct View {
    std::array<std::int64_t, 3> position{};  // the player's world position
    std::optional<std::size_t> frame{};      // the player's reference frame
    Axes axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    std::vector<Contact> contacts{};
    std::uint8_t zoom = 0;  // 0..7
    std::uint32_t heading = 0;  // the player's heading word; no drawer of the scanner reads it

    // Whether the view marks this contact: not a starport, and in the player's frame (or,
    // without frames on either side, in free space).
    bool accepts(const Contact& contact) const;
    // The mark of a contact the view accepts, in its mass's colour; none otherwise.
    std::optional<Mark> mark(const Contact& contact) const;
    // The marks of the accepted contacts that project, in contact order.
    std::vector<Mark> marks() const;
};

// Debug notation (the scanner trace).
std::string debug_text(const Contact& contact);
std::string debug_text(const Mark& mark);

}  // namespace orvane::scanner
