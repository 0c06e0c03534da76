// The encoding of the mission-script bytecode: statement shapes, the operand counts of
// expressions and the destination operands. The walkers that step over code with these
// tables are members of `script::Image` (bytecode.cpp); the interpreter reads the same
// encoding while it runs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace orv_core::script {

// The operand kinds of a statement, in the numbering of the bytecode.
enum class Operand : std::uint8_t {
    Expression = 0,
    Word = 1,         // a 32-bit little-endian word
    Text = 2,         // bytes up to and including a 0 byte
    Destination = 3,  // a destination operand
    Parameters = 4,   // the named mission's parameter expressions, then a destination
};

inline constexpr std::uint8_t kLastStatement = 60;
inline constexpr std::uint8_t kEndStatement = 0;
inline constexpr std::uint8_t kGotoState = 9;

// The operands of statement `opcode`; none for an opcode above 60.
std::optional<std::span<const Operand>> statement_shape(std::uint8_t opcode);

// What an expression opcode is followed by: 32-bit words, then sub-expressions. Opcodes
// 0, 1 and 68..255 are no expressions (`expression` false).
struct ExpressionShape {
    bool expression = false;
    std::uint8_t words = 0;
    std::uint8_t subexpressions = 0;
};
ExpressionShape expression_shape(std::uint8_t opcode);

// What follows a destination byte: a 32-bit index (player variable, global, static or
// local word), one or two index expressions (game slots), or nothing (value discarded).
struct DestinationShape {
    std::uint8_t words = 0;
    std::uint8_t expressions = 0;
};
DestinationShape destination_shape(std::uint8_t d);

}  // namespace orv_core::script
