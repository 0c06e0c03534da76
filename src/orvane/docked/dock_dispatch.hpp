// The docked menu's input in one frame: the keys and the click turned into cursor moves
// and station actions on the open screen, and the actions carried out (opening screens,
// trading, fitting, buying and viewing hulls, repairs, going back, reading messages). The
// actions that reach into the missions and the launch (launch request, paying the fine,
// bulletin, script, military, briefing and reply rows) are handed back to the main loop.
// Commerce goes through `Commerce`; tests answer through a double.
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/docked/docked_pages.hpp"
#include "orvane/station/dock_state.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::docked {

// The station commerce and the few navigator answers the actions need.
class Commerce {
public:
    virtual ~Commerce() = default;
    // Buys (or sells) `count` units of commodity `index`: the message, or an error.
    virtual orv_core::Result<std::string> trade(std::size_t index, bool buy, std::uint32_t count) = 0;
    // A trade attempt at a black market that is a police trap.
    virtual std::string police_sting() = 0;
    virtual std::string fit_or_remove(std::size_t row, bool remove, std::optional<std::size_t> mount,
                                      station::DockState& dock) = 0;
    // The message, and whether the hull was bought.
    virtual std::pair<std::string, bool> buy_ship(std::size_t index) = 0;
    virtual std::string repair(const station::RepairRow& row) = 0;
    // (adverts, hull rows) of the docked station, for the prompts; (0, 0) when not docked;
    // the reason when its offers cannot be made.
    virtual orv_core::Result<std::pair<std::size_t, std::size_t>> offer_counts() = 0;
    virtual std::string police_message() = 0;
    // Clears the unread mark of the missions' page `index` (oldest first).
    virtual void read_page(std::size_t index) = 0;
};

// The frame's input to the docked menu.
struct Keys {
    bool journal = false;    // J
    bool comms = false;      // C
    bool up = false;
    bool down = false;
    bool enter = false;
    bool backspace = false;
    bool shift = false;      // either Shift key held
    std::optional<std::uint8_t> number = std::nullopt;  // Key1..Key4 as 0..3
    double wheel = 0;
    std::optional<std::pair<std::int32_t, std::int32_t>> click = std::nullopt;
};

// A station action: its number (0 launch request .. 15 text), the row it is for and its
// sub value (the screen to open, buy or sell), or the text of action 15.
enum class ActionKind : std::uint8_t {
    Launch = 0,
    Open = 1,
    Trade = 2,
    Back = 3,
    Fit = 4,
    Remove = 5,
    BuyShip = 6,
    ViewShip = 7,
    Repair = 8,
    PayFine = 9,
    BoardRow = 10,
    MessageRow = 11,
    MilitaryRow = 12,
    BriefingRow = 13,
    ReplyRow = 14,
    Text = 15,
};

struct Action {
    ActionKind kind = ActionKind::Back;
    std::size_t row = 0;
    station::Screen screen = station::Screen::Services;  // Open
    bool buy = false;                                    // Trade
    std::string text;                                    // Text
};

enum class Music : std::uint8_t { MessagePage, MessageVideo };

// Log kinds the actions queue their texts with.
inline constexpr std::uint8_t kStingLog = 6;
inline constexpr std::uint8_t kTradeLog = 7;
inline constexpr std::uint8_t kOutfittingLog = 10;

struct Outcome {
    std::optional<std::string> status;                           // the new status line
    std::vector<std::pair<std::uint8_t, std::string>> log;       // (kind, text) to queue
    std::optional<Music> music;
    bool menu_sound = false;
    bool bought = false;                                         // a hull was bought
    std::vector<Action> pending;                                 // for the main loop: 0, 9, 10, 12, 13, 14
};

// The rows the open screen has and how many show from the scroll position.
struct ListShape {
    std::size_t rows = 0;
    std::size_t visible = 0;
    std::optional<std::vector<std::int32_t>> heights;  // text screens: from row `scroll` on
    std::vector<bool> marks;                           // Upgrades: the fitted rows
};
ListShape list_shape(const station::DockState& dock, const Lists& lists, const station::Measure& measure);

// The action of choosing row `row` on the open screen; none on Market and Journal.
std::optional<Action> row_action(const station::DockState& dock, const Lists& lists, std::size_t row);

// Carries out one action, adding to `out`.
void perform(const Action& action, station::DockState& dock, const Lists& lists, Commerce& commerce,
             const Keys& keys, Outcome& out);

// The frame's keys and click: cursor moves, then each chosen action in the order J, C,
// Up and Down, the wheel, a number key, Enter, Backspace, the click. The menu sound plays
// after any action, else when the state changed.
Outcome dispatch(station::DockState& dock, const Lists& lists, Commerce& commerce, const Keys& keys,
                 const station::Measure& measure);

}  // namespace orvane::docked
