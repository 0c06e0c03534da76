/*
 * Lays out a flat body list as icon positions by a depth-first recursive walk. All levels of the
 * recursion share one cursor that only moves forward, so a parent's record must come first,
 * followed directly by its descendants. The direction (a, b), one of them 1 and the other 0, is
 * swapped for each level of children, which turns a row into columns. A body is added to the
 * output before its children.
 */
#include "orv_core/world/map_diagram.hpp"

#include "orv_core/world/body_record.hpp"

namespace orv_core::map_diagram {

namespace {

// By body type: half width, half height, x offset, y offset, icon.
constexpr Icon kIcons[kIconTypes] = {
    {46, 46, 24, 11, 11},  // 0
    {1, 1, 1, 0, 12},      // 1
    {1, 1, 1, 1, 13},      // 2
    {2, 2, 2, 2, 14},      // 3
    {2, 2, 2, 2, 15},      // 4
    {2, 2, 2, 2, 16},      // 5
    {3, 3, 4, 3, 22},      // 6
    {3, 3, 3, 3, 23},      // 7
    {3, 3, 4, 3, 20},      // 8
    {2, 3, 3, 2, 17},      // 9
    {3, 3, 4, 3, 18},      // 10
    {3, 3, 4, 3, 19},      // 11
    {3, 3, 4, 3, 21},      // 12
    {8, 8, 8, 7, 24},      // 13
    {14, 14, 14, 13, 25},  // 14
    {11, 11, 11, 11, 26},  // 15
    {12, 12, 13, 12, 27},  // 16
    {14, 14, 13, 13, 28},  // 17
    {21, 21, 18, 15, 29},  // 18
    {21, 21, 18, 15, 29},  // 19
    {21, 21, 18, 15, 29},  // 20
    {21, 21, 18, 16, 30},  // 21
    {21, 21, 22, 20, 31},  // 22
    {22, 22, 24, 20, 32},  // 23
    {22, 22, 24, 20, 33},  // 24
    {21, 21, 12, 12, 35},  // 25
    {31, 31, 24, 35, 37},  // 26
    {31, 31, 24, 35, 36},  // 27
    {46, 46, 25, 35, 34},  // 28
    {31, 31, 25, 35, 38},  // 29
    {31, 31, 25, 35, 39},  // 30
    {21, 21, 12, 12, 35},  // 31
    {1, 1, 1, 1, 40},      // 32
    {2, 2, 2, 2, 41},      // 33
    {3, 3, 3, 3, 42},      // 34
};

constexpr std::int32_t kViewWidth = 320;
constexpr std::int32_t kViewHeight = 158;

class Walk {
public:
    explicit Walk(std::span<const std::uint8_t> records) : records_(records) {}

    // Places the body at the cursor; returns the extent it takes along (a, b).
    std::int32_t place(std::int32_t a, std::int32_t b, std::int32_t x, std::int32_t y, bool offset) {
        const std::size_t g = cursor_;
        // Setting ended_ also stops the child loops of the calling levels, so the whole walk
        // unwinds. The 3 is what a body of zero half width would take.
        if (ended_ || g >= body_record::capacity(records_) || record(g).body_type() >= kIconTypes) {
            ended_ = true;
            return 3;
        }
        const Icon& icon = kIcons[record(g).body_type()];
        // With offset, the point given is the icon's near edge along the axis its siblings run on:
        // a primary of half height 46 starts at y 4 and is centred at 50.
        const std::int32_t cx = offset ? x + b * icon.half_width : x;
        const std::int32_t cy = offset ? y + a * icon.half_height : y;
        // Only the right and bottom limits are tested. A body beyond them is still recorded, with
        // visible 0, and its children are still walked.
        out_.push_back({cx < kViewWidth && cy < kViewHeight ? 1 : 0, cx, cy, icon.half_width + 1, g,
                        cx - icon.x_offset, cy - icon.y_offset, icon.icon});

        ++cursor_;
        while (!at_end() && record(cursor_).body_type() == body_record::kStarport) ++cursor_;
        // A barycentre with no starports after it: its two stars above and below.
        if (record(cursor_ - 1).body_type() == body_record::kBarycentre) {
            // The stars take the records at the cursor whatever their parent, centred exactly on
            // the point given.
            place(1, 0, cx, cy - 29, false);
            place(1, 0, cx, cy + 28, false);
        }

        std::int32_t px = cx + a * (icon.half_width + 3);
        std::int32_t py = cy + b * (icon.half_height + 3);
        // Parent numbers count from 1, so children of record 0 carry 1. The first record with
        // another parent ends the loop and is left for an outer level.
        while (!ended_ && !at_end() && record(cursor_).parent() == g + 1) {
            const std::int32_t step = place(b, a, px, py, true);
            px += a * step;
            py += b * step;
        }
        return 2 * icon.half_width + 3;
    }

    std::vector<Placed> take() { return std::move(out_); }

private:
    body_record::View record(std::size_t i) const { return body_record::at(records_, i); }
    // The end of the list: a zero first word, or the end of the records.
    bool at_end() const { return cursor_ >= body_record::capacity(records_) || record(cursor_).ends_list(); }

    std::span<const std::uint8_t> records_;
    std::size_t cursor_ = 0;
    bool ended_ = false;
    std::vector<Placed> out_;
};

}  // namespace

std::span<const Icon, kIconTypes> icons() { return kIcons; }

std::vector<Placed> layout(std::span<const std::uint8_t> records) {
    Walk walk(records);
    walk.place(1, 0, 24, 4, true);
    return walk.take();
}

}  // namespace orv_core::map_diagram
