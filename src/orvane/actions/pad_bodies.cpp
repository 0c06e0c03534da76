/*
 * Copies the poses of the pad body and its parent out of the navigator, turning both sets of axes
 * into integer words. The result is a snapshot that does not follow the bodies as they move.
 */
#include "orvane/actions/pad_bodies.hpp"

#include "orv_core/base/decimal.hpp"
#include "orvane/navigation/navigator.hpp"

namespace orvane {

namespace {

orv_core::physics::Matrix words_of(const navigation::Axes& axes) {
    orv_core::physics::Matrix out{};
    // A component of 0.5 becomes 1,073,741,823; saturation holds one that rounding pushed past 1.
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            out[r][c] = orv_core::decimal::to_saturating<std::int32_t>(axes[r][c] * 2147483647.0);
    return out;
}

}  // namespace

std::optional<PadBodies> pad_bodies(const navigation::Navigator& navigator) {
    const std::optional<std::size_t> pad = navigator.pad_body();
    // Both indices are checked against the list before use.
    if (!pad || *pad >= navigator.bodies.size()) return std::nullopt;
    const navigation::Body& body = navigator.bodies[*pad];
    if (!body.parent || *body.parent >= navigator.bodies.size()) return std::nullopt;
    const navigation::Body& parent = navigator.bodies[*body.parent];
    return PadBodies{.parent_position = parent.position,
                     .pad_position = body.position,
                     .parent_orientation = words_of(parent.axes),
                     .pad_orientation = words_of(body.axes)};
}

}  // namespace orvane
