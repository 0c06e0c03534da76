/*
 * Pins the texts of damage and failure events, the two readings taken from ship state (which
 * thrusters are damaged, whether the scoop can work) and the saved form of the Damage record. The
 * readings are tried at their limits. The saved form is read from JSON, compared as a whole
 * record, and written back for one record with all its fields set.
 */
#include "orvane/damage/damage.hpp"

#include "orv_core/world/equipment.hpp"
#include "support/player/records.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace orvane::damage {
namespace {

using orv_test::player::from_json;
using orv_test::player::json_text;

// Looks the bit up by name so that the cases don't depend on the table's order. An unknown name
// records a failure and returns 0, and the test runs on.
std::uint8_t bit_of(std::string_view name) {
    for (std::uint8_t bit = 0; bit < 32; ++bit)
        if (const auto item = orv_core::equipment::general_for_bit(bit); item && item->name == name) return bit;
    ADD_FAILURE() << name;
    return 0;
}

// The number in an event is an equipment bit or a thruster index, depending on the kind. Bit 14
// has no name, so the general word "Equipment" is used. Thruster 6 is past the six names, which
// leaves an empty name between two spaces.
TEST(Damage, Messages) {
    struct Case { SystemEvent event; std::string want; };
    const Case kCases[] = {
        {{SystemEventKind::EquipmentDamaged, bit_of("Escape Capsule")}, "ATTENTION: Escape Capsule Damaged"},
        {{SystemEventKind::EquipmentDamaged, 14}, "ATTENTION: Equipment Damaged"},
        {{SystemEventKind::DriveDamaged, 9}, "ATTENTION: Drive Damaged"},
        {{SystemEventKind::ThrusterDamaged, 0}, "ATTENTION: Left Thruster Damaged"},
        {{SystemEventKind::ThrusterDamaged, 4}, "ATTENTION: Main Thruster Damaged"},
        {{SystemEventKind::ThrusterDamaged, 5}, "ATTENTION: Reverse Thruster Damaged"},
        {{SystemEventKind::ThrusterDamaged, 6}, "ATTENTION:  Thruster Damaged"},
        {{SystemEventKind::EquipmentFailure, 14}, "Equipment Failure due to Lack of Servicing"},
        {{SystemEventKind::EquipmentFailure, bit_of("Escape Capsule")}, "Escape Capsule Failure due to Lack of Servicing"},
        {{SystemEventKind::DriveFailure, 0}, "ATTENTION: Drive Failure due to Lack of Servicing"},
    };
    for (const Case& c : kCases) EXPECT_EQ(c.event.message(), c.want);
}

TEST(Damage, DamagedThrusters) {
    Damage d;
    EXPECT_EQ(d.damaged_thrusters(), (std::array<bool, 6>{}));
    // Zero marks a damaged thruster: entries 0 and 2 are reported, while any other value, even a
    // negative one, is not. Without a thruster array, as above, none is reported.
    d.thrusters = std::array<std::int16_t, 6>{0, 4905, 0, 4905, 16350, -4905};
    EXPECT_EQ(d.damaged_thrusters(), (std::array<bool, 6>{true, false, true, false, false, false}));
}

// Both limits belong to the ready range: altitude up to 30,000,000 and speed from 9,000.
TEST(Damage, ScoopReady) {
    struct Case { std::uint64_t altitude; std::int32_t speed; bool enabled, want; };
    constexpr Case kCases[] = {
        {30'000'000, 9'000, true, true},
        {30'000'001, 9'000, true, false},
        {30'000'000, 8'999, true, false},
        {0, 9'000, false, false},
        {~std::uint64_t{0}, 100'000, true, false},  // a negative distance counts as far
    };
    for (const Case& c : kCases) EXPECT_EQ(scoop_ready(c.altitude, c.speed, c.enabled), c.want) << c.altitude << " " << c.speed;
}

TEST(Damage, SavedForm) {
    struct Case {
        const char* text;
        std::optional<Damage> want;  // none: refused
    };
    // What the two-element array must give: the elements left out keep their defaults.
    Damage first;
    first.equipment = 5;
    first.thrusters = std::array<std::int16_t, 6>{1, -2, 3, -4, 5, -6};
    Damage all = first;
    all.engine_failed = true;
    all.fuel_empty = true;
    all.service_counters = {7, 8};
    all.service_timer = 9;
    // Reading takes an object or an array in field order. It refuses unknown and repeated keys,
    // and numbers outside the field's type, such as 32768 for a signed 16-bit thruster or -1 for a
    // counter.
    const Case kCases[] = {
        {"{}", Damage{}},
        {"{\"thrusters\":null}", Damage{}},
        {"{\"thrusters\":null,\"other\":3}", std::nullopt},
        {"[5,[1,-2,3,-4,5,-6]]", first},
        {"[5,[1,-2,3,-4,5,-6],true,true,[7,8],9]", all},
        {"{\"thrusters\":[0,0,0,0,0,32768]}", std::nullopt},
        {"{\"service_counters\":[-1,0]}", std::nullopt},
        {"{\"equipment\":1,\"equipment\":2}", std::nullopt},
    };
    for (const Case& c : kCases) {
        const auto d = from_json<Damage>(c.text);
        // Has to be an ASSERT: after a refused text the next line would dereference an empty
        // result.
        ASSERT_EQ(d.ok(), c.want.has_value()) << c.text;
        if (c.want) { EXPECT_EQ(*d, *c.want) << c.text; }
    }
    EXPECT_EQ(json_text(all),
              "{\"equipment\":5,\"thrusters\":[1,-2,3,-4,5,-6],\"engine_failed\":true,\"fuel_empty\":true,"
              "\"service_counters\":[7,8],\"service_timer\":9}");
}

}  // namespace
}  // namespace orvane::damage
