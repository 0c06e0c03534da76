#include "support/player/records.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace orv_test::player {

using orvane::flight::Flight;

Flight in_flight() {
    Flight f;
    f.mode = orvane::flight::Mode::Flight;
    return f;
}

Flight dying(orvane::death::DeathPhase phase) {
    Flight f = in_flight();
    f.death = orvane::death::Death{phase};
    return f;
}

Flight system_record(const orvane::flight::Vec3& position, const orvane::flight::Vec3& velocity) {
    Flight f = in_flight();
    f.system_flight = true;
    f.position = position;
    f.velocity = velocity;
    f.hold.assign(38, 0);
    return f;
}

orv_core::ships::ShipStats hull(std::int16_t forward, std::int16_t reverse, std::uint8_t gun_mountings) {
    std::array<std::uint8_t, orv_core::ships::ShipStats::kBlockBytes> block{};
    block[0] = static_cast<std::uint8_t>(forward);
    block[1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(forward) >> 8);
    block[2] = static_cast<std::uint8_t>(reverse);
    block[3] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(reverse) >> 8);
    block[4] = gun_mountings;
    const auto stats = orv_core::ships::ShipStats::from_block(block);
    EXPECT_TRUE(stats.has_value()) << "an all-zero block has no statistics";
    return stats.value_or(orv_core::ships::ShipStats{});
}

orvane::input::OriginalKeyState keys(std::initializer_list<orvane::input::WindowKey> held) {
    const std::vector<orvane::input::WindowKey> list(held);
    return orvane::input::original_keys(true, orvane::input::SteerMode::Forward, list, 0, 0, false, {});
}

orvane::input::OriginalKeyState no_keys() { return keys({}); }

}  // namespace orv_test::player
