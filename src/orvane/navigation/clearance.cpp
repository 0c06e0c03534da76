// Docking clearance, the intrusion warning, the docking and launch sequences and the
// launch clearance, over the stations' traffic records.
#include "orv_core/npc/vector_math.hpp"
#include "orvane/navigation/navigator.hpp"

namespace orvane::navigation {

namespace traffic = orv_core::traffic;
namespace vm = orv_core::vector_math;
using orv_core::npc::State;

namespace {

constexpr double kClearanceRange = 100'000'000.0;  // 100 km
constexpr std::uint8_t kDockingUnderWay = 3;
constexpr std::uint8_t kTakeoffWaiting = 36;
constexpr std::int32_t kDockingCountdown = 458'752;
constexpr std::uint8_t kDockingStage = 10;
constexpr std::int32_t kLaunchCountdown = 95'536;
constexpr std::uint8_t kLaunchStage = 26;

constexpr std::string_view kNoStation = "No station to launch from.";
constexpr std::string_view kAlreadyLaunching = "Already launching.";
constexpr std::string_view kNoDrive = "It is not possible to launch a ship with no drive fitted.";
constexpr std::string_view kFineOwed = "Launch request denied. You have a large outstanding fine.";
constexpr std::string_view kLaunchGranted = "Clearance granted. Seal airlocks and prepare for launching.";
constexpr std::string_view kBusy = "CLEARANCE DENIED.\nTraffic Control busy. Please try later.";

// Writes the player's clearance straight into the record without any check of its own, so both
// launch paths test first who holds the port.
void hold_clearance(traffic::Starport& port) {
    port.mode = traffic::kOpening;
    port.current = kPlayerBayKey;
    port.timeout = traffic::kClearanceSeconds;
}

}  // namespace

// Picks the nearest port in range, then puts the docking request to that port's traffic record,
// whose answer is passed on with the port's index.
Clearance Navigator::request_clearance(const Triple64& player) {
    std::optional<std::size_t> nearest;
    double nearest_distance = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        if (!is_port(bodies[i].kind)) continue;
        const double d = vm::distance(bodies[i].position, player);
        // The range is inclusive, and an exact tie in distance keeps the lower index. The empty
        // optional admits the first candidate, so the initial distance of 0 is not compared.
        if (d <= kClearanceRange && (!nearest || d < nearest_distance)) {
            nearest = i;
            nearest_distance = d;
        }
    }
    // Station 0 is only a filler here and is also a valid index, so callers have to look at the
    // code first.
    if (!nearest) return {.station = 0, .bay = 0, .code = kNoStationInRange};

    const std::uint32_t fine = legal.owed(allegiance);
    auto& port = starport(*nearest);
    auto answer = port.request_docking(kPlayerBayKey, true, fine);
    // With mission_fixes set, a full port gets one more try: the ship named by free_bay_holder is
    // sent away and the same request repeated. The second answer stands, even if it is a refusal.
    if (answer.code == traffic::kNoFreeBay && mission_fixes != 0) {
        if (const auto freed = port.free_bay_holder()) {
            send_away_bay_holder(ships, *freed);
            answer = port.request_docking(kPlayerBayKey, true, fine);
        }
    }
    return {.station = *nearest, .bay = static_cast<std::int16_t>(answer.bay), .code = answer.code};
}

// Stops at the first record the player holds, so one call gives back at most one clearance.
bool Navigator::cancel_clearance() {
    for (auto& [index, port] : traffic) {
        if (port.current != kPlayerBayKey) continue;
        port.release(kPlayerBayKey);
        return true;
    }
    return false;
}

bool Navigator::cleared_anywhere() const {
    for (const auto& [index, port] : traffic)
        if (port.current == kPlayerBayKey) return true;
    return false;
}

// A running sequence or an autopilot target on a body ends the check early, without using up the
// warning or starting a takeoff.
TouchAnswer Navigator::region_touch(std::size_t index, std::uint32_t region) {
    if (sequence) return {.outcome = Touch::Ignored, .warning = std::nullopt};
    if (target) return {.outcome = Touch::Nothing, .warning = std::nullopt};
    std::optional<std::string> text;
    // The text is made only when the body differs from the last one warned about. Touches without
    // clearance at bodies 4, 4, 5, 4 warn on the first, third and fourth.
    if (warned_at != index) {
        const std::string name = index < bodies.size() ? bodies[index].name : std::string();
        text = name + ": VACATE THE AREA IMMEDIATELY.\nYou do not have clearance.";
    }
    TouchAnswer answer{.outcome = Touch::Nothing, .warning = std::nullopt};
    // A body with no traffic record is treated like a port where the player has no clearance.
    const auto record = traffic.find(index);
    if (record != traffic.end() && record->second.current == kPlayerBayKey) {
        const auto pad = record->second.bay_of(kPlayerBayKey);
        // Pads count from 0 and regions from 1, so pad 2 matches region 3. With clearance but no
        // pad, regions 1 to 7 are all wrong; a region outside that span gives Nothing.
        if (region >= 1 && region <= 7 && (!pad || region != *pad + 1u))
            answer = {.outcome = Touch::WrongBay, .warning = text};
    } else {
        // A takeoff already in progress keeps its value and its launch_cleared flag.
        if (!takeoff) {
            takeoff = kTakeoffWaiting;
            launch_cleared = false;
        }
        answer = {.outcome = Touch::NoClearance, .warning = text};
    }
    // Remembered only when a text is really handed out, so touching the right bay does not silence
    // a later warning.
    if (answer.warning) warned_at = index;
    return answer;
}

// Needs the clearance to be held already; a refusal leaves the autopilot and the sequence as they
// were.
bool Navigator::begin_docking(std::size_t index) {
    auto& port = starport(index);
    if (port.current != kPlayerBayKey) return false;
    port.mode = kDockingUnderWay;
    port.timeout = traffic::kClearanceSeconds;
    // The autopilot's target, lock and progress are dropped before the sequence takes over, so no
    // part of the approach stays active beside it.
    target.reset();
    locked.reset();
    final_leg = false;
    clear_autopilot_progress();
    sequence = Sequence{.station = index,
                        .stages = {.reported = 0, .report_stage = 0, .report_countdown = 0,
                                   .countdown = kDockingCountdown, .stage = kDockingStage},
                        .launching = false};
    return true;
}

namespace {

std::optional<std::size_t> first_of(const std::vector<Body>& bodies, Kind kind) {
    for (std::size_t i = 0; i < bodies.size(); ++i)
        if (bodies[i].kind == kind) return i;
    return std::nullopt;
}

}  // namespace

// The order of the tests decides which refusal the player reads when several apply. A grant
// reserves the port but starts neither a sequence nor a takeoff.
LaunchAnswer Navigator::request_launch() {
    const auto refuse = [](std::string_view text) { return LaunchAnswer{.granted = false, .text = std::string(text)}; };
    // The landed body comes first, then the docked one, then the first Station and last the first
    // Starport in the list.
    std::optional<std::size_t> station = landed ? std::optional(landed->index) : docked;
    if (!station) station = first_of(bodies, Kind::Station);
    if (!station) station = first_of(bodies, Kind::Starport);
    if (!station) return refuse(kNoStation);
    if (takeoff) return refuse(kAlreadyLaunching);
    if (!drive || drive->drive_class == 0) return refuse(kNoDrive);
    if (legal.owed(allegiance) != 0) return refuse(kFineOwed);
    auto& port = starport(*station);
    // In modes 0 and 1 the port can be taken by the player; from 2 up it belongs to its current
    // holder.
    if (port.mode >= 2 && port.current != kPlayerBayKey) return refuse(kBusy);
    hold_clearance(port);
    // Stored even when the station came from the landing or the fallback, because begin_launch
    // looks at docked first and must find the same port.
    docked = station;
    launch_cleared = true;
    return {.granted = true, .text = std::string(kLaunchGranted)};
}

// Neither the drive nor a fine is tested here; request_launch does that.
orv_core::Result<void> Navigator::begin_launch() {
    std::optional<std::size_t> station = docked;
    if (!station) station = first_of(bodies, Kind::Station);
    if (!station) station = first_of(bodies, Kind::Starport);
    if (!station) return orv_core::Error{std::string(kNoStation)};
    const bool orbital = *station < bodies.size() && bodies[*station].kind == Kind::Station;
    // At an orbital station a leftover takeoff is discarded, so only a running sequence blocks the
    // launch. At a starport a set takeoff blocks it too.
    if (!sequence && orbital) takeoff.reset();
    if (sequence || takeoff) return orv_core::Error{std::string(kAlreadyLaunching)};
    auto& port = starport(*station);
    // When another ship holds the port, an orbital station refuses, while a starport lets the
    // takeoff go on and leaves the record untouched.
    if (port.mode <= 1 || port.current == kPlayerBayKey) {
        hold_clearance(port);
    } else if (orbital) {
        return orv_core::Error{std::string(kBusy)};
    }
    docked = station;
    if (orbital) {
        sequence = Sequence{.station = *station,
                            .stages = {.reported = 0, .report_stage = 0, .report_countdown = 0,
                                       .countdown = kLaunchCountdown, .stage = kLaunchStage},
                            .launching = true};
    } else {
        takeoff = kTakeoffWaiting;
        launch_cleared = false;
    }
    return {};
}

// Empty when no sequence runs, when the sequence has nothing to draw, or when no objects come back
// for its values.
std::optional<LiftScene> Navigator::lift_scene() const {
    if (!sequence) return std::nullopt;
    const auto drawn = sequence->drawn();
    if (!drawn) return std::nullopt;
    auto objects = orv_core::lift::objects(static_cast<std::uint8_t>((*drawn)[0]), static_cast<std::int32_t>((*drawn)[1]));
    if (!objects) return std::nullopt;
    return LiftScene{.objects = std::move(*objects), .launching = sequence->launching};
}

}  // namespace orvane::navigation
