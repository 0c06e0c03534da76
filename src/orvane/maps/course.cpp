#include "orvane/maps/course.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>
#include <functional>
#include <queue>
#include <tuple>

namespace orvane::course {

namespace sector = orv_core::sector;
namespace fx = orv_core::fixed;

namespace {

constexpr std::int64_t kFuelTonne = 1'000'000'000;
constexpr std::int64_t kJump = 1'000'000;
constexpr std::int64_t kJumpEstimate = kFuelTonne + kJump;
constexpr std::uint64_t kMaxExpansions = 60'000;
constexpr std::uint64_t kGalaxyMaxJumps = 40;

// The length of one sector along x.
std::int32_t sector_width() { return sector::distance({0, 0, 0}, {65536, 0, 0}); }

struct Best {
    std::int64_t cost = 0;
    std::uint64_t jumps = 0;
    std::uint32_t parent = 0;
};

}  // namespace

std::string CourseError::text() const {
    if (kind == Kind::TooFar) return orv_core::format("Too far to plot: at least {} jumps ({} at most).", needed, max);
    return "No course: no chain of stars within your drive's range reaches it.";
}

std::uint32_t system_id(std::uint32_t x, std::uint32_t y, std::uint32_t index) {
    return fx::wrapping_add(((y & 0x1FFF) << 13) | (x & 0x1FFF), fx::shl32(index, 26));
}

Stop stop_of(std::uint32_t x, std::uint32_t y, std::uint32_t index, const sector::Star& star) {
    return Stop{system_id(x, y, index), sector::galactic_position(x, y, star)};
}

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
    const std::int32_t q = fx::div_trunc(fx::wrapping_sub(fx::wrapping_add(d, range), 1), range);
    if (q < 0) return -1;
    return std::max<std::int64_t>(q, 1);
}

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
    const std::int32_t n = std::clamp(range_ / std::max(sector_width(), 1) + 1, 1, 12);
    const auto sx = static_cast<std::uint16_t>(static_cast<std::uint32_t>(from.position.x) >> 16);
    const auto sy = static_cast<std::uint16_t>(static_cast<std::uint32_t>(from.position.y) >> 16);
    std::vector<Candidate> out;
    for (std::int32_t dx = -n; dx <= n; ++dx) {
        for (std::int32_t dy = -n; dy <= n; ++dy) {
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

Outcome plot(const Stop& from, const Stop& to, std::int32_t range, std::uint64_t max_jumps,
             const Neighbours& neighbours, const LegFuel& leg_fuel) {
    if (from.id == to.id) return std::vector<Stop>{};
    const auto k = static_cast<std::uint64_t>(jumps_needed(from.position, to.position, range));
    if (k > max_jumps) return CourseError{CourseError::Kind::TooFar, k, max_jumps};
    if (sector::distance(from.position, to.position) <= range) return std::vector<Stop>{to};

    // Each remaining jump costs at least one tonne of fuel and the jump itself.
    const auto estimate = [&](const Stop& p) -> std::int64_t {
        if (p.id == to.id) return 0;
        return fx::wrapping_mul(jumps_needed(p.position, to.position, range), kJumpEstimate);
    };

    std::unordered_map<std::uint32_t, Best> best;
    std::unordered_map<std::uint32_t, Stop> stops;
    using Entry = std::tuple<std::int64_t, std::int64_t, std::uint32_t>;  // priority, cost, id
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    best[from.id] = Best{0, 0, from.id};
    stops[from.id] = from;
    open.emplace(estimate(from), 0, from.id);
    std::uint64_t expansions = 0;

    while (!open.empty()) {
        const auto [priority, cost, id] = open.top();
        open.pop();
        const auto found = best.find(id);
        if (found == best.end() || cost > found->second.cost) continue;
        if (id == to.id) {
            std::vector<Stop> course;
            for (std::uint32_t at = id; at != from.id; at = best.at(at).parent) course.push_back(stops.at(at));
            std::reverse(course.begin(), course.end());
            return course;
        }
        // Past the cap nothing more is expanded, but the open set still drains, so a
        // destination already reached is returned with the best cost known.
        if (++expansions > kMaxExpansions) continue;
        const std::uint64_t jumps = found->second.jumps;
        if (jumps >= max_jumps) continue;

        const Stop here = stops.at(id);
        const std::int64_t base = fx::wrapping_add(cost, kJump);
        for (const Candidate& c : neighbours(here)) {
            if (c.stop.id == id) continue;
            const std::int32_t e = sector::distance(here.position, c.stop.position);
            if (e > range) continue;
            const auto fuel = leg_fuel(e);
            const std::int64_t leg = fuel ? std::max<std::int64_t>(*fuel, 1) * kFuelTonne : kFuelTonne;
            const std::int64_t stop_penalty = c.stop.id == to.id ? 0 : c.penalty;
            const std::int64_t next = fx::wrapping_add(fx::wrapping_add(fx::wrapping_add(base, std::int64_t{e}), stop_penalty), leg);
            const auto known = best.find(c.stop.id);
            if (known != best.end() && known->second.cost <= next) continue;
            best[c.stop.id] = Best{next, jumps + 1, id};
            stops[c.stop.id] = c.stop;
            open.emplace(fx::wrapping_add(next, estimate(c.stop)), next, c.stop.id);
        }
    }
    return CourseError{CourseError::Kind::NoCourse, 0, 0};
}

Outcome plot_in_galaxy(const sector::Tables& stars, const orv_core::galaxy::Tables* systems, const Stop& from,
                       const Stop& to, std::int32_t range, const LegFuel& leg_fuel) {
    Galaxy galaxy(stars, systems, range);
    return plot(from, to, range, kGalaxyMaxJumps, [&](const Stop& s) { return galaxy.near(s); }, leg_fuel);
}

}  // namespace orvane::course
