/*
 * Finds the cheapest chain of jumps between two systems with an A* search. `plot` lets
 * `costs::without_search` settle the simple cases, then takes stars from an open set ordered by
 * cost plus estimate and asks the caller's neighbour function where each one leads. `Galaxy::near`
 * can serve as that function: it scans the sectors round a stop and caches their candidates,
 * penalties included, for the life of the object. Fuel, jumps and penalties differ widely in
 * magnitude, so one integer sum ranks them in that order.
 */
#include "orvane/maps/course.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orvane/maps/course_costs.hpp"

#include <algorithm>
#include <functional>
#include <queue>
#include <tuple>

namespace orvane::course {

namespace sector = orv_core::sector;
namespace fx = orv_core::fixed;

namespace {

using costs::kJump;
using costs::kJumpEstimate;
// Erring low makes the reach computed in `near` slightly too long, so rounding cannot drop a
// sector that holds a star in range.
constexpr double kDistanceScale = 3.1359;  // just below 51380 / 16384, the distance's scale per 256 units

// The length of one sector along x.
std::int32_t sector_width() { return sector::distance({0, 0, 0}, {65536, 0, 0}); }

// The best way known to a system: its cost, jump count and parent, and its stop.
struct Best {
    std::int64_t cost = 0;
    std::uint64_t jumps = 0;
    std::uint32_t parent = 0;
    Stop stop;
};

}  // namespace

std::string CourseError::text() const {
    if (kind == Kind::TooFar) return orv_core::format("Too far to plot: at least {} jumps ({} at most).", needed, max);
    return "No course: no chain of stars within your drive's range reaches it.";
}

std::uint32_t system_id(std::uint32_t x, std::uint32_t y, std::uint32_t index) {
    // Coordinates are cut to 13 bits, so x = 8192 gives the same id as x = 0. Sector (5, 2), star
    // 1 gives 67108864 + 16384 + 5 = 67125253.
    return fx::wrapping_add(((y & 0x1FFF) << 13) | (x & 0x1FFF), fx::shl32(index, 26));
}

Stop stop_of(std::uint32_t x, std::uint32_t y, std::uint32_t index, const sector::Star& star) {
    return Stop{system_id(x, y, index), sector::galactic_position(x, y, star)};
}

// Even 39 uninhabited stops add only 117,000, less than the 1,000,000 of a single jump, so within
// 40 jumps penalties do not outweigh an extra jump.
std::int64_t penalty(const orv_core::galaxy::Tables* systems, std::uint32_t id) {
    if (systems == nullptr) return 0;
    if (systems->market(id).population == 0) return 3000;
    const std::uint32_t danger = systems->details(id).bytes5to8[1];
    if (danger == 0) return 0;
    if (danger <= 2) return 400;
    if (danger <= 4) return 800;
    return 1200;
}

std::int64_t jumps_needed(const sector::Position& a, const sector::Position& b, std::int32_t range) {
    if (range <= 0) return -1;
    const std::int32_t d = sector::distance(a, b);
    // Division rounded up: distance 2001 at range 1000 gives 3000 / 1000 = 3 jumps.
    const std::int32_t q = fx::div_trunc(fx::wrapping_sub(fx::wrapping_add(d, range), 1), range);
    if (q < 0) return -1;
    return std::max<std::int64_t>(q, 1);
}

// The returned reference stays valid while further sectors are cached, since an unordered_map does
// not move its elements when it grows. `looked_at` builds the same key, so the two must change
// together.
const std::vector<Candidate>& Galaxy::sector(std::uint16_t x, std::uint16_t y) {
    const std::uint32_t key = std::uint32_t{x} << 16 | y;
    auto found = cache_.find(key);
    if (found != cache_.end()) return found->second;
    const auto stars = stars_->stars(x, y);
    std::vector<Candidate> list;
    list.reserve(stars.size());
    for (std::uint32_t i = 0; i < stars.size(); ++i) {
        const Stop stop = stop_of(x, y, i, stars[i]);
        list.push_back({stop, penalty(systems_, stop.id)});
    }
    return cache_.emplace(key, std::move(list)).first->second;
}

std::vector<Candidate> Galaxy::near(const Stop& from) {
    // The window's half-width in sectors: the whole sector widths in the range plus one, as the
    // stop may lie near its sector's edge. The clamp holds the scan to at most 25 by 25 sectors.
    const std::int32_t n = std::clamp(range_ / std::max(sector_width(), 1) + 1, 1, 12);
    const auto sx = static_cast<std::uint16_t>(static_cast<std::uint32_t>(from.position.x) >> 16);
    const auto sy = static_cast<std::uint16_t>(static_cast<std::uint32_t>(from.position.y) >> 16);
    // A sector whose every point lies beyond the range in the galactic plane alone adds
    // nothing, so it is not looked at. The bound is conservative: each axis delta loses at
    // most one unit to the distance's shift by 8, the root and the scaling at most one each.
    const double reach = ((static_cast<double>(range_) + 1.0) / kDistanceScale + 2.5) * 256.0;
    const double reach_squared = reach > 0 ? reach * reach : 0.0;
    // Distance from the stop to the nearest edge of the sector d steps away. With low = 65000, d =
    // 1 gives 536; with low = 100, d = -1 gives 101.
    const auto gap = [](std::int32_t d, std::uint32_t low) -> double {
        if (d > 0) return static_cast<double>(std::int64_t{d} * 65536 - low);
        if (d < 0) return static_cast<double>(low - (std::int64_t{d} * 65536 + 65535));
        return 0.0;
    };
    const std::uint32_t low_x = static_cast<std::uint32_t>(from.position.x) & 0xFFFF;
    const std::uint32_t low_y = static_cast<std::uint32_t>(from.position.y) & 0xFFFF;

    std::vector<Candidate> out;
    for (std::int32_t dx = -n; dx <= n; ++dx) {
        const double gx = gap(dx, low_x);
        for (std::int32_t dy = -n; dy <= n; ++dy) {
            const double gy = gap(dy, low_y);
            if (gx * gx + gy * gy > reach_squared) continue;
            const auto x = static_cast<std::uint16_t>(sx + dx);
            const auto y = static_cast<std::uint16_t>(sy + dy);
            for (const Candidate& c : sector(x, y)) {
                if (c.stop.id != from.id && sector::distance(from.position, c.stop.position) <= range_)
                    out.push_back(c);
            }
        }
    }
    return out;
}

namespace costs {

std::optional<Outcome> without_search(const Stop& from, const Stop& to, std::int32_t range, std::uint64_t max_jumps) {
    if (from.id == to.id) return std::vector<Stop>{};
    // A result of -1 turns into the largest unsigned value, so a range of zero or less ends as
    // TooFar under any smaller limit.
    const auto k = static_cast<std::uint64_t>(jumps_needed(from.position, to.position, range));
    if (k > max_jumps) return CourseError{CourseError::Kind::TooFar, k, max_jumps};
    if (sector::distance(from.position, to.position) <= range) return std::vector<Stop>{to};
    return std::nullopt;
}

}  // namespace costs

Outcome plot(const Stop& from, const Stop& to, std::int32_t range, std::uint64_t max_jumps,
             const Neighbours& neighbours, const LegFuel& leg_fuel) {
    return plot(from, to, range, max_jumps, neighbours, leg_fuel, kMaxExpansions);
}

Outcome plot(const Stop& from, const Stop& to, std::int32_t range, std::uint64_t max_jumps,
             const Neighbours& neighbours, const LegFuel& leg_fuel, std::uint64_t max_expansions) {
    if (auto settled = costs::without_search(from, to, range, max_jumps)) return std::move(*settled);

    // Each remaining jump costs at least one tonne of fuel and the jump itself.
    const auto estimate = [&](const Stop& p) -> std::int64_t {
        // `jumps_needed` returns at least 1 even at the same position, so the destination needs
        // its own zero.
        if (p.id == to.id) return 0;
        return fx::wrapping_mul(jumps_needed(p.position, to.position, range), kJumpEstimate);
    };

    std::unordered_map<std::uint32_t, Best> best;
    using Entry = std::tuple<std::int64_t, std::int64_t, std::uint32_t>;  // priority, cost, id
    // `std::greater` puts the smallest tuple on top; equal priorities go to the lower cost, then
    // the lower id, which keeps the result repeatable.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    best[from.id] = Best{0, 0, from.id, from};
    open.emplace(estimate(from), 0, from.id);
    std::uint64_t expansions = 0;

    while (!open.empty()) {
        const auto [priority, cost, id] = open.top();
        open.pop();
        const auto found = best.find(id);
        // Entries are not removed when a star gets cheaper, so an outdated one is recognised here
        // by its higher cost.
        if (found == best.end() || cost > found->second.cost) continue;
        if (id == to.id) {
            std::vector<Stop> course;
            for (std::uint32_t at = id; at != from.id; at = best.at(at).parent) course.push_back(best.at(at).stop);
            std::reverse(course.begin(), course.end());
            return course;
        }
        // Past the cap nothing more is expanded, but the open set still drains, so a
        // destination already reached is returned with the best cost known.
        if (++expansions > max_expansions) continue;
        const std::uint64_t jumps = found->second.jumps;
        if (jumps >= max_jumps) continue;

        // Copied because inserting into `best` below may rehash it and invalidate `found`.
        const Stop here = found->second.stop;
        const std::int64_t base = fx::wrapping_add(cost, kJump);
        for (const Candidate& c : neighbours(here)) {
            if (c.stop.id == id) continue;
            const std::int32_t e = sector::distance(here.position, c.stop.position);
            if (e > range) continue;
            const std::int64_t leg = costs::leg_weight(leg_fuel(e));
            const std::int64_t stop_penalty = c.stop.id == to.id ? 0 : c.penalty;
            // A leg of distance 500 with 2 tonnes and penalty 400 adds 1,000,000 + 500 + 400 +
            // 2,000,000,000 = 2,001,000,900.
            const std::int64_t next = fx::wrapping_add(fx::wrapping_add(fx::wrapping_add(base, std::int64_t{e}), stop_penalty), leg);
            auto [known, fresh] = best.try_emplace(c.stop.id);
            // A new entry starts at cost 0, so without the `fresh` test no star would ever be
            // accepted. On equal costs the first parent found stays.
            if (!fresh && known->second.cost <= next) continue;
            known->second = Best{next, jumps + 1, id, c.stop};
            open.emplace(fx::wrapping_add(next, estimate(c.stop)), next, c.stop.id);
        }
    }
    return CourseError{CourseError::Kind::NoCourse, 0, 0};
}

}  // namespace orvane::course
