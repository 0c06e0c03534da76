#include "orvane/combat/combat.hpp"

#include "orv_core/json/members.hpp"

namespace orvane::combat {

namespace {

using orv_core::json::member;
constexpr auto kZero = orv_core::json::Presence::Defaulted;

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

void Combat::write_json(orv_core::json::Writer& out) const { kMembers.write(out, *this); }

orv_core::Result<Combat> Combat::read_json(orv_core::json::Reader& in) {
    Combat c;
    ORV_TRY_VOID(kMembers.read(in, c));
    return c;
}

}  // namespace orvane::combat
