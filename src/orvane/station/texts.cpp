/*
 * Supplies the wording and geometry of the docked pages: titles, hints, wrapped rows, and the
 * areas that answer to the mouse. Two tables indexed by screen drive most of it. Text is wrapped
 * with the caller's measuring function to the screen's width, the line counts become row heights,
 * and those heights decide how many rows fit and where their buttons lie. A click is resolved
 * against the same areas, so scroll, marks and heights must be the ones the page was drawn with.
 * No state is kept between calls.
 */
#include "orvane/station/texts.hpp"

#include "orv_core/base/text.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace orvane::station {
namespace {

// The screen's numeric value is the index into both tables below, so their order must match the
// enum.
constexpr std::size_t kScreens = 14;

// In screen order: Services, Shipyard, Market, Upgrades, Repairs, Ships, Bulletin, Police,
// Journal, Comms, Military, Reply, Briefing, Script. A row text is wrapped to 316 minus its
// x, so that its last glyph ends by column 314, a blank column inside the frame of the
// cockpit picture behind the page; the Journal's and the Comms' texts start at x 5, a
// blank column inside its left edge. (The DOS game starts them at x 4 and wraps every text
// one pixel wider.)
constexpr std::array<Layout, kScreens> kLayouts = {{
    {33, 140, 1, false, 176},
    {33, 140, 1, false, 176},
    {10, 152, 2, false, 164},
    {10, 152, 2, true, 164},
    {10, 140, 1, true, 176},
    {10, 152, 2, true, 164},
    {33, 140, 1, true, 176},
    {33, 140, 1, true, 176},
    {33, 5, 0, true, 311},
    {33, 5, 0, true, 311},
    {33, 140, 1, true, 176},
    {10, 140, 1, false, 176},
    {10, 140, 1, false, 176},
    {10, 140, 1, false, 176},
}};

// The words of a page title, and whether the station's name goes in front of them.
struct TitleWord {
    std::string_view word;
    bool with_name;
};
constexpr std::array<TitleWord, kScreens> kTitles = {{
    {"Services", true},
    {"Shipyard", true},
    {"Stockmarket", true},
    {"Shipyard", true},
    {"Shipyard", true},
    {"Shipyard", true},
    {"Bulletin Board", true},
    {"Contact Local Police", true},
    {"Ship Library Archives", false},
    {"Communications", false},
    {"Military Missions", false},
    {"Bulletin Board", true},
    {"Military Missions", false},
    {"", true},
}};

constexpr std::string_view kServicesHint = "Which service do you require?";
constexpr std::string_view kMarketHint = "Choose Buy or Sell to trade one unit.";
constexpr std::string_view kUpgradesHint = "Choose Fit or Remove for required item.";
constexpr std::string_view kRepairsHint =
    "Select desired repair or service. Remember servicing AT LEAST once a year is a wise precaution.";
constexpr std::string_view kNoShipsHint = "We have no ship hulls for sale, at the moment.";
constexpr std::string_view kShipsHint =
    "Select Buy to part exchange your ship for a ship with no extra equipment, or View to see the ship with "
    "suggested options fitted.";
constexpr std::string_view kNoAdvertsHint = "Sorry, no advertisements have been placed.";
constexpr std::string_view kBulletinHint = "Please choose advertisement. Direct link will be made with advertiser.";
constexpr std::string_view kPoliceHint = "Contact Local Police.";
constexpr std::string_view kJournalHint = "Journal Entries. Contract details and their completion messages.";
constexpr std::string_view kCommsHint = "Messages received. Select one to read it.";
constexpr std::string_view kNoMissionsHint =
    "There are no missions currently available for someone with your security and combat ratings.";
constexpr std::string_view kMilitaryHint =
    "Listed above are mercenary missions on offer appropriate to your current security and combat ratings with us.";

constexpr std::int32_t kFirstButtonX = 124;
constexpr std::int32_t kSecondButtonX = 136;
constexpr std::int32_t kButtonRight = 7;   // 8 pixels wide: x0..x0 + 7
constexpr std::int32_t kButtonBottom = 8;  // 9 high: y0..y0 + 8
constexpr std::int32_t kBackX = 200;

// The code point of the character of n bytes at s[i], or none when it is not valid UTF-8.
std::optional<char32_t> code_point(std::string_view s, std::size_t i, std::size_t n) {
    // Validation comes first so that a character cut off by the end of the text is rejected before
    // its missing bytes are read.
    if (!orv_core::text::is_valid_utf8(s.substr(i, n))) return std::nullopt;
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[i + k]); };
    if (n == 1) return byte(0);
    // The mask strips the length marker from the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. The bytes C2 A0 give 2, then 2 * 64 + 0x20 = 0xA0, the no-break space.
    char32_t c = byte(0) & (0x7Fu >> n);
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (byte(k) & 0x3Fu);
    return c;
}

// The White_Space characters of Unicode.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The words of a text split at every run of Unicode white space; bytes that are not valid
// UTF-8 belong to the words.
std::vector<std::string_view> words_of(std::string_view s) {
    // The words are views into `s`, so the text must outlive them.
    std::vector<std::string_view> words;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size();) {
        // Stepping by whole characters keeps a trailing byte from being judged alone: the A0 in C3
        // A0 (à) is not taken for a no-break space.
        const std::size_t n = orv_core::text::character_length(s, i);
        const auto c = code_point(s, i, n);
        if (c && is_white_space(*c)) {
            // Leading white space and the inside of a run have nothing between `start` and `i`, so
            // no empty word is produced.
            if (i > start) words.push_back(s.substr(start, i - start));
            start = i + n;
        }
        i += n;
    }
    if (s.size() > start) words.push_back(s.substr(start));
    return words;
}

// A value past the last screen is clamped to Script, which keeps the table lookups in range.
std::size_t index_of(Screen screen) { return std::min<std::size_t>(static_cast<std::size_t>(screen), kScreens - 1); }

// True when some byte lies outside 32..147. The cast matters where char is signed, since bytes
// from 128 up would otherwise compare as negative.
bool outside_font(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<std::uint8_t>(c);
        return b < 32 || b > 147;
    });
}

// The height of the row `scroll + k` for the walks: its known height, at least the minimum.
std::int32_t height_at(const Layout& l, std::optional<std::span<const std::int32_t>> heights, std::size_t k) {
    if (heights && k < heights->size()) return std::max((*heights)[k], l.min_height);
    return l.min_height;
}

}  // namespace

Layout layout(Screen screen) { return kLayouts[index_of(screen)]; }

// With a station called Alpha, Market gives "Alpha Stockmarket" while Journal gives "Ship Library
// Archives" alone.
std::string title(Screen screen, std::string_view station_name) {
    const TitleWord& t = kTitles[index_of(screen)];
    if (!t.with_name) return std::string(t.word);
    std::string out(station_name);
    out += ' ';
    out += t.word;
    return out;
}

// `ships` matters only to the Ships screen and `listed` only to Bulletin and Military, where zero
// selects the wording for an empty list.
std::string_view hint(Screen screen, std::size_t listed, std::size_t ships) {
    switch (screen) {
    case Screen::Services:
    case Screen::Shipyard: return kServicesHint;
    case Screen::Market: return kMarketHint;
    case Screen::Upgrades: return kUpgradesHint;
    case Screen::Repairs: return kRepairsHint;
    case Screen::Ships: return ships == 0 ? kNoShipsHint : kShipsHint;
    case Screen::Bulletin: return listed == 0 ? kNoAdvertsHint : kBulletinHint;
    case Screen::Police: return kPoliceHint;
    case Screen::Journal: return kJournalHint;
    case Screen::Comms: return kCommsHint;
    case Screen::Military: return listed == 0 ? kNoMissionsHint : kMilitaryHint;
    case Screen::Reply:
    case Screen::Briefing:
    case Screen::Script: break;
    }
    // Reply, Briefing and Script have no hint, and neither has a value outside the enum.
    return {};
}

// Merges two sources into one row per entry: tagged entries pick a native text by their code, the
// others take the next unused line. Entries of native code 1, plain, plain give natives[1],
// lines[0], lines[1].
std::vector<std::string> menu_rows(std::span<const orv_core::script::menu::Entry> entries,
                                   std::span<const std::string> natives, std::span<const std::string> lines) {
    constexpr std::int32_t kNativeTag = 0x4E415456;  // "NATV", N in the high byte
    std::vector<std::string> rows;
    rows.reserve(entries.size());
    std::size_t next_line = 0;
    for (const auto& entry : entries) {
        if (entry.words[0] == kNativeTag && entry.code >= 0) {
            const auto index = static_cast<std::size_t>(entry.code);
            // A missing text still yields an empty row, so row numbers keep matching entry
            // numbers. A native entry does not use up a line.
            rows.push_back(index < natives.size() ? natives[index] : std::string());
        } else {
            rows.push_back(next_line < lines.size() ? lines[next_line] : std::string());
            ++next_line;
        }
    }
    return rows;
}

// Fills lines greedily, joining words with single spaces whatever white space stood between them.
// A word wider than the limit is not broken and stays on a line of its own width. Empty or blank
// text gives no lines.
std::vector<std::string> wrap_words(std::string_view text, std::int32_t width, const Measure& measure) {
    // A negative width is raised to 0 first; converted directly it would become an enormous
    // unsigned limit.
    const auto limit = static_cast<std::uint64_t>(std::max(width, 0));
    std::vector<std::string> lines;
    std::string line;
    bool started = false;
    for (std::string_view word : words_of(text)) {
        if (!started) {
            line = std::string(word);
            started = true;
            continue;
        }
        std::string candidate = line + ' ' + std::string(word);
        // A candidate with a byte outside the font is joined without being measured. As the line
        // then contains that byte, the remaining words of the text join it too.
        if (!outside_font(candidate) && measure(candidate) > limit) {
            lines.push_back(std::move(line));
            line = std::string(word);
        } else {
            line = std::move(candidate);
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// One height per text, for `texts` in the order given; the walks below expect the first to belong
// to the row at the scroll position.
std::vector<std::int32_t> row_heights(Screen screen, std::span<const std::string> texts, const Measure& measure) {
    const Layout l = layout(screen);
    std::vector<std::int32_t> heights;
    heights.reserve(texts.size());
    for (const std::string& text : texts) {
        // Text without words still takes up one line.
        const std::size_t lines = std::max<std::size_t>(wrap_words(text, l.text_width, measure).size(), 1);
        const std::int64_t height = std::int64_t{kLineHeight} * static_cast<std::int64_t>(lines);
        // The product is formed in 64 bits and then clamped, so a very long text cannot overflow,
        // and a short one keeps the screen's minimum height.
        heights.push_back(static_cast<std::int32_t>(std::clamp<std::int64_t>(height, l.min_height, std::numeric_limits<std::int32_t>::max())));
    }
    return heights;
}

std::size_t visible_rows(Screen screen, std::size_t scroll, std::size_t rows,
                         std::optional<std::span<const std::int32_t>> heights) {
    const Layout l = layout(screen);
    // Without heights the rows are taken as equally tall: 4 fit at a minimum of 33 and 13 at a
    // minimum of 10.
    if (!heights) return static_cast<std::size_t>(132 / l.min_height);
    std::size_t shown = 0;
    std::int64_t y = kFirstRowY;
    // A row counts as soon as its minimum height fits, even if its real height runs past the
    // bottom. `hot_areas_with_heights` uses the same condition and must change together with this
    // one.
    for (std::size_t i = scroll; i < rows && y + l.min_height <= kListBottom; ++i, ++shown)
        y += height_at(l, heights, i - scroll);
    return shown;
}

// Walks down the rows as `visible_rows` does, adding button areas at the top of each, then the
// controls under the list. Only buttons are hot, not the row text.
std::vector<HotArea> hot_areas_with_heights(Screen screen, std::size_t scroll, std::size_t rows,
                                            const std::vector<bool>* marks,
                                            std::optional<std::span<const std::int32_t>> heights) {
    const Layout l = layout(screen);
    std::vector<HotArea> areas;
    const auto button = [&](Target target, bool flag, std::size_t row, std::int32_t x, std::int32_t y) {
        areas.push_back({target, flag, row, x, y, x + kButtonRight, y + kButtonBottom});
    };
    std::int64_t y = kFirstRowY;
    std::size_t i = scroll;
    for (; i < rows && y + l.min_height <= kListBottom; ++i) {
        const auto top = static_cast<std::int32_t>(y);
        // Journal and Comms have no row buttons, but the walk still has to advance `i` for the
        // scroll arrows.
        if (l.buttons > 0) {
            switch (screen) {
            case Screen::Market:
                // The flag tells a row's two buttons apart, and its order depends on the screen:
                // here the left one is true, on Ships the left one is false.
                button(Target::Trade, true, i, kFirstButtonX, top);
                button(Target::Trade, false, i, kSecondButtonX, top);
                break;
            case Screen::Upgrades:
                button(Target::Fit, false, i, kFirstButtonX, top);
                // The second button needs the row's mark; a null or too short list of marks leaves
                // only the first.
                if (marks && i < marks->size() && (*marks)[i]) button(Target::Fit, true, i, kSecondButtonX, top);
                break;
            case Screen::Ships:
                button(Target::Ship, false, i, kFirstButtonX, top);
                button(Target::Ship, true, i, kSecondButtonX, top);
                break;
            default: button(Target::Row, false, i, kFirstButtonX, top); break;
            }
        }
        y += height_at(l, heights, i - scroll);
    }
    // `i` is the first row that did not fit, so a walk that stops at 13 of 20 rows gets a down
    // arrow. The up arrow depends on the scroll alone.
    if (i < rows) button(Target::ScrollDown, false, 0, kFirstButtonX, kListBottom);
    if (scroll > 0) button(Target::ScrollUp, false, 0, kSecondButtonX, kListBottom);
    if (l.back) button(Target::Back, false, 0, kBackX, kListBottom);
    return areas;
}

std::optional<Hit> click_with_heights(Screen screen, std::size_t scroll, std::size_t rows,
                                      const std::vector<bool>* marks,
                                      std::optional<std::span<const std::int32_t>> heights, std::int32_t x,
                                      std::int32_t y) {
    // The areas are rebuilt from the arguments instead of being remembered from drawing.
    const std::vector<HotArea> areas = hot_areas_with_heights(screen, scroll, rows, marks, heights);
    // Searching from the back lets the area added last win where two overlap, so the controls
    // under the list come before a row's button. All four edges count as inside.
    for (auto it = areas.rbegin(); it != areas.rend(); ++it)
        if (x >= it->x0 && x <= it->x1 && y >= it->y0 && y <= it->y1) return Hit{it->target, it->flag, it->row};
    return std::nullopt;
}

}  // namespace orvane::station
