/*
 * Prints an action as a bracketed tag followed by the fields of whichever alternative its variant
 * holds, each after a space. PrintTo writes the brackets and tag, and std::visit picks the visitor
 * overload that passes that alternative's fields to one shared formatter. PrintTo stands in the
 * namespace of Action because GoogleTest finds it by argument-dependent lookup.
 */
#include "support/scripts/print.hpp"

#include <variant>

namespace orvane::scripts {

namespace {

struct Fields {
    std::ostream& os;
    // Unary plus promotes a byte to int, so a field of 65 prints as 65 and not as the letter A.
    // The comma fold keeps the values in argument order.
    template <class... T>
    void list(const T&... v) {
        ((os << ' ' << +v), ...);
    }
    void operator()(const Action::NewShip& a) { list(a.serial, a.model, a.type); }
    void operator()(const Action::Attacker& a) { list(a.serial, a.model, a.target, a.bounty); }
    void operator()(const Action::Trader& a) { list(a.serial, a.model, a.seed, a.target, a.time); }
    void operator()(const Action::Orbit& a) { list(a.id, a.source, a.orbit); }
    void operator()(const Action::Stop& a) { list(a.id); }
    void operator()(const Action::Escort& a) { list(a.ship, a.leader, a.slot); }
    void operator()(const Action::Damage& a) { list(a.id, a.amount); }
    void operator()(const Action::Remove& a) { list(a.id); }
    // Empty, but still needed: std::visit compiles only if the visitor accepts every alternative.
    void operator()(const Action::Offence&) {}
    void operator()(const Action::Rename& a) { list(a.id, a.message, a.argument); }
    void operator()(const Action::Canister& a) { list(a.cargo, a.tag, a.source); }
    void operator()(const Action::Jettison& a) { list(a.tag, a.source, a.slot); }
    void operator()(const Action::SetBehaviour& a) { list(a.code, a.ship); }
    void operator()(const Action::SetTarget& a) { list(a.ship, a.target); }
    void operator()(const Action::SetModel& a) { list(a.id, a.model); }
    void operator()(const Action::SetSeed& a) { list(a.id, a.seed); }
    void operator()(const Action::Object& a) {
        list(a.serial, a.model, a.place, a.seed, a.orbit, a.spin, a.phase, a.tilt, a.radius, a.longitude, a.rate,
             a.site[0], a.site[1]);
    }
    void operator()(const Action::RefreshSites&) {}
    void operator()(const Action::SetStock& a) { list(a.place, a.value, a.slot); }
    void operator()(const Action::Delivery& a) { list(a.first, a.second, a.system, a.deadline, a.fifth); }
};

}  // namespace

void PrintTo(const Action& action, std::ostream* os) {
    *os << '[' << +action.tag();
    std::visit(Fields{*os}, action.value);
    *os << ']';
}

}  // namespace orvane::scripts
