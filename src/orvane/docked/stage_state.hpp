// What the docked screens keep from frame to frame beside the menu state itself: the
// screen the mission scripts were last shown, the Bulletin refresh asked for by a dialog,
// the Script screen's texts with the key of the menu they were built from, the station
// video that plays, the ship page's clocks, the military desk's offers and the journal
// issue page. Kept apart from `station::DockState`, whose changes play the menu click.
#pragma once

#include "orvane/docked/docked_pages.hpp"
#include "orvane/docked/journal_issue.hpp"
#include "orvane/fmv/player.hpp"
#include "orvane/station/dock_state.hpp"

#include <optional>
#include <string>
#include <vector>

namespace orvane::docked {

struct StageState {
    // The open screen as the mission scripts last saw it; none before the first run.
    std::optional<station::Screen> scripts_saw;
    // Set when a dialog returns to the Bulletin screen or the scripts hang up: the next
    // check made with Bulletin open runs the scripts for it again, and clears it.
    bool board_refresh = false;
    // The Script screen: its rows, its title, and the key of the pending menu they were
    // expanded from (none: never built).
    std::optional<std::string> script_key;
    std::vector<std::string> script_rows;
    std::string script_title;

    // The station videos: the screen of the last frame on the docked screens (none: the
    // last frame was not on them), and the clip playing.
    std::optional<station::Screen> video_screen;
    // The Services screen has been shown since the navigator docked (or landed at a port):
    // its greeting clip is for the first Services screen of a docking only, not for every
    // return to the screens (the lift view and back, a status page closed).
    bool greeted = false;
    std::optional<fmv::Player> clip;
    // A hull was bought in this frame's key dispatch: the videos show the new ship.
    bool ship_bought = false;

    ShipClocks clocks;

    // The military offers of the station docked at, with what they were made for.
    MilitaryDesk desk;

    // The journal issue page of the open entry.
    IssueState issue;

    // A game loaded in play begins its docking (when it is docked) as a landing does: the
    // Services screen it opens on is a first one, greeted wherever the last docking was.
    void begin_docking() {
        greeted = false;
        video_screen.reset();
    }
};

}  // namespace orvane::docked
