/*
 * Each writer appends to the one buffer and returns the assembler, so a chained expression lays
 * down its bytes in call order. No padding is added, so odd-length runs shift what follows.
 */
#include "support/render/model_asm.hpp"

#include "orv_core/base/little_endian.hpp"

namespace orv_test::render {

ModelAsm& ModelAsm::word(std::uint16_t w) {
    orv_core::le::put_u16(out_, w);
    return *this;
}

ModelAsm& ModelAsm::dword(std::uint32_t w) {
    orv_core::le::put_u32(out_, w);
    return *this;
}

ModelAsm& ModelAsm::byte(std::uint8_t b) {
    out_.push_back(b);
    return *this;
}

ModelAsm& ModelAsm::raw(std::initializer_list<std::uint8_t> bytes) {
    out_.insert(out_.end(), bytes);
    return *this;
}

ModelAsm& ModelAsm::raw(const std::vector<std::uint8_t>& bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
}

}  // namespace orv_test::render
