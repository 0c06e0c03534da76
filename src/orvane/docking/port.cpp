/*
 * Finds the world point at a chosen distance along a docking port's axis, measured from the
 * carrying body's absolute position.
 */
#include "orvane/docking/port.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/fixed/wrapping.hpp"

namespace orvane::docking {

orv_core::physics::Triple64 Port::point(double scale) const {
    orv_core::physics::Triple64 out{};
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = orv_core::fixed::wrapping_add(position[i], orv_core::decimal::round_saturating<std::int64_t>(offset[i] * scale));
    return out;
}

}  // namespace orvane::docking
