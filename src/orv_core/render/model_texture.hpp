// Textured faces of models: the texture descriptor table (the colour list and texture
// word of each of 148 textures, record 0 standing for none) and the check of the 12-bit
// colour to low-palette map that the texture set uses.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/render/model_lighting.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace orv_core::model_texture {

struct Descriptor {
    std::vector<model_lighting::Rgb> colours;  // 1..7 nibble colours; none for record 0
    std::uint32_t word = 0;                    // the texture word: index at most 346, at most 0x7FFF
    bool operator==(const Descriptor&) const = default;
};

struct Descriptors {
    static constexpr std::size_t kRecords = 148;
    static constexpr std::size_t kRecordBytes = 30;
    static constexpr std::size_t kBytes = kRecords * kRecordBytes;

    std::vector<Descriptor> records;  // in record order, record 0 empty

    static Result<Descriptors> from_bytes(std::span<const std::uint8_t> bytes);
};

inline constexpr std::size_t kColourMapBytes = 4096;

// The 4,096-byte map from 12-bit colours to low-palette indices: every byte at most 128.
Result<void> validate_colour_map(std::span<const std::uint8_t> bytes);

}  // namespace orv_core::model_texture
