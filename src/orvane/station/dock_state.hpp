// The docked menu tree's state: which of the fourteen screens is shown, the cursor and
// the scroll of its list, the kept position of the Ships list while one hull is viewed,
// and the few dialog records a screen needs (the advert reply, the briefing, a pending
// gun-mounting choice, the black market of an advert). The main loop owns one for the
// whole run; it clones it before a frame's input and plays the menu sound when the
// state afterwards differs, so equality compares every field.
#pragma once

#include "orv_core/missions/military.hpp"
#include "orv_core/missions/negotiation.hpp"
#include "orvane/station/dock_row.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace orvane::station {

enum class Screen : std::uint8_t {
    Services = 0,
    Shipyard = 1,
    Market = 2,
    Upgrades = 3,
    Repairs = 4,
    Ships = 5,
    Bulletin = 6,
    Police = 7,
    Journal = 8,
    Comms = 9,
    Military = 10,
    Reply = 11,
    Briefing = 12,
    Script = 13,
};

// The screen's name as written above ("Services" ... "Script"); "Unknown" past 13. The
// main loop's state trace prints it.
std::string_view screen_name(Screen screen);

// A pending choice of gun mounting for the Upgrades row `item`.
struct Mounting {
    std::size_t item = 0;
    std::array<bool, 4> flags{};  // front gun, rear gun, top turret, bottom turret
    bool remove = false;

    // The mounting indices 0..3 that may be chosen, ascending.
    std::vector<std::size_t> slots() const;
    // One text-only row per slot: "Front Gun Mounting" ... "Bottom Turret Mounting".
    std::vector<DockRow> rows() const;

    friend bool operator==(const Mounting&, const Mounting&) = default;
};

struct DockState {
    Screen screen = Screen::Services;
    std::size_t selected = 0;
    std::size_t scroll = 0;
    std::size_t saved_selected = 0;  // the Ships list's position while a hull is viewed
    std::size_t saved_scroll = 0;
    std::optional<std::size_t> open_entry;   // Journal: the entry being read
    std::optional<std::size_t> viewed_ship;  // Ships: the hull being viewed
    std::optional<orv_core::missions::Negotiation> reply;
    std::optional<orv_core::missions::Briefing> briefing;
    bool black_market = false;
    bool sting = false;                          // the black market is a police trap
    std::optional<std::int32_t> company;         // the black-market advertiser's company seed
    std::optional<std::int32_t> upgrade_factor;  // the Upgrades screen's price factor
    std::optional<Mounting> mounting;

    // Shows `screen` with the cursor and scroll at 0 and every dialog record, flag and
    // factor cleared; the kept Ships position stays.
    void open(Screen screen);
    // Leaves a viewed hull for the kept list position, else opens the parent screen.
    void back();
    void open_reply(orv_core::missions::Offer offer, std::uint64_t index, bool refused);
    void open_briefing(orv_core::missions::Briefing briefing);
    void open_black_market(bool sting, std::optional<std::int32_t> company);

    // Up and Down: the cursor wraps at both ends and the scroll follows it.
    void step_visible(std::int32_t step, std::size_t rows, std::size_t visible);
    // The arrows under the list: scroll by `delta`, the cursor on the first visible row.
    void arrow(std::int32_t delta, std::size_t rows, std::size_t visible);
    // The mouse wheel: scroll by `delta`, the cursor kept inside the visible rows.
    void wheel(std::int32_t delta, std::size_t rows, std::size_t visible);

    friend bool operator==(const DockState&, const DockState&) = default;
};

// The screen `back` goes to from `screen`, given the open briefing (if any).
Screen parent(Screen screen, const std::optional<orv_core::missions::Briefing>& briefing);

}  // namespace orvane::station
