// The ships made from spawn plans and by the direct spawn, and the single ships of the
// mission scripts and contracts.
#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/npc/persisted.hpp"
#include "orv_core/npc/spawn.hpp"
#include "orv_core/world/galaxy.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <numbers>

namespace orv_core::npc {

namespace {

// Bounds for ring_distance: a wanted ring of 1,200,000 is raised to 2,500,000 and one of
// 10,000,000 is cut to 6,291,455.25.
constexpr double kRingLeast = 2'500'000.0;
constexpr double kRingMost = 6'291'455.25;
constexpr double kParkedLeast = 20'000'000.0;
constexpr double kFarOut = 1'407'374'883'553'280.0;  // 5 x 2^48, where pirates wait
// These two mix the per-ship generator in spawn_plan. Changing either moves and re-rolls every
// planned ship.
constexpr std::uint32_t kSeedMix = 0x5BD1E995;
constexpr std::uint32_t kSeedStep = 0x9E3779B9;
// Checked in spawn's make against the ships made so far; police are exempt, and spawn_plan has no
// such cap.
constexpr std::uint32_t kMaxShips = 40;

struct Home {
    const Anchor* anchor = nullptr;
    Triple64 centre{};
    double radius = 0;
};

// The subtraction wraps instead of overflowing, and squaring happens in double because the square
// of a large 64-bit difference would not fit an integer.
double distance_to(const Triple64& from, const Triple64& to) {
    double sum = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const double d = static_cast<double>(fixed::wrapping_sub(to[i], from[i]));
        sum += d * d;
    }
    return std::sqrt(sum);
}

// The anchor nearest `reference` that `accept` takes; a later one wins only when strictly nearer.
template <typename Accept>
const Anchor* nearest(const Triple64& reference, std::span<const Anchor> anchors, Accept accept) {
    const Anchor* best = nullptr;
    double best_distance = 0;
    for (const Anchor& a : anchors) {
        if (!accept(a)) continue;
        const double d = distance_to(reference, a.position);
        // The null test has to come first: best_distance starts at 0, so without it no anchor
        // could ever be nearer.
        if (best == nullptr || std::strong_order(d, best_distance) < 0) {
            best = &a;
            best_distance = d;
        }
    }
    return best;
}

// With no anchors the reference itself is the centre and default_radius is used unscaled, so
// callers pass it already in the scale they want. The anchor pointer points into the caller's span
// and lives no longer than that.
Home home_of(const Triple64& reference, std::span<const Anchor> anchors, double default_radius, double scale) {
    const Anchor* a = nearest(reference, anchors, [](const Anchor&) { return true; });
    if (a == nullptr) return Home{.anchor = nullptr, .centre = reference, .radius = default_radius};
    return Home{.anchor = a, .centre = a->position, .radius = scale * static_cast<double>(a->radius)};
}

double ring_distance(double radius) { return std::clamp(radius, kRingLeast, kRingMost); }

// Takes two draws, angle before height. They are separate statements because C++ leaves the order
// of function arguments open, and a swapped order would change every placement.
Triple64 ring(const Triple64& centre, double distance, double base_angle, RandomState& rng) {
    const double angle = base_angle + spawn::angle_jitter(rng.pick_step());
    const double height = spawn::height_jitter(rng.pick_step());
    return spawn::ring_place(centre, distance, angle, height);
}

// Only a copy of the spec is renamed, so the ship carries its own name while type_name still holds
// the name of the hull type.
NpcShip named_ship(const ships::ShipSpec& spec, std::string name, Role role, const Triple64& position,
                   const Triple64& anchor, RandomState& rng) {
    ships::ShipSpec named = spec;
    named.name = std::move(name);
    NpcShip s = NpcShip::create(named, role, position, anchor, rng);
    s.type_name = spec.name;
    return s;
}

// k counts from 0 but names count from 1. Widening before the addition keeps the largest k from
// wrapping to 0.
std::string numbered(const ships::ShipSpec& spec, std::uint32_t k) {
    return format("{} {}", spec.name, std::uint64_t{k} + 1);
}

void quicken(NpcShip& s) {
    s.max_speed = std::max(s.max_speed, 40'000.0);
    s.accel = std::max(s.accel, 20'000.0);
}

// Timer and span start equal, so the whole stay is still ahead. The station may be empty, as for a
// planned docked ship without an anchor.
void dock(NpcShip& s, std::optional<std::uint64_t> station, std::uint32_t x) {
    s.state = State::Docked;
    s.station = station;
    s.bay.reset();
    s.pad.reset();
    s.dock_timer = s.dock_span = spawn::docked_stay(x);
    s.dock_retry = 0;
    s.dock_wait = 0;
}

// Clears what an earlier docking state could have left and moves the ship's anchor to the centre
// given, so it is tied to its destination.
void head_for_station(NpcShip& s, std::uint64_t station, const Triple64& centre) {
    s.station = station;
    s.pad.reset();
    s.bay.reset();
    s.anchor = centre;
    s.state = State::Transit;
    s.dock_timer = 0;
    s.dock_retry = 0;
    s.dock_wait = 0;
}

// The parked carrier's orbit around `anchor`, at angle base + jitter.
void park(NpcShip& s, const Anchor& anchor, double base_angle, RandomState& rng) {
    // Clearance is measured from the surface: at least 20,000,000 or twice the ship's radius, plus
    // the anchor's radius. A small ship at an anchor of radius 6,000,000 gets 26,000,000.
    const double orbit =
        std::max(2.0 * static_cast<double>(s.radius), kParkedLeast) + static_cast<double>(anchor.radius);
    s.position = ring(anchor.position, orbit, base_angle, rng);
    // Replaces the traffic ring distance that both spawners store first, so park must run after
    // that assignment.
    s.orbit_radius = orbit;
}

// n counts from 1, so the caller increments before asking. The third wingman and those after it
// share the last slot, straight behind the leader.
Triple64 formation_of(std::uint32_t n) {
    if (n == 1) return {400'000, 0, -400'000};
    if (n == 2) return {-400'000, 0, -600'000};
    return {0, 0, -800'000};
}

// Roles outside 1 to 5 take the odd list of their size class: class 2 reads list 5, and class 4 or
// more reads list 9.
std::span<const std::uint8_t> role_list(std::uint8_t role, std::uint32_t size_class) {
    switch (role) {
        case 1: return spawn::model_list(15);
        case 2: return spawn::model_list(14);
        case 3: return spawn::model_list(10);
        case 4: return spawn::model_list(2);
        case 5: return spawn::model_list(17);
        default: return spawn::model_list(2 * std::min<std::uint32_t>(size_class, 4) + 1);
    }
}

// Lists 0 and 1 are shifted by size class, so list 1 with class 3 becomes 1 + 6 = 7; higher
// numbers are taken as they stand. A number past the last list falls back to list 0, which keeps
// the result non-empty for the callers that index it.
std::span<const std::uint8_t> type_list(std::uint64_t list, std::uint32_t size_class) {
    const std::uint64_t n = list < 2 ? list + 2 * std::uint64_t{std::min<std::uint32_t>(size_class, 4)} : list;
    return spawn::model_list(n < spawn::kModelListCount ? static_cast<std::size_t>(n) : 0);
}

}  // namespace

// Makes one ship per usable plan entry, in plan order. Leaders must precede their wingmen, since a
// wingman joins the last leader seen. Each entry gets its own generator, so one ship's draws never
// disturb another's.
std::vector<NpcShip> spawn_plan(const Triple64& reference, std::span<const Anchor> anchors,
                                std::span<const spawn::Spawned> plan, const SpecSource& specs) {
    using spawn::Entry;
    const Home home = home_of(reference, anchors, 1'000'000.0, 1.0);
    std::vector<NpcShip> out;
    std::optional<std::uint32_t> leader;
    std::uint32_t wingmen = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const spawn::Spawned& e = plan[i];
        const std::optional<ships::ShipSpec> spec = specs(e.outfit.model);
        if (!spec) continue;
        // Taken from the ships kept, not from i, so ids stay consecutive and match the index in
        // the result when entries are skipped. Angles and seeds use i and do not shift.
        const std::uint32_t k = static_cast<std::uint32_t>(out.size());
        // The plan index goes into the second half so that entries with equal seeds still draw
        // differently; i + 1 keeps that half from being zero for the first entry.
        RandomState rng{.a = e.outfit.seed ^ kSeedMix,
                        .b = fixed::wrapping_mul(static_cast<std::uint32_t>(i + 1), kSeedStep)};
        // An entry not marked as placed, or with an index past the list, falls back to the home
        // centre and radius.
        const Anchor* anchor = e.placed == 1 && e.anchor < anchors.size() ? &anchors[e.anchor] : nullptr;
        const Triple64 centre = anchor ? anchor->position : home.centre;
        const double radius = anchor ? static_cast<double>(anchor->radius) : home.radius;
        // The factor 1.2 is applied here because home_of was called with scale 1.0; a radius of
        // 3,000,000 gives a ring at 3,600,000.
        const double around = ring_distance(1.2 * radius);

        Triple64 position{};
        Triple64 anchor_point = centre;
        Role role = Role::Trader;
        switch (e.entry) {
            case Entry::Arriving:
                // Steps of 2.1 radians are close to a third of a turn, so neighbouring entries
                // land well apart; the jitter adds at most 0.4 either way.
                position = ring(centre, around, static_cast<double>(i) * 2.1, rng);
                break;
            case Entry::Leader:
            case Entry::Wingman: {
                // The upper 14 bits of the draw become a full turn: 0x8000 gives 8192 / 16384,
                // which is half a turn.
                const double yaw = static_cast<double>((rng.pick_step() >> 2) & 0x3FFF) / 16384.0 * 2.0 *
                                   std::numbers::pi;
                const double pitch = spawn::angle_jitter(rng.pick_step());
                // A point on a sphere of radius kFarOut about the coordinate origin, not about the
                // home centre. Pitch stays within 0.4 radian, so pirates keep near the horizontal
                // plane.
                position = {decimal::to_saturating<std::int64_t>(kFarOut * std::cos(pitch) * std::cos(yaw)),
                            decimal::to_saturating<std::int64_t>(kFarOut * std::sin(pitch)),
                            decimal::to_saturating<std::int64_t>(kFarOut * std::cos(pitch) * std::sin(yaw))};
                anchor_point = home.centre;
                role = Role::Pirate;
                break;
            }
            case Entry::Docked:
            case Entry::Parked:
                position = centre;
                role = e.entry == Entry::Docked ? Role::Trader : Role::Shuttle;
                break;
            default:
                continue;  // an entry code the plan never makes
        }

        NpcShip s = named_ship(*spec, numbered(*spec, k), role, position, anchor_point, rng);
        s.id = k;
        s.drive = e.outfit.drive;
        s.cargo_fuel = e.outfit.fuel;
        // Pirates keep the speed, acceleration and orbit that NpcShip::create gave them.
        if (role != Role::Pirate) {
            s.orbit_radius = around;
            quicken(s);
        }
        switch (e.entry) {
            case Entry::Arriving:
                if (anchor && anchor->station) head_for_station(s, *anchor->station, anchor->position);
                break;
            case Entry::Docked:
                dock(s, anchor ? anchor->station : std::nullopt, rng.xor_step());
                break;
            case Entry::Parked:
                if (anchor) park(s, *anchor, static_cast<double>(i) * 2.1 + 1.0, rng);
                break;
            case Entry::Leader:
            case Entry::Wingman:
                // Without a code, or with one beyond the table, the bounty from create stands;
                // calling bounty() for such a code would overwrite it with 0.
                if (e.has_bounty_code != 0 && e.bounty_code < 22) s.bounty = spawn::bounty(e.bounty_code);
                if (e.entry == Entry::Leader) {
                    leader = k;
                    wingmen = 0;
                } else {
                    ++wingmen;
                    s.state = State::Escort;
                    s.leader = leader;
                    s.formation = formation_of(wingmen);
                    if (leader) {
                        // The leader was pushed in an earlier pass, so it can be found by id. The
                        // wingman's own far-out place is dropped for the leader's plus the
                        // formation offset: with the leader at x 1,000,000, the second wingman
                        // sits at 600,000.
                        const auto it = std::find_if(out.begin(), out.end(),
                                                     [&](const NpcShip& o) { return o.id == *leader; });
                        if (it != out.end())
                            s.position = {fixed::wrapping_add(it->position[0], s.formation[0]), it->position[1],
                                          fixed::wrapping_add(it->position[2], s.formation[2])};
                    }
                }
                break;
        }
        out.push_back(std::move(s));
    }
    return out;
}

// The order and number of draws are part of the result, and the branches differ: with stations
// present but no docked ships, no parked draw is made.
Counts counts_with_places(const galaxy::Details& levels, std::uint32_t stations, RandomState& rng) {
    const std::uint32_t a = levels.bytes5to8[1];
    const std::uint32_t b = levels.bytes5to8[2];
    const std::uint32_t c = levels.bytes5to8[3];
    Counts out;
    const std::uint32_t r1 = rng.pick_step();
    // The value is thrown away, but the step advances the generator; removing it would change each
    // later draw.
    rng.pick_step();
    if (stations > 0) {
        // Gives up to just under four ships per station, counting at most 18 stations: a draw of
        // 40,000 with 3 stations is 120,000 >> 14 = 7.
        const std::uint32_t t = (std::uint32_t{rng.pick_step()} * std::min<std::uint32_t>(stations, 18)) >> 14;
        out.docked = std::min<std::uint32_t>(t, 25);
        if (t > 0) out.parked = rng.pick_below(c);
    } else {
        out.parked = rng.pick_below(c);
    }
    // Uses the first draw, kept from above: 32,768 with c = 10 gives 5 traders.
    out.traders = fixed::wrapping_mul(r1, c) >> 16;
    out.pirates = rng.pick_below(fixed::wrapping_mul(4u, a));
    out.police = b != 0 ? 1 : 0;
    return out;
}

// Draws the counts, adjusts them by flags, then makes traders, docked ships, parked carriers,
// police and pirates in that order. All share the caller's generator, so reordering the groups or
// adding a draw changes everything after it.
std::vector<NpcShip> spawn(const Triple64& reference, const Vector& heading, std::span<const Anchor> anchors,
                           const galaxy::Details& levels, std::uint32_t size_class, RandomState& rng,
                           std::uint32_t flags, const SpecSource& specs) {
    const bool arrival = (flags & kSpawnArrival) != 0;
    const bool respawn = (flags & kSpawnRespawn) != 0;
    const std::uint32_t stations =
        arrival ? static_cast<std::uint32_t>(std::count_if(anchors.begin(), anchors.end(),
                                                           [](const Anchor& a) { return a.station.has_value(); }))
                : 0;
    const Counts drawn = counts_with_places(levels, stations, rng);

    const Home home = home_of(reference, anchors, 1'200'000.0, 1.2);
    const Anchor* parking = nearest(reference, anchors, [](const Anchor& a) { return a.parking; });

    const std::uint32_t pirate_level = levels.bytes5to8[1];
    Counts used = drawn;
    if (respawn) {
        // A respawn is small: one or two traders, and one or two pirates set by the level rather
        // than the draw. Police appear only in this case.
        used.traders = drawn.traders == 0 ? 1 : std::min<std::uint32_t>(drawn.traders, 2);
        used.pirates = pirate_level == 0 ? 1 : std::min<std::uint32_t>(pirate_level, 2);
    } else {
        used.police = 0;
    }
    used.docked = std::min<std::uint32_t>(drawn.docked, 25);
    if (!arrival) used.docked = used.parked = 0;

    const double around = ring_distance(home.radius);
    std::vector<NpcShip> out;
    std::uint32_t k = 0;

    // The pointer returned is good only until the next call, because push_back may move the
    // vector; callers finish with it at once and remember a leader by id. Null means no ship was
    // made, though the caller's placement draws are already spent.
    auto make = [&](Role role, std::size_t fallback, const Triple64& position,
                    const Triple64& anchor_point) -> NpcShip* {
        if (role != Role::Police && k >= kMaxShips) return nullptr;
        const std::uint32_t model = model_for(static_cast<std::uint8_t>(role), size_class, rng);
        if (model == 0) return nullptr;
        std::optional<ships::ShipSpec> spec = specs(model);
        // If the drawn model has no spec, the fallback list is tried in order and the first known
        // model wins, with no further draws.
        for (const std::uint8_t other : spawn::model_list(fallback)) {
            if (spec) break;
            spec = specs(other);
        }
        if (!spec) return nullptr;
        NpcShip s = named_ship(*spec, numbered(*spec, k), role, position, anchor_point, rng);
        s.id = k;
        ++k;
        if (role != Role::Pirate) s.orbit_radius = around;
        if (role == Role::Trader || role == Role::Shuttle) quicken(s);
        out.push_back(std::move(s));
        return &out.back();
    };

    for (std::uint32_t j = 0; j < used.traders; ++j) {
        const Triple64 at = ring(home.centre, around, static_cast<double>(j) * 2.1, rng);
        NpcShip* s = make(Role::Trader, 1, at, home.centre);
        if (s && home.anchor && home.anchor->station) head_for_station(*s, *home.anchor->station, home.centre);
    }

    if (arrival) {
        std::vector<const Anchor*> ports;
        for (const Anchor& a : anchors)
            if (a.station) ports.push_back(&a);
        // The empty test guards the pick below, which would otherwise index a list with no ports.
        for (std::uint32_t j = 0; j < used.docked && !ports.empty(); ++j) {
            const Anchor& port = *ports[rng.pick_below(static_cast<std::uint32_t>(ports.size()))];
            NpcShip* s = make(Role::Trader, 1, port.position, port.position);
            if (s) dock(*s, port.station, rng.xor_step());
        }
    }

    if (parking) {
        for (std::uint32_t j = 0; j < used.parked; ++j) {
            NpcShip* s = make(Role::Shuttle, 15, parking->position, parking->position);
            if (s) park(*s, *parking, static_cast<double>(j) * 2.1 + 1.0, rng);
        }
    }

    if (used.police != 0) {
        const Triple64 at = ring(home.centre, around, 2.6, rng);
        make(Role::Police, 14, at, home.centre);
    }

    // A horizontal vector at right angles to the heading: heading (0, 0, 1) gives (1, 0, 0).
    const Vector side = normalise({heading[2], 0.0, -heading[0]});
    std::optional<std::uint32_t> leader;
    for (std::uint32_t j = 0; j < used.pirates; ++j) {
        const bool first = j == 0;
        Triple64 at{};
        Triple64 anchor_point = home.centre;
        if ((flags & kSpawnPiratesAhead) != 0) {
            // Between 3,500,000 and 4,499,984 units ahead, drawn anew for each pirate. The first
            // goes 800,000 to one side; the others go to the opposite side and 800,000 nearer.
            const double d = std::floor(static_cast<double>(rng.pick_step()) * 1'000'000.0 / 65536.0) + 3'500'000.0;
            const double ahead = d - (first ? 0.0 : 800'000.0);
            const double across = first ? 800'000.0 : -800'000.0;
            for (std::size_t i = 0; i < 3; ++i)
                at[i] = fixed::wrapping_add(reference[i],
                                            decimal::to_saturating<std::int64_t>(heading[i] * ahead + side[i] * across));
            anchor_point = reference;
        } else {
            at = ring(home.centre, around + 25'000'000.0, static_cast<double>(j) * 2.1 + 3.6, rng);
        }
        NpcShip* s = make(Role::Pirate, first ? 10 : 11, at, anchor_point);
        if (!s) continue;
        // The top four bits give 0 to 15. Codes below 16 pay nothing, so only a first pirate with
        // 14 or 15 gets a bounty: 14 + 2 = 16 pays 50, and 15 + 2 = 17 pays 100.
        s->bounty = spawn::bounty(((rng.pick_step() >> 12) & 0xF) + (first ? 2 : 0));
        if (first) {
            leader = s->id;
        } else {
            s->state = State::Escort;
            s->leader = leader;
            // Not the same as formation_of: here the third escort and later ones reuse the second
            // slot.
            s->formation = j == 1 ? Triple64{400'000, 0, -400'000} : Triple64{-400'000, 0, -600'000};
        }
    }
    return out;
}

std::uint32_t model_for(std::uint8_t role, std::uint32_t size_class, RandomState& rng) {
    const auto list = role_list(role, size_class);
    return list[rng.pick_below(static_cast<std::uint32_t>(list.size()))];
}

std::uint32_t model_for_type(std::uint64_t list, std::uint32_t size_class, RandomState& rng) {
    const auto models = type_list(list, size_class);
    return models[rng.pick_below(static_cast<std::uint32_t>(models.size()))];
}

// Takes no draw, so the same fraction picks the same model: 0x8000 over 9 models gives index 4,
// and 0xFFFF gives 8, the last.
std::uint32_t model_for_fraction(std::uint64_t list, std::uint32_t size_class, std::uint16_t fraction) {
    const auto models = type_list(list, size_class);
    return models[(std::uint32_t{fraction} * static_cast<std::uint32_t>(models.size())) >> 16];
}

// Set to hold without speed or orbit, but its speed, acceleration and turn limits remain, so it
// can still be ordered to move.
NpcShip script_ship(const ships::ShipSpec& spec, std::uint32_t index, const Triple64& placement, RandomState& rng) {
    NpcShip s = named_ship(spec, numbered(spec, index), Role::Trader, placement, placement, rng);
    s.id = index;
    s.state = State::Hold;
    s.orbit_radius = 0;
    s.velocity = {};
    s.speed = 0;
    return s;
}

NpcShip script_attacker(const ships::ShipSpec& spec, std::uint32_t index, const Triple64& placement,
                        RandomState& rng) {
    NpcShip s = named_ship(spec, numbered(spec, index), Role::Pirate, placement, placement, rng);
    s.id = index;
    s.hostile = true;
    s.state = State::Attack;
    return s;
}

// Unlike script_ship it keeps the plain type name, loses its laser and has every motion limit at
// zero. Hostility is cleared explicitly because the role is Pirate.
NpcShip script_object(const ships::ShipSpec& spec, std::uint32_t index, const Triple64& placement, RandomState& rng) {
    NpcShip s = named_ship(spec, spec.name, Role::Pirate, placement, placement, rng);
    s.id = index;
    s.hostile = false;
    s.laser.reset();
    s.state = State::Hold;
    s.orbit_radius = 0;
    s.velocity = {};
    s.speed = 0;
    s.max_speed = 0;
    s.accel = 0;
    s.turn_rate = 0;
    return s;
}

// Built as an arrival whose start and goal are the same place, then switched to docked. The caller
// sets the stay, where dock() would derive it from a draw.
NpcShip pad_trader(const ships::ShipSpec& spec, std::uint32_t index, const Triple64& placement, std::uint64_t station,
                   RandomState& rng, double stay) {
    NpcShip s = hyperspace_arrival(spec, index, placement, placement, station, rng);
    s.state = State::Docked;
    s.dock_timer = s.dock_span = stay;
    return s;
}

NpcShip contract_target(const ships::ShipSpec& spec, std::uint32_t index, const Triple64& arrival,
                        const Triple64& head_for, std::uint64_t station, std::uint32_t contract, RandomState& rng) {
    NpcShip s = hyperspace_arrival(spec, index, arrival, head_for, station, rng);
    s.contract = contract;
    return s;
}

}  // namespace orv_core::npc
