#include "orvane/input/flight_input.hpp"

#include "orvane/input/scancode.hpp"

#include <algorithm>

namespace orvane::input {
namespace {

using enum WindowKey;

bool has(std::span<const WindowKey> keys, WindowKey key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

// 1 when the key is held, else 0.
double held_value(std::span<const WindowKey> held, WindowKey key) { return has(held, key) ? 1.0 : 0.0; }

double unit_clamp(double value) { return std::clamp(value, -1.0, 1.0); }

}  // namespace

OriginalKeyState original_keys(bool classic, SteerMode steer, std::span<const WindowKey> held, std::int32_t pointer_x,
                               std::int16_t pointer_y, bool pointer_steering, ReverseOptions reverse) {
    OriginalKeyState state;
    for (WindowKey key : held)
        if (auto code = scancode(key)) state.scan_codes[*code / 64] |= std::uint64_t{1} << (*code % 64);

    const SchemeKeys& keys = classic ? scheme_keys::kClassic : scheme_keys::kModern;
    state.thrust_up = has(held, keys.thrust_up);
    state.thrust_down = has(held, keys.thrust_down);

    bool first_pitch = has(held, keys.first_pitch), second_pitch = has(held, keys.second_pitch);
    bool first_yaw = has(held, keys.first_yaw), second_yaw = has(held, keys.second_yaw);
    if (reverse.up_down) std::swap(first_pitch, second_pitch);
    if (reverse.left_right) std::swap(first_yaw, second_yaw);
    if (first_pitch) state.control |= kFirstPitch;
    if (second_pitch) state.control |= kSecondPitch;
    if (first_yaw) state.control |= kFirstYaw;
    if (second_yaw) state.control |= kSecondYaw;
    if (has(held, keys.first_roll)) state.control |= kFirstRoll;
    if (has(held, keys.second_roll)) state.control |= kSecondRoll;

    // From the external view the modern scheme does not steer the ship; thrust and the
    // scan codes still reach the DOS rules.
    if (!classic && steer == SteerMode::External) state.control = 0;

    if (classic) {
        state.mouse_position = (std::uint32_t{static_cast<std::uint16_t>(pointer_y)} << 16) |
                               (static_cast<std::uint32_t>(pointer_x) & 0xFFFFu);
        // The DOS engine's mouse option word has the opposite sense in its two bytes: the low
        // byte is 1 while left-right is NOT reversed, the high byte 1 while up-down is.
        const std::uint16_t low = reverse.left_right ? 0 : 1;
        const std::uint16_t high = reverse.up_down ? 1 : 0;
        state.mouse_options = static_cast<std::uint16_t>(high << 8 | low);
        state.mouse_steering = pointer_steering;
    }
    return state;
}

FlightDemand flight_controls(bool classic, SteerMode steer, std::span<const WindowKey> held, PointerMotion pointer,
                             ReverseOptions reverse) {
    FlightDemand demand;
    if (classic) demand.speed = held_value(held, Enter) - held_value(held, RightShift);
    else demand.speed = held_value(held, W) - held_value(held, S);

    if (steer != SteerMode::Turret) {
        if (classic) {
            // The pointer part is clamped on its own before the keys are added, and the sum
            // clamped again: a full pointer swing to the right with Comma held comes to 0.
            double pointer_x = 0, pointer_y = 0;
            if (pointer.steering) {
                pointer_x = unit_clamp(static_cast<double>(pointer.x) / 200.0);
                pointer_y = unit_clamp(static_cast<double>(pointer.y) / 200.0);
            }
            demand.yaw = unit_clamp(pointer_x + held_value(held, Period) - held_value(held, Comma));
            demand.pitch = unit_clamp(held_value(held, A) - held_value(held, Z) + pointer_y);
        } else {
            demand.yaw = held_value(held, Right) - held_value(held, Left);
            demand.pitch = held_value(held, Up) - held_value(held, Down);
        }
    }
    if (reverse.left_right) demand.yaw = -demand.yaw;
    if (reverse.up_down) demand.pitch = -demand.pitch;
    demand.brake = has(held, B);
    return demand;
}

}  // namespace orvane::input
