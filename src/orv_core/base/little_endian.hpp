// Little-endian words in byte strings: the one reader and writer of the byte order that
// every stored table of the DOS game and of the content cache uses.
//
// The readers take a position that the caller has already checked against the length
// (the table readers validate their sizes once, then read many words). That check is
// repeated here in every build: a read that would leave its bytes stops the program
// with a message (`out_of_range`) instead of reading past them. Such a stop is a fault
// of this program's own length check, never a way to refuse data; a reader of outside
// data checks `fits` first and refuses with its own text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orv_core::le {

// Whether `width` bytes at `pos` lie inside `size` bytes (without overflow for any pos).
constexpr bool fits(std::size_t size, std::size_t pos, std::size_t width) {
    return pos <= size && width <= size - pos;
}

// Reports an access to `width` bytes at `pos` of a `size`-byte string and aborts.
[[noreturn]] void out_of_range(std::size_t pos, std::size_t width, std::size_t size);

inline std::uint8_t u8(std::span<const std::uint8_t> b, std::size_t pos) {
    if (!fits(b.size(), pos, 1)) out_of_range(pos, 1, b.size());
    return b[pos];
}
inline std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t pos) {
    if (!fits(b.size(), pos, 2)) out_of_range(pos, 2, b.size());
    return static_cast<std::uint16_t>(b[pos] | (b[pos + 1] << 8));
}
inline std::int16_t i16(std::span<const std::uint8_t> b, std::size_t pos) { return static_cast<std::int16_t>(u16(b, pos)); }
inline std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t pos) {
    if (!fits(b.size(), pos, 4)) out_of_range(pos, 4, b.size());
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

// Overwrite the word at `pos`, with the readers' check.
inline void set_u16(std::span<std::uint8_t> b, std::size_t pos, std::uint16_t v) {
    if (!fits(b.size(), pos, 2)) out_of_range(pos, 2, b.size());
    b[pos] = static_cast<std::uint8_t>(v);
    b[pos + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void set_u32(std::span<std::uint8_t> b, std::size_t pos, std::uint32_t v) {
    if (!fits(b.size(), pos, 4)) out_of_range(pos, 4, b.size());
    for (int k = 0; k < 4; ++k) b[pos + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

// The 64-bit words of the DOS engine's object records and of the rendered music pack.
inline std::uint64_t u64(std::span<const std::uint8_t> b, std::size_t pos) {
    return static_cast<std::uint64_t>(u32(b, pos)) | (static_cast<std::uint64_t>(u32(b, pos + 4)) << 32);
}
inline void set_u64(std::span<std::uint8_t> b, std::size_t pos, std::uint64_t v) {
    set_u32(b, pos, static_cast<std::uint32_t>(v));
    set_u32(b, pos + 4, static_cast<std::uint32_t>(v >> 32));
}
inline void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    put_u32(out, static_cast<std::uint32_t>(v));
    put_u32(out, static_cast<std::uint32_t>(v >> 32));
}

}  // namespace orv_core::le
