// Little-endian words in byte strings: the readers take a position the caller has already
// checked against the length (the table readers validate their sizes once; debug builds
// assert it); the writers append to a growing byte vector. Every stored table of the DOS
// game and of the content cache uses this byte order.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orv_core::le {

inline std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t pos) {
    assert(pos + 2 <= b.size());
    return static_cast<std::uint16_t>(b[pos] | (b[pos + 1] << 8));
}
inline std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t pos) {
    assert(pos + 4 <= b.size());
    return static_cast<std::uint32_t>(b[pos]) | (static_cast<std::uint32_t>(b[pos + 1]) << 8) |
           (static_cast<std::uint32_t>(b[pos + 2]) << 16) | (static_cast<std::uint32_t>(b[pos + 3]) << 24);
}
inline std::int32_t i32(std::span<const std::uint8_t> b, std::size_t pos) { return static_cast<std::int32_t>(u32(b, pos)); }

inline void put_u8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }
inline void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}
inline void put_i32(std::vector<std::uint8_t>& out, std::int32_t v) { put_u32(out, static_cast<std::uint32_t>(v)); }

// Overwrites the word at `pos` (which the caller has checked lies inside `b`).
inline void set_u32(std::span<std::uint8_t> b, std::size_t pos, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[pos + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

// The 64-bit words and the 16-bit overwrite of the DOS engine's object records.
inline std::uint64_t u64(std::span<const std::uint8_t> b, std::size_t pos) {
    return static_cast<std::uint64_t>(u32(b, pos)) | (static_cast<std::uint64_t>(u32(b, pos + 4)) << 32);
}
inline void set_u16(std::span<std::uint8_t> b, std::size_t pos, std::uint16_t v) {
    assert(pos + 2 <= b.size());
    b[pos] = static_cast<std::uint8_t>(v);
    b[pos + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void set_u64(std::span<std::uint8_t> b, std::size_t pos, std::uint64_t v) {
    set_u32(b, pos, static_cast<std::uint32_t>(v));
    set_u32(b, pos + 4, static_cast<std::uint32_t>(v >> 32));
}

}  // namespace orv_core::le
