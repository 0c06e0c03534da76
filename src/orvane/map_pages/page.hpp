// One planet information page as the page builders make it: the system diagram's entries,
// the positioned texts (DOS character set bytes, control codes kept) and, for the galaxy
// picture, a full-view picture. The map scenes hand it to the screen's page drawer.
#pragma once

#include "orv_core/world/map_diagram.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane::map_pages {

struct PageText {
    std::string text;        // bytes in the DOS character set
    std::int32_t x = 0;      // the first line's position
    std::int32_t y = 0;
    std::int32_t wrap = 0;   // wrap width; 0: no wrapping
    std::uint8_t colour = 0;
    friend bool operator==(const PageText&, const PageText&) = default;
};

struct Page {
    std::vector<orv_core::map_diagram::Placed> entries;  // the system diagram; empty on text-only pages
    std::vector<PageText> texts;                         // in drawing order
    std::optional<std::vector<std::uint8_t>> picture;    // 320 x 158 palette indices, row by row
    friend bool operator==(const Page&, const Page&) = default;
};

// The body of the first visible diagram entry, in list order, whose box (the lower bounds
// clamped at 0) holds the point.
std::optional<std::uint64_t> body_at(const Page& page, std::int32_t x, std::int32_t y);

// The commodity names of the economy page: a market's 31 stock bytes, with two fixed
// bytes after them, sorted into five columns by their stock byte. `name` gives a
// commodity's name (index 0..32), none leaving it out without taking a row.
using CommodityName = std::function<std::optional<std::string>(std::size_t)>;
std::vector<PageText> economy_columns(std::span<const std::uint8_t, 31> stock, const CommodityName& name);

}  // namespace orvane::map_pages
