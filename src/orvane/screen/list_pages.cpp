#include "orvane/screen/screen.hpp"

#include <algorithm>

namespace orvane::screen {

std::optional<std::size_t> Screen::map_row(std::int64_t scroll, std::size_t count, std::int32_t x, std::int32_t y) {
    if (x < 10 || x > 190 || y < 21 || y > 141) return std::nullopt;
    const auto rows = static_cast<std::int64_t>(std::min<std::size_t>(count, 1u << 30));
    const std::int64_t first = std::min(std::max<std::int64_t>(scroll - 5, 0), std::max<std::int64_t>(rows - 11, 0));
    const std::int64_t index = first + (y - 21) / 11;
    if (index >= rows) return std::nullopt;
    return static_cast<std::size_t>(index);
}

std::optional<std::size_t> Screen::nav_row(std::int32_t x, std::int32_t y) {
    if (x < 10 || x > 309 || y < 5 || y > 139) return std::nullopt;
    return static_cast<std::size_t>((y - 5) / 15 + (x >= 230 ? 9 : 0));
}

std::optional<std::size_t> Screen::place_row(std::int32_t x, std::int32_t y) {
    for (std::size_t i = 0; i < 18; ++i) {
        const std::int32_t x0 = i < 9 ? 10 : 230;
        const auto r = static_cast<std::int32_t>(i % 9);
        if (x >= x0 && x <= x0 + 10 && y >= 5 + 15 * r && y <= 15 + 15 * r) return i;
    }
    return std::nullopt;
}

}  // namespace orvane::screen
