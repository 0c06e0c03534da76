/*
 * Places stars, grid lines and pointers in the map window and turns clicks into changes of the
 * route. Drawing data comes from galactic coordinates scaled about the view's centre by `project`,
 * with stars read through a per-sector cache that id lookups share. A click compares the star with
 * the current system, then with the route, then with the drive's range, and may run a course
 * search whose last result is kept. The `auto_plotted` flags a plotted course leaves on its stops
 * later decide how many stops one removal takes. The free functions at the end turn results into
 * messages, marks and plain text.
 */
#include "orvane/maps/enhanced_map.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::enhanced_map {

namespace sector = orv_core::sector;
namespace fx = orv_core::fixed;
using orv_core::format;
using orv_core::decimal::round_saturating;

namespace {

constexpr std::int32_t kLastColumn = 319;
constexpr std::int32_t kLastRow = 157;
constexpr double kCentreX = 160.0;
constexpr double kCentreY = 79.0;
constexpr std::int32_t kHitMargin = 5;
// Bounds the sector loops of `plots` to 81 a side. At `kMinScale` the view reaches 160 * 8192 /
// 65536 = 20 sectors each way plus one of margin, so the cap acts only at scales below what
// `zoom_by` allows.
constexpr std::int32_t kMaxSectorSpan = 80;

bool in_window(const screen::Point& p) { return p.x >= 0 && p.x <= kLastColumn && p.y >= 0 && p.y <= kLastRow; }

}  // namespace

EnhancedMap::EnhancedMap(const sector::Position& here, std::int32_t reach)
    : centre_x(here.x), centre_y(here.y), current(here), range(reach) {}

// Galactic y grows upwards and window rows grow downwards, hence the subtraction for y. At the
// initial scale a point one sector right of the centre and half a sector up lands at (160 + 128,
// 79 - 64) = (288, 15). The differences are taken in double because two far-apart 32-bit
// coordinates could overflow an integer subtraction.
screen::Point EnhancedMap::project(std::int32_t x, std::int32_t y) const {
    const double dx = static_cast<double>(x) - centre_x;
    const double dy = static_cast<double>(y) - centre_y;
    return {round_saturating<std::int32_t>(dx * scale + kCentreX), round_saturating<std::int32_t>(kCentreY - dy * scale)};
}

void EnhancedMap::zoom_by(double factor) { scale = std::clamp(scale * factor, kMinScale, kMaxScale); }

const std::vector<EnhancedMap::SectorStar>& EnhancedMap::sector_stars(const sector::Tables& stars, std::uint16_t x,
                                                                     std::uint16_t y) {
    // Both halves are 16 bits wide, so no two sectors share a key. The tables are not part of the
    // key: a cached sector is answered without reading `stars` again.
    const std::uint32_t key = std::uint32_t{x} << 16 | y;
    auto found = sectors_.find(key);
    if (found != sectors_.end()) return found->second;
    const auto list = stars.stars(x, y);
    std::vector<SectorStar> out;
    out.reserve(list.size());
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        const course::Stop stop = course::stop_of(x, y, i, list[i]);
        out.push_back({stop.id, stop.position, list[i].type});
    }
    // The returned reference stays good while further sectors are cached, since inserting into a
    // std::map does not move its existing nodes.
    return sectors_.emplace(key, std::move(out)).first->second;
}

std::vector<Plot> EnhancedMap::plots(const sector::Tables& stars) {
    // Half the window in galactic units, widened by a whole sector on each side. At the initial
    // scale the x margin is 160 * 512 + 65536 = 147456, so with the centre at 32768 the loop
    // covers sectors -2 to 2. The right shift rounds down for negative coordinates too, which
    // keeps the lowest sector in the range.
    const std::int32_t hw = orv_core::decimal::to_i32_saturating(kCentreX / scale);
    const std::int32_t hh = orv_core::decimal::to_i32_saturating(kCentreY / scale);
    const std::int32_t margin_x = fx::wrapping_add(hw, 65536);
    const std::int32_t margin_y = fx::wrapping_add(hh, 65536);
    const std::int32_t x0 = fx::wrapping_sub(centre_x, margin_x) >> 16;
    const std::int32_t x1 = std::min(fx::wrapping_add(centre_x, margin_x) >> 16, x0 + kMaxSectorSpan);
    const std::int32_t y0 = fx::wrapping_sub(centre_y, margin_y) >> 16;
    const std::int32_t y1 = std::min(fx::wrapping_add(centre_y, margin_y) >> 16, y0 + kMaxSectorSpan);
    std::vector<Plot> out;
    for (std::int32_t sx = x0; sx <= x1; ++sx) {
        for (std::int32_t sy = y0; sy <= y1; ++sy) {
            for (const SectorStar& s : sector_stars(stars, static_cast<std::uint16_t>(sx), static_cast<std::uint16_t>(sy))) {
                const screen::Point w = project(s.position.x, s.position.y);
                if (!in_window(w)) continue;
                // Heights from -65536 to 65536 map to 0..1 and are clamped beyond that. After
                // rounding, the radius is 1 for z below -32768, 3 from 32768 up, and 2 between.
                const double level = std::clamp((static_cast<double>(s.position.z) + 65536.0) / 131072.0, 0.0, 1.0);
                const auto radius = static_cast<std::int32_t>(std::round(2.0 * level + 1.0));
                out.push_back({s.id, s.position, w.x, w.y, radius, s.attribute});
            }
        }
    }
    return out;
}

// An id packs the sector x in its low 13 bits, the sector y in the next 13 and the star's index in
// the top 6. Id 67125253 is thus star 1 of sector (5, 2).
std::optional<Star> EnhancedMap::star(const sector::Tables& stars, std::uint32_t id) {
    const auto& list = sector_stars(stars, static_cast<std::uint16_t>(id & 0x1FFF),
                                    static_cast<std::uint16_t>((id >> 13) & 0x1FFF));
    const std::uint32_t index = id >> 26;
    if (index >= list.size()) return std::nullopt;
    return Star{list[index].position, list[index].id, list[index].attribute};
}

// Removes the whole plotted run the stop belongs to: back over the auto-plotted stops before it
// and on to the chosen stop that ends the run. In the route A, b, c, D, E with b and c
// auto-plotted, removing b, c or D takes out b, c and D and returns 3. E stays, and its leg then
// starts at A. `index` must be below the route's size.
std::uint32_t EnhancedMap::remove_at(std::size_t index) {
    std::size_t first = index;
    while (first > 0 && route[first - 1].auto_plotted) --first;
    std::size_t last = index;
    while (last + 1 < route.size() && route[last].auto_plotted) ++last;
    route.erase(route.begin() + static_cast<std::ptrdiff_t>(first), route.begin() + static_cast<std::ptrdiff_t>(last + 1));
    return static_cast<std::uint32_t>(last - first + 1);
}

std::uint32_t EnhancedMap::remove_star(std::uint32_t id) {
    const auto found = std::find_if(route.begin(), route.end(), [&](const Waypoint& w) { return w.id == id; });
    if (found == route.end()) return 0;
    return remove_at(static_cast<std::size_t>(found - route.begin()));
}

course::Stop EnhancedMap::route_end() const {
    if (route.empty()) return {current_id, current};
    return {route.back().id, route.back().position};
}

std::vector<navigation::RouteLeg> EnhancedMap::legs() const {
    std::vector<navigation::RouteLeg> out;
    out.reserve(route.size());
    for (const Waypoint& w : route) out.push_back({w.id, w.position});
    return out;
}

course::Outcome EnhancedMap::course_to(const course::Stop& to, const CourseContext& context) {
    const course::Stop from = route_end();
    // One result is held, so asking for A, B and A again searches three times. A failed search is
    // kept like a successful one. The context is read only when a search runs; a change in it
    // alone does not start a new one.
    if (!memo_ || memo_->from != from.id || memo_->to != to.id || memo_->range != range) {
        memo_ = Memo{from.id, to.id, range,
                     course::plot_in_galaxy(context.stars, context.systems, from, to, range, context.leg_fuel)};
    }
    return memo_->result;
}

Clicked EnhancedMap::click_star(const course::Stop& star, const CourseContext& context) {
    // Compares positions, not ids, so it also works while `current_id` is still `kNoSystem`.
    if (sector::distance(current, star.position) == 0) return Clicked{.kind = Clicked::Kind::Here, .removed = 0, .course = {}, .error = {}};
    // This test must come before the range test: otherwise a click on a stop already on the route
    // would add it again instead of removing it.
    const auto on_route = std::find_if(route.begin(), route.end(), [&](const Waypoint& w) { return w.id == star.id; });
    if (on_route != route.end()) {
        const std::uint32_t count = remove_at(static_cast<std::size_t>(on_route - route.begin()));
        return Clicked{.kind = Clicked::Kind::Removed, .removed = count, .course = {}, .error = {}};
    }
    const course::Stop start = route_end();
    // A star exactly at the range is appended directly. With a range of 0 no course is searched
    // and a star at any distance is appended.
    if (range > 0 && sector::distance(start.position, star.position) > range) {
        // The outcome is a copy of the memo's, so moving the stops out below leaves the memo
        // intact. The search must run before the route grows, because it starts from the route's
        // end.
        auto outcome = course_to(star, context);
        if (const auto* error = std::get_if<course::CourseError>(&outcome))
            return Clicked{.kind = Clicked::Kind::Failed, .removed = 0, .course = {}, .error = *error};
        auto stops = std::get<std::vector<course::Stop>>(std::move(outcome));
        // All stops but the last are flagged auto-plotted; the last is the player's choice and
        // closes the run for `remove_at`. A course of three stops is flagged true, true, false.
        for (std::size_t k = 0; k < stops.size(); ++k)
            route.push_back({stops[k].id, stops[k].position, k + 1 < stops.size()});
        return Clicked{.kind = Clicked::Kind::Plotted, .removed = 0, .course = std::move(stops), .error = {}};
    }
    route.push_back({star.id, star.position, false});
    return Clicked{.kind = Clicked::Kind::Added, .removed = 0, .course = {}, .error = {}};
}

std::string Clicked::message(std::string_view name, std::size_t stops, const Names& names) const {
    switch (kind) {
        case Kind::Added:
            return format("{} added: route of {} jump(s). Click it again to remove it; H flies the route.", name, stops);
        case Kind::Removed:
            if (removed <= 1) return format("{} removed: route of {} jump(s).", name, stops);
            // `removed` includes the named stop itself, so a removal of 3 reports 2 others.
            return format("{} and the {} stop(s) plotted to it removed: route of {} jump(s).", name, removed - 1, stops);
        case Kind::Plotted: {
            std::string via;
            // Leaves out the last stop, which is the destination already named. A stop shows as
            // "?" when its name is unknown or when `names` is empty, since calling an empty
            // std::function throws.
            for (std::size_t k = 0; k + 1 < course.size(); ++k) {
                if (k > 0) via += ", ";
                const auto n = names ? names(course[k].id) : std::nullopt;
                via += n ? *n : std::string("?");
            }
            return format("Course to {}: {} jumps via {}. H flies it; click {} again to clear it.", name, course.size(),
                          via, name);
        }
        case Kind::Failed: return format("{}: {}", name, error.text());
        case Kind::Here: return format("{} is the system you are in.", name);
    }
    return {};
}

std::optional<Plot> hit(std::span<const Plot> plots, std::int32_t x, std::int32_t y) {
    std::optional<Plot> best;
    std::int64_t best_d2 = 0;
    for (const Plot& p : plots) {
        const std::int64_t dx = std::int64_t{p.window_x} - x;
        const std::int64_t dy = std::int64_t{p.window_y} - y;
        const std::int64_t reach = std::int64_t{p.radius} + kHitMargin;
        // The reach is a square, not a circle: for a star of radius 3 it is 8 pixels on each axis,
        // so a click 8 off on both still counts.
        if (std::abs(dx) > reach || std::abs(dy) > reach) continue;
        const std::int64_t d2 = dx * dx + dy * dy;
        // The strict comparison keeps the earlier plot when two are equally near.
        if (!best || d2 < best_d2) {
            best = p;
            best_d2 = d2;
        }
    }
    return best;
}

std::string course_problem(const navigation::RouteProblem& problem, std::int32_t fuel_needed,
                           std::int32_t fuel_in_hold) {
    if (problem.kind == navigation::RouteProblem::Kind::LegFuel)
        return format("Cannot fly this course yet: it needs {} t of fuel, the hold has {} t", fuel_needed, fuel_in_hold);
    return "Cannot fly this course: " + problem.text();
}

std::string fuel_block_message(std::string_view name, std::int32_t fuel_needed, std::int32_t fuel_in_hold) {
    return format("{} not added: the course needs {} t of fuel and the hold has {} t.", name, fuel_needed,
                  fuel_in_hold);
}

std::vector<screen::GridLine> EnhancedMap::grid_lines() const {
    constexpr double kSector = 65536.0;
    constexpr double kMajorPixels = 40.0;
    // `g` is the spacing of major lines in sectors, doubled or halved until they stand at least 40
    // and less than 80 pixels apart. At the initial scale a sector is 128 pixels, so `g` becomes
    // 0.5 and major lines are 64 pixels apart, with minor lines every 16.
    double g = 1.0;
    if (kSector * g * scale < kMajorPixels) {
        while (kSector * g * scale < kMajorPixels) g *= 2.0;
    } else {
        while (0.5 * kSector * g * scale >= kMajorPixels) g *= 0.5;
    }
    const std::int64_t m = kSector * g * scale / 4.0 >= 10.0 ? 4 : 1;
    const double p = kSector * g / static_cast<double>(m);

    std::vector<screen::GridLine> out;
    const auto lines = [&](double centre, double half, bool vertical, double last) {
        // Line numbers count from the galactic origin, not from the view, so a line keeps its
        // place and its major or minor rank as the centre moves. The range runs one spacing past
        // each edge, and the test in the loop drops what falls outside.
        const auto first = static_cast<std::int64_t>(std::floor((centre - half / scale - p) / p));
        const auto end = static_cast<std::int64_t>(std::ceil((centre + half / scale + p) / p));
        for (std::int64_t i = first; i <= end; ++i) {
            const double offset = (static_cast<double>(i) * p - centre) * scale;
            const double at = vertical ? offset + kCentreX : kCentreY - offset;
            if (at < -1.0 || at > last) continue;
            out.push_back({round_saturating<std::int32_t>(at), static_cast<std::uint8_t>(vertical ? 1 : 0),
                           static_cast<std::uint8_t>(i % m == 0 ? 1 : 0)});
        }
    };
    lines(centre_x, kCentreX, true, 320.0);
    lines(centre_y, kCentreY, false, 158.0);
    return out;
}

// A point outside the window is drawn in along its line to the centre until it meets a box of
// columns 14 to 306 and rows 30 to 112. A point inside the window keeps its true place, even
// beyond that box.
Pointer EnhancedMap::place(const sector::Position& p) const {
    const screen::Point w = project(p.x, p.y);
    if (in_window(w)) return {w.x, w.y, true};
    const double dx = static_cast<double>(w.x) - kCentreX;
    const double dy = static_cast<double>(w.y) - kCentreY;
    if (dx == 0 && dy == 0) return {160, 79, false};
    const double inf = std::numeric_limits<double>::infinity();
    // `tx` and `ty` are the fractions of the way at which the line meets the box's side and its
    // top or bottom; the smaller is met first. Infinity rules out an axis with no offset. For a
    // point at (744, 143), `tx` is 146 / 584 = 0.25 and `ty` is 33 / 64, so the pointer goes to
    // (306, 95).
    const double tx = dx > 0 ? 146.0 / dx : dx < 0 ? -146.0 / dx : inf;
    const double ty = dy > 0 ? 33.0 / dy : dy < 0 ? -49.0 / dy : inf;
    const double t = std::min(tx, ty);
    return {round_saturating<std::int32_t>(dx * t + kCentreX), round_saturating<std::int32_t>(dy * t + kCentreY), false};
}

HomePointer EnhancedMap::home_pointer() const {
    const Pointer at = place(current);
    // The view's centre has no height of its own, so it borrows the current system's z and the
    // distance is measured in the plane alone.
    return {at.x, at.y, sector::distance(current, {centre_x, centre_y, current.z}), at.on_screen};
}

std::vector<MissionMark> mission_marks(const EnhancedMap& map,
                                       std::span<const std::pair<sector::Position, std::string>> targets) {
    std::vector<MissionMark> out;
    out.reserve(targets.size());
    for (const auto& [position, text] : targets) {
        const Pointer at = map.place(position);
        out.push_back({text, at.x, at.y, at.on_screen});
    }
    return out;
}

std::vector<screen::Waypoint> scene_marks(std::span<const MissionMark> marks) {
    std::vector<screen::Waypoint> out;
    out.reserve(marks.size());
    for (const MissionMark& m : marks)
        out.push_back({m.text, m.x, m.y, static_cast<std::uint8_t>(m.on_screen ? 1 : 0)});
    return out;
}

std::string plain_text(std::string_view coded) {
    std::string out;
    for (std::size_t k = 0; k < coded.size(); ++k) {
        // Unsigned, because where char is signed a byte such as 0xFD would be negative and match
        // none of the tests below.
        const auto c = static_cast<std::uint8_t>(coded[k]);
        if (c == '\n' || c == '\r') {
            out += '\r';
        } else if (c >= 0x20 && c <= 0x7E) {
            out += static_cast<char>(c);
        } else if (c == 0xFD) {
            // The argument is skipped even when it is printable: the bytes 'A', 0xFD, 'B', 'C'
            // give "A C". A 0xFD at the very end still gives its space, and the loop then stops.
            out += ' ';
            ++k;  // the pen position byte
        }
    }
    return out;
}

}  // namespace orvane::enhanced_map
