// Course search: a chain of stars, each within the drive's reach of the one before, from
// one system to another. Groups the galaxy's stars by sector on demand, lists the stars in
// reach of a stop and runs a best-first search that prefers the chain burning the least
// fuel, then the one with the fewest jumps, then the shorter and safer one. Serves the
// route map and the galaxy map; the fuel of a leg comes from the caller.
#pragma once

#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/sector.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace orvane::course {

// One system on a course: its system id (sector x in bits 0-12, sector y in bits 13-25,
// star index from bit 26) and its galactic position.
struct Stop {
    std::uint32_t id = 0;
    orv_core::sector::Position position;
    friend bool operator==(const Stop&, const Stop&) = default;
};

// A star that a course may stop at, with the extra cost of stopping there.
struct Candidate {
    Stop stop;
    std::int64_t penalty = 0;
    friend bool operator==(const Candidate&, const Candidate&) = default;
};

// The fuel of a leg of the given distance in tonnes; none when it cannot be flown.
using LegFuel = std::function<std::optional<std::int32_t>(std::int32_t distance)>;
// The stars within reach of a stop.
using Neighbours = std::function<std::vector<Candidate>(const Stop&)>;

struct CourseError {
    enum class Kind : std::uint8_t { TooFar, NoCourse };
    Kind kind = Kind::NoCourse;
    std::uint64_t needed = 0;  // TooFar: the straight-line jump count
    std::uint64_t max = 0;     // TooFar: the jumps allowed

    std::string text() const;
    friend bool operator==(const CourseError&, const CourseError&) = default;
};

// The stops after the start, in flight order, ending with the destination; or why none.
using Outcome = std::variant<std::vector<Stop>, CourseError>;

// The system id of star `index` of sector (x, y).
std::uint32_t system_id(std::uint32_t x, std::uint32_t y, std::uint32_t index);
// Star `index` of sector (x, y) as a stop (position as sector::galactic_position).
Stop stop_of(std::uint32_t x, std::uint32_t y, std::uint32_t index, const orv_core::sector::Star& star);
// The cost of stopping at a system: 0 without system tables; 3000 when uninhabited;
// else by its danger level (record byte 6): 0, 400 for 1-2, 800 for 3-4, 1200 above.
std::int64_t penalty(const orv_core::galaxy::Tables* systems, std::uint32_t id);

// The least number of jumps from a to b with the given reach: -1 when the reach is not
// positive or the sum overflows; at least 1, so one position needs 1 jump.
std::int64_t jumps_needed(const orv_core::sector::Position& a, const orv_core::sector::Position& b,
                          std::int32_t range);

// The search's view of the galaxy for one search: sector star lists turned into
// candidates as the search first looks at them.
class Galaxy {
public:
    Galaxy(const orv_core::sector::Tables& stars, const orv_core::galaxy::Tables* systems, std::int32_t range)
        : stars_(&stars), systems_(systems), range_(range) {}

    // Every star within range of `from` but `from` itself: sector by sector over the
    // (2n + 1)^2 sectors round it (x outer, 16-bit wrap), in star order.
    std::vector<Candidate> near(const Stop& from);
    // Whether the sector's stars have been fetched by this view.
    bool looked_at(std::uint16_t x, std::uint16_t y) const { return cache_.contains(std::uint32_t{x} << 16 | y); }

private:
    const std::vector<Candidate>& sector(std::uint16_t x, std::uint16_t y);

    const orv_core::sector::Tables* stars_;
    const orv_core::galaxy::Tables* systems_;
    std::int32_t range_;
    std::unordered_map<std::uint32_t, std::vector<Candidate>> cache_;
};

// The best course from `from` to `to` with at most `max_jumps` jumps of at most `range`.
Outcome plot(const Stop& from, const Stop& to, std::int32_t range, std::uint64_t max_jumps,
             const Neighbours& neighbours, const LegFuel& leg_fuel);

// `plot` over a fresh Galaxy with at most 40 jumps.
Outcome plot_in_galaxy(const orv_core::sector::Tables& stars, const orv_core::galaxy::Tables* systems,
                       const Stop& from, const Stop& to, std::int32_t range, const LegFuel& leg_fuel);

}  // namespace orvane::course
