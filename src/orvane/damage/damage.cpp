/*
 * Saves and loads the damage record, derives the thruster flags, words the system event messages
 * and tests the scooping limits. Writing and reading go through one member table, so both use the
 * same keys. Nothing here changes an existing record.
 */
#include "orvane/damage/damage.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/json/members.hpp"
#include "orv_core/world/equipment.hpp"

#include <string_view>

namespace orvane::damage {

namespace {

using orv_core::json::member;
constexpr auto kDefault = orv_core::json::Presence::Defaulted;

// The order matters twice: keys are written in it, and the array form is read by position, so a
// member put in the middle would shift the values after it.
const auto kMembers = orv_core::json::Members{
    "Damage",
    member("equipment", &Damage::equipment, kDefault),
    member("thrusters", &Damage::thrusters, kDefault),
    member("engine_failed", &Damage::engine_failed, kDefault),
    member("fuel_empty", &Damage::fuel_empty, kDefault),
    member("service_counters", &Damage::service_counters, kDefault),
    member("service_timer", &Damage::service_timer, kDefault),
};

// The thrusters of the six thrust limit words, in word order.
constexpr std::string_view kThrusterNames[] = {"Left", "Right", "Bottom", "Top", "Main", "Reverse"};

// This bound is exclusive, so 30,000,000 is the last distance that passes; the speed bound below
// is inclusive, so 9,000 passes and 8,999 does not.
constexpr std::uint64_t kScoopAltitude = 30'000'001;
constexpr std::int32_t kScoopSpeed = 9'000;

std::string equipment_name(std::uint8_t bit) {
    const auto item = orv_core::equipment::general_for_bit(bit);
    return item ? std::string(item->name) : std::string("Equipment");
}

}  // namespace

std::array<bool, 6> Damage::damaged_thrusters() const {
    std::array<bool, 6> out{};
    // Only a zero word counts; a limit that is merely reduced leaves its flag clear. With word 0
    // at zero and the others not, only flag 0 is set, the thruster named "Left".
    if (thrusters)
        for (std::size_t i = 0; i < 6; ++i) out[i] = (*thrusters)[i] == 0;
    return out;
}

void Damage::write_json(orv_core::json::Writer& out) const { kMembers.write(out, *this); }

orv_core::Result<Damage> Damage::read_json(orv_core::json::Reader& in) {
    return kMembers.read_new(in);
}

std::string SystemEvent::message() const {
    using orv_core::format;
    switch (kind) {
        case SystemEventKind::EquipmentDamaged: return format("ATTENTION: {} Damaged", equipment_name(index));
        case SystemEventKind::DriveDamaged: return "ATTENTION: Drive Damaged";
        case SystemEventKind::ThrusterDamaged:
            // The range check keeps the index inside the six names, since an event can carry any
            // byte.
            return format("ATTENTION: {} Thruster Damaged", index < 6 ? kThrusterNames[index] : std::string_view{});
        case SystemEventKind::EquipmentFailure:
            return format("{} Failure due to Lack of Servicing", equipment_name(index));
        case SystemEventKind::DriveFailure: return "ATTENTION: Drive Failure due to Lack of Servicing";
    }
    return {};
}

bool scoop_ready(std::uint64_t altitude, std::int32_t speed, bool enabled) {
    // The speed is signed, so a negative one fails however large it is.
    return enabled && speed >= kScoopSpeed && altitude < kScoopAltitude;
}

}  // namespace orvane::damage
