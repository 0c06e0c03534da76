#include "orvane/palette/runtime_palette.hpp"

#include <algorithm>

namespace orvane::palette {
namespace {

constexpr int kRed = 0, kGreen = 1, kBlue = 2;

std::size_t cell_index(std::int32_t r, std::int32_t g, std::int32_t b) {
    return static_cast<std::size_t>(r << 8 | g << 4 | b);
}

// The tight box of the requested cells inside `box`; lower bounds 16 and upper bounds 0
// when it holds none.
Cut shrink(const std::array<std::uint8_t, kColours>& cells, const Cut& box) {
    Cut tight{{16, 16, 16}, {0, 0, 0}};
    for (std::int32_t r = std::max(box.lower[kRed], 0); r < std::min(box.upper[kRed], 16); ++r)
        for (std::int32_t g = std::max(box.lower[kGreen], 0); g < std::min(box.upper[kGreen], 16); ++g)
            for (std::int32_t b = std::max(box.lower[kBlue], 0); b < std::min(box.upper[kBlue], 16); ++b) {
                if (cells[cell_index(r, g, b)] == 0) continue;
                const std::int32_t c[3] = {r, g, b};
                for (int axis = 0; axis < 3; ++axis) {
                    tight.lower[axis] = std::min(tight.lower[axis], c[axis]);
                    tight.upper[axis] = std::max(tight.upper[axis], c[axis] + 1);
                }
            }
    return tight;
}

// The DOS engine's median cut: 63 splits of the tight box of all requested colours, always
// splitting the box with the longest side, kept in a binary max-heap by that side.
std::vector<Cut> median_cut(const std::array<std::uint8_t, kColours>& cells, const Cut& all, std::size_t& splits) {
    std::vector<Cut> boxes{all};
    boxes.reserve(kMaxBoxes);
    std::vector<std::size_t> heap{0, 0};  // position 0 holds no box; the root is position 1
    heap.reserve(kMaxBoxes + 1);
    while (boxes.size() < kMaxBoxes) {
        const std::size_t number = heap[1];
        const Cut box = boxes[number];
        int axis = kRed;
        if (box.side(kBlue) > box.side(kRed) && box.side(kBlue) > box.side(kGreen)) {
            axis = kBlue;
        } else if (box.side(kGreen) > box.side(kRed)) {
            axis = kGreen;
        }
        const std::int32_t split = (box.lower[axis] + box.upper[axis]) / 2;
        Cut lower = box, upper = box;
        lower.upper[axis] = split;
        upper.lower[axis] = split;
        boxes[number] = shrink(cells, lower);

        // The hole left at the root walks down to a leaf, the larger child (the left one on
        // a tie) moving up each step; the shrunk box goes into the last hole without being
        // compared on the way and without a pass back up. Kept as the DOS engine does it:
        // the order of the splits, and so every box, depends on it.
        std::size_t hole = 1;
        const std::size_t last = heap.size() - 1;
        while (2 * hole <= last) {
            std::size_t child = 2 * hole;
            if (child + 1 <= last && boxes[heap[child + 1]].key() > boxes[heap[child]].key()) ++child;
            heap[hole] = heap[child];
            hole = child;
        }
        heap[hole] = number;

        boxes.push_back(shrink(cells, upper));
        heap.push_back(boxes.size() - 1);
        for (std::size_t at = heap.size() - 1; at > 1 && boxes[heap[at / 2]].key() < boxes[heap[at]].key(); at /= 2)
            std::swap(heap[at], heap[at / 2]);
        ++splits;
    }
    return boxes;
}

}  // namespace

std::int32_t Cut::key() const { return std::max({side(kRed), side(kGreen), side(kBlue)}); }

void RuntimePalette::build() {
    changed.clear();
    splits_ = 0;

    std::size_t requested = 0;
    Cut all{{16, 16, 16}, {0, 0, 0}};
    for (std::int32_t r = 0; r < 16; ++r)
        for (std::int32_t g = 0; g < 16; ++g)
            for (std::int32_t b = 0; b < 16; ++b) {
                if (cells[cell_index(r, g, b)] == 0) continue;
                ++requested;
                const std::int32_t c[3] = {r, g, b};
                for (int axis = 0; axis < 3; ++axis) {
                    all.lower[axis] = std::min(all.lower[axis], c[axis]);
                    all.upper[axis] = std::max(all.upper[axis], c[axis] + 1);
                }
            }

    boxes_.clear();
    if (requested <= kMaxBoxes) {
        for (std::int32_t r = 0; r < 16; ++r)
            for (std::int32_t g = 0; g < 16; ++g)
                for (std::int32_t b = 0; b < 16; ++b)
                    if (cells[cell_index(r, g, b)] != 0) boxes_.push_back(Cut{{r, g, b}, {r + 1, g + 1, b + 1}});
    } else {
        boxes_ = median_cut(cells, all, splits_);
    }

    for (std::size_t n = 0; n < boxes_.size(); ++n) {
        const Cut& box = boxes_[n];
        for (std::int32_t r = std::max(box.lower[kRed], 0); r < std::min(box.upper[kRed], 16); ++r)
            for (std::int32_t g = std::max(box.lower[kGreen], 0); g < std::min(box.upper[kGreen], 16); ++g)
                for (std::int32_t b = std::max(box.lower[kBlue], 0); b < std::min(box.upper[kBlue], 16); ++b)
                    cells[cell_index(r, g, b)] = static_cast<std::uint8_t>(n + 1);
    }
    box_slots.fill(0);

    // A box keeps an index of the half being written when that index already shows a
    // colour inside the box.
    std::vector<std::uint8_t> free_positions;
    free_positions.reserve(kMaxBoxes);
    for (std::uint8_t k = 0; k < kMaxBoxes; ++k) {
        const auto index = static_cast<std::uint8_t>(128 + write_half + k);
        const auto& entry = high_palette[index - 128];
        const std::uint8_t cell = cells[cell_index(entry[0] >> 2 & 15, entry[1] >> 2 & 15, entry[2] >> 2 & 15)];
        if (cell >= 1 && cell <= boxes_.size() && box_slots[cell - 1] == 0) {
            box_slots[cell - 1] = index;
        } else {
            free_positions.push_back(k);
        }
    }

    for (std::size_t n = 0; n < boxes_.size(); ++n) {
        if (box_slots[n] == 0) {
            box_slots[n] = static_cast<std::uint8_t>(128 + write_half + free_positions.back());
            free_positions.pop_back();
        }
        const Cut& box = boxes_[n];
        std::array<std::uint8_t, 3> colour{};
        for (int axis = 0; axis < 3; ++axis)
            colour[axis] = static_cast<std::uint8_t>((box.lower[axis] + box.upper[axis]) * 2 - 1);
        const std::size_t position = box_slots[n] - 128u;
        if (high_palette[position] != colour) {
            high_palette[position] = colour;
            changed.push_back(static_cast<std::uint8_t>(position));
        }
    }

    write_half = write_half == 0 ? 64 : 0;
    built = true;
}

std::optional<Rgb> RuntimePalette::resolve(std::uint16_t colour) const {
    const std::size_t key = colour & 0xFFFu;
    std::size_t index = 0;
    if (fixed_map.size() == kColours && fixed_map[key] > 0) {
        index = fixed_map[key] - 1u;
    } else {
        if (!built) return std::nullopt;
        const std::uint8_t cell = cells[key];
        if (cell == 0 || cell > kMaxBoxes || box_slots[cell - 1] == 0) return std::nullopt;
        index = box_slots[cell - 1];
    }
    std::array<std::uint8_t, 3> entry{};
    if (index >= 128) {
        entry = high_palette[index - 128];
    } else {
        if (low_palette.size() < 3 * index + 3) return std::nullopt;
        entry = {low_palette[3 * index], low_palette[3 * index + 1], low_palette[3 * index + 2]};
    }
    return Rgb{static_cast<std::uint8_t>(entry[0] << 2), static_cast<std::uint8_t>(entry[1] << 2),
               static_cast<std::uint8_t>(entry[2] << 2)};
}

}  // namespace orvane::palette
