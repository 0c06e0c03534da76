// The status pages other than the commander profile: ship equipment status, cargo
// inventory, passenger and small items roster, outstanding contracts and mining equipment.
// Each lays out rows the main loop prepared, over the ship panel, every text shadowed;
// none wraps or cuts a text at a column boundary. The texts keep off the frame of the
// cockpit picture (from x 5, rows ending by y 144), and a text that would run into the
// next one on its line stands after it (Screen::fit_line); where the DOS game's places do
// not, they are moved, as each page says.
#include "orvane/screen/screen.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/lines.hpp"

#include <algorithm>

namespace orvane::screen {
namespace {

using orv_core::format;

constexpr std::uint8_t kShadowColour = 0;
constexpr std::uint8_t kTitleColour = 34;
constexpr std::uint8_t kTextColour = 15;

// ---- Equipment status ----
constexpr std::int32_t kColumnX[3] = {5, 68, 130};  // tab-separated pieces; the third and later share x 130
constexpr std::size_t kShortList = 16;               // two columns of 8, no scrolling
constexpr std::size_t kVisibleRows = 7;
constexpr std::uint8_t kFlaggedColour = 16;
constexpr std::uint8_t kPlainColour = 17;

// ---- Cargo inventory ----
struct CargoColumn {
    std::int32_t box_x, name_x, tonnes_x;
};
constexpr CargoColumn kCargoColumns[2] = {{6, 18, 74}, {94, 106, 162}};
constexpr std::size_t kCargoColumnRows = 12;

// ---- Roster ----
constexpr std::size_t kRosterRows = 12;

// ---- Contracts ----
constexpr std::size_t kContractRows = 5;
constexpr std::uint64_t kContractWrap = 117;
constexpr std::uint64_t kNoteWrap = 310;

// ---- Mining ----
constexpr std::size_t kMiningRows = 12;

}  // namespace

void Screen::shadowed_line(std::int64_t y, std::span<const std::pair<std::int64_t, std::string_view>> texts,
                           std::uint8_t colour, std::int64_t floor, std::int64_t end) {
    std::vector<std::pair<std::int64_t, std::int64_t>> extents;
    for (const auto& [x, text] : texts) extents.emplace_back(x, static_cast<std::int64_t>(measure(text)));
    const std::vector<std::int64_t> starts = fit_line(extents, floor, end);
    for (std::size_t k = 0; k < texts.size(); ++k) shadowed_text(starts[k], y, texts[k].second, colour);
}

void Screen::draw_equipment(const EquipmentStatus& page) {
    shadowed_text(8, 5, page.title, kTitleColour);
    for (std::size_t i = 0; i < page.lines.size(); ++i) {
        const std::int64_t y = 15 + 10 * static_cast<std::int64_t>(i);
        const std::vector<std::string_view> pieces = orv_core::lines::fields(page.lines[i], '\t');
        std::vector<std::pair<std::int64_t, std::string_view>> line;
        for (std::size_t k = 0; k < pieces.size(); ++k)
            line.emplace_back(kColumnX[std::min<std::size_t>(k, 2)], pieces[k]);
        shadowed_line(y, line, kTextColour);
    }

    // The list: two columns of 8 rows, or for a long list two columns whose left one takes
    // the larger half, seven rows shown from the scroll position.
    const std::size_t n = page.items.size();
    const std::size_t h = n <= kShortList ? 8 : n - n / 2;
    const std::size_t first = n <= kShortList ? 0 : std::min(page.scroll, h - kVisibleRows);
    const std::size_t shown = n <= kShortList ? 8 : kVisibleRows;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t row = i < h ? i : i - h;
        if (row < first || row >= first + shown) continue;
        const std::int32_t x = i < h ? 5 : 96;
        const std::int32_t y = 47 + 9 * static_cast<std::int32_t>(row - first);
        const std::vector<std::uint8_t> bytes = font_bytes(page.items[i].first);
        text_bytes_rows(x + 1, y + 1, bytes, kShadowColour, 0, kHeight);
        text_bytes_rows(x, y, bytes, page.items[i].second ? kFlaggedColour : kPlainColour, 0, kHeight);
    }
    if (n > kShortList) {
        if (page.scroll < h - kVisibleRows && list_icons[2]) list_icons[2]->blit_rgb(rgb, blit_table(), 20, 112);  // more below
        if (first > 0 && list_icons[1]) list_icons[1]->blit_rgb(rgb, blit_table(), 32, 112);                      // more above
    }

    // The mountings from y 124, a row higher than the DOS game's 125, so that the third
    // ends above the frame and the ship panel's second caption line.
    for (std::size_t k = 0; k < page.mounts.size(); ++k) {
        const EquipmentStatus::Mount& mount = page.mounts[k];
        const std::int64_t y = kPageLastLine - 20 + 10 * static_cast<std::int64_t>(k);
        const std::string label = format("{}:", mount.label);
        // The column is read as a signed 32-bit number; a negative one leaves the value out.
        const auto x = static_cast<std::int32_t>(static_cast<std::uint32_t>(mount.x));
        std::vector<std::pair<std::int64_t, std::string_view>> line = {{5, label}};
        if (x >= 0) line.emplace_back(x, mount.value);
        shadowed_line(y, line, kTextColour, kPageLeft, kPanelX - kLineGap);
    }
}

// The left "Jettison" from x 5 (the DOS game's x 2 lies on the cockpit picture's frame),
// and the rows, their boxes and the "Jettison" headings a row higher than the DOS game's,
// the rows from y 34, so that the twelfth ends above the frame; the click areas stay where
// they were (cargo_click).
// A row's tonnage stands after its name where that is longer, and a long one in the left
// column ends before the right column's boxes.
void Screen::draw_cargo(std::span<const std::pair<std::string, std::uint16_t>> rows) {
    shadowed_text(30, 5, "CARGO INVENTORY", kTitleColour);
    shadowed_text(140, 15, "Refuel", kTitleColour);
    shadowed_text(kPageLeft, 24, "Jettison", kTitleColour);
    shadowed_text(88, 24, "Jettison", kTitleColour);
    if (box_bitmap) box_bitmap->blit_rgb(rgb, blit_table(), 120, 15);
    constexpr std::int32_t kFirstRowY = kPageLastLine - 10 * static_cast<std::int32_t>(kCargoColumnRows - 1);
    for (std::size_t i = 0; i < std::min(rows.size(), 2 * kCargoColumnRows); ++i) {
        const bool left = i < kCargoColumnRows;
        const CargoColumn& column = kCargoColumns[left ? 0 : 1];
        const auto y = kFirstRowY + 10 * static_cast<std::int32_t>(i % kCargoColumnRows);
        const auto& [name, tonnes] = rows[i];
        if (box_bitmap) box_bitmap->blit_rgb(rgb, blit_table(), column.box_x, y - 1);
        const std::string tonnage = format("{}t", tonnes);
        const std::pair<std::int64_t, std::string_view> line[] = {{column.name_x, name}, {column.tonnes_x, tonnage}};
        const std::int64_t end = left ? kCargoColumns[1].box_x - kLineGap : kPanelX - kLineGap;
        shadowed_line(y, line, kTextColour, column.name_x, end);
    }
}

// The clients from x 5 (the DOS game's x 2 lies on the cockpit picture's frame), and the
// rows from y 34, a row higher than the DOS game's, twelve of them (the DOS game's 13th
// would run into the console) ending above the frame.
void Screen::draw_roster(std::span<const RosterRow> rows) {
    shadowed_text(30, 5, "PASSENGER AND SMALL ITEMS ROSTER", kTitleColour);
    shadowed_text(6, 25, "Client", kTitleColour);
    shadowed_text(72, 25, "Group", kTitleColour);
    shadowed_text(100, 25, "Destination", kTitleColour);
    shadowed_text(162, 25, "To pay", kTitleColour);
    for (std::size_t i = 0; i < std::min(rows.size(), kRosterRows); ++i) {
        const RosterRow& row = rows[i];
        const std::int32_t y = kPageLastLine - 10 * static_cast<std::int32_t>(kRosterRows - 1 - i);
        // The group stands under its heading, a little further right for a passenger count
        // and further still for "-", unless the client's name reaches past it.
        const std::int64_t base = row.group == "-" ? 84 : row.group == "Parcel" ? 72 : 80;
        const std::string payment = format("${}", row.payment);
        const std::pair<std::int64_t, std::string_view> line[] = {
            {kPageLeft, row.client}, {base, row.group}, {100, row.destination}, {162, payment}};
        shadowed_line(y, line, kTextColour);
    }
}

// The descriptions from x 5 (the DOS game's x 2 lies on the cockpit picture's frame),
// wrapped 3 pixels narrower so that they end where the DOS game's do. A row starts 24 pixels
// below the one before, or lower where that one's description ran on past its two lines
// (the DOS game draws it over the next row), and is drawn only when its lines end above the
// frame. The date and the payment on a row's first line stand after the location's and the
// date's ends where those are long, and the payment ends inside the frame: "$2750000" at
// the DOS game's x 292 would run off it.
void Screen::draw_contracts(std::span<const ContractRow> rows) {
    shadowed_text(120, 5, "OUTSTANDING CONTRACTS", kTitleColour);
    shadowed_text(kPageLeft, 15, "Contract", kTitleColour);
    shadowed_text(124, 15, "Location", kTitleColour);
    shadowed_text(202, 15, "Time", kTitleColour);
    shadowed_text(232, 15, "Other Info", kTitleColour);  // no column of its own
    shadowed_text(292, 15, "To Pay", kTitleColour);
    std::int64_t next_top = 27;
    for (std::size_t i = 0; i < std::min(rows.size(), kContractRows); ++i) {
        const ContractRow& row = rows[i];
        const std::int64_t top = std::max<std::int64_t>(27 + 24 * static_cast<std::int64_t>(i), next_top);
        const std::vector<std::string> lines = wrap_words(row.description, row.full_width ? kNoteWrap : kContractWrap);
        const auto height = static_cast<std::int64_t>(std::max<std::size_t>(lines.size(), row.full_width ? 1 : 2));
        if (top + 10 * (height - 1) > kPageLastLine) break;
        next_top = top + 10 * height + 2;
        std::int64_t y = top;
        for (const std::string& line : lines) {
            if (!line.empty()) shadowed_text(kPageLeft, y, line, kTextColour);
            y += 10;
        }
        if (row.full_width) continue;
        const std::string location = format("{},", row.location);
        const std::string payment = format("${}", row.payment);
        const std::pair<std::int64_t, std::string_view> first[] = {
            {124, location}, {202, row.deadline}, {292, payment}};
        shadowed_line(top, first, kTextColour, 124);
        shadowed_text(124, top + 10, row.location_detail, kTextColour);
    }
}

// The rows from y 34, a row higher than the DOS game's, so that the twelfth ends above the
// frame of the cockpit picture.
void Screen::draw_mining(std::span<const MiningRow> rows) {
    shadowed_text(30, 5, "MINING EQUIPMENT LIST", kTitleColour);
    for (std::size_t i = 0; i < std::min(rows.size(), kMiningRows); ++i) {
        const MiningRow& row = rows[i];
        const std::int32_t y = kPageLastLine - 10 * static_cast<std::int32_t>(kMiningRows - 1 - i);
        if (box_bitmap) box_bitmap->blit_rgb(rgb, blit_table(), 6, y - 1);
        const std::pair<std::int64_t, std::string_view> line[] = {
            {24, row.status}, {104, row.system_name}, {174, row.planet}, {264, row.hopper}};
        shadowed_line(y, line, kTextColour, 24);
    }
}

std::uint8_t next_status_section(std::uint8_t current, const StatusFlags& flags) {
    for (std::size_t i = std::size_t{current} + 1; i < kStatusSections; ++i)
        if (flags[i] == 1) return static_cast<std::uint8_t>(i);
    return 0;
}

std::optional<CargoHit> cargo_click(std::int32_t x, std::int32_t y, std::size_t rows) {
    const auto inside = [&](std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        return x >= x0 && x <= x1 && y >= y0 && y <= y1;
    };
    if (inside(120, 15, 128, 23)) return CargoHit{.refuel = true, .row = 0};
    for (std::size_t i = 0; i < std::min(rows, 2 * kCargoColumnRows); ++i) {
        const std::int32_t left = i < kCargoColumnRows ? 6 : 94;
        const auto top = 35 + 10 * static_cast<std::int32_t>(i % kCargoColumnRows);
        if (inside(left, top, left + 8, top + 8)) return CargoHit{.refuel = false, .row = i};
    }
    return std::nullopt;
}

std::optional<std::int32_t> equipment_scroll_click(std::int32_t x, std::int32_t y) {
    if (y < 112 || y > 123) return std::nullopt;
    if (x >= 20 && x <= 28) return 1;
    if (x >= 32 && x <= 40) return -1;
    return std::nullopt;
}

}  // namespace orvane::screen
