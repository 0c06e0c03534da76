/*
 * Carries out the row chosen in a docked station's bulletin board, military desk, briefing or
 * advert reply. Board and desk rows are first matched against the scripts' menu, then against the
 * built-in offers, and an offer opens a dialog kept in the dock state. Each later row is answered
 * by that dialog, which is taken out of the dock, asked, and put back unless the player leaves it.
 * Accepting checks for refusals first, then books the mission, and only after the booking succeeds
 * clears the post, pays or loads equipment.
 */
#include "orvane/frame/keys/mission_dialogs.hpp"

#include "orv_core/missions/military.hpp"
#include "orv_core/missions/negotiation.hpp"
#include "orvane/docked/front_end.hpp"
#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/commerce.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "orvane/scripts/queries.hpp"
#include "orvane/ships/ship_list.hpp"
#include "orvane/station/texts.hpp"

#include <algorithm>
#include <iostream>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace orvane::keys {

namespace {

namespace missions = orv_core::missions;
using orv_core::script::menu::Entry;
using station::Screen;

// Sound events.
constexpr std::uint8_t kMenuSound = 1;
constexpr std::uint8_t kDialogSound = 3;

using docked::kBoardMenu;
using docked::kMilitaryMenu;

// Advert codes of the posts that open the military desk.
constexpr std::uint16_t kFirstMilitaryAdvert = 38951;
constexpr std::uint16_t kLastMilitaryAdvert = 38952;

// The nuclear missile a bombing contract loads.
constexpr std::uint8_t kNuclearMissile = 0x89;
// Strike missions that may be active at once: with five active another is taken, with six it is
// refused.
constexpr std::size_t kStrikeContracts = 6;

bool is_removal(std::uint16_t code) {
    return code >= missions::kFirstRemovalAdvert && code <= missions::kLastRemovalAdvert;
}

// Empty when undocked and also without a navigator, so a value here proves that the navigator may
// be dereferenced.
std::optional<std::size_t> docked_body(const RunState& state) {
    return state.navigator ? state.navigator->docked : std::nullopt;
}

void say(RunState& state, std::string text) {
    // The log gets its copy before the text is moved into the status line.
    state.pending_log.add(text, kDialogLog);
    state.status_line = std::move(text);
}

// A row of a scripts' menu: a native entry stands for the built-in list's item in its
// code; any other entry belongs to the scripts.
struct MenuRow {
    Entry entry;
    // The built-in item's index; empty for an entry that the scripts handle themselves.
    std::optional<std::size_t> native;
};

// Empty when there are no scripts, when the menu is neither on the matching screen nor of the
// wanted type, or when the row is past its end. Callers then use the row itself as the built-in
// index.
std::optional<MenuRow> menu_row(const RunState& state, std::size_t row, bool screen_matches, std::int32_t menu_type) {
    if (!state.player.scripts) return std::nullopt;
    const auto& menu = state.player.scripts->engine.menu;
    if (!(screen_matches || menu.screen == menu_type) || row >= menu.entries.size()) return std::nullopt;
    const Entry& entry = menu.entries[row];
    MenuRow out{.entry = entry, .native = std::nullopt};
    // A negative code would turn into a huge index in the cast, so such an entry is left to the
    // scripts.
    if (entry.words[0] == scripts::kNativeTag && entry.code >= 0) out.native = static_cast<std::size_t>(entry.code);
    return out;
}

// Hands a scripts' own entry to the scripts, with the dialog sound; false when they cannot
// take it (no script assets or no navigator).
bool select_script_entry(RunState& state, const Context& ctx, const orv_content::AssetLookup& cache,
                         const Entry& entry) {
    if (!ctx.scripts || !state.navigator) return false;
    state.audio.play(kDialogSound, 0);
    // An empty table for a context without commerce; being static, it outlives every world that is
    // given it.
    static const scripts::Commerce kNoCommerce{};
    scripts::World world{state.player, *state.navigator, cache, ctx.commerce ? *ctx.commerce : kNoCommerce, std::cerr};
    const auto answer = scripts::with_hooks(world, *ctx.scripts, scripts::Select{entry});
    // A failing script is only reported. The entry still counts as taken, so the board does not go
    // on to open a built-in post for the same row.
    if (answer && !answer->result.ok()) scripts::report(std::cerr, answer->result.error().text);
    return true;
}

// The military offers of the docked station that the player does not hold today; none
// when they cannot be made.
std::vector<missions::Offer> open_military_offers(RunState& state, const orv_content::AssetLookup& cache,
                                                  std::size_t body) {
    // Needs a navigator; callers make sure of it by finding a docked body first.
    navigation::Navigator& nav = *state.navigator;
    auto offers = nav.military_offers(cache, body, state.player.missions.military_points);
    if (!offers) return {};
    const std::uint32_t today = nav.today();
    // Row numbers count the offers left after this filter, so the desk's hint and the row lookup
    // both have to use this list.
    std::erase_if(*offers, [&](const missions::Offer& o) { return state.player.missions.is_offer_known(o, today); });
    return std::move(*offers);
}

std::string bulletin_hint(RunState& state, const orv_content::AssetLookup& cache) {
    navigation::Navigator* nav = state.navigator ? &*state.navigator : nullptr;
    const std::size_t posts = station_offer_counts(nav, cache, state.player.ship).first;
    return std::string(station::hint(Screen::Bulletin, posts, 0));
}

std::string military_hint(std::size_t open_offers) {
    return std::string(station::hint(Screen::Military, open_offers, 0));
}

// The desk opens even when no body is docked at or its offers cannot be made; the hint then counts
// zero.
void open_military(RunState& state, const orv_content::AssetLookup& cache) {
    const auto body = docked_body(state);
    const std::size_t open_offers = body ? open_military_offers(state, cache, *body).size() : 0;
    state.dock.open(Screen::Military);
    state.status_line = military_hint(open_offers);
}

// Back to the Bulletin screen; the next screen check shows the scripts the board again.
void back_to_board(RunState& state, const orv_content::AssetLookup& cache) {
    state.dock.open(Screen::Bulletin);
    state.status_line = bulletin_hint(state, cache);
    state.docked_stage.board_refresh = true;
}

// The returned function holds the cache by reference and must not outlive it.
navigation::ModelName model_names(const orv_content::AssetLookup& cache) {
    return [&cache](std::uint32_t model) { return ships::model_name(cache, model); };
}

void open_briefing(RunState& state, missions::Briefing briefing) {
    // Copied before the briefing moves into the dock, since the log and status line need the text
    // afterwards.
    std::string page = briefing.page;
    state.dock.open_briefing(std::move(briefing));
    say(state, std::move(page));
    state.audio.play(kMenuSound, 0);
}

// A dialog put back: the cursor kept within its rows, the list from its top.
void clamp_cursor(station::DockState& dock, std::size_t rows) {
    // With 3 rows a cursor at 5 goes to 2. The empty list is handled apart because rows - 1 would
    // wrap around.
    dock.selected = rows == 0 ? 0 : std::min(dock.selected, rows - 1);
    dock.scroll = 0;
}

// A row past the end gives code 0, which is passed to the dialog like any other answer.
std::uint16_t code_at(const std::vector<std::uint16_t>& codes, std::size_t row) {
    return row < codes.size() ? codes[row] : 0;
}

// --- action 10 ----------------------------------------------------------------------

void board_row(RunState& state, const Context& ctx, const orv_content::AssetLookup& cache, std::size_t row) {
    const auto body = docked_body(state);
    std::size_t posts = 0;
    if (body)
        if (const auto offers = state.navigator->station_offers(cache, *body)) posts = (*offers)->posts.size();

    std::size_t index = row;
    // A native entry replaces the row by its own index: one on row 4 with code 1 opens post 1.
    // When the scripts cannot take their own entry, the plain row number stays in use.
    if (const auto entry = menu_row(state, row, state.dock.screen == Screen::Script, kBoardMenu)) {
        if (entry->native)
            index = *entry->native;
        else if (select_script_entry(state, ctx, cache, entry->entry))
            return;
    }
    // Without a docked body or a readable board the count is zero, so nothing opens.
    if (!body || index >= posts) return;

    navigation::Navigator& nav = *state.navigator;
    const Place place = place_of(state);
    // Three outcomes follow: an error goes to the status line, an empty result means a post
    // without a mission offer, and an offer leads to a reply or briefing dialog.
    const auto offer = nav.mission_offer(cache, *body, index);
    if (!offer) {
        state.status_line = offer.error().text;
        return;
    }
    if (!*offer) {
        const auto board = nav.station_offers(cache, *body);
        if (!board || index >= (*board)->posts.size()) return;
        const std::uint16_t code = (*board)->posts[index].code;
        // Both ends count, so codes 38951 and 38952 open the desk instead of showing the post's
        // own text.
        if (code >= kFirstMilitaryAdvert && code <= kLastMilitaryAdvert) {
            open_military(state, cache);
            return;
        }
        if (auto text = open_bulletin_post(nav, cache, *body, index, state.dock)) state.status_line = std::move(*text);
        return;
    }

    const missions::Offer& found = **offer;
    if (found.code == missions::kPassengerAdvert || found.code == missions::kParcelAdvert) {
        // Decided once, when the reply opens, and stored with it. Opening the same advert again
        // makes a new draw and may end differently.
        const bool refused = advert_refuses(state);
        state.dock.open_reply(found, index, refused);
        const missions::Negotiation& reply = *state.dock.reply;
        say(state, refused ? reply.refusal(place.code, place.name) : reply.intro(place.code, place.name));
        if (refused) state.audio.play(kDialogSound, 0);
        return;
    }
    if (is_removal(found.code)) {
        // Today's date serves unless the board can be read and gives the post's own date.
        std::uint32_t date = place.day;
        if (const auto board = nav.station_offers(cache, *body); board && index < (*board)->posts.size())
            date = (*board)->posts[index].date;
        const navigation::DialogWords words{.day = place.day, .date = date, .post = index};
        auto briefing = nav.removal_briefing(cache, *body, found, words, model_names(cache));
        if (!briefing) {
            state.status_line = briefing.error().text;
            return;
        }
        open_briefing(state, std::move(*briefing));
    }
}

// --- action 12 ----------------------------------------------------------------------

void military_row(RunState& state, const Context& ctx, const orv_content::AssetLookup& cache, std::size_t row) {
    std::size_t index = row;
    // The screen alone does not count here: only a menu of the military type is consulted.
    if (const auto entry = menu_row(state, row, false, kMilitaryMenu)) {
        if (!entry->native) {
            // Unlike on the board, the scripts' entry ends the action even when they cannot take
            // it, with no fallback to a built-in offer.
            select_script_entry(state, ctx, cache, entry->entry);
            return;
        }
        index = *entry->native;
    }
    const auto body = docked_body(state);
    if (!body) return;
    // Built again with the same filter as when the desk opened, so an offer taken in the meantime
    // is gone and the index is checked against the present list.
    std::vector<missions::Offer> offers = open_military_offers(state, cache, *body);
    if (index >= offers.size()) return;
    const std::uint32_t today = state.navigator->today();
    // A desk offer has no board post, so today stands for its date and the post is 0.
    const navigation::DialogWords words{.day = today, .date = today, .post = 0};
    auto briefing = state.navigator->military_briefing(cache, *body, offers[index], words, model_names(cache));
    if (!briefing) {
        state.status_line = briefing.error().text;
        return;
    }
    open_briefing(state, std::move(*briefing));
}

// --- action 14 ----------------------------------------------------------------------

// Credits grow by ten times the whole credits paid now (credits count tenths), held at
// the largest 32-bit value.
void pay_advance(flight::Flight& player, std::uint32_t advance) {
    // Added in 64 bits so the sum cannot wrap before it is capped. An advance of 50 on a balance
    // of 200 gives 700; one of 1 on 4294967290 would give 4294967300 and is held at 4294967295.
    const std::uint64_t total = std::uint64_t{player.credits} + std::uint64_t{advance} * 10u;
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
    player.credits = static_cast<std::uint32_t>(std::min(total, kLargest));
}

// The accepted reply dialog; false when a refusal or the missions book left it open.
bool accept_reply(RunState& state, const orv_content::AssetLookup& cache, missions::Negotiation& dialog,
                  const Place& place) {
    const missions::Deal deal = dialog.acceptance();
    std::string page = dialog.acceptance_text(place.code, place.name);
    missions::State& book = state.player.missions;
    // The roster is asked first and the cabins only if it has no objection, so one reason at most
    // is shown.
    auto refusal = book.roster_refusal();
    if (!refusal) refusal = book.cabin_refusal(deal.offer, state.player.loadout.cabins);
    if (refusal) {
        state.status_line = std::move(*refusal);
        return false;
    }
    // Nothing has been paid or cleared yet, so a failure here leaves only the message in the
    // status line.
    if (const auto accepted = book.accept_page(deal.offer, place.day, place.code, place.name, std::move(page));
        !accepted) {
        state.status_line = accepted.error().text;
        return false;
    }
    // The result is dropped on purpose: the mission is already booked, and a post that cannot be
    // cleared does not undo it.
    if (const auto body = docked_body(state)) (void)state.navigator->clear_post(cache, *body, dialog.post);
    pay_advance(state.player, deal.advance);
    // Shifting a 32-bit value by 32 or more is undefined, hence the bound. Permit 3 sets the bit
    // worth 8.
    if (state.navigator && deal.permit && *deal.permit < 32)
        state.navigator->career.medals |= 1u << *deal.permit;
    dialog.closed = true;
    say(state, dialog.acceptance_line(place.code, place.name));
    state.audio.play(kDialogSound, 0);
    return true;
}

void reply_row(RunState& state, const orv_content::AssetLookup& cache, std::size_t row) {
    if (!state.dock.reply) return;
    // Taken out of the dock so that hanging up can reopen the board without it; every other answer
    // puts it back below.
    missions::Negotiation dialog = std::move(*state.dock.reply);
    state.dock.reply.reset();
    const Place place = place_of(state);
    const std::uint16_t code = code_at(dialog.codes(), row);
    const missions::Reply reply = dialog.respond(code, state.player.missions.reputation, place.code, place.name);
    switch (reply.kind) {
    case missions::Reply::Kind::Answer:
    case missions::Reply::Kind::Repeat: say(state, reply.text); break;
    case missions::Reply::Kind::HangUp: back_to_board(state, cache); return;
    // The result is not needed: accepted or refused, the dialog goes back on show, with the
    // refusal in the status line.
    case missions::Reply::Kind::Accept: accept_reply(state, cache, dialog, place); break;
    }
    // Counted after the answer, which may have changed the rows, and before the dialog is moved
    // away.
    const std::size_t rows = dialog.rows(place.code, place.name).size();
    state.dock.reply = std::move(dialog);
    clamp_cursor(state.dock, rows);
}

// --- action 13 ----------------------------------------------------------------------

std::size_t active_strikes(const missions::State& book) {
    // Only active strikes count towards the limit; other kinds and strikes no longer active are
    // passed over.
    return static_cast<std::size_t>(std::count_if(book.missions.begin(), book.missions.end(), [](const auto& m) {
        return m.kind == missions::Kind::MilitaryStrike && m.status == missions::Status::Active;
    }));
}

// A refusal shown as the briefing's page and the status line.
void refuse_briefing(RunState& state, missions::Briefing& briefing, std::string text) {
    briefing.page = text;
    say(state, std::move(text));
}

void accept_briefing(RunState& state, const orv_content::AssetLookup& cache, missions::Briefing& briefing) {
    const Place place = place_of(state);
    const missions::Offer& offer = briefing.offer;
    missions::State& book = state.player.missions;
    // The limit binds strike offers alone; any other military offer passes however many strikes
    // are active.
    const bool list_full = offer.kind == missions::Kind::MilitaryStrike && active_strikes(book) >= kStrikeContracts;
    if (list_full) {
        refuse_briefing(state, briefing, missions::military_contract_full());
        return;
    }
    // Found before the booking, so a ship without a free pylon is refused early, but loaded only
    // after the booking succeeds.
    std::optional<std::size_t> pylon;
    if (offer.code == missions::kBombingCode) {
        const auto& slots = state.player.loadout.missiles;
        // A zero byte marks an empty pylon. If the first two are filled and the third is zero, the
        // index is 2.
        const auto empty = std::find(slots.begin(), slots.end(), std::uint8_t{0});
        if (empty == slots.end()) {
            refuse_briefing(state, briefing, missions::bombing_refusal());
            return;
        }
        pylon = static_cast<std::size_t>(empty - slots.begin());
    }

    // Removal contracts are booked with a page written here; for the others the book is given only
    // the offer and the place.
    const auto accepted =
        is_removal(offer.code)
            ? book.accept_page(offer, place.day, place.code, place.name,
                               missions::removal_accepted_text(offer, place.code, place.name))
            : book.accept(offer, place.day, place.code, place.name);
    // The briefing is not marked refused on this path, so it does not close as it does after an
    // acceptance.
    if (!accepted) {
        briefing.page = accepted.error().text;
        state.status_line = accepted.error().text;
        return;
    }
    // Only removal offers come from a board post, so only they have one to clear.
    if (is_removal(offer.code))
        if (const auto body = docked_body(state)) (void)state.navigator->clear_post(cache, *body, briefing.post);
    // Added with OR, so equipment already fitted stays.
    if (offer.code == missions::kPhotographCode) state.player.loadout.general |= kStrikeGear;
    if (pylon) state.player.loadout.missiles[*pylon] = kNuclearMissile;
    // Closed: only the line that leaves the dialog remains.
    briefing.refused = true;
    // Used here for its effect, not its name: it puts the acceptance text on the page, in the log
    // and in the status line.
    refuse_briefing(state, briefing, accepted->text);
    state.audio.play(kDialogSound, 0);
}

void briefing_row(RunState& state, const orv_content::AssetLookup& cache, std::size_t row) {
    if (!state.dock.briefing) return;
    // Held locally while it answers. Going back to the desk or the board returns early and so
    // drops it; other replies store it again.
    missions::Briefing briefing = std::move(*state.dock.briefing);
    state.dock.briefing.reset();
    switch (briefing.respond(code_at(briefing.codes(), row))) {
    case missions::BriefingReply::Answer:
    case missions::BriefingReply::Description: say(state, briefing.page); break;
    case missions::BriefingReply::Back: open_military(state, cache); return;
    case missions::BriefingReply::HangUp: back_to_board(state, cache); return;
    case missions::BriefingReply::Accept: accept_briefing(state, cache, briefing); break;
    }
    // Acceptance cuts the list down to the leaving line, so the rows are counted afterwards to
    // keep the cursor on one that exists.
    const std::size_t rows = briefing.codes().size();
    state.dock.briefing = std::move(briefing);
    clamp_cursor(state.dock, rows);
}

}  // namespace

// Without a navigator every field keeps its default; a system index outside the entries gives an
// empty name but still the code and day.
Place place_of(const RunState& state) {
    if (!state.navigator) return {};
    const navigation::Navigator& nav = *state.navigator;
    std::string name = nav.system_index < nav.entries.size() ? nav.entries[nav.system_index].name : std::string();
    return {.code = nav.system_code(), .name = std::move(name), .day = nav.today()};
}

// With n from 0 to 8, a reputation of 0 or more is never refused, -3 is refused when n is 0, 1 or
// 2, and -9 or lower always is. The draw is made whatever the reputation, so each call advances
// the navigator's generator.
bool advert_refuses(RunState& state) {
    if (!state.navigator) return false;
    // The draw is the generator's new first word; its low half scales to 0..8.
    const auto n = static_cast<std::int32_t>(state.navigator->random.pick_below(9));
    return state.player.missions.reputation < -n;
}

// True means the action was one of these four kinds, even if its row opened nothing; false leaves
// it to the caller.
bool mission_action(RunState& state, const Context& ctx, const orv_content::AssetLookup& cache,
                    const docked::Action& action) {
    using docked::ActionKind;
    switch (action.kind) {
    case ActionKind::BoardRow: board_row(state, ctx, cache, action.row); return true;
    case ActionKind::MilitaryRow: military_row(state, ctx, cache, action.row); return true;
    case ActionKind::BriefingRow: briefing_row(state, cache, action.row); return true;
    case ActionKind::ReplyRow: reply_row(state, cache, action.row); return true;
    default: return false;
    }
}

}  // namespace orvane::keys
