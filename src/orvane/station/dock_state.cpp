// The docked menu state: screen changes, the parent of each screen, and the three cursor
// moves (keys, arrows, wheel).
#include "orvane/station/dock_state.hpp"

#include <algorithm>
#include <utility>

namespace orvane::station {

namespace {

// In the order of the Screen values, which index this array; the bit masks below count by the same
// numbers.
constexpr std::string_view kScreenNames[] = {"Services", "Shipyard", "Market",   "Upgrades", "Repairs",
                                             "Ships",    "Bulletin", "Police",   "Journal",  "Comms",
                                             "Military", "Reply",    "Briefing", "Script"};

// In the order of `Mounting::flags`, whose index picks the row.
constexpr std::string_view kMountingRows[] = {"Front Gun Mounting", "Rear Gun Mounting", "Top Turret Mounting",
                                              "Bottom Turret Mounting"};

// Screens by bit: Upgrades, Repairs, Ships and Police belong to the Shipyard; Military,
// Reply and Script to the Bulletin board.
constexpr std::uint32_t kShipyardChildren = 0xb8;
// Bits 10, 11 and 13; the Shipyard mask above has bits 3, 4, 5 and 7. Renumbering a screen means
// changing these masks as well.
constexpr std::uint32_t kBulletinChildren = 0x2c00;

// The board's removal contracts, 38943..38946: their briefings return to the board.
constexpr std::uint16_t kFirstRemoval = 38943;
constexpr std::uint16_t kRemovals = 4;

// The test avoids an unsigned wrap when the list is shorter than the window: 12 rows with 5
// visible give 7, and 3 rows give 0.
std::size_t largest_scroll(std::size_t rows, std::size_t visible) { return rows > visible ? rows - visible : 0; }

// `scroll` + `delta` within 0..largest.
std::size_t scrolled(std::size_t scroll, std::int32_t delta, std::size_t largest) {
    // Capping `scroll` at 2^40 lets it be cast to a signed number and added to `delta` without
    // overflow.
    const std::int64_t want = static_cast<std::int64_t>(std::min<std::size_t>(scroll, std::size_t{1} << 40)) + delta;
    if (want <= 0) return 0;
    return std::min(static_cast<std::size_t>(want), largest);
}

}  // namespace

std::string_view screen_name(Screen screen) {
    const auto n = static_cast<std::size_t>(screen);
    return n < std::size(kScreenNames) ? kScreenNames[n] : "Unknown";
}

std::vector<std::size_t> Mounting::slots() const {
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < flags.size(); ++k)
        if (flags[k]) out.push_back(k);
    return out;
}

// Row i stands for mounting `slots()[i]`, not mounting i: with only front and top fitted, the
// second row is mounting 2.
std::vector<DockRow> Mounting::rows() const {
    std::vector<DockRow> out;
    for (std::size_t k : slots())
        out.push_back({.text = std::string(kMountingRows[k]), .columns = {}, .detail = {}, .state = 0});
    return out;
}

Screen parent(Screen screen, const std::optional<orv_core::missions::Briefing>& briefing) {
    const auto n = static_cast<std::uint32_t>(screen);
    // Also keeps the shifts below the width of the masks.
    if (n > 13) return Screen::Services;
    if ((kShipyardChildren >> n) & 1) return Screen::Shipyard;
    if ((kBulletinChildren >> n) & 1) return Screen::Bulletin;
    if (screen == Screen::Briefing) {
        // (code + 0x67E1) mod 65,536 below 4: the code is one of 38943..38946.
        const bool removal = briefing && static_cast<std::uint16_t>(briefing->offer.code - kFirstRemoval) < kRemovals;
        // Without a briefing the answer is Military.
        return removal ? Screen::Bulletin : Screen::Military;
    }
    return Screen::Services;
}

// Clears what belonged to the screen being left, so callers that need extra state must set it
// after this call. The saved cursor is not touched.
void DockState::open(Screen to) {
    screen = to;
    selected = 0;
    scroll = 0;
    open_entry.reset();
    viewed_ship.reset();
    reply.reset();
    briefing.reset();
    company.reset();
    upgrade_factor.reset();
    mounting.reset();
    black_market = false;
    sting = false;
}

void DockState::back() {
    // A viewed ship is a layer over its list: the first step back closes it and restores the
    // list's cursor, and the next one leaves the screen.
    if (viewed_ship) {
        viewed_ship.reset();
        selected = saved_selected;
        scroll = saved_scroll;
        return;
    }
    // The parent is worked out before `open` runs, which matters because `open` clears the
    // briefing it depends on.
    open(parent(screen, briefing));
}

void DockState::open_reply(orv_core::missions::Offer offer, std::uint64_t index, bool refused) {
    open(Screen::Reply);
    reply = orv_core::missions::Negotiation::open(std::move(offer), index, refused);
}

// `opened` is a copy of its own, so it survives the reset in `open` even if it was made from the
// current briefing.
void DockState::open_briefing(orv_core::missions::Briefing opened) {
    open(Screen::Briefing);
    briefing = std::move(opened);
}

void DockState::open_black_market(bool trap, std::optional<std::int32_t> seed) {
    open(Screen::Market);
    black_market = true;
    sting = trap;
    company = seed;
}

void DockState::step_visible(std::int32_t step, std::size_t rows, std::size_t visible) {
    if (rows == 0) {
        selected = 0;
        scroll = 0;
        return;
    }
    visible = std::max<std::size_t>(visible, 1);
    // The DOS engine works the wrap in signed 32-bit words; a list never nears their range,
    // so 64 bits give the same cursor without overflow.
    const auto n = static_cast<std::int64_t>(rows);
    // The remainder first brings a cursor left over from a longer list back into range. With 5
    // rows, stepping -1 from row 0 gives -1, which becomes 4.
    const std::int64_t at = (static_cast<std::int64_t>(selected % rows) + step) % n;
    selected = static_cast<std::size_t>(at < 0 ? at + n : at);
    // Scrolls just far enough to show the cursor: with 3 rows visible, selecting row 4 from the
    // top moves `scroll` to 2.
    if (scroll > selected)
        scroll = selected;
    else if (selected >= scroll + visible)
        scroll = selected - visible + 1;
    // Pulls the window back when the list has become shorter since the last move.
    scroll = std::min(scroll, largest_scroll(rows, visible));
}

// Moves the window and puts the cursor on its top row, so a list that fits the window always ends
// at row 0.
void DockState::arrow(std::int32_t delta, std::size_t rows, std::size_t visible) {
    visible = std::max<std::size_t>(visible, 1);
    scroll = scrolled(scroll, delta, largest_scroll(rows, visible));
    selected = scroll;
}

void DockState::wheel(std::int32_t delta, std::size_t rows, std::size_t visible) {
    visible = std::max<std::size_t>(visible, 1);
    scroll = scrolled(scroll, delta, largest_scroll(rows, visible));
    // The cursor stays on its row while that row is visible and is otherwise dragged along the
    // edge: 10 rows, 4 visible, cursor on 1 and a turn of 3 give scroll 3 and cursor 3.
    if (selected < scroll)
        selected = scroll;
    else if (selected >= scroll + visible)
        selected = scroll + visible - 1;
    // A list shorter than the window can leave the cursor past its end; the test for 0 keeps `rows
    // - 1` from wrapping.
    selected = rows == 0 ? 0 : std::min(selected, rows - 1);
}

}  // namespace orvane::station
