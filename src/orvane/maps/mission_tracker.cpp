/*
 * Turns the player's missions into an ordered target list and into the texts shown for it.
 * targets() does the sorting, and map_marks() relies on that order to keep the most urgent target
 * of a system. hud_lines() words a single target and takes its time part from time_left_text().
 * Apart from these, removed() compares two sets of ids. No state is kept between calls.
 */
#include "orvane/maps/mission_tracker.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"

#include <algorithm>
#include <limits>
#include <set>

namespace orvane::mission_tracker {

namespace missions = orv_core::missions;
using orv_core::format;

std::vector<Target> targets(const missions::State& state) {
    std::vector<Target> out;
    for (const missions::Mission& m : state.missions) {
        if (m.status != missions::Status::Active) continue;
        const bool origin = m.kind == missions::Kind::MilitaryStrike && m.done;
        out.push_back({origin ? m.origin_name : m.destination_name, m.id, origin ? m.origin : m.destination,
                       m.deadline_day});
    }
    // The mission id breaks ties between equal deadlines: missions 7 and 3, both due on day 40,
    // come out as 3, then 7.
    std::stable_sort(out.begin(), out.end(), [](const Target& a, const Target& b) {
        return std::pair(a.deadline_day, a.mission) < std::pair(b.deadline_day, b.mission);
    });
    return out;
}

std::pair<std::string, std::string> hud_lines(std::string_view text, std::string_view system_name,
                                              std::optional<std::uint64_t> jumps, double seconds_left) {
    // A text equal to the system name is dropped, so the line does not name the system twice.
    std::string first = text.empty() || text == system_name ? format("Mission: {}", system_name)
                                                            : format("Mission: {}, {}", text, system_name);
    std::string jump_text;
    if (!jumps || *jumps == std::numeric_limits<std::uint64_t>::max()) {
        jump_text = "Out of range";
    } else if (*jumps == 0) {
        jump_text = "In system";
    } else if (*jumps == 1) {
        jump_text = "1 jump";
    } else {
        jump_text = format("{} jumps", *jumps);
    }
    return {std::move(first), format("{}  {}", jump_text, time_left_text(seconds_left))};
}

std::string time_left_text(double seconds) {
    // The negated test also catches NaN, which would otherwise reach the conversion below.
    if (!(seconds > 0)) return "Overdue";
    const std::uint64_t minutes = orv_core::decimal::to_u64_saturating(seconds / 60.0);
    // 93,600 seconds are 1560 minutes and give "1d 02h left"; 5400 seconds are 90 minutes and give
    // "1h 30m left".
    if (minutes >= 1440) return format("{}d {:02}h left", minutes / 1440, (minutes / 60) % 24);
    return format("{}h {:02}m left", minutes / 60, minutes % 60);
}

std::optional<orv_core::sector::Position> system_position(const orv_core::sector::Tables& stars, std::uint32_t id) {
    return stars.system_position(id);
}

std::vector<std::pair<orv_core::sector::Position, std::string>> map_marks(
    std::span<const Target> sorted, const orv_core::sector::Tables& stars,
    const std::function<std::optional<std::string>(std::uint32_t)>& names) {
    std::vector<std::pair<orv_core::sector::Position, std::string>> out;
    std::set<std::uint32_t> seen;
    for (const Target& t : sorted) {
        // The first target seen claims the system, so `sorted` must hold the most urgent one
        // first.
        if (!seen.insert(t.system).second) continue;
        const auto position = system_position(stars, t.system);
        if (!position) continue;
        // `names` may be an empty function; the mark is still made, with no name after its label.
        const auto name = names ? names(t.system) : std::nullopt;
        out.emplace_back(*position, format("Mission: {}", name.value_or("")));
    }
    return out;
}

}  // namespace orvane::mission_tracker

namespace orvane::mission_fixes {

std::vector<std::uint32_t> removed(const std::set<std::uint32_t>& previous, const std::set<std::uint32_t>& current,
                                   bool skip) {
    if (skip) return {};
    std::vector<std::uint32_t> out;
    // A std::set iterates in ascending order, so the result needs no sort.
    for (std::uint32_t id : previous)
        if (!current.contains(id)) out.push_back(id);
    return out;
}

}  // namespace orvane::mission_fixes
