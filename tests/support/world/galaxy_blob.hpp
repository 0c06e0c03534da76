// A synthetic galaxy-tables blob (18,916 bytes) built from its byte layout. The default
// blob is valid: 49 special sectors at (100 + k, 8000), the first 19 with three special
// stars and the others with two, an empty density map, every modulation word 0x10000 (so
// a level-0 count is the interpolated density), empty syllables and zero drive records.
#pragma once

#include "orv_core/world/sector.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv_test::world {

class GalaxyBlob {
public:
    GalaxyBlob();

    GalaxyBlob& special_key(std::uint32_t k, std::uint32_t x, std::uint32_t y);
    GalaxyBlob& special_key_raw(std::uint32_t k, std::uint32_t key);
    GalaxyBlob& special_index(std::uint32_t k, std::uint32_t first_star);
    // Bytes 0-5 of the star go to its 6-byte record, bytes 6-7 to its type word.
    GalaxyBlob& special_star(std::uint32_t i, const orv_core::sector::Star& star);
    // Up to 4 bytes; shorter syllables end with a NUL.
    GalaxyBlob& syllable(std::uint32_t i, std::string_view text);
    GalaxyBlob& start_mass(std::uint32_t k, std::uint32_t value);
    GalaxyBlob& modulation(std::uint32_t i, std::int32_t value);
    GalaxyBlob& density(std::uint32_t column, std::uint32_t row, std::uint8_t value);
    GalaxyBlob& fill_density(std::uint8_t value);
    GalaxyBlob& high_byte(std::uint32_t i, std::uint8_t value);
    GalaxyBlob& low_byte(std::uint32_t i, std::uint8_t value);
    GalaxyBlob& drive(std::uint32_t drive_class, const orv_core::sector::Drive& drive);
    GalaxyBlob& put_u32(std::size_t offset, std::uint32_t value);
    GalaxyBlob& put_u8(std::size_t offset, std::uint8_t value);
    GalaxyBlob& resize(std::size_t size);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// The default special-star count of special sector k.
std::uint32_t default_special_stars(std::uint32_t k);

// The 267 system strings "S0" .. "S266" (or the given strings), each with its NUL.
std::vector<std::uint8_t> system_strings();
std::vector<std::uint8_t> system_strings(const std::vector<std::string>& strings);

}  // namespace orv_test::world
