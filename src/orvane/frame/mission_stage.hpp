// The missions kept in step with the live world once a frame, after the view lists and
// the map scenes: the mission marks on the route map, the mining machines' daily yield, the contract targets and strike bases due in the current
// system placed, the missions' day tick, the kills of this frame settled, and every
// outcome paid and announced. Texts go to the pending log (kind 9); the frame's closing
// stage posts them. Nothing runs without a navigator (the developer sandbox has none).
#pragma once

#include "orv_core/missions/missions.hpp"
#include "orv_core/world/mining.hpp"
#include "orvane/screen/map_scenes.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane {
struct RunState;
class PendingLog;
}  // namespace orvane
namespace orvane::sound {
class GameAudio;
}

namespace orvane::frame {

// Message kind of the mission texts.
inline constexpr std::uint8_t kMissionKind = 9;

// A ship the player's laser destroyed this frame: its serial and the contract it was the
// target of, when it was one.
struct Kill {
    std::uint32_t serial = 0;
    std::optional<std::uint32_t> contract;
    friend bool operator==(const Kill&, const Kill&) = default;
};

// The route map's mission marks, with the `mission_tracker` switch on and the route map
// open over the galaxy tables: the most urgent target of each system that has a star, as
// "Mission: {system name}" placed on the map (on the edge towards it when outside);
// empty otherwise. The stage lays them into the route map scene built this frame.
std::vector<screen::Waypoint> route_map_marks(const RunState& state);

// One yield step for every day from each machine's last-yield day up to `today`: while
// ground is left (`reserve`) and the hopper holds fewer than 10 t, a tonne moves from the
// ground into the hopper. The last-yield day (`day`) becomes today; a machine whose day is
// not earlier than today is left alone.
void yield_machines(std::span<orv_core::mining::Machine> machines, std::uint32_t today);

// The kills drained in order: a strike target (a military strike with the bombing code)
// is reported to `strike_done`, whose message is queued; any other kill with a contract
// goes to `target_destroyed`, its outcome appended to `outcomes` (a refusal is dropped).
// A kill without a contract names no mission and is dropped.
void settle_kills(orv_core::missions::State& missions, std::vector<Kill>& kills, std::uint32_t day,
                  std::uint32_t system, PendingLog& log, std::vector<orv_core::missions::Outcome>& outcomes);

// The outcomes in order: the reward x 10 added to `credits` (tenths; product and sum
// saturating), the text queued and made the status line, the message-page song for an
// outcome that brings an unread page, else sound event 3.
void pay_outcomes(std::span<const orv_core::missions::Outcome> outcomes, std::uint32_t& credits,
                  std::string& status_line, PendingLog& log, sound::GameAudio& audio);

// The mission tracker's lines, later in the frame: the screen's tracker cleared, then, in
// flight with the `mission_tracker` enhancement and a navigator, the most urgent target
// with its system's name, the jumps to it (0 in its system; unknown without the galaxy
// tables or a drive that reaches) and the seconds to the end of its deadline day, and
// whether those are used up.
void mission_tracker_lines(RunState& state);

// The whole stage over the loop state, the world order's kills drained. Without a
// navigator only the route map's marks are laid; the kills are left as they are.
void mission_stage(RunState& state);

}  // namespace orvane::frame
