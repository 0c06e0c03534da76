#include "support/player/records.hpp"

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

orvane::original_flight::HullWords hull(std::int16_t forward, std::int16_t reverse, std::int8_t gun_mounts) {
    const std::uint32_t word =
        std::uint32_t{static_cast<std::uint16_t>(forward)} | (std::uint32_t{static_cast<std::uint16_t>(reverse)} << 16);
    return {word, gun_mounts};
}

orvane::input::OriginalKeyState keys(std::initializer_list<orvane::input::WindowKey> held) {
    const std::vector<orvane::input::WindowKey> list(held);
    return orvane::input::original_keys(true, orvane::input::SteerMode::Forward, list, 0, 0, false, {});
}

orvane::input::OriginalKeyState no_keys() { return keys({}); }

}  // namespace orv_test::player
