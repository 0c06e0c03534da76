/*
 * Runs gravity and thrust separately for the same time, each on a motion that starts at rest, and
 * divides the velocities they give. A result of 1 means that the pull just cancels the thrust, and
 * 0.5 that it takes half.
 */
#include "support/navigation/pull.hpp"

#include "orv_core/world/physics.hpp"

#include <cmath>
#include <cstddef>

namespace orv_test::navigation {

double pull_share(std::uint32_t mass_word, double distance, std::int16_t thrust) {
    constexpr std::int32_t kSecond = 49'700;  // game-clock units
    orv_core::physics::Motion fall{};
    fall.parent = 1;
    // The ship sits on the positive y axis, so the pull gives a negative y velocity, which the
    // return negates.
    fall.position = {0, std::llround(distance), 0};
    fall.gravity(mass_word, kSecond);
    orv_core::physics::Motion lift{};
    for (std::size_t i = 0; i < 3; ++i) lift.orientation[i][i] = 0x7F000000;
    lift.thrust = {0, thrust, 0};
    lift.integrate(kSecond, false, 16);
    return -static_cast<double>(fall.velocity[1]) / static_cast<double>(lift.velocity[1]);
}

double pull_share(const orvane::navigation::Body& world, const orvane::navigation::Body& place, std::int16_t thrust) {
    // Subtracting as integers first keeps large coordinates from losing precision as doubles.
    const double distance = std::hypot(static_cast<double>(place.position[0] - world.position[0]),
                                       static_cast<double>(place.position[1] - world.position[1]),
                                       static_cast<double>(place.position[2] - world.position[2]));
    return pull_share(world.mass_word(), distance, thrust);
}

}  // namespace orv_test::navigation
