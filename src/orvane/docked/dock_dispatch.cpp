/*
 * Turns one frame of input into changes of the dock state and calls on the commerce interface.
 * dispatch looks at each kind of input in turn; a chosen row becomes an Action through row_action,
 * and perform carries it out or queues it in the Outcome. Each step that needs the list measures
 * it anew with list_shape, because an earlier key in the same frame may have changed the screen or
 * the scroll. While a mounting is being chosen, perform_mounting sees every action before perform
 * does.
 */
#include "orvane/docked/dock_dispatch.hpp"

#include "orv_core/base/format.hpp"
#include "orvane/station/menus.hpp"
#include "orvane/station/texts.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::docked {
namespace {

using station::Screen;

// Repairs queue their message as the outfitting does.
constexpr std::uint8_t kRepairLog = kOutfittingLog;

// Leaves the sub values blank; the callers set `screen` for Open and `buy` for Trade afterwards.
Action of(ActionKind kind, std::size_t row) { return {.kind = kind, .row = row, .screen = {}, .buy = false, .text = {}}; }

// The prompt of a screen opened or gone back to, with the counts of its list.
std::string prompt_for(Screen screen, const Lists& lists, Commerce& commerce) {
    if (screen == Screen::Police) return commerce.police_message();
    // Counts the offers left after the known ones are filtered out, not all of lists.military.
    if (screen == Screen::Military)
        return std::string(station::hint(screen, military_shown(lists).size(), 0));
    const auto counts = commerce.offer_counts();
    if (!counts) {
        // The error takes the place of the prompt on these two screens only; the others still get
        // their hint, with zero counts.
        if (screen == Screen::Ships || screen == Screen::Bulletin)
            return orv_core::format("Station offers unavailable: {}", counts.error().text);
        return std::string(station::hint(screen, 0, 0));
    }
    return std::string(station::hint(screen, counts->first, counts->second));
}

// A mounting being chosen: Back cancels it, Fit and Remove pick the slot of the row.
bool perform_mounting(const Action& action, station::DockState& dock, Commerce& commerce, Outcome& out) {
    // A false return means the action is not for the mounting and perform goes on with it; true
    // means it was used up here, even if nothing happened.
    if (dock.screen != Screen::Upgrades || !dock.mounting) return false;
    if (action.kind == ActionKind::Back) {
        // The rows turn from slots back into upgrades, so the cursor returns to the item whose
        // slots were listed.
        dock.selected = dock.mounting->item;
        dock.mounting.reset();
        out.status = std::string(station::hint(Screen::Upgrades, 0, 0));
        return true;
    }
    if (action.kind != ActionKind::Fit && action.kind != ActionKind::Remove) return false;
    const std::vector<std::size_t> slots = dock.mounting->slots();
    // A row without a slot is swallowed and the choice stays open. Passed on to perform, it would
    // be taken for an upgrade row.
    if (action.row >= slots.size()) return true;
    // Copied because the reset destroys the original. The reset comes before the commerce call,
    // which also receives `dock`, so it does not wipe a mounting set during that call.
    const station::Mounting choice = *dock.mounting;
    dock.mounting.reset();
    std::string text = commerce.fit_or_remove(choice.item, choice.remove, slots[action.row], dock);
    out.status = text;
    out.log.emplace_back(kOutfittingLog, std::move(text));
    return true;
}

}  // namespace

// Rows are counted from screen_rows, the source build_frame also draws from, so a row number means
// the same in input and on the page (the market page draws its rows from the listing).
ListShape list_shape(const station::DockState& dock, const Lists& lists, const station::Measure& measure) {
    ListShape shape;
    const std::vector<station::DockRow> rows = screen_rows(dock, lists);
    shape.rows = rows.size();
    if (text_screen(dock.screen)) {
        std::vector<std::string> texts;
        for (const auto& r : rows) texts.push_back(r.text);
        const std::vector<std::int32_t> heights = station::row_heights(dock.screen, texts, measure);
        // The bound is the row count less the rows that fit from the scroll position, so this
        // subtraction gives back the rows that fit. With 6 rows of which 3 fit from row 1, the
        // bound is 3 and 3 are visible.
        shape.visible = dock.scroll < shape.rows ? shape.rows - text_scroll_bound(heights, dock.scroll) : 0;
        shape.heights.emplace(heights.begin() + static_cast<std::ptrdiff_t>(std::min(dock.scroll, heights.size())),
                              heights.end());
    } else {
        // This is the room on the page, not the rows present: with a row height of 10 it is 13
        // even for a list of two.
        shape.visible = 132 / static_cast<std::size_t>(station::layout(dock.screen).min_height);
    }
    if (dock.screen == Screen::Upgrades)
        for (const auto& r : rows) shape.marks.push_back(r.state == 1);
    return shape;
}

// Only the two menus check the row here; for the other screens the check is left to the callers
// and to whoever carries the action out.
std::optional<Action> row_action(const station::DockState& dock, const Lists& lists, std::size_t row) {
    switch (dock.screen) {
    case Screen::Services:
    case Screen::Shipyard: {
        const auto menu = station::menu_of(dock.screen);
        if (row >= menu.size()) return std::nullopt;
        if (menu[row].action == station::EntryAction::LaunchRequest) return of(ActionKind::Launch, row);
        Action open = of(ActionKind::Open, row);
        open.screen = menu[row].screen;
        return open;
    }
    case Screen::Market:
    case Screen::Journal: return std::nullopt;
    case Screen::Upgrades: return of(ActionKind::Fit, row);
    case Screen::Repairs: return of(ActionKind::Repair, row);
    case Screen::Ships: return of(ActionKind::BuyShip, row);
    case Screen::Bulletin:
    case Screen::Script: return of(ActionKind::BoardRow, row);
    // Follows the single row screen_rows gives this screen: "Pay fine" while a fine is owed, "Hang
    // up." otherwise.
    case Screen::Police: return of(lists.fine != 0 ? ActionKind::PayFine : ActionKind::Back, row);
    case Screen::Comms: return of(ActionKind::MessageRow, row);
    case Screen::Military: return of(ActionKind::MilitaryRow, row);
    case Screen::Reply: return of(ActionKind::ReplyRow, row);
    case Screen::Briefing: return of(ActionKind::BriefingRow, row);
    }
    return std::nullopt;
}

void perform(const Action& action, station::DockState& dock, const Lists& lists, Commerce& commerce,
             const Keys& keys, Outcome& out) {
    out.menu_sound = true;
    // Must come before the switch: during a mounting the row of Fit or Remove is a slot, while the
    // cases below read it as an upgrade.
    if (perform_mounting(action, dock, commerce, out)) return;
    switch (action.kind) {
    // Nothing in `dock` changes for these; the whole action is queued, so its row must still be
    // understood by the one who takes it.
    case ActionKind::Launch:
    case ActionKind::PayFine:
    case ActionKind::BoardRow:
    case ActionKind::MilitaryRow:
    case ActionKind::BriefingRow:
    case ActionKind::ReplyRow: out.pending.push_back(action); return;
    case ActionKind::Open:
        dock.open(action.screen);
        out.status = prompt_for(action.screen, lists, commerce);
        return;
    case ActionKind::Trade: {
        // Tested before the listing and the row, so at a trap even an attempt on a row that does
        // not exist springs it.
        if (dock.sting) {
            out.log.emplace_back(kStingLog, commerce.police_sting());
            return;
        }
        if (!lists.listing || action.row >= lists.listing->size()) return;
        // The row is a place in the listing, while trade wants the commodity's own index, which
        // the entry carries. Shift makes it 10 units instead of 1.
        auto text = commerce.trade((*lists.listing)[action.row].index, action.buy, keys.shift ? 10 : 1);
        if (text)
            out.log.emplace_back(kTradeLog, std::move(*text));
        else
            out.status = orv_core::format("Trade failed: {}", text.error().text);
        return;
    }
    case ActionKind::Back:
        // Back leaves an open entry first and stays in the journal; a second Back leaves the
        // screen.
        if (dock.screen == Screen::Journal && dock.open_entry) {
            dock.open_entry.reset();
            dock.selected = 0;
            dock.scroll = 0;
            return;
        }
        dock.back();
        // Read after back(), so the prompt is that of the screen returned to.
        out.status = prompt_for(dock.screen, lists, commerce);
        return;
    case ActionKind::Fit:
    case ActionKind::Remove: {
        // No slot is named here; the call in perform_mounting is the one that names it.
        std::string text = commerce.fit_or_remove(action.row, action.kind == ActionKind::Remove, std::nullopt, dock);
        out.status = text;
        out.log.emplace_back(kOutfittingLog, std::move(text));
        return;
    }
    case ActionKind::BuyShip: {
        // While a hull is viewed the list has one row, so the action's row would be 0 whichever
        // hull it is; the remembered index wins.
        const std::size_t index = dock.viewed_ship.value_or(action.row);
        if (index >= lists.ships.size()) {
            out.status = "No such ship.";
            return;
        }
        auto [text, bought] = commerce.buy_ship(index);
        out.status = std::move(text);
        if (bought) {
            out.bought = true;
            if (dock.viewed_ship) dock.back();
        }
        return;
    }
    case ActionKind::ViewShip: {
        const std::size_t index = dock.viewed_ship.value_or(action.row);
        if (index >= lists.ships.size()) {
            out.status = "No such ship.";
            return;
        }
        // The list position is saved only on the way in from the list. Doing it again while a hull
        // is viewed would overwrite it with the view's own cursor.
        if (!dock.viewed_ship) {
            dock.saved_selected = dock.selected;
            dock.saved_scroll = dock.scroll;
        }
        dock.viewed_ship = index;
        out.status = std::string();
        return;
    }
    case ActionKind::Repair:
        if (action.row >= lists.repairs.size()) {
            out.status = "No such repair.";
            return;
        }
        out.log.emplace_back(kRepairLog, commerce.repair(lists.repairs[action.row]));
        return;
    case ActionKind::MessageRow: {
        const auto& pages = lists.missions.pages;
        if (action.row >= pages.size()) return;
        // The screen lists the newest page first and the storage the oldest first: with 5 pages,
        // row 0 is index 4.
        const std::size_t index = pages.size() - 1 - action.row;
        out.status = pages[index].text;
        commerce.read_page(index);
        using orv_core::missions::PageKind;
        if (pages[index].kind == PageKind::Rank) out.music = Music::MessagePage;
        if (pages[index].kind == PageKind::Medal) out.music = Music::MessageVideo;
        return;
    }
    case ActionKind::Text: out.status = action.text; return;
    }
}

Outcome dispatch(station::DockState& dock, const Lists& lists, Commerce& commerce, const Keys& keys,
                 const station::Measure& measure) {
    // Copied before J and C act, so that a screen change or cursor move made without an action is
    // still noticed at the end.
    const station::DockState before = dock;
    Outcome out;
    const auto act = [&](const std::optional<Action>& action) {
        if (action) perform(*action, dock, lists, commerce, keys, out);
    };

    if (keys.journal) {
        dock.open(Screen::Journal);
        out.status = std::string(station::hint(Screen::Journal, 0, 0));
    }
    if (keys.comms) {
        dock.open(Screen::Comms);
        out.status = std::string(station::hint(Screen::Comms, 0, 0));
    }
    if (keys.up || keys.down) {
        const ListShape shape = list_shape(dock, lists, measure);
        // Up and Down held together cancel to a step of 0.
        dock.step_visible((keys.down ? 1 : 0) - (keys.up ? 1 : 0), shape.rows, shape.visible);
    }
    // A value that is not finite must not reach the integer cast below, and an open journal entry
    // has no rows to scroll.
    if (keys.wheel != 0 && std::isfinite(keys.wheel) && !(dock.screen == Screen::Journal && dock.open_entry)) {
        const ListShape shape = list_shape(dock, lists, measure);
        // Rounded first, then limited to three rows: 4.6 becomes 5, then 3, and is passed on as
        // -3, since a positive wheel moves towards the top.
        const auto steps = static_cast<std::int32_t>(std::clamp(std::round(keys.wheel), -3.0, 3.0));
        dock.wheel(-steps, shape.rows, shape.visible);
    }
    if (keys.number) {
        const ListShape shape = list_shape(dock, lists, measure);
        // The number counts from the first row shown: scroll 5 and number 1 choose row 6. Both
        // tests below are needed, as a short list has fewer rows than the page has places.
        const std::size_t row = dock.scroll + *keys.number;
        if (*keys.number < shape.visible && row < shape.rows) {
            dock.selected = row;
            act(row_action(dock, lists, row));
        }
    }
    if (keys.enter) {
        const ListShape shape = list_shape(dock, lists, measure);
        if (dock.screen == Screen::Journal) {
            // The named entries come first in the journal's rows, so a selection beyond them is a
            // dated log line and does not open.
            if (!dock.open_entry && dock.selected < lists.journals.size()) {
                dock.open_entry = dock.selected;
                dock.selected = 0;
                dock.scroll = 0;
            }
        } else if (dock.selected < shape.rows) {
            act(row_action(dock, lists, dock.selected));
        }
    }
    if (keys.backspace) act(of(ActionKind::Back, 0));
    if (keys.click) {
        const ListShape shape = list_shape(dock, lists, measure);
        // The span points into `shape`, which must therefore outlive the click test.
        const auto heights = shape.heights ? std::optional<std::span<const std::int32_t>>(*shape.heights)
                                           : std::nullopt;
        const auto hit = station::click_with_heights(dock.screen, dock.scroll, shape.rows, &shape.marks, heights,
                                                     keys.click->first, keys.click->second);
        if (hit) {
            switch (hit->target) {
            case station::Target::Row: act(row_action(dock, lists, hit->row)); break;
            case station::Target::Trade: {
                Action trade = of(ActionKind::Trade, hit->row);
                trade.buy = hit->flag;
                act(trade);
                break;
            }
            case station::Target::Fit: act(of(hit->flag ? ActionKind::Remove : ActionKind::Fit, hit->row)); break;
            case station::Target::Ship: act(of(hit->flag ? ActionKind::ViewShip : ActionKind::BuyShip, hit->row)); break;
            case station::Target::ScrollDown: dock.arrow(1, shape.rows, shape.visible); break;
            case station::Target::ScrollUp: dock.arrow(-1, shape.rows, shape.visible); break;
            case station::Target::Back: act(of(ActionKind::Back, 0)); break;
            }
        }
    }
    if (!(dock == before)) out.menu_sound = true;
    return out;
}

}  // namespace orvane::docked
