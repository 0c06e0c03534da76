#include "orv_core/traffic/stages.hpp"

#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>

namespace orv_core::traffic {
namespace {

using fixed::wrapping_sub;

// The countdown stages: on expiry the stage goes to `next` with the countdown `fresh`.
struct CountdownRow {
    std::uint8_t stage, next;
    std::int32_t fresh;
};
constexpr CountdownRow kCountdowns[] = {
    {12, 14, 0x18000},  // opening the lift door (docking)
    {14, 16, 0x1FFFF},  // moving into the lift
    {16, 18, 0x1FFFF},  // turning round in the lift
    {18, 20, 0x1FFFF},  // closing the lift door
    {20, 22, 0x1FFFF},  // waiting in the lift
    {22, 24, 95536},    // opening the inner door
    {24, 40, 0x1FFFF},  // moving into the bay
    {26, 28, 0x1FFFF},  // moving into the lift (launching)
    {28, 30, 0x1FFFF},  // closing the lift door
    {30, 32, 0x1FFFF},  // waiting in the lift
    {32, 34, 0x18000},  // opening the lift door
};

constexpr std::uint8_t kAligning1 = 8, kAligning2 = 10, kLiftDoor = 12, kLaunchLift = 26, kDockingArea = 34;
constexpr std::uint8_t kInBay = 40, kDocked = 42, kHoldOut = 54, kHoldIn = 56, kAfterHoldOut = 38, kAfterHoldIn = 36;
constexpr std::int32_t kLiftDoorCountdown = 0x1FFFF;

const CountdownRow* countdown_row(std::uint8_t stage) {
    for (const auto& row : kCountdowns)
        if (row.stage == stage) return &row;
    return nullptr;
}

void report(Stages& s, std::uint8_t stage, std::int32_t value) {
    s.reported = 1;
    s.report_stage = stage;
    s.report_countdown = value;
}

void run_countdown(Stages& s, const CountdownRow& row, std::int32_t units) {
    const std::int32_t c = wrapping_sub(s.countdown, units);
    s.countdown = c;
    report(s, row.stage, std::max(c, 0));
    if (c < 0) {
        s.stage = row.next;
        s.countdown = row.fresh;
    }
}

// Stage 34 reports its countdown unclamped and ends at 0 or below.
void run_docking_area(Stages& s) {
    report(s, kDockingArea, s.countdown);
    if (s.countdown <= 0) s.stage = kHoldOut;
}

}  // namespace

bool Stages::step(std::int32_t units, bool skip, std::uint16_t hold) {
    const std::uint8_t before = stage;
    reported = 0;
    switch (stage) {
        case kAligning1:
        case kAligning2: {
            // A silent countdown.
            const std::int32_t c = wrapping_sub(countdown, units);
            if (c >= 0) {
                countdown = c;
            } else if (skip) {
                stage = kInBay;
            } else {
                stage = kLiftDoor;
                countdown = kLiftDoorCountdown;
                run_countdown(*this, *countdown_row(kLiftDoor), units);
            }
            break;
        }
        case kLaunchLift:
            if (skip) {
                stage = kDockingArea;
                countdown = static_cast<std::int32_t>(~static_cast<std::uint32_t>(units));
                run_docking_area(*this);
            } else {
                run_countdown(*this, *countdown_row(kLaunchLift), units);
            }
            break;
        case kDockingArea:
            countdown = wrapping_sub(countdown, units);
            run_docking_area(*this);
            break;
        case kInBay: stage = kDocked; break;
        case kHoldOut:
            if (hold == 0) stage = kAfterHoldOut;
            break;
        case kHoldIn:
            if (hold == 0) stage = kAfterHoldIn;
            break;
        default:
            if (const CountdownRow* row = countdown_row(stage)) run_countdown(*this, *row, units);
            break;
    }
    return stage != before;
}

}  // namespace orv_core::traffic
