#include "support/render/model_programs.hpp"

#include "support/render/model_asm.hpp"

namespace orv_test::render {

std::vector<std::uint8_t> every_family() {
    ModelAsm a;
    a.op(1).dword(0x11223344).raw({0x80, 0x83});                        // 0x00 point
    a.op(2).word(0x0102).raw({1, 0x85});                                // 0x08 line
    a.op(3).word(0x0203).raw({0, 1, 7, 2});                             // 0x0e triangle
    a.op(4).word(0x0304).raw({0, 1, 2, 3}).word(0x0105);                // 0x16 quad
    a.op(7).word(0x0405).raw({2, 3, 9, 0});                             // 0x20 mirrored triangle
    a.op(5).word(0x0506).raw({0x85, 4}).word(0x0603).word(0);           // 0x28 polygon: LineTo 3
    a.op(9).word(0x0607).raw({2, 3}).word(0xABCD);                      // 0x32 thruster
    a.op(10).word(0x0708).raw({0x44, 0x5A}).dword(0x00000003);          // 0x3a text
    a.op(14, 0x123).word(0x0004);                                       // 0x44 child, short
    a.op(14, 1).word(0x8001).raw({1, 2, 0x7F, 3});                      // 0x48 child, long
    a.op(27, 2).word(0x0002).raw({0, 0xF0}).word(0x5555);               // 0x50 child with nibble
    a.op(27, 3).word(0x8000).raw({0, 0x38}).word(0x6666).raw({3, 0x7F, 1, 2});  // 0x58
    a.op(26).word(0x0A0B).raw({0x81, 0});                               // 0x64 colour, short
    a.op(26).word(1).raw({0x02, 5}).word(2).word(3).word(4).word(5).word(6).word(7).word(8);  // 0x6a
    a.op(24).word(0x0C0D).word(0x0E0F).raw({1, 2, 3, 0x7F});            // 0x7e chain
    a.op(22).word(0x0D0E).raw({0, 1, 2, 3}).raw({9, 0});                // 0x88 spline
    a.op(18, 5).word(0x0E0F);                                           // 0x92 label
    a.op(31).word(0x0F10).raw({0, 1, 2, 3}).word(8).word(10).word(12).word(1);  // 0x96 surface
    a.raw({0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD}).word(0);
    a.op(17).word(0x1011).raw({4, 5}).raw({1, 2, 3, 4, 5, 6, 7, 8});    // 0xb6 beam
    a.word(0xC01C).raw({1, 2, 3, 0});                                   // 0xc4 vertex basis
    a.word(0x2026).word(0xFF05).word(7);                                // 0xca depth order: FarthestOf
    a.word(0x0033).word(0);                                             // 0xd0 bit branch to 0xd6
    a.end();                                                            // 0xd4
    a.end();                                                            // 0xd6
    return a.bytes();
}

std::vector<std::uint8_t> branch_chain(std::size_t bytes) {
    ModelAsm a;
    const std::size_t last = bytes - 2;
    while (a.here() < last) {
        const std::size_t from = a.here();
        const std::size_t target = last - from > 2046 ? from + 2044 : last;
        a.op(19, static_cast<unsigned>((target - from - 4) / 2)).word(0);
        while (a.here() < target) a.end();
    }
    return a.op(25).bytes();
}

}  // namespace orv_test::render
