#include "orvane/original_flight/resume_state.hpp"

#include "orv_core/json/members.hpp"

namespace orvane::original_flight {

namespace {

using orv_core::json::member;

const auto kMembers = orv_core::json::Members{
    "ResumeState",
    member("motion", &ResumeState::motion),
    member("mode", &ResumeState::mode),
    member("flags", &ResumeState::flags),
    member("altitude", &ResumeState::altitude),
    member("reference_counter", &ResumeState::reference_counter),
    member("combat", &ResumeState::combat),
    member("combat_velocity", &ResumeState::combat_velocity),
    member("scanner", &ResumeState::scanner),
    member("mouse_previous", &ResumeState::mouse_previous),
    member("view", &ResumeState::view),
    member("turret", &ResumeState::turret),
    member("gravity_vector", &ResumeState::gravity_vector),
    member("contact_flags", &ResumeState::contact_flags),
    member("gear_down", &ResumeState::gear_down),
    member("gear_word", &ResumeState::gear_word),
    member("speed_word", &ResumeState::speed_word),
    member("collision_radius", &ResumeState::collision_radius),
};
static_assert(decltype(kMembers)::size() == 17);

}  // namespace

void ResumeState::write_json(orv_core::json::Writer& out) const { kMembers.write(out, *this); }

orv_core::Result<ResumeState> ResumeState::read_json(orv_core::json::Reader& in) {
    ResumeState r;
    ORV_TRY_VOID(kMembers.read(in, r));
    return r;
}

}  // namespace orvane::original_flight
