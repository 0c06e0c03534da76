/*
 * Moves a wrapping 32-bit clock on by one second for a choice of 1 to 4.
 */
#include "orv_core/world/second_events.hpp"

#include "orv_core/fixed/wrapping.hpp"

namespace orv_core::second_events {

void SecondEvents::select_acceleration(std::uint32_t choice) {
    if (choice >= 1 && choice <= 4) counter = fixed::wrapping_add(counter, kSecond);
}

}  // namespace orv_core::second_events
