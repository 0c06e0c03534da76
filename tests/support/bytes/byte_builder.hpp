// A little-endian byte-string builder for synthetic payloads: numbers, raw bytes and
// zero-terminated texts appended in order, with the position for back-patching.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace orv_test {

using Bytes = std::vector<std::uint8_t>;

// The characters of `s` as bytes (no terminator).
Bytes bytes_of(std::string_view s);

class ByteBuilder {
public:
    ByteBuilder& u8(std::uint8_t v);
    ByteBuilder& u16(std::uint16_t v);
    ByteBuilder& u32(std::uint32_t v);
    ByteBuilder& i32(std::int32_t v);
    ByteBuilder& raw(std::span<const std::uint8_t> b);
    ByteBuilder& raw(std::initializer_list<std::uint8_t> b);
    ByteBuilder& text(std::string_view s);          // the characters only
    ByteBuilder& cstring(std::string_view s);       // the characters and a zero byte
    ByteBuilder& zeros(std::size_t n);
    // Overwrites a 32-bit word written earlier.
    ByteBuilder& patch_u32(std::size_t at, std::uint32_t v);

    std::size_t size() const { return out_.size(); }
    const Bytes& bytes() const { return out_; }
    Bytes take() { return std::move(out_); }

private:
    Bytes out_;
};

}  // namespace orv_test
