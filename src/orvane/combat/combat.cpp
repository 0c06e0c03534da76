/*
 * Keeps the ship's weapon and drive state and lends it to the shared laser and second-event rules.
 * Those rules work on small state objects of their own, so each operation copies fields in, runs
 * the rule and copies the results back.
 */
#include "orvane/combat/combat.hpp"

#include "orv_core/json/members.hpp"
#include "orv_core/world/second_events.hpp"

namespace orvane::combat {

namespace {

using orv_core::json::member;
constexpr auto kZero = orv_core::json::Presence::Defaulted;

// The order is part of the save form, since a plain array of values is read by position.
const auto kMembers = orv_core::json::Members{
    "Combat",
    member("lasers", &Combat::lasers, kZero),
    member("missiles", &Combat::missiles, kZero),
    member("energy", &Combat::energy, kZero),
    member("heat", &Combat::heat, kZero),
    member("refire", &Combat::refire, kZero),
    member("drive", &Combat::drive, kZero),
    member("cooling_booster", &Combat::cooling_booster, kZero),
    member("pending_events", &Combat::pending_events, kZero),
};

}  // namespace

std::optional<Pylon> Combat::first_missile() const {
    for (std::size_t i = 0; i < missiles.size(); ++i)
        if (missiles[i] != 0) return Pylon{static_cast<std::uint8_t>(i + 1), missiles[i]};
    return std::nullopt;
}

void Combat::select_acceleration(std::uint32_t level) {
    orv_core::second_events::SecondEvents clock{pending_events};
    clock.select_acceleration(level);
    pending_events = clock.counter;
}

std::variant<orv_core::laser::Shot, orv_core::laser::Refusal> Combat::fire(std::size_t mount, std::uint32_t units) {
    const std::uint8_t code = mount < lasers.size() ? lasers[mount] : 0;
    orv_core::laser::State state{refire, heat, energy};
    auto result = orv_core::laser::fire(code, state, units);
    // Copied back for a refusal as well, so whatever the rules changed is kept in either case.
    energy = state.energy;
    refire = state.refire;
    heat = state.heat;
    return result;
}

void Combat::write_json(orv_core::json::Writer& out) const { kMembers.write(out, *this); }

orv_core::Result<Combat> Combat::read_json(orv_core::json::Reader& in) {
    return kMembers.read_new(in);
}

}  // namespace orvane::combat
