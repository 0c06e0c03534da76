// The fixed knowledge of the docked page: each screen's title and prompt, the test whether
// a text is a prompt, the row texts of a script menu, the per-screen layout (row height,
// text place and width, buttons), the word wrapping of row texts by glyph width and the
// row heights it gives, and the click areas of the rows, arrows and back button. Pure
// functions: the main loop and the page drawer (screen::Screen::draw_dock) use the same
// numbers. Positions are pixels of the 320x200 frame.
#pragma once

#include "orv_core/script/menu.hpp"
#include "orvane/station/dock_state.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::station {

// Rows start at this y and are shown while their top plus the screen's minimum row height
// is at most kListBottom, where the click areas of the arrows and the back button begin
// (the page draws them two rows higher, above the frame of the cockpit picture).
inline constexpr std::int32_t kFirstRowY = 15;
inline constexpr std::int32_t kListBottom = 147;
inline constexpr std::int32_t kLineHeight = 10;

struct Layout {
    std::int32_t min_height = 0;  // pixels
    std::int32_t text_x = 0;
    std::uint8_t buttons = 0;     // per row: 0, 1 or 2
    bool back = false;            // a back button under the list
    std::int32_t text_width = 0;  // the wrapping width of row texts
};

Layout layout(Screen screen);

// The station name and one space, then the screen's word; Journal, Comms, Military and
// Briefing have their word alone; Script the name and one space only.
std::string title(Screen screen, std::string_view station_name);
// The prompt of a screen; `listed` counts the Bulletin's adverts or the Military offers
// shown, `ships` the hulls for sale. Reply, Briefing and Script have the empty prompt.
std::string_view hint(Screen screen, std::size_t listed, std::size_t ships);

// One text per script menu entry, in order: an entry tagged "NATV" (words[0]) with an
// index (code) of 0 or more takes that native text (empty past the natives); every other
// entry takes the next of `lines` (empty once they are used up).
std::vector<std::string> menu_rows(std::span<const orv_core::script::menu::Entry> entries,
                                   std::span<const std::string> natives, std::span<const std::string> lines);

// The pixel width of a candidate line (screen::Screen::measure).
using Measure = std::function<std::uint64_t(std::string_view)>;

// The lines of a text wrapped to `width` pixels (a negative width counts as 0): words split
// at runs of Unicode white space, joined by single spaces while the joined line measures at
// most the width; a candidate holding a byte outside 32..147 counts as fitting. A word wider
// than the width stands alone; a text without words gives no lines.
std::vector<std::string> wrap_words(std::string_view text, std::int32_t width, const Measure& measure);

// The height of each row text: 10 pixels per wrapped line (at least one line), at least
// the screen's minimum row height.
std::vector<std::int32_t> row_heights(Screen screen, std::span<const std::string> texts, const Measure& measure);

// How many rows from `scroll` on are shown: with heights (from row `scroll` on; rows past
// them and heights below the minimum take the minimum) by walking the list, without them
// 132 / the minimum height (4 or 13).
std::size_t visible_rows(Screen screen, std::size_t scroll, std::size_t rows,
                         std::optional<std::span<const std::int32_t>> heights);

enum class Target : std::uint8_t { Row = 0, Trade = 1, Fit = 2, Ship = 3, ScrollDown = 4, ScrollUp = 5, Back = 7 };

// One clickable rectangle, bounds inclusive. `flag`: Trade true for Buy; Fit true for
// Remove; Ship true for View.
struct HotArea {
    Target target = Target::Row;
    bool flag = false;
    std::size_t row = 0;  // the row it belongs to; 0 for the arrows and the back button
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    friend bool operator==(const HotArea&, const HotArea&) = default;
};

struct Hit {
    Target target = Target::Row;
    bool flag = false;
    std::size_t row = 0;

    friend bool operator==(const Hit&, const Hit&) = default;
};

// The click areas of the shown rows from `scroll` (of `rows` rows), then the arrows and the
// back button. `marks` (null: none) gives the Remove buttons of Upgrades per row; `heights` the row
// heights from row `scroll` on.
std::vector<HotArea> hot_areas_with_heights(Screen screen, std::size_t scroll, std::size_t rows,
                                            const std::vector<bool>* marks,
                                            std::optional<std::span<const std::int32_t>> heights);
// The last area that holds the point.
std::optional<Hit> click_with_heights(Screen screen, std::size_t scroll, std::size_t rows,
                                      const std::vector<bool>* marks,
                                      std::optional<std::span<const std::int32_t>> heights, std::int32_t x,
                                      std::int32_t y);

}  // namespace orvane::station
