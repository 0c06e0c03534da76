/*
 * Gives the death record and its camera pose their saved form, and fills the pose from an
 * explosion effect. The member tables drive both writing and reading; a read starts from a default
 * record and fills it through the table. The codec for the phase stands between them and the phase
 * names it uses.
 */
#include "orvane/death/death.hpp"

#include "orv_core/json/members.hpp"

namespace orvane::death {

namespace {

// Must follow the order of DeathPhase, as the names are matched to its values. They are also the
// saved text.
constexpr std::string_view kPhaseNames[] = {"Exploding", "GameOver"};

}  // namespace

std::span<const std::string_view> phase_names() { return kPhaseNames; }

}  // namespace orvane::death

namespace orv_core::json {

// A specialization must be declared before the first use that would instantiate it, so it stays
// ahead of kDeathMembers, which holds a DeathPhase member.
template <>
struct Codec<orvane::death::DeathPhase> : NamedCodec<orvane::death::DeathPhase, &orvane::death::phase_names> {};

}  // namespace orv_core::json

namespace orvane::death {

namespace {

using orv_core::json::member;

const auto kReferenceMembers = orv_core::json::Members{
    "CameraReference",
    member("position", &CameraReference::position),
    member("velocity", &CameraReference::velocity),
    member("axes", &CameraReference::axes),
};

const auto kDeathMembers = orv_core::json::Members{
    "Death",
    member("phase", &Death::phase),
    member("remaining", &Death::remaining),
    member("reference", &Death::reference, orv_core::json::Presence::Optional),
};

}  // namespace

void CameraReference::write_json(orv_core::json::Writer& out) const { kReferenceMembers.write(out, *this); }

orv_core::Result<CameraReference> CameraReference::read_json(orv_core::json::Reader& in) {
    CameraReference r;
    ORV_TRY_VOID(kReferenceMembers.read(in, r));
    return r;
}

void Death::write_json(orv_core::json::Writer& out) const { kDeathMembers.write(out, *this); }

orv_core::Result<Death> Death::read_json(orv_core::json::Reader& in) {
    Death d;
    ORV_TRY_VOID(kDeathMembers.read(in, d));
    return d;
}

void Death::track_explosion(const orv_core::effects::Effect& effect) {
    CameraReference r;
    for (std::size_t i = 0; i < 3; ++i) {
        // Position and velocity are divided by the same 9,700, so count_down can add velocity
        // times seconds directly to the position. A raw 19,400 becomes 2.0.
        r.position[i] = static_cast<double>(effect.position[i]) / 9700.0;
        r.velocity[i] = effect.velocity[i] / 9700.0;
    }
    r.axes = effect.axes();
    reference = r;
}

}  // namespace orvane::death
