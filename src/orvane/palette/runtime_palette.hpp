// The high palette (indices 128..255): the 12-bit model colours that the fixed colour map
// does not cover, reduced for each scene to at most 64 representative colours by cutting
// the colour cube into boxes. Consecutive builds fill the two halves of the high palette in
// turn and keep a box at an index that already shows a colour inside it, so indices stay
// put between frames and few entries change.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::palette {

// One box of the 16x16x16 colour cube in 4-bit units: lower bounds included, upper bounds
// excluded, in the order red, green, blue.
struct Cut {
    std::array<std::int32_t, 3> lower{};
    std::array<std::int32_t, 3> upper{};

    std::int32_t side(int axis) const { return upper[axis] - lower[axis]; }
    // The longest side.
    std::int32_t key() const;
    bool operator==(const Cut&) const = default;
};

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr std::size_t kColours = 4096;
inline constexpr std::size_t kMaxBoxes = 64;

struct RuntimePalette {
    // One byte per 12-bit colour: n > 0 means low-palette index n - 1. 4,096 bytes or empty.
    std::vector<std::uint8_t> fixed_map;
    // 128 entries of 6-bit red, green and blue for the indices 0..127; 384 bytes or empty.
    std::vector<std::uint8_t> low_palette;
    // One per 12-bit colour. Before a build a non-zero cell asks for its colour; after it,
    // every cell inside box b holds b (1..64) and the other cells keep their value.
    std::array<std::uint8_t, kColours> cells{};
    // Entry b - 1: the index (128..255) given to box b, 0 for none.
    std::array<std::uint8_t, kMaxBoxes> box_slots{};
    // 6-bit red, green and blue of the indices 128..255.
    std::array<std::array<std::uint8_t, 3>, 128> high_palette{};
    std::uint8_t write_half = 0;  // 0: the next build fills 128..191; 64: 192..255
    bool built = false;
    // Positions (index - 128) whose colour the last build changed, in the order changed.
    std::vector<std::uint8_t> changed;

    // Turns the requested cells into boxes and palette entries. A cell that an earlier
    // build labelled counts as requested unless the caller cleared the cells in between.
    void build();
    // The 8-bit red, green and blue of a colour (its low 12 bits): from the fixed map, or
    // from the box that holds it after a build; nothing otherwise.
    std::optional<Rgb> resolve(std::uint16_t colour) const;

    // The boxes of the last build, in list order (box b is element b - 1).
    const std::vector<Cut>& boxes() const { return boxes_; }
    // The number of median-cut splits the last build made.
    std::size_t splits() const { return splits_; }

private:
    std::vector<Cut> boxes_;
    std::size_t splits_ = 0;
};

}  // namespace orvane::palette
