// The docked menu page and the market page over the 3D view. The docked page draws the
// title, the screen's column headers, the rows from the scroll position (buttons, wrapped
// texts, value columns, detail lines) with the layout numbers of station/texts.hpp, a
// header or value that would run into the next column ended before it, the arrows and
// "Go Back..." under the list, and the cargo, cabin and cash figures. The market
// page is a docked page of commodity rows, with a price mark behind each price and the
// selected commodity's galactic average where the rows carry averages.
#include "orvane/screen/screen.hpp"

#include "orv_core/base/format.hpp"
#include "orvane/station/texts.hpp"
#include "orvane/trade/trade.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace orvane::screen {
namespace {

using orv_core::format;
using Page = station::Screen;

constexpr std::uint8_t kLabelColour = 67;
constexpr std::uint8_t kValueColour = 15;
constexpr std::uint8_t kDetailColour = 125;
constexpr std::uint8_t kHeldColour = 43;
// The title and the headers keep a blank column and row inside the frame of the cockpit
// picture behind the page (the DOS game draws them at x 4 and y 2).
constexpr std::int32_t kTitleX = kPageLeft, kTitleY = 6;
constexpr std::int32_t kHeaderY = kPageTop - 1;
// The line under the list ("More...", "Go Back..." and their buttons) and the figures at the
// bottom left, drawn from y 145 and 135 so that they end above the frame (the DOS game draws
// them from y 147, 138 and 148, and the figures' labels from x 1). Their click areas stay
// where the list's bottom is (station::kListBottom).
constexpr std::int32_t kBottomLineY = kPageBottom - 7;
constexpr std::int32_t kFiguresY = kBottomLineY - 10;
constexpr std::int32_t kCashEnd = 96;

struct Header {
    Page screen;
    std::int32_t x;
    std::string_view text;
};
constexpr Header kHeaders[] = {
    {Page::Market, 120, "Buy Sell Item"},
    {Page::Market, 213, "Price per t"},
    {Page::Market, 255, "Stock"},
    {Page::Market, 286, "Cargo"},
    {Page::Upgrades, 120, "Fit Remove"},
    {Page::Upgrades, 152, "Item"},
    {Page::Upgrades, 225, "$ to Fit"},
    {Page::Upgrades, 265, "$ for Removal"},
    {Page::Upgrades, 308, "Wt"},
    {Page::Repairs, 120, "Repair"},
    {Page::Repairs, 152, "Item"},
    {Page::Repairs, 286, "Cost"},
    {Page::Ships, 120, "Buy View"},
    {Page::Ships, 142, "Ship"},
    {Page::Ships, 228, "Cost"},
    {Page::Ships, 258, "Pt.Exchg"},
    {Page::Ships, 306, "Cap."},
    {Page::Reply, 120, "Suggested Responses"},
    {Page::Briefing, 120, "Suggested Responses"},
};

// The market page's price marks and galactic average.
constexpr std::int32_t kMarkBase = 216;
constexpr std::int32_t kMarkLimit = 253;  // no mark when 221 + the price's width passes it
constexpr std::int32_t kMarksBelow = 138;
constexpr std::uint32_t kCheap = 0x40d060;
constexpr std::uint32_t kDear = 0xf07030;
constexpr std::uint32_t kEven = 0xa0a0a0;
constexpr std::size_t kMarketRowsShown = 13;

std::string price_text(std::int32_t tenths) { return format("${}", trade::credits(tenths)); }

// A line's texts start where Screen::fit_line puts them: the DOS game's narrow font keeps
// every header and value inside its column; a wider face's "$ for Removal", seven-digit ship
// price or long repair label would otherwise overprint the next, and the last header or
// value would run off the frame.
constexpr std::int64_t kColumnGap = Screen::kLineGap;
// A text whose advances end here has its last ink on kPageRight.
constexpr std::int64_t kLineEnd = kPageRight + 2;

}  // namespace

void Screen::draw_dock(const station::DockView& dock) {
    const auto text = [&](std::int64_t x, std::int64_t y, std::string_view t, std::uint8_t colour) {
        text_bytes_rows(clamp_i32(x), clamp_i32(y), font_bytes(t), colour, 0, kHeight);
    };
    const auto blit = [&](const std::optional<indexed::IndexedImage>& image, std::int32_t x, std::int32_t y) {
        if (image) image->blit_rgb(rgb, blit_table(), x, y);
    };
    const station::Layout layout = station::layout(dock.screen);
    const bool journal = dock.screen == Page::Journal || dock.screen == Page::Comms;

    // The headers, then each row's value columns, fitted to their columns; the first text's
    // start.
    const auto fitted_line = [&](std::span<const std::pair<std::int64_t, std::string_view>> line, std::int64_t y,
                                 std::span<const std::uint8_t> colours, std::int64_t free_from) {
        std::vector<std::size_t> order(line.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return line[a].first < line[b].first; });
        std::vector<std::pair<std::int64_t, std::int64_t>> extents;
        for (const std::size_t i : order)
            extents.emplace_back(line[i].first, static_cast<std::int64_t>(measure(line[i].second)));
        const std::vector<std::int64_t> starts = fit_line(extents, free_from, kLineEnd);
        for (std::size_t k = 0; k < order.size(); ++k) text(starts[k], y, line[order[k]].second, colours[order[k]]);
        return starts.empty() ? kLineEnd : starts.front();
    };
    std::vector<std::pair<std::int64_t, std::string_view>> headers;
    for (const Header& h : kHeaders)
        if (h.screen == dock.screen) headers.emplace_back(h.x, h.text);
    const std::int64_t first_header =
        fitted_line(headers, kHeaderY, std::vector<std::uint8_t>(headers.size(), page_header_colour), kPageLeft);

    // The title shares rows with the headers: where it would run into the first one, or
    // onto the frame on a page without headers, it keeps the words that fit before it and
    // ends in "...".
    const std::int64_t title_room = first_header - kColumnGap - kTitleX;
    if (static_cast<std::int64_t>(measure(dock.title)) <= title_room) {
        text(kTitleX, kTitleY, dock.title, page_text_colour);
    } else {
        const auto lines = fitted_lines(dock.title, static_cast<std::uint64_t>(std::max<std::int64_t>(title_room, 0)), 1);
        if (!lines.empty()) text_bytes_rows(kTitleX, kTitleY, lines.front(), page_text_colour, 0, kHeight);
    }

    const station::Measure measure = [this](std::string_view t) { return this->measure(t); };
    std::int64_t y = station::kFirstRowY;
    std::size_t drawn = 0;
    for (const station::DockRow& row : dock.rows) {
        if (y + layout.min_height > station::kListBottom) break;
        const auto top = static_cast<std::int32_t>(y);
        if (layout.buttons > 0) {
            blit(row_button, 124, top);
            if (layout.buttons > 1 && (dock.screen != Page::Upgrades || row.state == 1)) blit(row_button, 136, top);
        }
        const std::vector<std::string> lines = station::wrap_words(row.text, layout.text_width, measure);
        for (std::size_t i = 0; i < lines.size(); ++i)
            text(layout.text_x, y + 1 + 10 * static_cast<std::int64_t>(i), lines[i], page_text_colour);
        std::vector<std::pair<std::int64_t, std::string_view>> columns;
        std::vector<std::uint8_t> colours;
        for (const station::DockColumn& column : row.columns) {
            columns.emplace_back(column.x, column.text);
            colours.push_back(column.colour);
        }
        // The values stand clear of the label's first line, which shares their row.
        const std::int64_t label_end =
            lines.empty() ? kPageLeft : layout.text_x + static_cast<std::int64_t>(measure(lines.front())) + kColumnGap;
        fitted_line(columns, y + 1, colours, label_end);
        if (row.detail)
            text(layout.text_x, y + 1 + 10 * static_cast<std::int64_t>(lines.size()), *row.detail, kDetailColour);
        y += std::max<std::int64_t>(10 * static_cast<std::int64_t>(lines.size()), layout.min_height);
        ++drawn;
    }

    if (dock.scroll + drawn < dock.row_count) {
        blit(down_arrow, 124, kBottomLineY);
        text(148, kBottomLineY, "More...", page_text_colour);
    }
    if (dock.scroll > 0) blit(up_arrow, 136, kBottomLineY);
    if (layout.back) {
        blit(row_button, 200, kBottomLineY);
        text(210, kBottomLineY, "Go Back...", page_text_colour);
    }

    if (journal) return;
    // The values stand at x 44 and the cash ends at x 96 unless a label or a value before
    // them reaches that far.
    const std::string cargo = format("{} : {}", dock.cargo, dock.capacity);
    const std::string cabins = format("{} : {}", dock.cabins_occupied, dock.cabins);
    const std::string cash = price_text(dock.cash);
    const auto after = [&](std::int64_t x, std::string_view t) {
        return x + static_cast<std::int64_t>(measure(t)) + kColumnGap;
    };
    text(kPageLeft, kFiguresY, "Cargo", kLabelColour);
    const std::int64_t cargo_x = std::max<std::int64_t>(44, after(kPageLeft, "Cargo"));
    text(cargo_x, kFiguresY, cargo, kValueColour);
    text(std::max<std::int64_t>(82, after(cargo_x, cargo)), kFiguresY, "Cash", kLabelColour);
    text(kPageLeft, kBottomLineY, "Cabins", kLabelColour);
    const std::int64_t cabins_x = std::max<std::int64_t>(44, after(kPageLeft, "Cabins"));
    text(cabins_x, kBottomLineY, cabins, kValueColour);
    const std::int64_t cash_x = std::max(kCashEnd - static_cast<std::int64_t>(measure(cash)), after(cabins_x, cabins));
    text(cash_x, kBottomLineY, cash, kValueColour);
}

void Screen::draw_market() {
    if (!market) return;
    const MarketView& view = *market;
    const std::size_t n = view.rows.size();
    const std::size_t first = std::min(view.scroll, n > kMarketRowsShown ? n - kMarketRowsShown : 0);

    station::DockView dock;
    dock.title = view.black_market ? view.title : format("{} Stockmarket", view.title);
    for (std::size_t i = first; i < n; ++i) {
        const MarketRow& r = view.rows[i];
        dock.rows.push_back({.text = r.name,
                             .columns = {{214, price_text(r.price), 125},
                                         {254, format("{}t", r.stock), 125},
                                         {290, r.tonnes == 0 ? std::string("-") : format("{}t", r.tonnes), kHeldColour}},
                             .detail = std::nullopt,
                             .state = 0});
    }
    dock.scroll = first;
    dock.selected = view.selected;
    dock.row_count = n;
    dock.cargo = view.cargo;
    dock.capacity = view.capacity;
    dock.cash = view.cash;
    dock.screen = Page::Market;
    draw_dock(dock);

    std::int32_t y = station::kFirstRowY;
    for (std::size_t i = first; i < n && y < kMarksBelow; ++i, y += 10) {
        const MarketRow& r = view.rows[i];
        if (!r.has_average) continue;
        const auto width = static_cast<std::int64_t>(measure(price_text(r.price)));
        if (221 + width > kMarkLimit) continue;
        const auto x = static_cast<std::int32_t>(kMarkBase + width);
        const double ratio = r.average > 0 ? static_cast<double>(r.price) / r.average : 1.0;
        if (r.average > 0 && ratio < 0.9) {
            const Point corners[] = {{x, y + 3}, {x + 4, y + 3}, {x + 2, y + 7}};
            fill_value(rgb, corners, kCheap);
        } else if (r.average > 0 && ratio > 1.1) {
            const Point corners[] = {{x + 2, y + 2}, {x + 4, y + 6}, {x, y + 6}};
            fill_value(rgb, corners, kDear);
        } else {
            for (std::int32_t k = x; k <= x + 4 && k < kWidth; ++k)
                rgb[static_cast<std::size_t>((y + 5) * kWidth + k)] = kEven;
        }
    }

    if (view.selected < n && view.rows[view.selected].has_average) {
        const MarketRow& r = view.rows[view.selected];
        std::string percent;
        if (r.average > 0) {
            const auto p = static_cast<std::int64_t>(std::round((static_cast<double>(r.price) / r.average - 1) * 100));
            percent = p > 0 ? format("+{}%", p) : format("{}%", p);
        }
        // From x 5, inside the frame of the cockpit picture (the DOS game's figures start at x 1).
        text_bytes_rows(kPageLeft, 118, font_bytes("Galactic avg"), kLabelColour, 0, kHeight);
        text_bytes_rows(kPageLeft, 128, font_bytes(format("${}  {}", trade::credits(r.average), percent)), kValueColour,
                        0, kHeight);
    }
}

}  // namespace orvane::screen
