// The models that the lift view shows during a stage of the launch and docking lift
// sequence: which model, how far along the view, and the two words that animate and turn
// it. The lift scene asks every frame of the sequence; the flight view draws the list
// from the largest depth to the smallest.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace orv_core::lift {

struct Object {
    std::uint32_t model = 0;      // model index
    std::int32_t depth = 0;       // distance along the view
    std::uint16_t animation = 0;  // the model program's animation word
    std::uint16_t angle = 0;      // the object's turn, 16-bit angle units

    friend bool operator==(const Object&, const Object&) = default;
};

// None for a stage code the lift view does not show (odd codes, below 12, 36..41 and
// above 42). Depths are 32-bit wrapping values of the progress.
std::optional<std::vector<Object>> objects(std::uint8_t stage, std::int32_t progress);

}  // namespace orv_core::lift
