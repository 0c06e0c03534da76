// The developer model viewer: the controls the main loop calls on key presses (model,
// view angles, zoom, engine test value, clock and undercarriage) and the drawing of the
// selected model, framed automatically by the extent of a first trial frame.
#include "orvane/model_viewer/model_viewer.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace orvane::model_viewer {

namespace {

using orv_core::Error;
using orv_core::Result;

constexpr std::uint32_t kRates[4] = {1, 10, 100, 1000};
// At rate 0 one millisecond is 994 units, and 20 units make one clock step, so the clock runs at
// 49.7 steps a millisecond.
constexpr std::uint32_t kUnitsPerTick = 994;
// Accepted spans stay below 5 * 2^34 units, so the quotient by 20 stays below 2^32 and fits the
// 32-bit step.
constexpr std::uint64_t kMaxUnitsHigh = 4;  // units >> 34 above this: the step is refused
constexpr std::uint64_t kUnitsForRandom = 20;
constexpr std::int32_t kTurnDegrees = 5;
constexpr std::int32_t kMinZoom = -8, kMaxZoom = 12;
constexpr std::uint16_t kThrustHalf = 2048, kThrustFull = 4095;
constexpr double kMinDistance = 128.0;
constexpr double kMaxDistance = 1.5e9;
constexpr double kFramedExtent = 70.0;
constexpr std::int32_t kCentreX = 160, kCentreY = 79;

std::int32_t sign(std::int32_t v) { return (v > 0) - (v < 0); }

// Taken wide: the fields are public and may hold any value.
std::int32_t euclid(std::int64_t v, std::int64_t n) {
    // The remainder takes the sign of v, so a negative one is lifted by n: -5 with n = 360 gives
    // 355.
    const std::int64_t r = v % n;
    return static_cast<std::int32_t>(r < 0 ? r + n : r);
}

Mat3d view_rotation(std::int32_t yaw, std::int32_t pitch) {
    const double y = yaw * std::numbers::pi / 180.0, p = pitch * std::numbers::pi / 180.0;
    const Mat3d ry = {{{std::cos(y), 0, std::sin(y)}, {0, 1, 0}, {-std::sin(y), 0, std::cos(y)}}};
    const Mat3d rx = {{{1, 0, 0}, {0, std::cos(p), std::sin(p)}, {0, -std::sin(p), std::cos(p)}}};
    Mat3d m{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            m[i][j] = ry[i][0] * rx[0][j] + ry[i][1] * rx[1][j] + ry[i][2] * rx[2][j];
    return m;
}

}  // namespace

void ModelViewer::step(std::int32_t delta) {
    const auto n = static_cast<std::int64_t>(models.size());
    // Needs at least one model, since the count is the divisor. With 10 models, a delta of -1 at
    // model 0 wraps to model 9.
    const std::int32_t moved = orv_core::fixed::wrapping_add(static_cast<std::int32_t>(selected), delta);
    selected = static_cast<std::size_t>(euclid(moved, n));
}

void ModelViewer::turn(std::int32_t yaw_step, std::int32_t pitch_step) {
    yaw = euclid(std::int64_t{yaw} + kTurnDegrees * sign(yaw_step), 360);
    pitch = euclid(std::int64_t{pitch} + kTurnDegrees * sign(pitch_step), 360);
}

void ModelViewer::zoom(std::int32_t step) {
    // One notch is a quarter power of two in render, so -8 draws from 4 times the framed distance
    // and 12 from an eighth of it.
    zoom_step = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{zoom_step} + sign(step), kMinZoom, kMaxZoom));
}

void ModelViewer::cycle_thrust() {
    if (!thrust) {
        thrust = kThrustHalf;
    } else if (*thrust == kThrustHalf) {
        thrust = kThrustFull;
    } else {
        thrust.reset();
    }
}

void ModelViewer::advance(std::uint32_t milliseconds) {
    const std::uint32_t per_ms = kRates[std::min<std::size_t>(rate, 3)] * kUnitsPerTick;
    const std::uint64_t units = std::uint64_t{per_ms} * milliseconds;
    // Leaves before a field changes, so a refused span moves neither clock, undercarriage nor
    // random state.
    if ((units >> 34) > kMaxUnitsHigh) return;
    const auto step = static_cast<std::uint32_t>(units / 20);
    clock += step;
    // The undercarriage moves at half the clock's speed: 1 ms at rate 0 gives step 49 and h 24,
    // the remainders being dropped.
    const std::uint32_t h = step >> 1;
    if (gear_motion > 0) {
        const std::uint32_t moved = std::uint32_t{gear_position} + h;
        if (moved > 0xFFFF) {
            gear_position = 0xFFFF;
            // The DOS engine clears bits 0 and 7 of the motion: opening at 1 comes to rest.
            gear_motion = static_cast<std::int8_t>(static_cast<std::uint8_t>(gear_motion) & 0x7E);
        } else {
            gear_position = static_cast<std::uint16_t>(moved);
        }
    } else if (gear_motion < 0) {
        // Tested before subtracting, because the unsigned position would wrap below zero. The
        // motion rests at -2, still negative, so later steps hold the position at 0.
        if (h > gear_position) {
            gear_position = 0;
            gear_motion = -2;
        } else {
            gear_position = static_cast<std::uint16_t>(gear_position - h);
        }
    }
    // With less than one clock step of time the random state stays, so frames redrawn while no
    // time passes start from the same state.
    if (units >= kUnitsForRandom) random_now = random_next;
}

Result<Frame> ModelViewer::render() {
    const ViewerModel& model = models[selected % models.size()];
    if (!model.radius) return model.radius.error();
    // The trial distance grows with the radius: 60 gives 256, and a radius under 30 falls to the
    // 128 floor.
    const double d0 = std::max(std::max(*model.radius, 1.0) * 256.0 / 60.0, kMinDistance);
    ORV_TRY(const Frame first, render_at(d0));
    std::int64_t extent = 0;
    for (const Shape& shape : first.shapes) {
        for (const Point& p : shape.points()) {
            const std::int64_t dx = std::int64_t{p.x} - kCentreX, dy = std::int64_t{p.y} - kCentreY;
            extent = std::max({extent, dx < 0 ? -dx : dx, dy < 0 ? -dy : dy});
        }
    }
    // Taking size as inversely proportional to distance, an extent of 140 pixels doubles d0 to
    // bring it to 70. An empty trial frame keeps d0.
    const double d = extent > 0 ? std::max(d0 * static_cast<double>(extent) / kFramedExtent, kMinDistance) : d0;
    ORV_TRY(Frame frame, render_at(d * std::exp2(-static_cast<double>(zoom_step) * 0.25)));
    // Both passes start from random_now, so the trial leaves no trace; the final frame's state
    // waits here until advance adopts it.
    random_next = frame.random;
    return frame;
}

Result<Frame> ModelViewer::render_at(double distance) {
    const double d = std::max(distance, kMinDistance);
    if (d > kMaxDistance) return Error{"Model too large for the viewer's 32-bit view space."};
    const Mat3d rotation = view_rotation(yaw, pitch);
    orv_core::model_math::Rows rows{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            rows[3 * i + j] = orv_core::decimal::round_saturating<std::int32_t>(rotation[i][j] * 2147483647.0);
    const orv_core::model_math::Vec3 position{0, 0, orv_core::decimal::to_i32_saturating(d)};
    const double dx = lighting.direction.x, dy = lighting.direction.y, dz = lighting.direction.z;
    // The floor of 1 avoids dividing by zero; a direction shorter than 1 is passed on unscaled.
    const double length = std::max(std::sqrt(dx * dx + dy * dy + dz * dz), 1.0);
    const Vec3d light{dx / length, dy / length, dz / length};

    Instance instance;
    // A set test value fills the globals and local slots alike, apart from global 4, which is held
    // at 0; otherwise they follow clock, undercarriage and shading.
    if (uniform_value) {
        instance.globals.fill(*uniform_value);
        instance.globals[4] = 0;
        instance.locals.slots.fill(*uniform_value);
    } else {
        instance.globals[0] = static_cast<std::uint16_t>(clock >> 10);
        instance.globals[1] = gear_position;
        instance.locals = orv_core::model_animation::top_level_locals(lighting.shades);
    }
    instance.random = random_now;
    return render_matrix(models[selected % models.size()], rows, rotation, position, light, instance, 0, nullptr);
}

}  // namespace orvane::model_viewer
