// Model program commands laid out byte by byte for the interpreter's tests, on top of
// ModelAsm: each writes one command in the layout the decoder reads, from its fields.
#pragma once

#include "support/render/model_asm.hpp"
#include "support/render/payloads.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace orv_test::render::program {

inline ModelAsm& triangle(ModelAsm& m, std::uint16_t colour, int a, int b, int c, int normal, unsigned opcode = 3) {
    m.op(opcode).word(colour);
    return m.raw({static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(normal),
                  static_cast<std::uint8_t>(c)});
}

inline ModelAsm& quad(ModelAsm& m, std::uint16_t colour, int a, int b, int c, int d, int normal,
                      unsigned opcode = 4) {
    m.op(opcode).word(colour);
    m.raw({static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(a),
           static_cast<std::uint8_t>(c)});
    return m.word(static_cast<std::uint16_t>(normal));
}

inline ModelAsm& point(ModelAsm& m, std::uint16_t colour, std::uint16_t size_word, int vertex, bool flag = false) {
    m.op(1).word(colour).word(size_word);
    return m.raw({static_cast<std::uint8_t>(flag ? 0x80 : 0), static_cast<std::uint8_t>(vertex)});
}

inline ModelAsm& line(ModelAsm& m, std::uint16_t colour, int a, int b) {
    return m.op(2).word(colour).raw({static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)});
}

// A polygon: its normal index, the abandon flag and its raw segment bytes (whose first
// byte names the anchor vertex).
inline ModelAsm& polygon(ModelAsm& m, std::uint16_t colour, int normal, bool abandon, const Bytes& segments) {
    m.op(5).word(colour);
    m.raw({static_cast<std::uint8_t>((abandon ? 0x80 : 0) | (normal & 0x7F)), static_cast<std::uint8_t>(segments.size())});
    return m.raw(segments);
}

inline ModelAsm& thruster(ModelAsm& m, std::uint16_t colour, int a, int b, std::int16_t width) {
    m.op(9).word(colour).raw({static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)});
    return m.word(static_cast<std::uint16_t>(width));
}

inline ModelAsm& text(ModelAsm& m, std::uint16_t text_word, int normal, int vertex) {
    m.op(10).word(text_word).raw({static_cast<std::uint8_t>(normal), 0x21, static_cast<std::uint8_t>(vertex), 0});
    return m.word(0);
}

// Arithmetic: slot `dest` = a <op> b, a and b operand bytes.
inline ModelAsm& arithmetic(ModelAsm& m, unsigned operation, unsigned dest, std::uint8_t a, std::uint8_t b) {
    m.word(static_cast<std::uint16_t>(13 | operation << 4 | dest << 8));
    return m.raw({a, b});
}

// A child call (opcode 14) of model `number` placed at `vertex` with a rows word.
inline ModelAsm& child(ModelAsm& m, unsigned number, std::uint16_t rows, int vertex) {
    return m.op(14, number).word(static_cast<std::uint16_t>((rows & 0xFF00) | (vertex & 0xFF)));
}

// A child call (opcode 27) with a colour word and a scale nibble byte.
inline ModelAsm& child_coloured(ModelAsm& m, unsigned number, std::uint16_t rows, int vertex, std::uint8_t nibble_byte,
                                std::uint16_t colour) {
    m.op(27, number).word(static_cast<std::uint16_t>((rows & 0xFF00) | (vertex & 0xFF)));
    return m.raw({0, nibble_byte}).word(colour);
}

inline ModelAsm& beam(ModelAsm& m, std::uint16_t colour, int a, int b, std::uint16_t w1, std::uint16_t w2,
                      std::uint16_t w3 = 0, std::uint16_t w4 = 0) {
    m.op(17).word(colour).raw({static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)});
    return m.word(w1).word(w2).word(w3).word(w4);
}

inline ModelAsm& label(ModelAsm& m, int vertex, std::uint16_t param = 0) { return m.op(18, vertex).word(param); }

inline ModelAsm& spline(ModelAsm& m, std::uint16_t colour, std::array<int, 4> v, int normal) {
    m.op(22).word(colour);
    for (int x : v) m.byte(static_cast<std::uint8_t>(x));
    return m.raw({static_cast<std::uint8_t>(normal), 0});
}

inline ModelAsm& chain(ModelAsm& m, std::uint16_t colour, std::uint16_t size_word,
                       const std::vector<std::array<std::uint8_t, 2>>& pairs) {
    m.op(24).word(colour).word(size_word);
    for (const auto& p : pairs) m.raw({p[0], p[1]});
    return m;
}

// A colour command: one word (selector 0) or eight words chosen by a selector byte.
inline ModelAsm& colour(ModelAsm& m, const std::vector<std::uint16_t>& words, bool mode, int normal,
                        std::uint8_t selector = 0) {
    m.op(26).word(words.at(0));
    m.raw({static_cast<std::uint8_t>((mode ? 0x80 : 0) | (normal & 0x7F)), selector});
    if (selector != 0) {
        for (std::size_t i = 1; i < 8; ++i) m.word(i < words.size() ? words[i] : 0);
    }
    return m;
}

}  // namespace orv_test::render::program
