/*
 * Builds the rows of each docked screen and, from them, the page to draw in a frame. screen_rows
 * is the common source of rows: build_frame draws from it and the input side counts with it, so
 * the order of rows here must agree with the way actions look rows up. build_frame also writes to
 * its arguments: it pulls the cursor and scroll in `dock` back into the list before copying them
 * to the view, and advances the hull page's clock. The market page is made apart from the rest and
 * returned early.
 */
#include "orvane/docked/docked_pages.hpp"

#include "orv_core/base/format.hpp"
#include "orvane/galaxy_map/galaxy_map.hpp"
#include "orvane/scripts/queries.hpp"
#include "orvane/ship_view/ship_view.hpp"
#include "orvane/station/menus.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::docked {
namespace {

using orv_core::format;
using station::DockRow;
using station::Screen;

constexpr std::size_t kListHeight = 132;  // the rows a list shows: 132 / the row height
constexpr std::uint8_t kColumnColour = 125;
constexpr std::uint8_t kStatusColour = 15;
constexpr std::int32_t kStatusX = 200;
// Amounts are held unsigned but shown as signed 32-bit numbers; without this cap a large one would
// turn negative in the cast.
constexpr std::uint32_t kCashCap = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
// A double, so that day times seconds is not worked out in 32 bits, which would overflow from day
// 49,711 on.
constexpr double kSecondsPerDay = 86'400;

DockRow label_only(std::string text) {
    return {.text = std::move(text), .columns = {}, .detail = std::nullopt, .state = 0};
}

std::vector<DockRow> labels(const std::vector<std::string>& texts) {
    std::vector<DockRow> rows;
    rows.reserve(texts.size());
    for (const std::string& t : texts) rows.push_back(label_only(t));
    return rows;
}

std::string dated(std::uint32_t day, const std::string& text) {
    return format("{}: {}", galaxy_map::date_short_text(day * kSecondsPerDay), text);
}

// The minus sign has to stand before the dollar sign, so the magnitude is formatted apart from the
// sign: -250 gives "-$250". Subtracting from 0 in unsigned arithmetic also works for the smallest
// negative value, which has no signed opposite.
DockRow ship_row(const ShipRow& s) {
    const std::uint64_t magnitude = s.exchange < 0 ? 0 - static_cast<std::uint64_t>(s.exchange)
                                                   : static_cast<std::uint64_t>(s.exchange);
    return {.text = s.name,
            .columns = {{228, format("${}", s.price), kColumnColour},
                        {258, format(s.exchange < 0 ? "-${}" : "${}", magnitude), kColumnColour},
                        {306, format("{}t", s.tonnes), kColumnColour}},
            .detail = std::nullopt,
            .state = 0};
}

// The texts of the rows of a list that a script menu may cover.
std::vector<std::string> menu_or(const std::optional<ScriptMenu>& menu, std::vector<std::string> natives) {
    // Without a menu the native rows stand as they are; with one, its entries decide the rows and
    // the natives are only handed over as material.
    if (!menu) return natives;
    return station::menu_rows(menu->entries, natives, menu->texts);
}

// Seconds in units of 1/65,536: 1.5 gives 98,304. The negated test also sends NaN to 0, and from
// 65,536 seconds on the result stays at the largest word instead of overflowing the cast.
std::uint32_t clock_word(double seconds) {
    const double v = std::floor(seconds * 65'536);
    if (!(v > 0)) return 0;
    return v >= 4'294'967'295.0 ? 4'294'967'295u : static_cast<std::uint32_t>(v);
}

// An empty list puts the cursor at 0, which is then not a valid row; users of the selection still
// have to compare it with the row count.
void clamp_selection(station::DockState& dock, std::size_t rows) {
    dock.selected = rows == 0 ? 0 : std::min(dock.selected, rows - 1);
}

// The last scroll position is the one that shows a full page: 20 rows with 13 visible allow 0 to
// 7. A list that fits allows only 0.
void clamp_list(station::DockState& dock, std::size_t rows, std::size_t visible) {
    clamp_selection(dock, rows);
    dock.scroll = std::min(dock.scroll, rows > visible ? rows - visible : 0);
}

bool removal_briefing(const station::DockState& dock) {
    if (!dock.briefing) return false;
    // Adding in unsigned arithmetic and keeping 16 bits turns a range test into one comparison:
    // the codes -26,593 to -26,590 become 0 to 3, and every other 16-bit code lands at 4 or above.
    const auto code = static_cast<std::uint16_t>(dock.briefing->offer.code + 26'593u);
    return code < 4;
}

}  // namespace

// These screens have rows of measured, differing heights, so their scrolling goes through
// text_scroll_bound instead of a fixed row height.
bool text_screen(Screen screen) {
    return screen == Screen::Reply || screen == Screen::Briefing || screen == Screen::Script;
}

// `texts` runs parallel to the menu's entries, but the result keeps only the texts of entries that
// are not native. With entries native, script, native, script and texts a, b, c, d it holds b, d.
std::optional<ScriptMenu> script_menu_over(const orv_core::script::menu::Menu& menu, std::int32_t kind,
                                           std::span<const std::string> texts) {
    if (menu.screen != kind) return std::nullopt;
    ScriptMenu over{.entries = menu.entries, .texts = {}};
    for (std::size_t i = 0; i < menu.entries.size(); ++i) {
        const auto& entry = menu.entries[i];
        if (entry.words[0] == scripts::kNativeTag && entry.code >= 0) continue;
        // A missing text still takes a place as an empty string; leaving it out would shift the
        // later texts onto the wrong entries.
        over.texts.push_back(i < texts.size() ? texts[i] : std::string());
    }
    return over;
}

// The pointers lead into lists.military, so they hold only while that list lives and is not
// changed.
std::vector<const orv_core::missions::Offer*> military_shown(const Lists& lists) {
    std::vector<const orv_core::missions::Offer*> shown;
    for (const auto& offer : lists.military)
        if (!lists.missions.is_offer_known(offer, lists.day)) shown.push_back(&offer);
    return shown;
}

// A screen whose data is absent gives no rows rather than an error, so callers must expect an
// empty list.
std::vector<DockRow> screen_rows(const station::DockState& dock, const Lists& lists) {
    switch (dock.screen) {
    case Screen::Services:
    case Screen::Shipyard: return station::menu_dock_rows(station::menu_of(dock.screen));
    case Screen::Market: {
        std::vector<DockRow> rows;
        if (lists.listing)
            for (const auto& l : *lists.listing) rows.push_back(label_only(l.name));
        return rows;
    }
    case Screen::Upgrades: {
        // During a mounting the same screen lists slots instead of upgrades; dispatch relies on
        // this when it reads the chosen row as a slot.
        if (dock.mounting) return dock.mounting->rows();
        std::vector<DockRow> rows;
        for (const auto& u : lists.upgrades)
            rows.push_back({.text = u.name,
                            .columns = {{242, format("{}", u.price), kColumnColour},
                                        {272, format("{}", u.resale), kColumnColour},
                                        {302, format("{}t", u.mass), kColumnColour}},
                            .detail = std::nullopt,
                            .state = u.state});
        return rows;
    }
    case Screen::Repairs: {
        std::vector<DockRow> rows;
        for (const auto& r : lists.repairs)
            rows.push_back({.text = r.label,
                            .columns = {{292, format("${}", r.price), kColumnColour}},
                            .detail = std::nullopt,
                            .state = 0});
        return rows;
    }
    case Screen::Ships: {
        std::vector<DockRow> rows;
        if (dock.viewed_ship) {
            // A viewed hull is shown as a list of one. An index past the end gives no row, since
            // input may ask before build_frame has left the view.
            if (*dock.viewed_ship < lists.ships.size()) rows.push_back(ship_row(lists.ships[*dock.viewed_ship]));
            return rows;
        }
        for (const auto& s : lists.ships) rows.push_back(ship_row(s));
        return rows;
    }
    case Screen::Bulletin: return labels(menu_or(lists.board_menu, lists.posts));
    case Screen::Police:
        if (lists.fine != 0) {
            const auto capped = static_cast<std::int32_t>(std::min(lists.fine, kCashCap));
            return {{.text = "Pay fine",
                     .columns = {},
                     .detail = format("${} fine", trade::credits(capped)),
                     .state = 0}};
        }
        return {label_only("Hang up.")};
    case Screen::Journal: {
        std::vector<DockRow> rows;
        // An open entry has no rows, which keeps the cursor keys and clicks from finding any.
        if (dock.open_entry) return rows;
        // Named entries must stay ahead of the dated log: Enter uses the selection directly as an
        // index into lists.journals.
        for (const JournalRow& j : lists.journals) {
            DockRow row = label_only(j.name);
            if (j.status) row.columns.push_back({kStatusX, *j.status, kStatusColour});
            rows.push_back(std::move(row));
        }
        const auto& log = lists.missions.journal;
        for (auto it = log.rbegin(); it != log.rend(); ++it) rows.push_back(label_only(dated(it->day, it->text)));
        return rows;
    }
    case Screen::Comms: {
        std::vector<DockRow> rows;
        const auto& pages = lists.missions.pages;
        // Newest first; the MessageRow action turns the row back into a storage index by the same
        // reversal, so the two must change together.
        for (auto it = pages.rbegin(); it != pages.rend(); ++it) rows.push_back(label_only(dated(it->day, it->text)));
        return rows;
    }
    case Screen::Military: {
        std::vector<std::string> texts;
        // These are the filtered offers, so row 0 is the first offer not yet known, not the first
        // in lists.military.
        for (const auto* offer : military_shown(lists)) texts.push_back(offer->text);
        return labels(menu_or(lists.military_menu, std::move(texts)));
    }
    case Screen::Reply: {
        std::vector<std::string> texts;
        if (dock.reply)
            for (const auto& r : dock.reply->rows(lists.system, lists.system_name)) texts.push_back(r.text);
        return labels(texts);
    }
    case Screen::Briefing: {
        std::vector<std::string> texts;
        if (dock.briefing)
            for (const auto& r : dock.briefing->rows()) texts.push_back(r.text);
        return labels(texts);
    }
    case Screen::Script: return labels(lists.script_rows);
    }
    return {};
}

// Walks down from `scroll` counting the rows that fit, and returns the row count less that number.
// If all the rest fits, the result is `scroll` itself; if not, it is larger. A scroll at or past
// the end gives the row count.
std::size_t text_scroll_bound(std::span<const std::int32_t> heights, std::size_t scroll) {
    const std::size_t n = heights.size();
    if (scroll >= n) return n;
    // Starts at 1 because the row at the scroll position counts as shown however tall it is.
    std::size_t counted = 1;
    std::int64_t y = station::kFirstRowY;
    for (std::size_t i = scroll; i + 1 < n; ++i) {
        // Rows are taken to be at least 10 high, and the next row is counted only if another 10
        // remain below this one; the next row's real height is not looked at.
        const std::int64_t h = heights[i] < 11 ? 10 : heights[i];
        if (y + h + 10 > station::kListBottom) break;
        y += h;
        ++counted;
    }
    return n - counted;
}

// Fills either `market` or `dock` in the result, or neither when the market has tables but no
// listing. Call it with the state that input will use next, because the corrected scroll and
// selection stay in `dock`.
Frame build_frame(station::DockState& dock, const Lists& lists, const orv_content::AssetLookup& cache,
                  const station::Measure& measure, ShipClocks& clocks) {
    Frame frame;
    const Screen screen = dock.screen;
    const auto cash = static_cast<std::int32_t>(std::min(lists.credits, kCashCap));

    // Without the tables the market falls through to the ordinary page below, which then has a
    // title and no rows.
    if (screen == Screen::Market && lists.market_tables) {
        if (!lists.listing) return frame;  // no page at all this frame
        const auto& listing = *lists.listing;
        // 132 / 10 allows 13 goods on the page, so a listing of 20 scrolls no further than 7.
        clamp_list(dock, listing.size(), kListHeight / 10);
        screen::MarketView view;
        view.title = lists.station_name;
        if (dock.black_market && dock.company && lists.company_name && !lists.company_name->empty())
            view.title = *lists.company_name;
        for (const auto& l : listing) {
            const auto average =
                lists.market_average ? trade::galactic_average(lists.market_bytes, l.index) : std::nullopt;
            // has_average tells a missing average from a real 0; the number beside it is then only
            // a filler.
            view.rows.push_back({.name = l.name,
                                 .has_average = average.has_value(),
                                 .average = average.value_or(0),
                                 .price = l.price,
                                 .stock = l.stock,
                                 .tonnes = l.tonnes});
        }
        view.scroll = dock.scroll;
        view.selected = dock.selected;
        view.cash = cash;
        view.cargo = lists.hold.used;
        view.capacity = lists.hold.capacity;
        view.black_market = dock.black_market;
        frame.market = std::move(view);
        return frame;
    }

    // A viewed hull that left the list goes back to the list.
    if (screen == Screen::Ships && dock.viewed_ship && *dock.viewed_ship >= lists.ships.size()) dock.back();

    // Taken after the check of the viewed hull, so the rows fit the state that check leaves
    // behind.
    std::vector<DockRow> rows = screen == Screen::Market ? std::vector<DockRow>{} : screen_rows(dock, lists);
    const std::size_t count = rows.size();
    std::string title = station::title(screen, lists.station_name);
    std::size_t view_scroll = 0, view_selected = 0;

    const station::Layout layout = station::layout(screen);
    if (text_screen(screen)) {
        std::vector<std::string> texts;
        for (const DockRow& r : rows) texts.push_back(r.text);
        const std::vector<std::int32_t> heights = station::row_heights(screen, texts, measure);
        // Limits a scroll left over from a longer text to the row count; a scroll inside the text
        // is not moved, as the bound is never below it.
        dock.scroll = std::min(dock.scroll, text_scroll_bound(heights, dock.scroll));
        clamp_selection(dock, count);
        if (screen == Screen::Briefing && dock.briefing)
            title = removal_briefing(dock) ? "Video Link" : "Military Missions";
        if (screen == Screen::Script) title = lists.script_title;
    } else if (screen == Screen::Police) {
        // The single row is always shown from the top; the state keeps its values.
    } else if (screen == Screen::Ships && dock.viewed_ship) {
        const ShipRow& hull = lists.ships[*dock.viewed_ship];
        // Runs only in frames that show a hull, unlike the session clock, which is just read here.
        clocks.page += clocks.step;
        // If no model page can be had, the frame still gets its dock view with the hull's row.
        if (auto page = ship_view::page(cache, hull.model, hull.seed))
            frame.ship_view = screen::ShipViewFrame{.blocks = page->blocks,
                                                    .model = page->model,
                                                    .distance = page->distance,
                                                    .clock = clock_word(clocks.session),
                                                    .elapsed = clock_word(clocks.page)};
    } else if (screen == Screen::Upgrades && dock.mounting) {
        // The slots are shown from the top, so a scroll left from the upgrade list must not carry
        // over.
        dock.scroll = 0;
        clamp_selection(dock, count);
    } else if (screen == Screen::Journal && dock.open_entry) {
        dock.scroll = 0;
        dock.selected = 0;
        // The index is checked because the list may have become shorter since the entry was
        // opened; the general title then stands in.
        title = *dock.open_entry < lists.journals.size() ? lists.journals[*dock.open_entry].name
                                                          : std::string("Ship Library Archives");
    } else if (screen != Screen::Services && screen != Screen::Shipyard) {
        // The same 132 and row height as in list_shape, so input and page agree on how many rows
        // are visible.
        clamp_list(dock, count, kListHeight / static_cast<std::size_t>(layout.min_height));
    }
    // For the police screen both values stay 0 in the view while `dock` keeps its own.
    if (screen != Screen::Police) {
        view_scroll = dock.scroll;
        view_selected = dock.selected;
    }

    station::DockView view;
    view.title = std::move(title);
    // The view's first row is the one at the scroll position, so its row 0 is list row `scroll`. A
    // scroll at or past the end leaves it without rows instead of forming an iterator beyond the
    // end.
    if (view_scroll < rows.size())
        view.rows.assign(std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(view_scroll)),
                         std::make_move_iterator(rows.end()));
    view.scroll = view_scroll;
    view.selected = view_selected;
    // The whole list's length, counted before the rows were moved out; view.rows holds only those
    // from the scroll position on.
    view.row_count = count;
    view.cargo = lists.hold.used;
    view.capacity = lists.hold.capacity;
    view.cash = cash;
    view.cabins_occupied = lists.cabins_occupied;
    view.cabins = lists.cabins;
    view.screen = screen;
    frame.dock = std::move(view);
    return frame;
}

}  // namespace orvane::docked
