/*
 * Takes the ship's position from whichever flight model is in use, and builds viewing axes from
 * the difference of two points.
 */
#include "orvane/actions/ship_position.hpp"

#include "orv_core/base/decimal.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/original_flight/original_flight.hpp"

namespace orvane {

orv_core::physics::Triple64 ship_position(const original_flight::OriginalFlight* dos_model,
                                          const flight::Flight& record) {
    if (dos_model) return dos_model->absolute_position();
    orv_core::physics::Triple64 out{};
    // A coordinate of 1.5 gives 14,550 units.
    for (std::size_t i = 0; i < 3; ++i) out[i] = orv_core::decimal::round_saturating<std::int64_t>(record.position[i] * 9700.0);
    return out;
}

std::array<std::array<double, 3>, 3> axes_looking_at(const std::array<double, 3>& from, const std::array<double, 3>& to) {
    // Subtracting in this order makes forward point towards `to`; the floor covers coinciding
    // points.
    return original_flight::rows_along({to[0] - from[0], to[1] - from[1], to[2] - from[2]}, 1e-9);
}

}  // namespace orvane
