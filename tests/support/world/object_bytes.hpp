// A 338-byte object record built by named offset, for fixtures of the object list and
// its typed view; and the special-system block that carries a given template record.
#pragma once

#include "support/world/system_block.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace orv_test::world {

// Offsets of the object record's fields.
namespace record {
inline constexpr std::size_t kRows = 0;
inline constexpr std::size_t kPosition = 62;
inline constexpr std::size_t kParent = 86;
inline constexpr std::size_t kOnSurface = 87;
inline constexpr std::size_t kPortIndex = 88;
inline constexpr std::size_t kModel = 130;
inline constexpr std::size_t kSlot = 134;
inline constexpr std::size_t kObjectType = 135;
inline constexpr std::size_t kVelocity = 140;
inline constexpr std::size_t kDoor = 158;
inline constexpr std::size_t kSeed = 160;
inline constexpr std::size_t kMass = 164;
inline constexpr std::size_t kClockLow = 168;
inline constexpr std::size_t kClockHigh = 172;
inline constexpr std::size_t kRadius = 176;
inline constexpr std::size_t kPhase = 186;
inline constexpr std::size_t kRate = 194;
inline constexpr std::size_t kLongitude = 198;
inline constexpr std::size_t kSpin = 200;
inline constexpr std::size_t kMode = 201;
inline constexpr std::size_t kCurrent = 202;
inline constexpr std::size_t kTilt = 204;
inline constexpr std::size_t kBays = 206;
inline constexpr std::size_t kPads = 208;
inline constexpr std::size_t kTimeout = 216;
inline constexpr std::size_t kSizeExponent = 218;
inline constexpr std::size_t kResponse = 220;
inline constexpr std::size_t kHeat = 222;
inline constexpr std::size_t kCapacity = 278;
inline constexpr std::size_t kName = 292;
inline constexpr std::size_t kRadiusA = 312;
inline constexpr std::size_t kRadiusB = 320;
inline constexpr std::size_t kClass = 332;
}  // namespace record

class RecordBytes {
public:
    static constexpr std::size_t kSize = 338;

    RecordBytes& u8(std::size_t at, std::uint8_t v) { return put(at, v, 1); }
    RecordBytes& u16(std::size_t at, std::uint16_t v) { return put(at, v, 2); }
    RecordBytes& u32(std::size_t at, std::uint32_t v) { return put(at, v, 4); }
    RecordBytes& u64(std::size_t at, std::uint64_t v) { return put(at, v, 8); }
    // Every byte set to its offset's low 8 bits plus `salt`: a record in which a moved or
    // dropped byte shows.
    RecordBytes& pattern(std::uint8_t salt);

    std::uint64_t read(std::size_t at, std::size_t width) const;
    const std::array<std::uint8_t, kSize>& bytes() const { return bytes_; }
    std::array<std::uint8_t, kSize>& bytes() { return bytes_; }

private:
    RecordBytes& put(std::size_t at, std::uint64_t v, std::size_t width);
    std::array<std::uint8_t, kSize> bytes_{};
};

// A special-system block of `records` records whose template object record is `tmpl`.
SystemBlock block_with_template(std::uint32_t records, const RecordBytes& tmpl);

}  // namespace orv_test::world
