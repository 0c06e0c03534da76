// Galaxy star catalogue: sector star counts, generated and listed stars, galactic
// positions, system names, start masses, hyperdrive records and the random star search;
// also the list of system strings that names and pages index. Built from the galaxy
// tables of the content cache, whose bytes it borrows and never copies.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::sector {

// A star in the DOS game's 8-byte star format.
struct Star {
    std::uint16_t attribute = 0;  // bytes 0-1: 9 for every generated star
    std::int8_t height = 0;       // byte 2: galactic z
    std::int8_t y_offset = 0;     // byte 3: offset within the sector
    std::int8_t x_offset = 0;     // byte 4
    std::uint8_t extra = 0;       // byte 5: 0 for generated stars
    std::uint16_t type = 0;       // bytes 6-7: start-mass index (bits 0-3), hand-made system (bit 7),
                                  // companion stars (bits 8-10), mass fraction (bits 11-15)

    std::array<std::uint8_t, 8> bytes() const;
    static Star from_bytes(std::span<const std::uint8_t, 8> bytes);

    friend bool operator==(const Star&, const Star&) = default;
};

// A hyperdrive class record, four words in table order.
struct Drive {
    std::int32_t range_factor = 0;
    std::int32_t fuel_saving = 0;
    std::int32_t third = 0;       // not read by the jump plan
    std::int32_t drive_word = 0;  // handed back unchanged with every jump plan

    friend bool operator==(const Drive&, const Drive&) = default;
};

// Galactic coordinates: sector << 16 plus the star's offset for x and y, height for z.
struct Position {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;

    friend bool operator==(const Position&, const Position&) = default;
};

// The 267 system strings (names of the special stars, descriptions), borrowed from the
// content cache's text like the tables are.
class Strings {
public:
    static constexpr std::size_t kCount = 267;

    // Accepts exactly 267 NUL-terminated strings whose last byte is the last NUL.
    static Result<Strings> from_bytes(std::span<const std::uint8_t> text);

    // String `index` without its NUL; none from 267 on.
    std::optional<std::string_view> get(std::size_t index) const;

private:
    std::vector<std::string_view> strings_;
};

class Tables {
public:
    static constexpr std::size_t kBlobSize = 18916;
    static constexpr std::uint32_t kDriveClasses = 15;
    static constexpr std::uint32_t kSpecialSectors = 49;
    static constexpr std::uint32_t kSpecialStars = 117;

    // Validates the galaxy tables and borrows them for as long as the Tables live.
    static Result<Tables> from_bytes(std::span<const std::uint8_t> blob);

    // The sector's stars: its listed special stars, or the generated ones (at most 62).
    std::vector<Star> stars(std::uint32_t x, std::uint32_t y) const;
    // The sector's density count; count >> 10 is its number of stars. Level 0 is what the
    // star lists use; levels above 15 give the interpolated density alone.
    std::uint32_t star_count(std::uint32_t x, std::uint32_t y, std::uint32_t level) const;
    // The key number 0..48 of a special sector, none for any other sector.
    std::optional<std::uint32_t> special_index(std::uint32_t x, std::uint32_t y) const;
    bool special_free(std::uint32_t x, std::uint32_t y) const;
    // None when the id's star index is not below the sector's star count.
    std::optional<Position> system_position(std::uint32_t id) const;
    std::optional<std::string> system_name(std::uint32_t id, const Strings& strings) const;
    std::uint32_t start_mass(std::uint32_t index, std::uint8_t byte) const;
    // Hyperdrive class 0..14; none above.
    std::optional<Drive> drive(std::uint32_t drive_class) const;
    // A random star near `origin` (mode 0: its own sector, 1: the near offsets, 2: the far
    // offsets), or the origin itself when no attempt finds one.
    std::uint32_t search_generated(std::uint32_t origin, std::uint32_t mode, std::uint32_t seed) const;

private:
    explicit Tables(std::span<const std::uint8_t> blob) : blob_(blob) {}
    std::uint32_t special_first(std::uint32_t key) const;

    std::span<const std::uint8_t> blob_;
};

// A step from one sector to another.
struct SearchOffset {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};
// The 12 steps of a near (mode 1) or far (mode 2) search; empty for any other mode.
std::span<const SearchOffset> search_offsets(std::uint32_t mode);

// The galactic position of a star of sector (x, y): x and y are the sector << 16 plus the
// star's offset byte (offsets -64..63 land at 0x0000..0xFE00, offset 0 at 0x8000); z is
// 512 x height, less 511 above the plane.
Position galactic_position(std::uint32_t x, std::uint32_t y, const Star& star);

// Distance between two galactic positions in hundredths of a light year (one sector
// along an axis is 802). Very distant pairs give a negative value, as in the DOS game.
std::int32_t distance(const Position& a, const Position& b);

}  // namespace orv_core::sector
