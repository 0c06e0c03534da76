/*
 * Finds the diagram body under a point and lays out the commodity names of the economy page. Both
 * functions work only on their arguments and keep no state.
 */
#include "orvane/map_pages/page.hpp"

#include <algorithm>

namespace orvane::map_pages {

std::optional<std::uint64_t> body_at(const Page& page, std::int32_t x, std::int32_t y) {
    for (const auto& e : page.entries) {
        if (e.visible == 0) continue;
        // Widened to 64 bits so that centre plus or minus extent cannot overflow. A centre of 5
        // with extent 8 accepts 0 to 13.
        const std::int64_t h = e.extent;
        const std::int64_t cx = e.x, cy = e.y;
        if (x >= std::max<std::int64_t>(cx - h, 0) && x <= cx + h && y >= std::max<std::int64_t>(cy - h, 0) &&
            y <= cy + h)
            return e.body;
    }
    return std::nullopt;
}

std::vector<PageText> economy_columns(std::span<const std::uint8_t, 31> stock, const CommodityName& name) {
    constexpr std::int32_t kColumnX[5] = {2, 65, 128, 193, 256};
    std::array<std::uint8_t, 33> bytes{};
    std::copy(stock.begin(), stock.end(), bytes.begin());
    // Byte 0 has level 0, so index 31 is never listed; byte 13 has level 5 with bit 3 set, so
    // index 32 goes to column 2.
    bytes[31] = 0;
    bytes[32] = 13;
    std::array<std::int32_t, 5> rows{};
    std::vector<PageText> texts;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t s = bytes[i];
        std::size_t column = 0;
        if (s & 0x80) {
            column = 4;
        } else {
            // For example, 11 is level 3 with bit 3 set, giving column 3 at x 193; levels 0 to 2
            // are left out.
            const unsigned level = s & 7;
            const unsigned exported = (s >> 3) & 1;
            if (level >= 5)
                column = 2 * exported;
            else if (level >= 3)
                column = 2 * exported + 1;
            else
                continue;
        }
        const auto text = name ? name(i) : std::nullopt;
        if (!text) continue;
        texts.push_back({.text = *text, .x = kColumnX[column], .y = 69 + 9 * rows[column], .wrap = 0, .colour = 18});
        ++rows[column];
    }
    return texts;
}

}  // namespace orvane::map_pages
