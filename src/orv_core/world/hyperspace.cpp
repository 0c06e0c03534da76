#include "orv_core/world/hyperspace.hpp"

#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>

namespace orv_core::hyperspace {

using fixed::i32;
using fixed::u32;

namespace {

constexpr i32 kFuelDivisor = 30001;

// Takes off the fuel-saving share of a value: v - ((s * v) >> 31), low 32 bits.
i32 less_saving(i32 value, i32 saving) {
    return fixed::wrapping_sub(value, fixed::low32(fixed::mul_wide(saving, value) >> 31));
}

}  // namespace

Result<Plan> plan(std::span<const sector::Drive> drives, std::int32_t mass, std::int32_t drive_class,
                  std::int32_t distance, std::int32_t fuel, bool take_fuel, bool player) {
    if (drive_class < 0 || static_cast<std::size_t>(drive_class) >= drives.size())
        return Error{"no such hyperdrive class"};
    if (mass == 0) return Error{"a ship with no mass"};

    const sector::Drive& drive = drives[static_cast<std::size_t>(drive_class)];
    Plan p;
    p.drive_word = drive.drive_word;
    p.range = fixed::div_trunc(drive.range_factor, mass);

    // A negative distance passes the range test whenever the range is not below it; with
    // a range of 0 the time would divide by zero, so that case is out of range as well.
    if (distance == 0 || p.range < distance || p.range == 0) {
        p.fuel_state = (distance == 0 || !player) ? 2 : 0;
        return p;
    }

    const i32 saving = fixed::shl32(drive.fuel_saving, 15);
    i32 need = fixed::wrapping_add(fixed::div_trunc(fixed::wrapping_mul(distance, mass), kFuelDivisor), 1);
    need = less_saving(need, saving);
    p.fuel_need = need >= 2 ? need : 1;
    const u32 span = fixed::wrapping_sub(fixed::shl32(static_cast<u32>(distance), 16), 1u);
    p.time = fixed::wrapping_mul(span / static_cast<u32>(p.range), 7u);

    if (fuel < p.fuel_need) {
        p.fuel_state = player ? 0 : 2;
        return p;
    }

    p.fuel_used = take_fuel ? p.fuel_need : 0;
    const i32 left = fixed::wrapping_sub(fuel, p.fuel_used);
    i32 m = less_saving(mass, saving);
    if (m < 2) m = 1;
    const i32 reach = static_cast<i32>(fixed::wrapping_mul(static_cast<u32>(kFuelDivisor) / static_cast<u32>(m),
                                                           static_cast<u32>(left)));
    p.max_range = std::min(p.range, reach);
    p.reached = distance;
    p.fuel_state = player ? (take_fuel ? 0 : 1) : 2;
    return p;
}

}  // namespace orv_core::hyperspace
