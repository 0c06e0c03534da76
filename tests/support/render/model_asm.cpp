#include "support/render/model_asm.hpp"

namespace orv_test::render {

ModelAsm& ModelAsm::word(std::uint16_t w) {
    out_.push_back(static_cast<std::uint8_t>(w));
    out_.push_back(static_cast<std::uint8_t>(w >> 8));
    return *this;
}

ModelAsm& ModelAsm::dword(std::uint32_t w) {
    word(static_cast<std::uint16_t>(w));
    return word(static_cast<std::uint16_t>(w >> 16));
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
