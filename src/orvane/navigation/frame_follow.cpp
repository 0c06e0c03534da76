// Small per-frame services: the player's frame of reference and its drift, the space
// dust, the cargo scoop, a hull's hold and the ship lock.
#include "orv_core/npc/vector_math.hpp"
#include "orvane/navigation/navigator.hpp"

#include <algorithm>
#include <limits>

namespace orvane::navigation {

namespace vm = orv_core::vector_math;

namespace {

constexpr double kStarportCatchment = 200'000'000;
constexpr double kStationTargetCatchment = 15'020'000'000;

bool is_world(Kind kind) { return kind == Kind::Planet || kind == Kind::Moon; }

// How far the autopilot's target draws the frame to it.
double target_catchment(const Body& body) {
    if (body.kind == Kind::Station) return kStationTargetCatchment;
    return 1.5 * static_cast<double>(body.radius) + 50'000'000.0 + 15'000'000'000.0;
}

// The body of the class with the least ratio of distance to its reach, among those with
// a ratio of at most 1; the earlier body on equal ratios.
std::optional<std::size_t> least_ratio(std::span<const Body> bodies, const Triple64& player,
                                       std::optional<std::int64_t> (*reach)(const Body&)) {
    std::optional<std::size_t> best;
    double best_ratio = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const auto r = reach(bodies[i]);
        if (!r) continue;
        const double ratio = vm::distance(bodies[i].position, player) / static_cast<double>(*r);
        if (!(ratio <= 1.0)) continue;
        if (!best || ratio < best_ratio) {
            best = i;
            best_ratio = ratio;
        }
    }
    return best;
}

std::optional<std::size_t> frame_body(const Navigator& n, const Triple64& player) {
    if (n.landed) return n.landed->index;
    if (n.sequence) return n.sequence->station;
    const std::span<const Body> bodies = n.bodies;
    // Inside a world: the nearest such world's starport close by, else the world.
    std::optional<std::size_t> world;
    double world_distance = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        if (!is_world(bodies[i].kind)) continue;
        const double d = vm::distance(bodies[i].position, player);
        if (!(static_cast<double>(bodies[i].radius) >= d)) continue;
        if (!world || d < world_distance) {
            world = i;
            world_distance = d;
        }
    }
    if (world) {
        std::optional<std::size_t> port;
        double port_distance = 0;
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            if (bodies[i].kind != Kind::Starport || bodies[i].parent != world) continue;
            const double d = vm::distance(bodies[i].position, player);
            if (!(d <= kStarportCatchment)) continue;
            if (!port || d < port_distance) {
                port = i;
                port_distance = d;
            }
        }
        return port ? port : world;
    }
    if (n.target && *n.target < bodies.size()) {
        const Body& t = bodies[*n.target];
        if (vm::distance(t.position, player) <= target_catchment(t)) return n.target;
    }
    if (const auto port = least_ratio(bodies, player, &port_reach)) return port;
    return least_ratio(bodies, player, &world_reach);
}

}  // namespace

FrameFollow Navigator::follow(const Triple64& player) {
    const Triple64 taken = drift;
    drift = {};
    dust.shift(taken);
    frame = frame_body(*this, player);
    FrameFollow answer{.frame = frame, .shifted = std::nullopt};
    if (taken != Triple64{}) answer.shifted = plus(player, taken);
    return answer;
}

void Navigator::tick_dust(const orv_core::dust::Viewer& viewer, double seconds) {
    dust.rng = random;
    dust.advance(viewer, seconds);
    random = dust.rng;
}

std::vector<std::uint16_t> Navigator::scoop(const orv_core::effects::ScoopProbe& ship, std::uint32_t free_space) {
    std::vector<std::uint16_t> taken;
    for (std::size_t i = 0; i < orv_core::effects::kSlots && taken.size() < free_space; ++i) {
        auto& slot = effects.slot(i);
        if (!slot || !slot->cargo || !slot->scooped_by(ship)) continue;
        taken.push_back(*slot->cargo);
        slot->alive = false;
    }
    effects.free_dead();
    return taken;
}

std::int32_t Navigator::hold(const orv_content::AssetLookup& cache, std::uint32_t model) const {
    // A new game's hull keeps the start's free cargo until the first purchase, whatever
    // model is asked about.
    const std::uint32_t space = new_game && !new_game->bought ? new_game->cargo : cargo_space(cache, model);
    return static_cast<std::int32_t>(std::min<std::uint32_t>(space, std::numeric_limits<std::int32_t>::max()));
}

const orv_core::npc::NpcShip* Navigator::lock_ship(std::uint32_t serial) {
    ship_lock = serial;
    return find_ship(serial);
}

}  // namespace orvane::navigation
