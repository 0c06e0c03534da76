// A tiny assembler for model command streams: command words (opcode in the low 5 bits,
// an 11-bit parameter above), parameter bytes, words and long words, little-endian.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace orv_test::render {

constexpr std::uint16_t command_word(unsigned opcode, unsigned param = 0) {
    return static_cast<std::uint16_t>((param << 5) | (opcode & 0x1F));
}

class ModelAsm {
public:
    // A command word of an opcode and its parameter.
    ModelAsm& op(unsigned opcode, unsigned param = 0) { return word(command_word(opcode, param)); }
    ModelAsm& end() { return word(0); }
    ModelAsm& word(std::uint16_t w);
    ModelAsm& dword(std::uint32_t w);
    ModelAsm& byte(std::uint8_t b);
    ModelAsm& raw(std::initializer_list<std::uint8_t> bytes);
    ModelAsm& raw(const std::vector<std::uint8_t>& bytes);

    // The offset the next byte will have.
    std::size_t here() const { return out_.size(); }
    const std::vector<std::uint8_t>& bytes() const { return out_; }

private:
    std::vector<std::uint8_t> out_;
};

}  // namespace orv_test::render
