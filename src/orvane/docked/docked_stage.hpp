// The docked screens in the frame loop. In the key dispatch (`docked_keys`): whether the
// screens run this frame, the lists of the open screen gathered from the live world, the
// mission scripts told of a screen change and their pending menu served, the frame's keys
// and clicks through the docked menu's dispatch, the launch request and the fine, and the
// record's hull stepped through the ship list. After the world step (`station_videos`):
// the station's video links. Every frame while docked: the trace line.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/npc/legal.hpp"
#include "orv_core/text/message_strings.hpp"
#include "orvane/docked/dock_dispatch.hpp"
#include "orvane/docked/docked_pages.hpp"
#include "orvane/frame/keys/dispatch.hpp"
#include "orvane/station/dockside.hpp"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace orvane::model_viewer {
class ModelViewer;
}

namespace orvane::docked {

// A launch the navigator has begun (`begin_launch` or `begin_surface_launch`): time back to
// 1X, the sequence's sounds stopped; a starport's pad take-off puts the record in flight at
// once ("Lifting off: ..."), a station's lift carries the ship out (the status line and the
// log say so). The launch request of the docked menu and the L key both end here.
void launch_begun(RunState& state, bool landed);

// The code the mission scripts are handed for an open screen; none for Police, Journal,
// Comms and Script, whose opening runs no scripts.
std::optional<std::int32_t> place_code(station::Screen screen);

// The menu-entry code with which the scripts hang up: it closes their menu and goes back
// to the Bulletin screen.
inline constexpr std::int32_t kHangUpCode = 38'975;

// The docked screens run: docked (or the station services open at a surface port), the
// lift view not shown, no status page open, no docking or launch sequence, no developer
// tool open.
bool screens_run(const RunState& state);

// What the lists are gathered from besides the navigator, the cache and the record.
struct Sources {
    const model_viewer::ModelViewer* front = nullptr;               // the hulls' statistics
    const orv_core::message_strings::Messages* messages = nullptr;  // the journals' status lines
    bool market_average = false;                                    // the enhancement of that name
    // The docked station's military offers as made earlier for the same desk (see
    // `military_desk`); none: they are made here.
    const std::vector<orv_core::missions::Offer>* military = nullptr;
};

// The military offers of the station the navigator is docked at, kept in `desk` and made
// anew only when what they are made of changes (the system, the station, the day, the
// known systems, the allegiance or the player's military points): the desk is asked for
// them several times a frame, and making them searches the galaxy round the navy's base.
// Empty when they cannot be made.
const std::vector<orv_core::missions::Offer>& military_desk(MilitaryDesk& desk, navigation::Navigator& navigator,
                                                            const orv_content::AssetLookup& cache,
                                                            std::uint32_t military_points);

// The lists of the docked pages from the navigator docked at a station and the player's
// record: the figures, the market listing (with the galactic averages when the enhancement
// is on, and a black market's company name), the upgrade, repair and hull rows, the board,
// the fine, the military offers (while the Military or Briefing screen is open), the
// journals with their subscription status, the missions and the current system. Away from
// a station only the figures and the record's lists.
Lists gather(navigation::Navigator& navigator, const orv_content::AssetLookup& cache, const flight::Flight& player,
             const station::DockState& dock, const Sources& sources);

// The fine owed to `allegiance` paid from `credits` (both tenths) when they cover it:
// the fine is taken and cleared, and the paid text returned; otherwise the refusal, and
// nothing changes.
std::string pay_fine(std::uint32_t& credits, orv_core::npc::Legal& legal, std::uint32_t allegiance);

// The docked stretch of the key dispatch, the open journal issue's scrolling with it. An
// error (the flight state of a stepped hull that cannot be made) ends the game.
orv_core::Result<void> docked_keys(RunState& state, const keys::Context& ctx, const keys::FrameKeys& facts);

// After the world step: the playing video advanced or ended, and the one of a newly
// opened screen started. `new_input`: a key went down or the left button was pressed.
void station_videos(RunState& state, double seconds, bool new_input, std::ostream& err);

// The docked rows of the frame, after the world's steps and before the autosave: the
// pages the screen draws this frame. The docked view, the market page, the ship page and
// the journal issue page start every frame empty; while the player is docked or has a
// port's services open they are built from the menu state and the live world, so prices,
// offers and fines are always current. Open in flight, the pages go over the cockpit
// picture.
void docked_rows(RunState& state, double step);

// "trace dock screen={} scroll={} selected={} rows={}\n" while docked; none otherwise.
std::optional<std::string> trace_line(const RunState& state, std::size_t rows);

}  // namespace orvane::docked
