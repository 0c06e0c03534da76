// The preference pages and the list pages of the save pickers and the new-game prompt:
// the page over the console panel, option boxes, bullets, shadowed texts, the one-line
// text box of a save name, and which list row a point hits. Every page is redrawn whole.
#include "orvane/screen/screen.hpp"

#include <algorithm>
#include <climits>
#include <utility>

namespace orvane::screen {
namespace {

constexpr std::uint8_t kShadowColour = 0;
constexpr std::uint8_t kPageColour = 3;
constexpr std::uint8_t kInactiveColour = 8;
constexpr std::uint8_t kRowColour = 15;
constexpr std::uint8_t kHeadingColour = 16;
constexpr std::uint8_t kTitleColour = 17;
constexpr std::uint8_t kBulletColour = 18;

// The list page's places.
constexpr std::int32_t kListX = 32;
constexpr std::int32_t kTitleY = 8;
constexpr std::int32_t kHeadingY = 18;
constexpr std::int32_t kFirstRowY = 30;
constexpr std::int32_t kRowStep = 10;
constexpr std::int32_t kRowTextX = 48;
constexpr std::int32_t kRowBulletX = 23;
constexpr std::int32_t kHelpY = 140;
constexpr std::size_t kRowCharacters = 30;
// A note's lines: as wide as the name's text box, in the help's colour.
constexpr std::uint64_t kNoteWidth = 256;
constexpr std::string_view kNoteCut = "...";

// A preference row's place: its label starts this far right of its box, and the box's
// eight rows and the label's shadow make nine.
constexpr std::int64_t kLabelOffset = 16;
constexpr std::int64_t kRowPlaceRows = 9;

// A refusal on a preference page: in the console's message area, wrapped as the planet
// pages' descriptions are there.
constexpr std::int32_t kRefusalX = 195;
constexpr std::int64_t kRefusalTop = 160;
constexpr std::int64_t kRefusalStep = 8;
constexpr std::uint64_t kRefusalWrap = 120;
constexpr std::size_t kRefusalLines = 5;
constexpr std::uint8_t kRefusalColour = 16;

// The pointer's rows of a list page.
constexpr std::int32_t kHitLeft = 20;
constexpr std::int32_t kHitRight = 300;
constexpr std::int32_t kHitTop = 27;

// The text box of a save name.
constexpr std::int32_t kBoxTextX = 36;
constexpr std::int32_t kBoxTextY = 33;

// The drawn option box's three colours: light, fill, dark.
struct BoxColours {
    std::uint8_t light, fill, dark;
};
constexpr BoxColours kChosenBox{16, 29, 26};
constexpr BoxColours kUnchosenBox{8, 0, 8};

// The drawn option box, as runs of one colour: rows y0..y1 of columns x0..x1 relative to
// the box's corner, in drawing order.
struct BoxRun {
    std::int32_t x0, x1, y0, y1;
    std::uint8_t BoxColours::*colour;
};
constexpr BoxRun kBoxRuns[] = {
    {2, 8, 1, 1, &BoxColours::light},
    {2, 2, 2, 6, &BoxColours::light},
    {3, 8, 2, 6, &BoxColours::fill},
    {2, 8, 7, 7, &BoxColours::fill},
    {9, 9, 2, 6, &BoxColours::dark},
    {3, 8, 8, 8, &BoxColours::dark},
};

// The bullet's dot, one run a row (columns relative to its corner).
struct DotRow {
    std::int32_t y, x0, x1;
};
constexpr DotRow kDot[] = {{0, 1, 2}, {1, 0, 3}, {2, 0, 3}, {3, 1, 2}};

}  // namespace

void Screen::fill_rect(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::uint8_t colour) {
    const std::uint32_t word = palette[colour & 0x7F];
    for (std::int64_t y = std::max<std::int64_t>(y0, 0); y <= std::min<std::int64_t>(y1, kHeight - 1); ++y)
        for (std::int64_t x = std::max<std::int64_t>(x0, 0); x <= std::min<std::int64_t>(x1, kWidth - 1); ++x)
            rgb[static_cast<std::size_t>(y * kWidth + x)] = word;
}

void Screen::shadowed_text(std::int64_t x, std::int64_t y, std::span<const std::uint8_t> bytes, std::uint8_t colour) {
    // Positions far outside the frame draw nothing; the primitive takes 32-bit positions.
    const std::int64_t limit = 1 << 20;
    if (x < -limit || x > limit || y < -limit || y > limit) return;
    const auto xs = static_cast<std::int32_t>(x), ys = static_cast<std::int32_t>(y);
    text_bytes_rows(xs + 1, ys + 1, bytes, kShadowColour, 0, kHeight);
    text_bytes_rows(xs, ys, bytes, colour, 0, kHeight);
}

// The console panel in the indexed frame and the colour frame, the page colour above it.
void Screen::page_base() {
    std::fill(indexed.begin(), indexed.end(), std::uint8_t{0});
    console_panel.blit(indexed, 0, kViewHeight);
    for (std::size_t i = kViewWords; i < kFrameWords; ++i) rgb[i] = palette[indexed[i] & 0x7F];
    std::fill_n(rgb.begin(), kViewWords, palette[kPageColour]);
}

void Screen::prefs_icon(std::int32_t x, std::int32_t y, bool chosen) {
    if (const auto& picture = chosen ? check_on : check_off) {
        picture->blit_rgb(rgb, blit_table(), x, y);
        return;
    }
    const BoxColours& colours = chosen ? kChosenBox : kUnchosenBox;
    const std::int64_t bx = std::max(x, 0), by = std::max(y, 0);
    for (const BoxRun& run : kBoxRuns)
        fill_rect(bx + run.x0, by + run.y0, bx + run.x1, by + run.y1, colours.*run.colour);
}

void Screen::prefs_bullet(std::int32_t x, std::int32_t y) {
    for (const DotRow& row : kDot) fill_rect(std::int64_t{x} + row.x0 + 1, std::int64_t{y} + row.y + 1,
                                             std::int64_t{x} + row.x1 + 1, std::int64_t{y} + row.y + 1, kShadowColour);
    for (const DotRow& row : kDot)
        fill_rect(std::int64_t{x} + row.x0, std::int64_t{y} + row.y, std::int64_t{x} + row.x1, std::int64_t{y} + row.y,
                  kBulletColour);
}

std::optional<std::size_t> Screen::pref_list_row(std::int32_t x, std::int32_t y, std::size_t rows) {
    if (x < kHitLeft || x > kHitRight || y < kHitTop) return std::nullopt;
    const auto row = static_cast<std::size_t>((y - kHitTop) / kRowStep);
    if (row >= std::min(rows, kListRows)) return std::nullopt;
    return row;
}

std::optional<std::size_t> Screen::pref_row(std::int32_t x, std::int32_t y, std::span<const prefs::Row> rows) const {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const prefs::Row& row = rows[i];
        const std::int64_t end = std::int64_t{row.x} + kLabelOffset + static_cast<std::int64_t>(measure(row.text));
        if (x >= row.x && x < end && y >= row.y && y < std::int64_t{row.y} + kRowPlaceRows) return i;
    }
    return std::nullopt;
}

std::vector<std::vector<std::uint8_t>> Screen::note_lines(std::string_view note, std::size_t max_lines) const {
    return fitted_lines(note, kNoteWidth, max_lines);
}

std::vector<std::vector<std::uint8_t>> Screen::fitted_lines(std::string_view text, std::uint64_t width,
                                                            std::size_t max_lines) const {
    const std::vector<std::uint8_t> bytes = font_bytes(text);
    std::vector<std::vector<std::uint8_t>> lines;
    std::vector<std::uint8_t> line;
    const std::uint64_t space = glyph_advance(' ').value_or(0);
    const auto fits = [&](std::span<const std::uint8_t> more, std::uint64_t extra) {
        return text_width(line) + extra + text_width(more) <= width;
    };
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t end = i;
        while (end < bytes.size() && bytes[end] != ' ') ++end;
        std::span<const std::uint8_t> word(bytes.data() + i, end - i);
        i = end + 1;
        if (word.empty()) continue;
        if (!line.empty() && fits(word, space)) {
            line.push_back(' ');
            line.insert(line.end(), word.begin(), word.end());
            continue;
        }
        if (!line.empty()) lines.push_back(std::exchange(line, {}));
        // A word wider than a line: as much of it as fits (one character at least) a line.
        while (!fits(word, 0)) {
            std::size_t n = 1;
            while (n < word.size() && fits(word.first(n + 1), 0)) ++n;
            lines.emplace_back(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(n));
            word = word.subspan(n);
        }
        line.assign(word.begin(), word.end());
    }
    if (!line.empty()) lines.push_back(std::move(line));
    // A note longer than its lines loses lines from its middle: a refusal says what is
    // wrong at its start and where in the file at its end. The start keeps the larger half
    // of the lines and ends in "...".
    if (lines.size() > max_lines) {
        const std::size_t tail = max_lines / 2;
        const std::size_t head = max_lines - tail;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(head),
                    lines.end() - static_cast<std::ptrdiff_t>(tail));
        if (head > 0) {
            std::vector<std::uint8_t>& last = lines[head - 1];
            const std::vector<std::uint8_t> cut = font_bytes(kNoteCut);
            while (!last.empty() && text_width(last) + text_width(cut) > width) last.pop_back();
            last.insert(last.end(), cut.begin(), cut.end());
        }
    }
    return lines;
}

void Screen::draw_pref_list(std::string_view title, std::string_view heading, std::span<const ListRow> rows,
                            std::string_view help, std::string_view note) {
    page_base();
    shadowed_text(kListX, kTitleY, font_bytes(title), kTitleColour);
    shadowed_text(kListX, kHeadingY, font_bytes(heading), kHeadingColour);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::int64_t y = kFirstRowY + std::int64_t{kRowStep} * static_cast<std::int64_t>(i);
        // Rows past the frame draw nothing; their places would not fit a 32-bit position.
        if (y > kHeight) break;
        const auto y32 = static_cast<std::int32_t>(y);
        prefs_icon(kListX, y32 - 2, rows[i].chosen);
        std::vector<std::uint8_t> text = font_bytes(rows[i].text);
        if (text.size() > kRowCharacters) text.resize(kRowCharacters);
        shadowed_text(kRowTextX, y - 2, text, kRowColour);
        if (rows[i].chosen) prefs_bullet(kRowBulletX, y32);
    }
    if (!note.empty()) {
        const std::size_t first = std::max(rows.size(), kRowsBesideNote);
        const std::size_t room = first < kListRows ? kListRows - first : 0;
        const auto lines = note_lines(note, room);
        for (std::size_t i = 0; i < lines.size(); ++i)
            shadowed_text(kListX, kFirstRowY + std::int64_t{kRowStep} * static_cast<std::int64_t>(first + i) - 2,
                          lines[i], kHeadingColour);
    }
    shadowed_text(kListX, kHelpY, font_bytes(help), kHeadingColour);
    recompose();
}

void Screen::draw_pref_textbox(std::string_view title, std::string_view heading, std::string_view text,
                               std::string_view suffix, bool cursor, std::string_view hint) {
    draw_pref_list(title, heading, {}, hint);
    fill_rect(32, 30, 287, 43, kRowColour);
    fill_rect(33, 31, 286, 42, kShadowColour);
    const std::vector<std::uint8_t> bytes = font_bytes(text);
    shadowed_text(kBoxTextX, kBoxTextY, bytes, kRowColour);
    std::int64_t w = 0;
    for (std::uint8_t b : bytes) w += glyph_advance(b).value_or(0);
    if (cursor && kBoxTextX + 1 + w < kWidth) fill_rect(kBoxTextX + 1 + w, 33, kBoxTextX + 1 + w, 40, kBulletColour);
    shadowed_text(kBoxTextX + 4 + w, kBoxTextY, font_bytes(suffix), kHeadingColour);
    recompose();
}

void Screen::draw_prefs(const prefs::Prefs& prefs, std::string_view refusal) {
    const std::vector<prefs::Row> rows = prefs.rows();
    std::optional<std::size_t> cursor;
    if (prefs.keyboard_focus && prefs.selected < rows.size()) cursor = prefs.selected;
    draw_pref_rows(rows, prefs.texts(), cursor);
    if (refusal.empty()) return;
    const auto lines = fitted_lines(refusal, kRefusalWrap, kRefusalLines);
    for (std::size_t i = 0; i < lines.size(); ++i)
        shadowed_text(kRefusalX, kRefusalTop + kRefusalStep * static_cast<std::int64_t>(i), lines[i], kRefusalColour);
    recompose();
}

void Screen::draw_pref_rows(std::span<const prefs::Row> rows, std::span<const prefs::Caption> captions,
                            std::optional<std::size_t> cursor) {
    page_base();
    for (const prefs::Row& row : rows) {
        // A plain entry's box shows whether it is active; the others show their state.
        const bool chosen = row.marker != prefs::Marker::None ? row.checked : row.enabled;
        prefs_icon(row.x, row.y, chosen);
        const std::int64_t text_x = std::int64_t{row.x} + kLabelOffset;
        if (text_x >= 0 && row.y >= 0)
            shadowed_text(text_x, row.y, font_bytes(row.text), row.enabled ? row.colour : kInactiveColour);
    }
    for (const prefs::Caption& caption : captions)
        if (caption.x >= 0 && caption.y >= 0) shadowed_text(caption.x, caption.y, font_bytes(caption.text), caption.colour);
    if (cursor && *cursor < rows.size())
        prefs_bullet(clamp_i32(std::int64_t{rows[*cursor].x} - 9), clamp_i32(std::int64_t{rows[*cursor].y} + 2));
    recompose();
}

}  // namespace orvane::screen
