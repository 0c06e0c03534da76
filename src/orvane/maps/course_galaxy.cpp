// The course search over the galaxy's sectors. It makes the choices of `plot` over
// `Galaxy::near` star for star: the same stars expanded in the same order, the same costs,
// parents, ties and cap, so the same course and the same failure. What it saves is the
// weighing of legs that cannot matter. `plot` weighs every star within reach of every star
// it expands (at the widest window some 24,000 a star, each through the leg's fuel);
// nearly all of those legs either cost more than the course will, so they never come out
// of the open set before the destination does, or cost no less than the star already has.
//
// - Bounded rounds. A leg is weighed only while its key (cost plus the estimate of the
//   rest) is at most a bound. A search that leaves out the legs above the bound pops
//   exactly what the full search pops for as long as the full search pops nothing above
//   it: a left-out leg could only have set a cost whose own key is above the bound too.
//   When the open set runs dry below the bound, the bound is raised and the legs that
//   were left out and now fit are weighed, in the order of the stars that reached them;
//   since a star's cost is the least of its legs, the first of equal ones winning, that
//   gives what weighing them at the time would have given. Past the expansion cap the
//   destination's cost is the least of all its legs from the stars expanded.
// - Bounds before distances. Sectors, and cells of them (the stars of one quarter with one
//   estimate), are passed over when even their nearest point is too far for the bound,
//   when they lie too far from the destination for any of their stars' estimates to fit,
//   or when no star in them can get a lower cost from the star being expanded (each cell
//   keeps its stars in order of falling cost, and the weighing stops at the first one
//   that cannot).
// - Everything once per search: the leg weights by distance (one call of the fuel figure
//   per distance), the sectors' stars with their estimates, and the penalties: a listed
//   system's by its id, any other's by the part of its id that chooses its record.
#include "orvane/maps/course_limits.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/sector_distance.hpp"
#include "orv_core/world/system_key.hpp"
#include "orvane/maps/course_costs.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <queue>
#include <unordered_map>
#include <vector>

namespace orvane::course {

namespace {

namespace sector = orv_core::sector;
namespace fx = orv_core::fixed;
using costs::kFuelTonne;
using costs::kJump;
using costs::kJumpEstimate;

constexpr std::int64_t kUnset = std::numeric_limits<std::int64_t>::max() / 4;
constexpr double kFar = 1e300;
constexpr std::int32_t kLastSector = 8191;
// Above this many tonnes a leg, or with so many jumps, the costs could outgrow the plain
// arithmetic this search compares in; such searches go the plain way.
constexpr std::int32_t kMostFuel = 100'000;
constexpr double kExactCosts = 4.0e15;

std::int32_t sector_of(std::int32_t coordinate) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(coordinate) >> 16); }

// The gap between a coordinate and [lo, hi].
std::int64_t gap_to(std::int64_t at, std::int64_t lo, std::int64_t hi) { return at < lo ? lo - at : at > hi ? at - hi : 0; }

// The gap along one axis between a point at `low` within its sector and the sector d away.
std::int64_t sector_gap(std::int32_t d, std::int64_t low) {
    if (d > 0) return std::int64_t{d} * 65536 - low;
    if (d < 0) return low - (std::int64_t{d} * 65536 + 65535);
    return 0;
}

// Narrows [lo, hi] (sector steps from the site) to the sectors whose squared gap, in the
// distance's 1/256 units, to a point at `low` within the sector `offset` steps away stays
// within `room`.
void clip(std::int64_t room, std::int64_t low, std::int32_t offset, std::int32_t& lo, std::int32_t& hi) {
    if (room < 0) {
        lo = 1, hi = 0;
        return;
    }
    auto t = static_cast<std::int64_t>(std::sqrt(static_cast<double>(room)));
    while (t * t > room) --t;
    while ((t + 1) * (t + 1) <= room) ++t;
    const std::int64_t reach = (t + 1) * 256;
    lo = static_cast<std::int32_t>(std::max<std::int64_t>(lo, offset - ((reach - low + 65534) >> 16)));
    hi = static_cast<std::int32_t>(std::min<std::int64_t>(hi, offset + ((reach + low - 1) >> 16)));
}

class GalaxySearch {
public:
    GalaxySearch(const sector::Tables& stars, const orv_core::galaxy::Tables* systems, const Stop& from, const Stop& to,
                 std::int32_t range, const Limits& limits, const LegFuel& leg_fuel)
        : stars_(stars), systems_(systems), from_(from), to_(to), range_(range), limits_(limits) {
        n_ = std::clamp(range / std::max(sector::distance({0, 0, 0}, {65536, 0, 0}), 1) + 1, 1, 12);
        // Every leg within a window is at most this long.
        const std::int32_t window = sector::distance({0, 0, 0}, {(n_ + 1) * 65536, (n_ + 1) * 65536, 131072});
        const std::int32_t top = std::min(range, window);
        leg_.resize(static_cast<std::size_t>(top) + 1);
        std::int32_t most_fuel = 0;
        for (std::int32_t e = 0; e <= top; ++e) {
            const auto fuel = leg_fuel(e);
            if (fuel) most_fuel = std::max(most_fuel, *fuel);
            leg_[static_cast<std::size_t>(e)] = costs::leg_weight(fuel);
        }
        plain_ = most_fuel > kMostFuel ||
                 static_cast<double>(limits.max_jumps + 1) * static_cast<double>(costs::leg_weight(most_fuel) + 2 * kJump) >
                     kExactCosts;
        // The least that a leg of at least e costs in distance and fuel, rising with e.
        std::vector<std::int64_t> floor = leg_;
        for (std::size_t e = floor.size() - 1; e-- > 0;) floor[e] = std::min(floor[e], floor[e + 1]);
        reach_.resize(floor.size());
        for (std::size_t e = 0; e < floor.size(); ++e) reach_[e] = static_cast<std::int64_t>(e) + floor[e];
        cheapest_ = floor[0];
        range_squares_ = sector::squares_within(range);
        goal_x_ = static_cast<std::int32_t>(to.id & 0x1FFF);
        goal_y_ = static_cast<std::int32_t>((to.id >> 13) & 0x1FFF);
        to_sx_ = sector_of(to.position.x);
        to_sy_ = sector_of(to.position.y);
        const std::int32_t fx0 = sector_of(from.position.x), fy0 = sector_of(from.position.y);
        const std::int32_t margin = 2 * n_ + 8;
        grid_x0_ = std::min(fx0, to_sx_) - margin;
        grid_y0_ = std::min(fy0, to_sy_) - margin;
        grid_w_ = std::abs(fx0 - to_sx_) + 2 * margin + 1;
        grid_h_ = std::abs(fy0 - to_sy_) + 2 * margin + 1;
        grid_.assign(static_cast<std::size_t>(grid_w_) * static_cast<std::size_t>(grid_h_), -1);
    }

    // Whether the costs may outgrow what this search compares exactly.
    bool plain() const { return plain_; }

    Outcome run(std::uint64_t* expanded) {
        add_node(from_.id, from_.position, estimate(from_.position, from_.id), false);
        cost_[0] = 0;
        need_[0] = -kFar;
        parent_[0] = 0;
        // The first bound: the straight line and an eighth, with an uninhabited stop's
        // penalty for each stop on the way when there are penalties; then rising by a
        // quarter of the line (at least the range), doubling each time. The bounds only
        // decide how much is weighed in one round, never what is chosen.
        const std::int64_t straight = std::max(sector::distance(from_.position, to_.position), 0);
        const std::int64_t stops = std::max<std::int64_t>(h_[0] / kJumpEstimate - 1, 0);
        std::int64_t step = std::max<std::int64_t>(straight / 4, range_);
        std::int64_t bound = h_[0] + straight + straight / 8 + (systems_ ? stops * 3000 : 0);
        heap_.push({h_[0], 0, from_.id, 0});
        std::uint64_t expansions = 0;
        for (;;) {
            while (!heap_.empty()) {
                const Entry top = heap_.top();
                heap_.pop();
                if (top.cost != cost_[static_cast<std::size_t>(top.node)]) continue;
                if (top.node == goal_) return course(goal_);
                if (++expansions > limits_.max_expansions) return capped();
                if (jumps_[static_cast<std::size_t>(top.node)] >= limits_.max_jumps) continue;
                if (expanded) ++*expanded;
                sites_.push_back({top.node, top.cost, jumps_[static_cast<std::size_t>(top.node)], kUnset});
                relax(sites_.size() - 1, std::numeric_limits<std::int64_t>::min(), bound);
            }
            std::int64_t lowest = kUnset;
            for (const Site& s : sites_) lowest = std::min(lowest, s.pending);
            if (lowest == kUnset) return CourseError{CourseError::Kind::NoCourse, 0, 0};
            const std::int64_t done = bound;
            bound = std::max(bound, lowest) + step;
            step *= 2;
            for (std::size_t s = 0; s < sites_.size(); ++s)
                if (sites_[s].pending <= bound) relax(s, done, bound);
        }
    }

private:
    struct Entry {
        std::int64_t priority;
        std::int64_t cost;
        std::uint32_t id;
        std::int32_t node;
        bool operator>(const Entry& o) const {
            if (priority != o.priority) return priority > o.priority;
            if (cost != o.cost) return cost > o.cost;
            return id > o.id;
        }
    };
    // An expanded star: its node, the cost it was expanded at, its jumps, and the least
    // key of its legs left out so far (a lower bound; kUnset when none).
    struct Site {
        std::int32_t node;
        std::int64_t cost;
        std::uint64_t jumps;
        std::int64_t pending;
    };
    // The stars of a sector in one quarter of it (by the halves along x and y) with one
    // estimate: their box and that estimate. order_ holds its nodes by falling need_.
    struct Cell {
        std::int32_t first = 0, count = 0;
        std::int32_t lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0, lo_z = 0, hi_z = 0;
        std::int64_t h = 0;
    };
    // A sector: its star count, lowest estimate and cells (cells_[first_cell..]).
    struct SectorData {
        std::int32_t count = 0;
        std::int64_t h_floor = kUnset;
        std::int32_t first_cell = 0, cell_count = 0;
    };

    std::int64_t estimate(const sector::Position& p, std::uint32_t id) const {
        if (id == to_.id) return 0;
        return fx::wrapping_mul(jumps_needed(p, to_.position, range_), kJumpEstimate);
    }

    std::int32_t add_node(std::uint32_t id, const sector::Position& p, std::int64_t h, bool blocked) {
        const auto k = static_cast<std::int32_t>(id_.size());
        id_.push_back(id);
        px_.push_back(p.x);
        py_.push_back(p.y);
        pz_.push_back(p.z);
        h_.push_back(h);
        pen_.push_back(id == to_.id || systems_ == nullptr ? 0 : -1);
        // The start's own star keeps cost 0: no leg ever lowers it.
        cost_.push_back(blocked ? 0 : kUnset);
        need_.push_back(blocked ? -kFar : kFar);
        jumps_.push_back(0);
        parent_.push_back(-1);
        order_.push_back(k);
        return k;
    }

    std::int32_t& grid_at(std::int32_t x, std::int32_t y) {
        if (x < grid_x0_ || y < grid_y0_ || x >= grid_x0_ + grid_w_ || y >= grid_y0_ + grid_h_) {
            const std::int32_t x0 = std::min(grid_x0_, x - 32), y0 = std::min(grid_y0_, y - 32);
            const std::int32_t x1 = std::max(grid_x0_ + grid_w_, x + 33), y1 = std::max(grid_y0_ + grid_h_, y + 33);
            std::vector<std::int32_t> grid(static_cast<std::size_t>(x1 - x0) * static_cast<std::size_t>(y1 - y0), -1);
            for (std::int32_t j = 0; j < grid_h_; ++j)
                std::copy_n(grid_.begin() + static_cast<std::ptrdiff_t>(j) * grid_w_, grid_w_,
                            grid.begin() + static_cast<std::ptrdiff_t>(grid_y0_ + j - y0) * (x1 - x0) + (grid_x0_ - x0));
            grid_.swap(grid);
            grid_x0_ = x0, grid_y0_ = y0, grid_w_ = x1 - x0, grid_h_ = y1 - y0;
        }
        return grid_[static_cast<std::size_t>(y - grid_y0_) * static_cast<std::size_t>(grid_w_) +
                     static_cast<std::size_t>(x - grid_x0_)];
    }

    // The sector's stars as nodes, made the first time the search looks at it.
    SectorData& sector_at(std::int32_t x, std::int32_t y) {
        std::int32_t& slot = grid_at(x, y);
        if (slot >= 0) return sectors_[static_cast<std::size_t>(slot)];
        slot = static_cast<std::int32_t>(sectors_.size());
        const auto list = stars_.stars(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        std::vector<Stop> stops;
        stops.reserve(list.size());
        for (std::uint32_t i = 0; i < list.size(); ++i)
            stops.push_back(stop_of(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), i, list[i]));
        // Each star's cell: its quarter and its estimate.
        struct Placed {
            std::int32_t quarter;
            std::int64_t h;
            std::size_t index;
        };
        std::vector<Placed> placed;
        placed.reserve(stops.size());
        for (std::size_t i = 0; i < stops.size(); ++i) {
            const sector::Position& p = stops[i].position;
            placed.push_back({((p.x & 0x8000) != 0 ? 1 : 0) + ((p.y & 0x8000) != 0 ? 2 : 0),
                              estimate(p, stops[i].id), i});
        }
        std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
            return a.quarter != b.quarter ? a.quarter < b.quarter : a.h < b.h;
        });
        SectorData s;
        s.count = static_cast<std::int32_t>(list.size());
        s.first_cell = static_cast<std::int32_t>(cells_.size());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const Stop& stop = stops[placed[i].index];
            const sector::Position& p = stop.position;
            if (i == 0 || placed[i].quarter != placed[i - 1].quarter || placed[i].h != placed[i - 1].h) {
                Cell cell;
                cell.first = static_cast<std::int32_t>(id_.size());
                cell.lo_x = cell.hi_x = p.x, cell.lo_y = cell.hi_y = p.y, cell.lo_z = cell.hi_z = p.z;
                cell.h = placed[i].h;
                cells_.push_back(cell);
            }
            Cell& cell = cells_.back();
            const std::int32_t k = add_node(stop.id, p, placed[i].h, stop.id == from_.id);
            if (stop.id == to_.id) goal_ = k;
            cell.lo_x = std::min(cell.lo_x, p.x), cell.hi_x = std::max(cell.hi_x, p.x);
            cell.lo_y = std::min(cell.lo_y, p.y), cell.hi_y = std::max(cell.hi_y, p.y);
            cell.lo_z = std::min(cell.lo_z, p.z), cell.hi_z = std::max(cell.hi_z, p.z);
            ++cell.count;
            s.h_floor = std::min(s.h_floor, placed[i].h);
        }
        s.cell_count = static_cast<std::int32_t>(cells_.size()) - s.first_cell;
        for (std::int32_t c = s.first_cell; c < s.first_cell + s.cell_count; ++c) {
            const Cell& cell = cells_[static_cast<std::size_t>(c)];
            std::stable_sort(order_.begin() + cell.first, order_.begin() + cell.first + cell.count,
                             [&](std::int32_t a, std::int32_t b) {
                                 return need_[static_cast<std::size_t>(a)] > need_[static_cast<std::size_t>(b)];
                             });
        }
        sectors_.push_back(s);
        return sectors_.back();
    }

    std::int64_t penalty_of(std::int32_t k) {
        auto& pen = pen_[static_cast<std::size_t>(k)];
        if (pen >= 0) return pen;
        // A system that no record lists reads the record that its key chooses, so each
        // listed id and each key is weighed once.
        const std::uint32_t id = id_[static_cast<std::size_t>(k)];
        const bool is_listed = systems_->listed(id).has_value();
        const std::uint64_t key = is_listed ? std::uint64_t{id} : std::uint64_t{1} << 32 | orv_core::galaxy::default_record_key(id);
        const auto [at, fresh] = penalties_.try_emplace(key, 0);
        if (fresh) at->second = penalty(systems_, id);
        pen = at->second;
        return pen;
    }

    // The relaxations of site s whose key lies in (done, bound].
    void relax(std::size_t s, std::int64_t done, std::int64_t bound) {
        const Site site = sites_[s];
        const auto node = static_cast<std::size_t>(site.node);
        const std::int32_t hx = px_[node], hy = py_[node], hz = pz_[node];
        const std::int64_t base = fx::wrapping_add(site.cost, kJump);
        const std::int64_t budget = bound - base;
        const std::int64_t seen = done == std::numeric_limits<std::int64_t>::min() ? done : done - base;
        Weighing w{site, base, budget, seen, bound, hx, hy, hz};
        const std::int32_t sx = sector_of(hx), sy = sector_of(hy);
        const std::int64_t low_x = static_cast<std::uint32_t>(hx) & 0xFFFF;
        const std::int64_t low_y = static_cast<std::uint32_t>(hy) & 0xFFFF;
        const std::int64_t to_x = static_cast<std::uint32_t>(to_.position.x), to_y = static_cast<std::uint32_t>(to_.position.y);

        // Per row and column of the window: the squared gaps to the site and, for rows, to
        // the destination, in the distance's 1/256 units.
        std::array<std::int64_t, 25> row_gap{}, col_gap{}, row_to{};
        for (std::int32_t d = -n_; d <= n_; ++d) {
            const std::int64_t gx = sector_gap(d, low_x) >> 8, gy = sector_gap(d, low_y) >> 8;
            row_gap[static_cast<std::size_t>(d + n_)] = gx * gx;
            col_gap[static_cast<std::size_t>(d + n_)] = gy * gy;
            const std::int64_t x = std::int64_t{sx} + d;
            const std::int64_t tx = gap_to(to_x, x << 16, (x << 16) + 0xFFFF) >> 8;
            row_to[static_cast<std::size_t>(d + n_)] = tx * tx;
        }
        // Every star but the destination is estimated at a whole number of jumps, and one
        // estimated at more than `most` cannot fit; those lie farther than `most` ranges
        // from the destination. Within 99 sectors of it distances keep their plain form.
        const std::int64_t most = (budget - cheapest_) / kJumpEstimate;
        const bool near_to = std::abs(sx - to_sx_) <= 99 - n_ && std::abs(sy - to_sy_) <= 99 - n_;
        constexpr std::int64_t kBeyond = std::int64_t{1} << 24;  // past any distance within 99 sectors
        const std::int64_t to_room =
            most < 1 ? -1 : sector::squares_within(most >= kBeyond / range_ ? kBeyond : most * range_);

        for (std::int32_t dx = -n_; dx <= n_; ++dx) {
            const std::int32_t x = sx + dx;
            if (x < 0 || x > kLastSector) continue;
            const std::int64_t room = range_squares_ - row_gap[static_cast<std::size_t>(dx + n_)];
            if (room < 0) continue;
            std::int32_t lo = -n_, hi = n_;
            clip(room, low_y, 0, lo, hi);
            if (near_to) {
                const std::int32_t in_reach_lo = lo, in_reach_hi = hi;
                clip(to_room - row_to[static_cast<std::size_t>(dx + n_)], to_y & 0xFFFF, to_sy_ - sy, lo, hi);
                // What was cut off holds only stars estimated at more than `most` jumps.
                if (lo != in_reach_lo || hi != in_reach_hi)
                    w.pending = std::min(w.pending, base + cheapest_ + std::max<std::int64_t>(most + 1, 1) * kJumpEstimate);
                // The destination's own sector is looked at wherever the caller put it.
                const std::int32_t gd = goal_y_ - sy;
                if (x == goal_x_ && gd >= in_reach_lo && gd <= in_reach_hi) {
                    if (lo > hi) lo = hi = gd;
                    lo = std::min(lo, gd), hi = std::max(hi, gd);
                }
            }
            for (std::int32_t dy = lo; dy <= hi; ++dy) {
                const std::int32_t y = sy + dy;
                if (y < 0 || y > kLastSector) continue;
                const std::int64_t q = row_gap[static_cast<std::size_t>(dx + n_)] + col_gap[static_cast<std::size_t>(dy + n_)];
                if (q > range_squares_) continue;
                weigh_sector(w, sector_at(x, y), q);
            }
        }
        // Whatever was left out lies above the bound.
        sites_[s].pending = w.pending == kUnset ? kUnset : std::max(w.pending, bound + 1);
    }

    // What one site's weighing carries from sector to sector.
    struct Weighing {
        Site site;
        std::int64_t base, budget, seen, bound;
        std::int32_t hx, hy, hz;
        std::int64_t pending = kUnset;  // the least key of the legs left out, or below it
        // The longest leg (as a distance) whose key can fit for a star of each estimate.
        std::array<std::int64_t, 8> cached_h{}, cached_e{};
        int cached = 0;
    };

    std::int64_t longest(Weighing& w, std::int64_t h) const {
        for (int i = 0; i < w.cached; ++i)
            if (w.cached_h[static_cast<std::size_t>(i)] == h) return w.cached_e[static_cast<std::size_t>(i)];
        std::int64_t e = -1;
        if (h <= w.budget && w.budget - h >= reach_[0])
            e = std::upper_bound(reach_.begin(), reach_.end(), w.budget - h) - reach_.begin() - 1;
        if (w.cached < 8) {
            w.cached_h[static_cast<std::size_t>(w.cached)] = h;
            w.cached_e[static_cast<std::size_t>(w.cached)] = e;
            ++w.cached;
        }
        return e;
    }

    void weigh_sector(Weighing& w, SectorData& sd, std::int64_t q) {
        if (sd.count == 0) return;
        if (q > sector::squares_within(longest(w, sd.h_floor))) {
            w.pending = std::min(w.pending, w.base + reach_[static_cast<std::size_t>(sector::distance_of_squares(q))] + sd.h_floor);
            return;
        }
        for (std::int32_t c = sd.first_cell; c < sd.first_cell + sd.cell_count; ++c) {
            const Cell& cell = cells_[static_cast<std::size_t>(c)];
            const std::int64_t cx = gap_to(w.hx, cell.lo_x, cell.hi_x) >> 8;
            const std::int64_t cy = gap_to(w.hy, cell.lo_y, cell.hi_y) >> 8;
            const std::int64_t cz = gap_to(w.hz, cell.lo_z, cell.hi_z) >> 8;
            const std::int64_t cq = cx * cx + cy * cy + cz * cz;
            if (cq > range_squares_) continue;  // no star of the cell in reach
            const std::int64_t longest_leg = longest(w, cell.h);
            if (cq > sector::squares_within(longest_leg)) {
                w.pending = std::min(w.pending, w.base + reach_[static_cast<std::size_t>(sector::distance_of_squares(cq))] + cell.h);
                continue;
            }
            // No star of the cell whose cost (less its penalty) is at most what the nearest
            // leg from the site would give can get a lower one from it.
            const std::int64_t least = w.base + reach_[static_cast<std::size_t>(sector::distance_of_squares(cq))];
            if (need_[static_cast<std::size_t>(order_[static_cast<std::size_t>(cell.first)])] <= static_cast<double>(least)) continue;
            weigh_cell(w, cell, least, longest_leg);
        }
    }

    // `nearest`: the least that a leg to the cell can cost (its key without the estimate);
    // `longest_leg`: the longest leg whose key fits for the cell's estimate.
    void weigh_cell(Weighing& w, const Cell& cell, std::int64_t nearest, std::int64_t longest_leg) {
        const auto threshold = static_cast<double>(nearest);
        std::int32_t* order = order_.data() + cell.first;
        // Nothing below adds nodes: the arrays stay where they are.
        const std::int32_t* const xs = px_.data();
        const std::int32_t* const ys = py_.data();
        const std::int32_t* const zs = pz_.data();
        double* const needs = need_.data();
        const std::int64_t* const reach = reach_.data();
        const std::int32_t hx = w.hx, hy = w.hy, hz = w.hz;
        const std::int64_t base = w.base;
        lowered_.clear();
        bool left_out = false;
        for (std::int32_t j = 0; j < cell.count; ++j) {
            const auto k = static_cast<std::size_t>(order[j]);
            const double need = needs[k];
            if (need <= threshold) break;
            const std::int64_t ax = (xs[k] - hx) >> 8, ay = (ys[k] - hy) >> 8, az = (zs[k] - hz) >> 8;
            const std::int32_t e = sector::distance_of_squares(ax * ax + ay * ay + az * az);
            if (e > longest_leg) {
                left_out = true;
                continue;
            }
            // The leg cannot lower the star's cost.
            if (static_cast<double>(base + reach[e]) >= need) continue;
            const std::int64_t leg = leg_[static_cast<std::size_t>(e)];
            const std::int64_t pen = penalty_of(static_cast<std::int32_t>(k));
            const std::int64_t part = e + leg + h_[k] + pen;
            if (part > w.budget) {
                w.pending = std::min(w.pending, base + part);
                continue;
            }
            if (part <= w.seen) continue;  // weighed in an earlier round
            const std::int64_t next = fx::wrapping_add(fx::wrapping_add(fx::wrapping_add(base, std::int64_t{e}), pen), leg);
            if (cost_[k] <= next) continue;
            cost_[k] = next;
            needs[k] = static_cast<double>(next - pen);
            jumps_[k] = w.site.jumps + 1;
            parent_[k] = w.site.node;
            heap_.push({fx::wrapping_add(next, h_[k]), next, id_[k], static_cast<std::int32_t>(k)});
            lowered_.push_back(j);
        }
        if (left_out) w.pending = std::min(w.pending, nearest + cell.h);
        // Each star whose cost fell sinks to its place in the cell's order.
        for (auto l = lowered_.size(); l-- > 0;) {
            std::int32_t j = lowered_[l];
            const std::int32_t k = order[j];
            while (j + 1 < cell.count &&
                   need_[static_cast<std::size_t>(order[j + 1])] > need_[static_cast<std::size_t>(k)]) {
                order[j] = order[j + 1];
                ++j;
            }
            order[j] = k;
        }
    }

    Outcome course(std::int32_t at) const {
        std::vector<Stop> out;
        for (auto k = static_cast<std::size_t>(at); id_[k] != from_.id; k = static_cast<std::size_t>(parent_[k]))
            out.push_back({id_[k], {px_[k], py_[k], pz_[k]}});
        std::reverse(out.begin(), out.end());
        return out;
    }

    // Past the cap the search only drains its open set: the destination comes out when any
    // expanded star had a leg to it, with the least of those legs (the first of equal ones).
    Outcome capped() {
        if (goal_ < 0) return CourseError{CourseError::Kind::NoCourse, 0, 0};
        const auto g = static_cast<std::size_t>(goal_);
        const sector::Position at{px_[g], py_[g], pz_[g]};
        std::int64_t best = kUnset;
        std::int32_t parent = -1;
        for (const Site& site : sites_) {
            const auto k = static_cast<std::size_t>(site.node);
            const sector::Position here{px_[k], py_[k], pz_[k]};
            const auto dx = static_cast<std::int16_t>(sector_of(at.x) - sector_of(here.x));
            const auto dy = static_cast<std::int16_t>(sector_of(at.y) - sector_of(here.y));
            if (std::abs(dx) > n_ || std::abs(dy) > n_) continue;
            const std::int32_t e = sector::distance(here, at);
            if (e > range_) continue;
            const std::int64_t next = fx::wrapping_add(fx::wrapping_add(fx::wrapping_add(site.cost, kJump), std::int64_t{e}),
                                                       leg_[static_cast<std::size_t>(e)]);
            if (next < best) {
                best = next;
                parent = site.node;
            }
        }
        if (parent < 0) return CourseError{CourseError::Kind::NoCourse, 0, 0};
        parent_[g] = parent;
        return course(goal_);
    }

    const sector::Tables& stars_;
    const orv_core::galaxy::Tables* systems_;
    std::unordered_map<std::uint64_t, std::int64_t> penalties_;
    Stop from_, to_;
    std::int32_t range_;
    Limits limits_;
    std::int32_t n_ = 1;
    bool plain_ = false;
    std::vector<std::int64_t> leg_, reach_;
    std::int64_t cheapest_ = 0, range_squares_ = 0;
    std::int32_t goal_ = -1;
    std::int32_t goal_x_ = 0, goal_y_ = 0, to_sx_ = 0, to_sy_ = 0;
    // Nodes: the start first, then every star of every sector looked at.
    std::vector<std::uint32_t> id_;
    std::vector<std::int32_t> px_, py_, pz_;
    std::vector<std::int64_t> h_, pen_, cost_;
    std::vector<double> need_;  // cost less penalty, for the bounds; kFar while unreached
    std::vector<std::uint64_t> jumps_;
    std::vector<std::int32_t> parent_, order_;
    std::vector<std::int32_t> grid_;     // sector to its index in sectors_, -1 until looked at
    std::int32_t grid_x0_ = 0, grid_y0_ = 0, grid_w_ = 0, grid_h_ = 0;
    std::vector<SectorData> sectors_;
    std::vector<Cell> cells_;
    std::vector<Site> sites_;
    std::vector<std::int32_t> lowered_;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap_;
};

}  // namespace

Outcome plot_in_galaxy(const sector::Tables& stars, const orv_core::galaxy::Tables* systems, const Stop& from,
                       const Stop& to, std::int32_t range, const LegFuel& leg_fuel) {
    return plot_in_galaxy(stars, systems, from, to, range, leg_fuel, Limits{}, nullptr);
}

Outcome plot_in_galaxy(const sector::Tables& stars, const orv_core::galaxy::Tables* systems, const Stop& from,
                       const Stop& to, std::int32_t range, const LegFuel& leg_fuel, const Limits& limits,
                       std::uint64_t* expanded) {
    if (auto settled = costs::without_search(from, to, range, limits.max_jumps)) return std::move(*settled);
    GalaxySearch search(stars, systems, from, to, range, limits, leg_fuel);
    if (!search.plain()) return search.run(expanded);
    Galaxy galaxy(stars, systems, range);
    return plot(
        from, to, range, limits.max_jumps,
        [&](const Stop& s) {
            if (expanded) ++*expanded;
            return galaxy.near(s);
        },
        leg_fuel, limits.max_expansions);
}

}  // namespace orvane::course
