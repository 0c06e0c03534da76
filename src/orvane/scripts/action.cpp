/*
 * Pulls the serial or tag of a newly made object out of an action by testing the variants that
 * carry one; other kinds give no value, because zero could be real.
 */
#include "orvane/scripts/action.hpp"

namespace orvane::scripts {

std::optional<std::uint32_t> Action::ship_serial() const {
    if (const auto* a = as<NewShip>()) return a->serial;
    if (const auto* a = as<Attacker>()) return a->serial;
    if (const auto* a = as<Trader>()) return a->serial;
    if (const auto* a = as<Object>()) return a->serial;
    return std::nullopt;
}

std::optional<std::uint32_t> Action::canister_tag() const {
    if (const auto* a = as<Canister>()) return a->tag;
    if (const auto* a = as<Jettison>()) return a->tag;
    return std::nullopt;
}

}  // namespace orvane::scripts
