/*
 * Appends to one byte vector and returns the builder itself, so that calls chain; 16- and 32-bit
 * words go through the little-endian helpers.
 */
#include "support/bytes/byte_builder.hpp"

#include "orv_core/base/little_endian.hpp"

namespace orv_test {

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

ByteBuilder& ByteBuilder::u8(std::uint8_t v) {
    out_.push_back(v);
    return *this;
}
ByteBuilder& ByteBuilder::u16(std::uint16_t v) {
    orv_core::le::put_u16(out_, v);
    return *this;
}
ByteBuilder& ByteBuilder::u32(std::uint32_t v) {
    orv_core::le::put_u32(out_, v);
    return *this;
}
// The cast keeps the bit pattern: -1 becomes FF FF FF FF.
ByteBuilder& ByteBuilder::i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
ByteBuilder& ByteBuilder::raw(std::span<const std::uint8_t> b) {
    // The span must not view this builder's own bytes, as the vector may move them while it grows.
    out_.insert(out_.end(), b.begin(), b.end());
    return *this;
}
ByteBuilder& ByteBuilder::raw(std::initializer_list<std::uint8_t> b) {
    out_.insert(out_.end(), b.begin(), b.end());
    return *this;
}
ByteBuilder& ByteBuilder::text(std::string_view s) {
    out_.insert(out_.end(), s.begin(), s.end());
    return *this;
}
ByteBuilder& ByteBuilder::cstring(std::string_view s) { return text(s).u8(0); }
ByteBuilder& ByteBuilder::zeros(std::size_t n) {
    out_.insert(out_.end(), n, 0);
    return *this;
}
ByteBuilder& ByteBuilder::patch_u32(std::size_t at, std::uint32_t v) {
    // The position counts from the first byte; size() read just before the word was appended gives
    // it.
    orv_core::le::set_u32(out_, at, v);
    return *this;
}

}  // namespace orv_test
