// A terrain queue built from its word layout, as the model front reads it: each entry is
// its depth key, a link word, then the record (its command word first). Points are packed
// (x in the low, y in the high 16 bits); colour words hold 12-bit colours.
#pragma once

#include "orvane/model_viewer/model_viewer.hpp"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace orv_test::model_viewer {

constexpr std::uint32_t point(std::int16_t x, std::int16_t y) {
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16 | static_cast<std::uint16_t>(x);
}
constexpr std::uint32_t pair(std::uint16_t low, std::uint16_t high) { return std::uint32_t{high} << 16 | low; }

class TerrainQueue {
public:
    // Appends an entry: key, link, then the record words; returns the entry's index.
    std::uint32_t entry(std::uint32_t key, std::initializer_list<std::uint32_t> record);
    std::uint32_t entry(std::uint32_t key, const std::vector<std::uint32_t>& record);
    // Drops words from the end (a record cut off by the end of the words).
    TerrainQueue& cut(std::size_t words);

    // One batch of the words with every entry's header, in the order given.
    orvane::model_viewer::SurfaceBatch batch(const std::vector<std::uint32_t>& entries) const;
    // The headers of all entries, newest first.
    orvane::model_viewer::SurfaceBatch batch() const;

    const std::vector<std::uint32_t>& words() const { return words_; }

private:
    std::vector<std::uint32_t> words_;
    std::vector<std::uint32_t> entries_;
};

}  // namespace orv_test::model_viewer
