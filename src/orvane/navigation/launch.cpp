// Leaving a surface: whether a take-off needs the launch permission not yet given, the
// offences of a launch without it, the take-off from a starport pad or a bare surface,
// the end of an autopilot take-off, and a port's door word.
#include "orvane/navigation/navigator.hpp"

#include <algorithm>

namespace orvane::navigation {

namespace {

constexpr std::uint32_t kLaunchWithoutClearance = 1;
constexpr std::uint32_t kEvadingFine = 2;
constexpr std::uint32_t kEvasionThreshold = 5000;  // tenths of a credit owed
constexpr std::uint8_t kLiftOff = 36;
constexpr std::uint8_t kLifted = 38;
constexpr std::uint8_t kSettled = 48;
constexpr std::uint8_t kSettledSurface = 52;

constexpr std::string_view kNotLanded = "Not landed on a surface.";
constexpr std::string_view kAlreadyLaunching = "Already launching.";

}  // namespace

bool Navigator::launch_needs_permission() const {
    const std::optional<std::size_t> place = landed ? std::optional(landed->index) : docked;
    if (!place || *place >= bodies.size() || bodies[*place].kind != Kind::Starport) return false;
    // Not landed, the docked body is a starport: the new-game start pad while nothing
    // has begun to move.
    const bool start_pad = new_game && !sequence && !takeoff;
    if (landed || start_pad) return !launch_cleared;
    return false;
}

std::vector<std::string> Navigator::unauthorised_launch() {
    std::vector<std::string> messages;
    if (const auto notice = legal.record(kLaunchWithoutClearance, allegiance)) messages.push_back(notice->message);
    if (docked)
        offended = docked;
    else if (landed)
        offended = landed->index;
    if (legal.owed(allegiance) > kEvasionThreshold)
        if (const auto notice = legal.record(kEvadingFine, allegiance)) messages.push_back(notice->message);
    std::erase_if(messages, [](const std::string& m) { return m.empty(); });
    return messages;
}

orv_core::Result<void> Navigator::begin_surface_launch() {
    if (!landed) return orv_core::Error{std::string(kNotLanded)};
    if (sequence || takeoff) return orv_core::Error{std::string(kAlreadyLaunching)};
    const Landed was = *landed;
    if (was.index < bodies.size() && bodies[was.index].kind == Kind::Starport) {
        landed.reset();
        docked = was.index;
        if (auto started = begin_launch(); !started) {
            landed = was;
            return started.error();
        }
        return {};
    }
    if (was.state != kSettled && was.state != kSettledSurface) return orv_core::Error{std::string(kNotLanded)};
    takeoff = kLiftOff;
    launch_cleared = false;
    landed.reset();
    return {};
}

std::uint8_t Navigator::autopilot_takeoff_handoff() {
    const auto stage = takeoff;
    takeoff.reset();
    if (!stage) return 0;
    if (*stage == kLifted && docked) starport(*docked).release(kPlayerBayKey);
    docked.reset();
    return 1;
}

std::int32_t Navigator::door(std::size_t index) const {
    const auto record = traffic.find(index);
    return record == traffic.end() ? -1 : static_cast<std::int32_t>(record->second.door);
}

}  // namespace orvane::navigation
