// The station side of traffic, once a frame: bay doors, clearance time-outs, and the
// lift stages of the player's docking or launch sequence.
#include "orvane/navigation/navigator.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::navigation {

namespace traffic = orv_core::traffic;
using orv_core::npc::State;

namespace {

// The stations whose lift is the short one.
constexpr std::uint32_t kSpecialLiftModels[] = {69, 79};

struct StageText {
    std::uint8_t stage;
    std::string_view text;
};
// Stages come in pairs or alone; one that isn't listed, such as 36 or 42, produces no text
// outcome.
constexpr StageText kStageTexts[] = {
    {8, "aligning with the lift"},     {10, "aligning with the lift"},    {12, "opening the lift door"},
    {32, "opening the lift door"},     {14, "moving into the lift"},      {26, "moving into the lift"},
    {16, "turning round in the lift"}, {18, "closing the lift door"},     {28, "closing the lift door"},
    {20, "waiting in the lift"},       {30, "waiting in the lift"},       {22, "opening the inner door"},
    {24, "moving into the bay"},       {34, "moving into the docking area"},
};

}  // namespace

// Moves the doors by `ticks` and the clearances by whole seconds, then steps the player's sequence
// if there is one. The ports go first, so the sequence sees the door as it stands after this
// frame's movement.
std::vector<TrafficOutcome> Navigator::tick_traffic(std::uint32_t ticks, double dt) {
    std::vector<TrafficOutcome> out;
    const double carried = traffic_carry + dt;
    const double whole = std::floor(carried);
    // The fraction is kept for the next frame, so short frames add up: a carry of 0.75 and a `dt`
    // of 0.5 elapse one second and leave 0.25.
    traffic_carry = carried - whole;

    for (auto& [index, port] : traffic) {
        // The port in `launched_from` is skipped, so its door isn't moved here.
        if (launched_from != index) port.move_door(ticks);
        if (!(whole >= 1)) continue;
        // The cap comes before the cast because converting a double too large for 32 bits is
        // undefined. A player's expired clearance sends no ship away, as its holder isn't one of
        // `ships`.
        const auto expiry = port.elapse(whole >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(whole));
        if (!expiry.expired || expiry.holder == kPlayerBayKey) continue;
        send_away_bay_holder(ships, expiry.holder);
    }

    if (!sequence) return out;
    // Works on a copy that must be stored back on each path that goes on. The cases that end the
    // sequence return early, or the final assignment would bring it back.
    Sequence s = *sequence;
    const std::size_t i = s.station;
    const bool special = i < bodies.size() && std::ranges::find(kSpecialLiftModels, bodies[i].model()) !=
                                                  std::end(kSpecialLiftModels);
    const auto record = traffic.find(i);
    // A station without a traffic record counts as having its door shut.
    const std::uint16_t door = record == traffic.end() ? traffic::kDoorShut : record->second.door;
    const std::uint8_t before = s.stages.stage;
    if (!s.stages.step(static_cast<std::int32_t>(ticks), special, door)) {
        sequence = s;
        return out;
    }
    // Leaving stage 8 or 10 ends the use of the clearance, so the port is freed for the next
    // request. `before` is needed because the step has already changed the stage.
    if (before == 8 || before == 10) {
        auto& port = starport(i);
        port.mode = 0;
        port.current = 0;
        port.timeout = 0;
    }
    const std::uint8_t stage = s.stages.stage;
    for (const auto& row : kStageTexts)
        if (row.stage == stage) out.push_back({.kind = TrafficOutcome::Kind::Stage, .station = i, .text = row.text});
    switch (stage) {
        case 36:
        case 38:
            // The bay is given up only once the launch is complete; docking, at stage 42, keeps
            // it.
            starport(i).release(kPlayerBayKey);
            sequence.reset();
            out.push_back({.kind = TrafficOutcome::Kind::Launched, .station = i, .text = {}});
            return out;
        case 42:
            sequence.reset();
            docked = i;
            takeoff.reset();
            target.reset();
            locked.reset();
            ship_lock.reset();
            clear_autopilot_progress();
            out.push_back({.kind = TrafficOutcome::Kind::Docked, .station = i, .text = {}});
            return out;
        case 54:
        case 56: {
            auto& port = starport(i);
            port.mode = traffic::kOpening;
            // The door starts from shut, and `move_door` carries it on in later frames.
            port.door = traffic::kDoorShut;
            out.push_back({.kind = TrafficOutcome::Kind::DoorOpened, .station = i, .text = {}});
            break;
        }
        default:
            break;
    }
    sequence = s;
    return out;
}

}  // namespace orvane::navigation
