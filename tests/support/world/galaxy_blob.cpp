/*
 * Builds a galaxy table payload in a zeroed buffer, with setters that turn a record number into a
 * byte offset and return the builder for chaining. The constructor lays down a consistent set of
 * special systems first, so a test overrides only what it cares about. Multi-byte numbers are
 * stored low byte first.
 */
#include "support/world/galaxy_blob.hpp"
#include "orv_core/base/format.hpp"

#include <algorithm>
#include <string>

namespace orv_test::world {

namespace {
// Byte offsets of the sections. The star section before this one has room for 117 six-byte
// records, since 117 x 6 = 702.
constexpr std::size_t kSpecialTypes = 702;
constexpr std::size_t kSpecialKeys = 936;
constexpr std::size_t kSpecialIndex = 1132;
constexpr std::size_t kSyllables = 1340;
constexpr std::size_t kStartMass = 1468;
constexpr std::size_t kModulation = 1524;
constexpr std::size_t kDensity = 2100;
constexpr std::size_t kHighBytes = 18612;
constexpr std::size_t kLowBytes = 18644;
constexpr std::size_t kDrives = 18676;
}  // namespace

// Over the 49 default systems this gives 19 x 3 + 30 x 2 = 117 stars, which exactly fills the star
// section.
std::uint32_t default_special_stars(std::uint32_t k) { return k < 19 ? 3 : 2; }

GalaxyBlob::GalaxyBlob() : bytes_(orv_core::sector::Tables::kBlobSize, 0) {
    std::uint32_t first = 0;
    for (std::uint32_t k = 0; k < 49; ++k) {
        special_key(k, 100 + k, 8000);
        // The index is a running sum: system 19 starts at star 57 and system 20 at 59.
        special_index(k, first);
        first += default_special_stars(k);
    }
    // The closing entry holds the total, 117, so the last system's count is also a difference of
    // neighbours.
    special_index(49, first);
    for (std::uint32_t i = 0; i < 128; ++i) modulation(i, 0x10000);
}

GalaxyBlob& GalaxyBlob::put_u32(std::size_t offset, std::uint32_t value) {
    // at() throws std::out_of_range when the offset lies past the end, as it can after resize has
    // shortened the payload.
    for (std::size_t i = 0; i < 4; ++i) bytes_.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    return *this;
}

GalaxyBlob& GalaxyBlob::put_u8(std::size_t offset, std::uint8_t value) {
    bytes_.at(offset) = value;
    return *this;
}

GalaxyBlob& GalaxyBlob::resize(std::size_t size) {
    bytes_.resize(size);
    return *this;
}

GalaxyBlob& GalaxyBlob::special_key(std::uint32_t k, std::uint32_t x, std::uint32_t y) {
    // x must stay below 65536, or its high bits mix into y.
    return special_key_raw(k, (y << 16) | x);
}

GalaxyBlob& GalaxyBlob::special_key_raw(std::uint32_t k, std::uint32_t key) { return put_u32(kSpecialKeys + 4 * k, key); }

GalaxyBlob& GalaxyBlob::special_index(std::uint32_t k, std::uint32_t first_star) {
    return put_u32(kSpecialIndex + 4 * k, first_star);
}

GalaxyBlob& GalaxyBlob::special_star(std::uint32_t i, const orv_core::sector::Star& star) {
    const auto b = star.bytes();
    // A star's eight bytes are split: star 2 puts six at 12..17 and the last two at 706 and 707.
    std::copy_n(b.begin(), 6, bytes_.begin() + 6 * i);
    put_u8(kSpecialTypes + 2 * i, b[6]);
    return put_u8(kSpecialTypes + 2 * i + 1, b[7]);
}

// Longer text is cut to four characters and shorter text is padded with zeros, so old characters
// never remain.
GalaxyBlob& GalaxyBlob::syllable(std::uint32_t i, std::string_view text) {
    for (std::size_t k = 0; k < 4; ++k)
        put_u8(kSyllables + 4 * i + k, k < text.size() ? static_cast<std::uint8_t>(text[k]) : 0);
    return *this;
}

GalaxyBlob& GalaxyBlob::start_mass(std::uint32_t k, std::uint32_t value) { return put_u32(kStartMass + 4 * k, value); }

GalaxyBlob& GalaxyBlob::modulation(std::uint32_t i, std::int32_t value) {
    return put_u32(kModulation + 4 * i, static_cast<std::uint32_t>(value));
}

GalaxyBlob& GalaxyBlob::density(std::uint32_t column, std::uint32_t row, std::uint8_t value) {
    // Rows are 128 bytes apart: column 5 of row 2 is at 2100 + 256 + 5 = 2361.
    return put_u8(kDensity + 128 * row + column, value);
}

GalaxyBlob& GalaxyBlob::fill_density(std::uint8_t value) {
    std::fill_n(bytes_.begin() + kDensity, 128 * 128, value);
    return *this;
}

GalaxyBlob& GalaxyBlob::high_byte(std::uint32_t i, std::uint8_t value) { return put_u8(kHighBytes + i, value); }
GalaxyBlob& GalaxyBlob::low_byte(std::uint32_t i, std::uint8_t value) { return put_u8(kLowBytes + i, value); }

GalaxyBlob& GalaxyBlob::drive(std::uint32_t drive_class, const orv_core::sector::Drive& d) {
    const std::size_t at = kDrives + 16 * drive_class;
    put_u32(at, static_cast<std::uint32_t>(d.range_factor));
    put_u32(at + 4, static_cast<std::uint32_t>(d.fuel_saving));
    put_u32(at + 8, static_cast<std::uint32_t>(d.third));
    return put_u32(at + 12, static_cast<std::uint32_t>(d.drive_word));
}

std::vector<std::uint8_t> system_strings(const std::vector<std::string>& strings) {
    std::vector<std::uint8_t> out;
    for (const auto& s : strings) {
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    }
    return out;
}

std::vector<std::uint8_t> system_strings() {
    std::vector<std::string> strings;
    for (int i = 0; i < 267; ++i) strings.push_back(orv_core::format("S{}", i));
    return system_strings(strings);
}

}  // namespace orv_test::world
