// The mission tracker: where the most urgent active missions lead. Picks the targets from
// the player's missions and orders them by urgency, forms the two lines of the flight
// view's overlay (target, jumps, time left) and places target systems in the galaxy for
// the route map's marks.
#pragma once

#include "orv_core/missions/missions.hpp"
#include "orv_core/world/sector.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::mission_tracker {

struct Target {
    std::string text;  // the origin's or the destination's name
    std::uint32_t mission = 0;
    std::uint32_t system = 0;
    std::uint32_t deadline_day = 0;
    friend bool operator==(const Target&, const Target&) = default;
};

// The targets of the active missions, earliest deadline first, then by mission id; a
// strike whose task is done leads back to its origin, every other mission to its
// destination.
std::vector<Target> targets(const orv_core::missions::State& state);

// The overlay's two lines. `jumps`: none when unknown, 0 in the target system, the largest
// value when out of range.
std::pair<std::string, std::string> hud_lines(std::string_view text, std::string_view system_name,
                                              std::optional<std::uint64_t> jumps, double seconds_left);

// "Overdue", "{h}h {mm}m left" below a day, "{d}d {hh}h left" from a day on.
std::string time_left_text(double seconds);

// A system's galactic position; none when its sector has no star with that index.
std::optional<orv_core::sector::Position> system_position(const orv_core::sector::Tables& stars, std::uint32_t id);

// The route map's marks: the first (most urgent) target of each system that has a
// position, as (position, "Mission: {system name}").
std::vector<std::pair<orv_core::sector::Position, std::string>> map_marks(
    std::span<const Target> sorted, const orv_core::sector::Tables& stars,
    const std::function<std::optional<std::string>(std::uint32_t)>& names);

}  // namespace orvane::mission_tracker

namespace orvane::mission_fixes {

// The ids of `previous` missing from `current`, ascending; nothing when `skip` is set.
std::vector<std::uint32_t> removed(const std::set<std::uint32_t>& previous, const std::set<std::uint32_t>& current,
                                   bool skip);

}  // namespace orvane::mission_fixes
