// The route-planning map: a flat, zoomable view of the stars round the player on which the
// player builds a multi-jump route by clicking stars. A star in reach of the route's last
// stop is appended; one beyond it gets a course plotted to it whose stops in between are
// appended as auto-plotted; clicking a stop again removes it with the stops plotted to it.
// This module holds the map's state, its projection into the map window (columns 0..319,
// rows 0..157, centre (160, 79)), hit-testing, zoom, clicks and their messages, the
// memoised course query, and the scene the screen draws from it (enhanced_map_scene.cpp).
#pragma once

#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/hyperspace.hpp"
#include "orv_core/world/sector.hpp"
#include "orv_core/world/system_text.hpp"
#include "orvane/maps/course.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/navigation/route.hpp"
#include "orvane/screen/map_scenes.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orvane::enhanced_map {

// A system id to its name; none for an unknown id.
using Names = std::function<std::optional<std::string>(std::uint32_t id)>;

// One stop of the route.
struct Waypoint {
    std::uint32_t id = 0;
    orv_core::sector::Position position;
    bool auto_plotted = false;  // a stop of a plotted course, not one the player chose
    friend bool operator==(const Waypoint&, const Waypoint&) = default;
};

// A star placed in the window.
struct Plot {
    std::uint32_t id = 0;
    orv_core::sector::Position position;
    std::int32_t window_x = 0;
    std::int32_t window_y = 0;
    std::int32_t radius = 1;  // 1 below the galactic plane, 2 level with it, 3 above
    std::uint16_t attribute = 0;
    friend bool operator==(const Plot&, const Plot&) = default;
};

// A star record: what the map keeps of a star (the galaxy map's selection has the same form).
struct Star {
    orv_core::sector::Position position;
    std::uint32_t id = 0;
    std::uint16_t attribute = 0;
    friend bool operator==(const Star&, const Star&) = default;
};

// What a course search needs: the star tables, the fuel of a leg and, when loaded, the
// system tables (for the stops' penalties).
struct CourseContext {
    const orv_core::sector::Tables& stars;
    course::LegFuel leg_fuel;
    const orv_core::galaxy::Tables* systems = nullptr;
};

// The outcome of a click.
struct Clicked {
    enum class Kind : std::uint8_t { Added, Removed, Plotted, Failed, Here };
    Kind kind = Kind::Added;
    std::uint32_t removed = 0;         // Removed: the stops taken off the route
    std::vector<course::Stop> course;  // Plotted: the stops appended
    course::CourseError error;         // Failed

    // The status-line text after the click: `name` is the clicked star's name (empty
    // without one), `stops` the route's stop count after the click.
    std::string message(std::string_view name, std::size_t stops, const Names& names) const;
};

// A point placed in the window, on the edge box towards it when it lies outside.
struct Pointer {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool on_screen = false;
    friend bool operator==(const Pointer&, const Pointer&) = default;
};

// A mission destination on the map.
struct MissionMark {
    std::string text;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool on_screen = false;
    friend bool operator==(const MissionMark&, const MissionMark&) = default;
};

struct HomePointer {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t distance = 0;  // hundredths of a light year from the view's centre
    bool on_screen = false;
    friend bool operator==(const HomePointer&, const HomePointer&) = default;
};

class EnhancedMap {
public:
    static constexpr double kInitialScale = 1.0 / 512.0;  // one sector is 128 pixels
    static constexpr double kMinScale = 1.0 / 8192.0;
    static constexpr double kMaxScale = 1.0 / 16.0;
    static constexpr std::uint32_t kNoSystem = 0xFFFFFFFF;

    // Centred on the current system, whose id the main loop sets later.
    EnhancedMap(const orv_core::sector::Position& current, std::int32_t range);

    // The window point of a galactic (x, y), rounded half away from zero and saturated.
    screen::Point project(std::int32_t x, std::int32_t y) const;
    void zoom_by(double factor);
    // Every star whose window point lies in the window, sector by sector.
    std::vector<Plot> plots(const orv_core::sector::Tables& stars);
    // None when the id's star index is past its sector's stars.
    std::optional<Star> star(const orv_core::sector::Tables& stars, std::uint32_t id);
    Clicked click_star(const course::Stop& star, const CourseContext& context);
    // Removes the stop with that id and the stops plotted to it; the number removed.
    std::uint32_t remove_star(std::uint32_t id);
    // The course from the route's last stop (or the current system) to `to` with the map's
    // range; one search per (from, to, range), repeated queries answer from the memo.
    course::Outcome course_to(const course::Stop& to, const CourseContext& context);

    std::vector<screen::GridLine> grid_lines() const;
    HomePointer home_pointer() const;
    // Where a galactic point shows: in the window, or on the edge box in its direction.
    Pointer place(const orv_core::sector::Position& p) const;
    // The start of the next leg: the route's last stop, else the current system.
    course::Stop route_end() const;
    // The route as the navigator's route check takes it.
    std::vector<navigation::RouteLeg> legs() const;

    std::vector<Waypoint> route;
    std::optional<Star> selected;
    std::int32_t centre_x = 0;
    std::int32_t centre_y = 0;
    double scale = kInitialScale;
    orv_core::sector::Position current;
    std::uint32_t current_id = kNoSystem;
    std::int32_t range = 0;  // the drive's reach, hundredths of a light year; 0 without a drive

private:
    struct SectorStar {
        std::uint32_t id = 0;
        orv_core::sector::Position position;
        std::uint16_t attribute = 0;
    };
    struct Memo {
        std::uint32_t from = 0;
        std::uint32_t to = 0;
        std::int32_t range = 0;
        course::Outcome result;
    };

    const std::vector<SectorStar>& sector_stars(const orv_core::sector::Tables& stars, std::uint16_t x,
                                                std::uint16_t y);
    std::uint32_t remove_at(std::size_t index);

    std::map<std::uint32_t, std::vector<SectorStar>> sectors_;  // never emptied while the map is open
    std::optional<Memo> memo_;
};

// The plot under a window point: within radius + 5 on both axes, the nearest, the first
// in list order on ties.
std::optional<Plot> hit(std::span<const Plot> plots, std::int32_t x, std::int32_t y);

// The status line of a route that fails the route check.
std::string course_problem(const navigation::RouteProblem& problem, std::int32_t fuel_needed,
                           std::int32_t fuel_in_hold);
// The message of a click undone because the route would need more fuel than the hold.
std::string fuel_block_message(std::string_view name, std::int32_t fuel_needed, std::int32_t fuel_in_hold);

// ---- the scene (enhanced_map_scene.cpp) ----

using RouteCheck = std::variant<navigation::RouteCheck, navigation::RouteProblem>;

// What the scene builder reads for one frame.
struct SceneContext {
    std::string date;
    const orv_core::sector::Tables& stars;
    const orv_core::galaxy::Tables* systems = nullptr;
    Names names;
    orv_core::system_text::Lookup text;  // the system strings of the model front
    std::function<std::optional<orv_core::hyperspace::Plan>(std::int32_t distance)> jump_report;
    std::function<RouteCheck(std::span<const navigation::RouteLeg>)> check_route;
    course::LegFuel leg_fuel;
    std::optional<screen::Point> pointer;
    std::int32_t fuel_in_hold = 0;
};

// The route map's scene for this frame, laid onto the screen's record: star dots to
// `stars`, legs to `route_points` and `route_flags`, the refuelling warnings to
// `refuel_points`, hover lines to `panel`, legend to `key_items`, help to `hints`, the
// hovered star to `selection`, the current system and the range to `range_circle`, the
// status line to `danger_line`, the sector to `course_line`, the date to `caption`;
// `waypoints` (mission marks) and `page` are left empty for the main loop.
struct Scene {
    screen::EnhancedGalaxy galaxy;
};
Scene scene(EnhancedMap& map, const SceneContext& context);

std::vector<MissionMark> mission_marks(const EnhancedMap& map,
                                       std::span<const std::pair<orv_core::sector::Position, std::string>> targets);
// The marks as the screen's waypoints.
std::vector<screen::Waypoint> scene_marks(std::span<const MissionMark> marks);

// A coded game text as plain text: line ends become carriage returns, printable ASCII is
// kept, 0xFD and its argument byte become a space, every other byte is dropped.
std::string plain_text(std::string_view coded);

}  // namespace orvane::enhanced_map
