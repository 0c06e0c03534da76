// The route map's scene: what each star, leg and text of the map looks like this frame.
#include "orvane/maps/enhanced_map.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/base/text.hpp"
#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>
#include <array>

namespace orvane::enhanced_map {

namespace sector = orv_core::sector;
namespace fx = orv_core::fixed;
using orv_core::format;
using Problem = navigation::RouteProblem;

namespace {

constexpr std::uint8_t kWhite = 0x0F;
constexpr std::uint8_t kRed = 0x10;
constexpr std::uint8_t kGreen = 0x11;
constexpr std::uint8_t kYellow = 0x12;
constexpr std::uint8_t kOrange = 0x58;
constexpr std::uint8_t kIndependent = 0x5F;
constexpr std::uint8_t kEmpire = 0x10;
constexpr std::uint8_t kFederation = 0x43;
constexpr std::uint8_t kAlliance = 0x11;
constexpr double kLabelScale = 1.0 / 1024.0;  // populated stars are named from this zoom on
// The high halves are sector numbers, 0x1718 = 5912 and 0x1524 = 5412. These are the amounts the
// sector line subtracts, so this star's sector reads as 0,0.
constexpr sector::Position kSol{0x17188000, 0x1524A000, -27648};

struct LegendRow {
    std::uint8_t colour;
    const char* text;
};
constexpr LegendRow kLegend[] = {
    {kFederation, "Federation"},
    {kEmpire, "Empire"},
    {kAlliance, "Alliance"},
    {kIndependent, "Independent"},
};
constexpr const char* kHelp[] = {
    "Click: Add / Remove from route",
    "Arrows / Right Click Drag: Pan",
    "Hover: Info",
    "I: System map",
};

// Rows run in rising order of their bound and the first one above the level wins, so level 0 is
// Safe, 1 and 2 Low, 3 and 4 Moderate, and 5 upwards High. A new row has to keep that order, with
// the catch-all last.
struct DangerRow {
    std::uint32_t below;  // levels under this
    const char* word;
    std::uint8_t colour;
};
constexpr DangerRow kDanger[] = {
    {1, "Safe", kGreen},
    {3, "Low", kYellow},
    {5, "Moderate", kOrange},
    {0xFFFFFFFF, "High", kRed},
};

// Turns a count of hundredths into a decimal, 1234 into 12.34 and 5 into 0.05. It expects zero or
// more, because the remainder would carry a sign of its own.
std::string hundredths(std::int64_t d) { return format("{}.{:02}", d / 100, d % 100); }

// Absent tables count as unpopulated, so callers need no null test of their own.
bool populated(const orv_core::galaxy::Tables* systems, std::uint32_t id) {
    return systems != nullptr && systems->market(id).population != 0;
}

// A class word above 255 is independent outright. Otherwise bits 6 and 7 pick the allegiance: 0x85
// gives 2, Federation, and 0x25 gives 0, Independent.
std::uint8_t dot_colour(const orv_core::galaxy::Tables* systems, std::uint32_t id) {
    if (!populated(systems, id)) return kWhite;
    const std::uint32_t c = systems->market(id).class_word;
    if (c > 255) return kIndependent;
    // Indexed by the two-bit value, so the order is fixed by the data and differs from the
    // legend's.
    constexpr std::array<std::uint8_t, 4> kByAllegiance = {kIndependent, kEmpire, kFederation, kAlliance};
    return kByAllegiance[(c >> 6) & 3];
}

// A leg's fuel from the jump report; a missing report or a negative figure counts 0.
std::int64_t reported_fuel(const SceneContext& context, std::int32_t distance) {
    if (!context.jump_report) return 0;
    const auto r = context.jump_report(distance);
    return r && r->fuel_need >= 0 ? r->fuel_need : 0;
}

// Uses the same leg_fuel callback that the course search is given, so the totals shown for a
// course agree with the search's own figures. An absent callback or answer adds nothing to the
// sum.
std::int64_t leg_fuel_or_zero(const SceneContext& context, std::int32_t distance) {
    if (!context.leg_fuel) return 0;
    const auto f = context.leg_fuel(distance);
    return f ? *f : 0;
}

// With no checker the result is a default Problem, so callers take their failure branch and never
// announce an unchecked route as flyable.
RouteCheck check(const SceneContext& context, std::span<const navigation::RouteLeg> legs) {
    if (!context.check_route) return Problem{};
    return context.check_route(legs);
}

// A missing lookup or string gives empty text, which callers drop after trimming. The lookup is
// also handed to the expansion, so strings named by the words or inside the text resolve through
// it.
std::string expanded(const SceneContext& context, std::uint16_t code, const orv_core::system_text::Words& words) {
    if (!context.text) return {};
    const auto coded = context.text(code);
    if (!coded) return {};
    return orv_core::system_text::expand(*coded, words, context.text);
}

// The information lines about the system of a star.
void system_lines(const SceneContext& context, std::uint32_t id, std::vector<screen::ColouredText>& panel) {
    // The caller must have made sure that the tables exist; scene tests the pointer before it
    // calls.
    const auto* systems = context.systems;
    const auto market = systems->market(id);
    const auto details = systems->details(id);
    if (market.population != 0) {
        panel.push_back({"Populated", kGreen});
        const std::uint32_t w = details.class_word;
        // The first three words are string codes offset by parts of the class word. For w = 0x85
        // the low six bits are 5, giving 0x84D0 and 0x84C0, and w >> 6 is 2, giving 0x84B9. The
        // fourth is offset by the population in the same way.
        const orv_core::system_text::Words words = {
            static_cast<std::int32_t>(0x84CB + (w & 0x3F)), static_cast<std::int32_t>(0x84BB + (w & 0x3F)),
            static_cast<std::int32_t>(0x84B7 + (w >> 6)), static_cast<std::int32_t>(0x84DB + market.population), 0};
        const std::string text = plain_text(expanded(context, 0x84B5, words));
        std::size_t start = 0;
        // Splits at carriage returns. When none is left, the end is clamped to the text's size, so
        // the last piece is still taken and start then passes the size and stops the loop. Empty
        // text makes one pass whose blank piece is dropped.
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\r', start), text.size());
            const auto piece = orv_core::text::trim(std::string_view(text).substr(start, end - start));
            if (!piece.empty()) panel.push_back(screen::ColouredText{std::string(piece), kWhite});
            start = end + 1;
        }
        const std::uint32_t danger = details.bytes5to8[1];
        for (const DangerRow& row : kDanger) {
            if (danger < row.below) {
                panel.push_back({format("Danger: {}", row.word), row.colour});
                break;
            }
        }
    } else {
        panel.push_back({"Unpopulated", kRed});
    }
    // The description's string code is stored low byte first: bytes 0x34, 0x12 give 0x1234. It is
    // looked up for unpopulated systems too.
    const auto code = static_cast<std::uint16_t>(details.tail[0] | details.tail[1] << 8);
    std::string description = expanded(context, code, {0, 0, 0, 0, 0});
    // Here breaks become spaces, so the description stays a single panel entry, unlike the lines
    // split above.
    std::replace(description.begin(), description.end(), '\r', ' ');
    const auto trimmed = orv_core::text::trim(description);
    if (!trimmed.empty()) panel.push_back(screen::ColouredText{std::string(trimmed), kWhite});
}

// The line about jumping from the route's end to the hovered star.
std::optional<screen::ColouredText> jump_line(EnhancedMap& map, const SceneContext& context, const Plot& star) {
    // The jump report decides the path. A reached value of zero or more is a direct jump; a
    // negative one with a fuel figure lacks only fuel; with both negative, a course of several
    // jumps is searched for. Distances start at the route's end, since that is where the new leg
    // would begin.
    const course::Stop from = map.route_end();
    const std::int32_t e = sector::distance(from.position, star.position);
    const bool on_route =
        std::any_of(map.route.begin(), map.route.end(), [&](const Waypoint& w) { return w.id == star.id; });
    if (e == 0 || on_route || !context.jump_report) return std::nullopt;
    const auto r = context.jump_report(e);
    if (!r) return std::nullopt;

    // A local list, so trial legs can be appended without touching the route itself.
    auto legs = map.legs();
    if (r->reached >= 0) {
        legs.push_back({star.id, star.position});
        const auto checked = check(context, legs);
        // A jump that is possible alone may still be too much after the fuel used by earlier legs,
        // so the whole route is checked. Only a fuel problem changes the message; any other kind
        // still shows the leg's fuel.
        if (const auto* p = std::get_if<Problem>(&checked); p && p->kind == Problem::Kind::LegFuel)
            return screen::ColouredText{format("Insufficient Fuel ({}t required)", p->first), kRed};
        return screen::ColouredText{format("Fuel Required: {}t", r->fuel_need), kWhite};
    }
    if (r->fuel_need >= 0) return screen::ColouredText{format("Insufficient Fuel ({}t required)", r->fuel_need), kRed};

    const CourseContext course_context{context.stars, context.leg_fuel, context.systems};
    const auto outcome = map.course_to({star.id, star.position}, course_context);
    const auto* stops = std::get_if<std::vector<course::Stop>>(&outcome);
    if (stops == nullptr) return screen::ColouredText{"Out of range: no course", kRed};

    // Counts the added jumps only, from the route's end through each stop; fuel for legs already
    // planned is left out.
    std::int64_t course_fuel = 0;
    sector::Position at = from.position;
    for (const course::Stop& s : *stops) {
        course_fuel += leg_fuel_or_zero(context, sector::distance(at, s.position));
        at = s.position;
    }
    for (const course::Stop& s : *stops) legs.push_back({s.id, s.position});
    // The check covers the planned legs followed by the course's stops, in flying order.
    const auto checked = check(context, legs);
    if (std::holds_alternative<navigation::RouteCheck>(checked))
        return screen::ColouredText{format("Course: {} jumps, {}t of fuel", stops->size(), course_fuel), kWhite};
    if (std::get<Problem>(checked).kind == Problem::Kind::LegFuel) {
        std::int64_t whole = 0;
        // The walk restarts at the current position, because the loop above left it at the
        // course's last stop. This total therefore includes the planned legs as well.
        at = map.current;
        for (const navigation::RouteLeg& leg : legs) {
            whole += leg_fuel_or_zero(context, sector::distance(at, leg.position));
            at = leg.position;
        }
        return screen::ColouredText{format("Out of range: need {}t, have {}t", whole, context.fuel_in_hold), kRed};
    }
    return screen::ColouredText{"Out of range", kRed};
}

}  // namespace

// Builds the frame from one set of plots, so the pointer test and the drawn dots share the same
// window coordinates. The hovered star has to be known before the labels are made, because
// hovering alone is enough to name a star.
Scene scene(EnhancedMap& map, const SceneContext& context) {
    Scene result;
    screen::EnhancedGalaxy& out = result.galaxy;
    const auto plots = map.plots(context.stars);
    const auto name_of = [&](std::uint32_t id) { return context.names ? context.names(id) : std::nullopt; };

    std::optional<Plot> hovered;
    if (context.pointer) hovered = hit(plots, context.pointer->x, context.pointer->y);

    // Dots and labels.
    for (const Plot& p : plots) {
        // The dot is added before the name is looked up, so a star without a name is still drawn.
        out.stars.push_back({p.window_x, p.window_y, p.radius, dot_colour(context.systems, p.id)});
        const auto name = name_of(p.id);
        if (!name) continue;
        const auto stop = std::find_if(map.route.begin(), map.route.end(), [&](const Waypoint& w) { return w.id == p.id; });
        if (stop != map.route.end()) {
            // Route stops are labelled at every zoom with their place counted from 1, so the third
            // stop reads "3 " and its name. This case comes first, so a selected or hovered stop
            // keeps its number.
            out.star_labels.push_back({p.window_x, p.window_y, format("{} {}", stop - map.route.begin() + 1, *name)});
        } else if ((populated(context.systems, p.id) && map.scale >= kLabelScale) ||
                   (map.selected && map.selected->id == p.id) || (hovered && hovered->id == p.id)) {
            out.star_labels.push_back({p.window_x, p.window_y, *name});
        }
    }

    // The route line, its legs and the status line.
    const screen::Point here = map.project(map.current.x, map.current.y);
    // The current position takes index 0, so route stop i is at route_points[i + 1]. The refuel
    // marks below rely on this shift.
    out.route_points.push_back(here);
    std::vector<std::int32_t> leg_distances;
    sector::Position at = map.current;
    for (const Waypoint& w : map.route) {
        out.route_points.push_back(map.project(w.position.x, w.position.y));
        // Entry i is the length of the leg that ends at route stop i.
        leg_distances.push_back(sector::distance(at, w.position));
        at = w.position;
    }
    if (!map.route.empty()) {
        const auto legs = map.legs();
        const auto checked = check(context, legs);
        if (const auto* report = std::get_if<navigation::RouteCheck>(&checked)) {
            out.route_flags.assign(map.route.size(), 1);
            // A stop without a market where the fuel left will not cover the next leg.
            std::int64_t used = 0;
            for (std::size_t i = 0; i < map.route.size(); ++i) {
                used += reported_fuel(context, leg_distances[i]);
                // After the last stop the need is set to 1, so it is marked only when no fuel is
                // left. With 10 aboard and legs of 4, 3 and 5, stop 1 leaves 6, enough for 3, but
                // stop 2 leaves 3, short of 5, and is marked if unpopulated.
                const std::int64_t next = i + 1 < map.route.size() ? reported_fuel(context, leg_distances[i + 1]) : 1;
                if (!populated(context.systems, map.route[i].id) && report->fuel_aboard - used < next)
                    out.refuel_points.push_back(out.route_points[i + 1]);
            }
            std::int64_t total = 0;
            for (std::int32_t d : report->distances) total += d;
            const std::size_t n = report->distances.size();
            out.danger_line = screen::ColouredText{
                format("Course OK: {} jump{}, {} ly, {} of {} t fuel. H to jump", n, n == 1 ? "" : "s",
                       hundredths(total), report->fuel_used, report->fuel_aboard),
                kGreen};
        } else {
            const auto& problem = std::get<Problem>(checked);
            // The problem's leg counts from 1, and 0 names no leg, which flags them all. With four
            // stops and a problem at leg 3 the flags are 1, 1, 0, 0.
            for (std::size_t i = 0; i < map.route.size(); ++i)
                out.route_flags.push_back(problem.leg == 0 || i + 1 < problem.leg ? 1 : 0);
            if (problem.kind == Problem::Kind::LegFuel) {
                std::int64_t needed = 0;
                for (std::int32_t d : leg_distances) needed += reported_fuel(context, d);
                out.danger_line = screen::ColouredText{
                    format("Cannot fly this course yet: it needs {} t of fuel, the hold has {} t", needed,
                           context.fuel_in_hold),
                    kRed};
            } else {
                out.danger_line = screen::ColouredText{"Cannot fly this course: " + problem.text(), kRed};
            }
        }
    }

    // What the pointer is on.
    if (hovered) {
        out.selection = {1, hovered->window_x, hovered->window_y, hovered->radius};
        // Measured from the current position, while the jump line below measures from the route's
        // end.
        const std::int32_t d = sector::distance(map.current, hovered->position);
        out.panel.push_back({format("{}  {} ly", name_of(hovered->id).value_or(""), hundredths(d)), kWhite});
        if (context.systems != nullptr) system_lines(context, hovered->id, out.panel);
        if (auto line = jump_line(map, context, *hovered)) out.panel.push_back(std::move(*line));
    }

    out.course_line = format("Sector: {},{}", static_cast<std::int16_t>(map.centre_x >> 16) - 5912,
                             static_cast<std::int16_t>(map.centre_y >> 16) - 5412);
    out.grid_lines = map.grid_lines();
    out.caption = context.date;
    for (const LegendRow& row : kLegend) out.key_items.push_back({row.text, row.colour});
    for (const char* line : kHelp) out.hints.emplace_back(line);

    const HomePointer home = map.home_pointer();
    // Negative distances are raised to 0 before the cast, which would otherwise turn them into
    // huge unsigned values.
    out.home = {home.x, home.y, static_cast<std::uint32_t>(std::max(home.distance, 0)),
                static_cast<std::uint8_t>(home.on_screen ? 1 : 0)};
    // The distance across one sector, 65536 map units, converts the range into map units and the
    // scale then into window units. If width were 800 and the range 1600, that would be 131072
    // units, or 128 at a scale of 1/1024.
    const double width = sector::distance({0, 0, 0}, {65536, 0, 0});
    out.range_circle = {here.x, here.y,
                        orv_core::decimal::round_saturating<std::int32_t>(map.range / width * 65536.0 * map.scale)};
    const screen::Point sol = map.project(kSol.x, kSol.y);
    // The map centre borrows the star's own z, so height adds nothing to the distance.
    const std::int32_t sol_distance = sector::distance({map.centre_x, map.centre_y, kSol.z}, kSol);
    out.sol = {sol.x, sol.y, static_cast<std::uint32_t>(std::max(sol_distance, 0))};
    return result;
}

}  // namespace orvane::enhanced_map
