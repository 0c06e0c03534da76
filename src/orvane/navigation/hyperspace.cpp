// The navigator's side of hyperspace: jump reports and drive ranges, the route check and
// the fuel of a route, the jump itself (its refusals, the arrival point, the mis-jump roll,
// the ships that follow), a route flown leg after leg, the transit's step and the
// calendar days crossed on the way.
#include "orvane/navigation/navigator.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_math.hpp"
#include "orvane/navigation/entries.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::navigation {

using orv_core::Error;
using orv_core::Result;

namespace {

constexpr std::int32_t kJumpAltitude = 12'000'000;
constexpr std::uint8_t kTakeoffLifted = 38;
constexpr double kTimeUnit = 1.0 / 65'536;  // of a day
// A leg's plan with fuel enough for any leg.
constexpr std::int32_t kUnlimitedFuel = 0x3fffffff;

// Reads the tables anew from the bytes at each call and turns a failed read into none, which the
// position queries pass on.
std::optional<orv_core::sector::Tables> sectors_of(std::span<const std::uint8_t> galaxy_bytes) {
    auto tables = orv_core::sector::Tables::from_bytes(galaxy_bytes);
    if (!tables) return std::nullopt;
    return std::move(*tables);
}

// A plan's time counts 65,536ths of a day: 32,768 gives half of kDaySeconds. A plan without a time
// adds nothing.
double leg_seconds(const orv_core::hyperspace::Plan& plan) {
    return plan.time ? *plan.time * kTimeUnit * kDaySeconds : 0;
}

}  // namespace

std::optional<orv_core::hyperspace::Plan> Navigator::report_for(std::int32_t distance) const {
    return report_for_fuel(drive, drives(), distance, fuel);
}

std::optional<orv_core::sector::Position> Navigator::system_position(std::size_t index) const {
    if (index >= entries.size()) return std::nullopt;
    const auto sectors = sectors_of(galaxy_bytes);
    if (!sectors) return std::nullopt;
    return sectors->system_position(entries[index].code);
}

std::optional<orv_core::sector::Position> Navigator::current_position() const { return system_position(system_index); }

// Pairs the distance from the current system with the plan for it at the fuel now aboard. An index
// past the list gives none, which hyperspace_with relies on before it subscripts entries.
std::optional<std::pair<std::int32_t, orv_core::hyperspace::Plan>> Navigator::jump_report(std::size_t index) const {
    const auto from = current_position();
    const auto to = system_position(index);
    if (!from || !to) return std::nullopt;
    const std::int32_t d = orv_core::sector::distance(*from, *to);
    const auto plan = report_for(d);
    if (!plan) return std::nullopt;
    return std::pair{d, *plan};
}

// A non-zero route_ready answers yes at once, before the destination, drive or fuel is looked at.
// Otherwise the chosen destination must be another system and its plan must reach it.
bool Navigator::jump_possible() const {
    if (route_ready != 0) return true;
    if (!destination || destination->code == system_code()) return false;
    const auto from = current_position();
    if (!from || !drive) return false;
    const auto plan = report_for(orv_core::sector::distance(*from, destination->position));
    return plan && plan->reached >= 0;
}

// The distance of 1 only serves to get a plan, whose two range fields are what is wanted; negative
// ranges are given as 0.
std::optional<std::pair<std::int32_t, std::int32_t>> Navigator::drive_ranges() const {
    const auto plan = report_for(1);
    if (!plan) return std::nullopt;
    return std::pair{std::max(plan->range, 0), std::max(plan->max_range, 0)};
}

// Flies the route on paper: each leg is planned from the end of the one before, with the fuel that
// one left, and the navigator is not changed. With 10 aboard and legs that need 6 and 5, the
// second leg fails as LegFuel with 5 needed and 4 left. Problems count legs from 1.
std::variant<RouteCheck, RouteProblem> Navigator::check_route(std::span<const RouteLeg> legs) const {
    using K = RouteProblem::Kind;
    const auto table = drives();
    const auto start = current_position();
    if (!table || !start || !drive) return RouteProblem{.kind = K::NoDriveData};
    const auto count = static_cast<std::uint32_t>(legs.size());
    RouteCheck check{.distances = {}, .seconds = 0, .fuel_used = 0, .fuel_aboard = fuel};
    std::int32_t left = fuel;
    orv_core::sector::Position at = *start;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t leg = k + 1;
        const std::int32_t d = orv_core::sector::distance(at, legs[k].position);
        if (d == 0) return RouteProblem{.kind = K::SameSystem, .leg = leg};
        const auto plan = report_for_fuel(drive, table, d, left);
        if (!plan) return RouteProblem{.kind = K::NoDriveData};
        if (plan->reached < 0) {
            // A plan that does not reach tells its two causes apart by fuel_need: negative means
            // the distance is beyond the drive, otherwise the value is the fuel the leg would
            // take.
            if (plan->fuel_need < 0)
                return RouteProblem{.kind = K::OutOfReach, .leg = leg, .legs = count, .first = d, .second = plan->range};
            return RouteProblem{.kind = K::LegFuel, .leg = leg, .legs = count, .first = plan->fuel_need, .second = left};
        }
        check.distances.push_back(d);
        check.seconds += leg_seconds(*plan);
        check.fuel_used = orv_core::fixed::wrapping_add(check.fuel_used, plan->fuel_need);
        left = orv_core::fixed::wrapping_sub(left, plan->fuel_need);
        at = legs[k].position;
    }
    return check;
}

// Unlike check_route, this ignores the fuel aboard, so legs that need 6 and 5 give 11 even with 10
// in the tank. An empty route needs 0 even without a drive; a leg beyond the drive gives none.
std::optional<std::uint32_t> Navigator::route_fuel_needed(std::span<const RouteLeg> legs) const {
    const auto table = drives();
    const auto start = current_position();
    if (legs.empty()) return 0;
    if (!table || !start || !drive) return std::nullopt;
    std::uint64_t sum = 0;
    orv_core::sector::Position at = *start;
    for (const RouteLeg& leg : legs) {
        const auto plan = report_for_fuel(drive, table, orv_core::sector::distance(at, leg.position), kUnlimitedFuel);
        if (!plan || plan->fuel_need < 0) return std::nullopt;
        sum += static_cast<std::uint32_t>(plan->fuel_need);
        at = leg.position;
    }
    // The sum is kept in 64 bits and capped here, so a very long route gives the largest 32-bit
    // value instead of wrapping to a small one.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, 0xFFFFFFFF));
}

Result<Triple64> Navigator::hyperspace_arrival(const orv_content::AssetLookup& cache) {
    const auto bytes = cache.payload("base:math/sine");
    if (!bytes) return Error{"no sine table"};
    ORV_TRY(const auto sine, orv_core::model_math::SineTable::from_bytes(*bytes));
    return hyperspace_arrival_point(sine, random);
}

// The refusals come first, so a refused jump leaves the navigator as it was. After them the order
// matters: the arrival point and then the mis-jump are drawn from the same random state, and
// swapping them would change both results. The fuel is only reported in the result here;
// hyperspace_route subtracts it itself after each leg.
Result<JumpResult> Navigator::hyperspace_with(const orv_content::AssetLookup& cache, std::size_t index,
                                              std::uint8_t flag) {
    if (transit) return Error{"Already in hyperspace."};
    if (landed || takeoff == kTakeoffLifted) return Error{"Launch before a hyperspace jump."};
    if (altitude < kJumpAltitude) return Error{"Too low for a hyperspace jump."};
    const auto report = jump_report(index);
    if (!report) return Error{"No hyperdrive data for this ship or system."};
    // This comes after the report because only a report proves that index is within entries.
    if (entries[index].code == system_code()) return Error{"You are already in this system."};
    const auto& [distance, plan] = *report;
    if (plan.reached < 0) {
        if (plan.fuel_need < 0) return Error{"Out of Range"};
        return Error{orv_core::format("Insufficient Fuel ({} required)", plan.fuel_need)};
    }
    JumpResult result;
    result.days = plan.time ? *plan.time * kTimeUnit : 0;
    result.distance = distance;
    result.fuel = plan.fuel_need;
    ORV_TRY(result.arrival, hyperspace_arrival(cache));

    const MisjumpDraw misjump = Misjump::draw(random, flag != 0);
    const bool natural = misjump.code == kNaturalMisjumpCode;
    result.misjump = misjump.code;
    result.flags = misjump.flags;

    // Read before the jump, which changes the current system; the pursuers below need the system
    // they were left in.
    const std::uint32_t previous = system_code();
    if (natural) {
        // The drive fails on the way: the ship drops back into its own system, in deep
        // space with no bodies near.
        ORV_TRY(const Triple64 ignored, jump(cache, system_index));
        (void)ignored;
        // The jump back into the own system has to come first: clearing the bodies and marking
        // deep space then override what it set up.
        bodies.clear();
        deep_space = true;
    } else {
        ORV_TRY(const Triple64 ignored, jump(cache, index));
        (void)ignored;
    }
    // Without a drive table the pursuers stay as they are.
    if (const auto table = drives()) pursuers = orv_core::npc::carried_jump(std::move(pursuers), distance, previous, *table);

    arrival = result.arrival;
    const double seconds = kDaySeconds * result.days;
    // Only the low byte of the flags is compared, so 0x102 counts as 2. Such a mis-jump ends at
    // once with no transit; every other outcome spends the plan's time in one.
    const bool immediate = result.misjump != kNoMisjump && (result.flags & 0xFF) == 2;
    if (immediate)
        transit.reset();
    else
        transit = Transit{.remaining = seconds, .total = seconds, .stretch = 1};
    return result;
}

// Checks the whole route before the first leg, then makes the legs one after another and replaces
// their separate transits with one of their summed length. Days, distance and fuel are summed,
// while the arrival, mis-jump code and flags are those of the last leg flown.
Result<JumpResult> Navigator::hyperspace_route(const orv_content::AssetLookup& cache, std::span<const RouteLeg> legs,
                                               std::uint8_t flag) {
    if (legs.empty()) return Error{"No route."};
    if (transit) return Error{"Already in hyperspace."};
    const auto check = check_route(legs);
    if (const auto* problem = std::get_if<RouteProblem>(&check)) return Error{problem->text()};

    JumpResult sum;
    double total = 0;
    bool flown = false;
    for (std::size_t k = 0; k < legs.size(); ++k) {
        destination = Destination{.code = legs[k].code, .position = legs[k].position};
        // The caller's flag applies to the first leg only; later legs draw their mis-jump with 0.
        auto leg = hyperspace_to_destination_with(cache, k == 0 ? flag : 0);
        if (!leg) {
            if (k == 0) return Error{leg.error().text};
            break;  // the legs flown so far stand
        }
        flown = true;
        if (transit) total += transit->total;
        // The leg's transit must be cleared once its length is added, as a jump is refused while
        // one is running.
        transit.reset();
        // Paid leg by leg, so the next leg is planned with what is really left.
        fuel = orv_core::fixed::wrapping_sub(fuel, leg->fuel);
        sum.arrival = leg->arrival;
        sum.days += leg->days;
        sum.distance = orv_core::fixed::wrapping_add(sum.distance, leg->distance);
        sum.fuel = orv_core::fixed::wrapping_add(sum.fuel, leg->fuel);
        sum.misjump = leg->misjump;
        sum.flags = leg->flags;
        // A mis-jump ends the route, since the ship is not where the next leg was to start. An
        // immediate one returns with no transit, whatever time the earlier legs took; any other
        // still plays the summed transit.
        if (leg->misjump != kNoMisjump) {
            if ((leg->flags & 0xFF) == 2) return sum;
            break;
        }
    }
    if (flown) transit = Transit{.remaining = total, .total = total, .stretch = 1};
    return sum;
}

// Moves the clock on by one frame of transit and returns true once it is over. It leaves transit
// set even then, so ending it is up to the caller.
bool Navigator::transit_step(const orv_content::AssetLookup& cache, double real_seconds) {
    if (!transit) return false;
    // A stretch of 2 halves the step, and one below 1 counts as 1. The step never passes the time
    // remaining, so the clock does not overshoot the arrival.
    const double step =
        std::max(std::min(real_seconds * kTransitRate / std::max(transit->stretch, 1.0), transit->remaining), 0.0);
    clock += step;
    // Steps that stay within one second of generated_at need no refresh; a clock behind it does.
    if (clock < generated_at || clock >= generated_at + 1) refresh(cache);
    tick_days(cache);
    transit->remaining -= step;
    // A transit whose real times are not finite numbers has no phase to play: it ends.
    const auto [elapsed, length] = transit->real_seconds();
    return transit->remaining <= 0 || !std::isfinite(elapsed) || !std::isfinite(length);
}

// The crossed days are counted from the start day: a start clock of 2.5 days gives base 2, so
// crossed days 1 and 2 come out as 3 and 4. The list is cleared, so a day is handed out once.
std::vector<std::uint32_t> Navigator::take_crossed_days() {
    const auto base = orv_core::decimal::to_saturating<std::uint32_t>(std::floor(start_clock / kDaySeconds));
    std::vector<std::uint32_t> out;
    out.reserve(crossed.size());
    for (const std::uint32_t d : crossed) out.push_back(orv_core::fixed::wrapping_add(d, base));
    crossed.clear();
    return out;
}

// A known entry wins over a generated one with the same code, so what the list already holds is
// kept. A code that cannot be generated gives none.
std::optional<Entry> Navigator::system_entry_for(std::span<const Entry> known, const orv_content::AssetLookup& cache,
                                                 std::uint32_t code) {
    const auto found = std::find_if(known.begin(), known.end(), [&](const Entry& e) { return e.code == code; });
    if (found != known.end()) return *found;
    auto made = generated_entry(cache, code);
    if (!made) return std::nullopt;
    return std::move(*made);
}

}  // namespace orvane::navigation
