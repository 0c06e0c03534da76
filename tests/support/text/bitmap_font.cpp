#include "support/text/bitmap_font.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace orv_test::text {
namespace {

// A block of glyphs side by side: the characters, then the nine pixel rows, each glyph's
// cells in the order of the characters and separated by one blank. Capitals and digits
// stand on rows 1..6, small letters on rows 3..6, and descenders take row 7: the ink of a
// line and its shadow fit the eight rows that the message lines are apart.
//
// The face is proportional and narrow, as a DOS screen font of 320 columns is: capitals
// four pixels wide (M and W five), small letters three (i, l one; r, t two), the space
// one, and the stops, colons and commas one or two, so that the texts of the pages fit
// the columns they are laid out in.
//
// Some codes stand for signs the game's texts use: `{` and `|` are the speed units km/h
// and km/s (drawn as "/h" and "/s" after "km"), `^` is the degree sign of the turret
// angles, and `}`, `~`, 127 and 128 are the four arrows of the target's range line, which
// point up-left, up-right, down-left and down-right (the quadrant of the view the target
// lies off).
struct GlyphBlock {
    std::string_view characters;
    std::array<std::string_view, 9> rows;
};

constexpr GlyphBlock kGlyphBlocks[] = {
    {" !\"#$%&'",
     {". . ... ..... ... ..... .... .",
      ". # #.# .#.#. .#. ##..# .#.. #",
      ". # #.# ##### ### ##.#. #.#. #",
      ". # ... .#.#. #.. ..#.. .#.. .",
      ". # ... .#.#. ### .#... #.#. .",
      ". . ... ##### ..# #..## #..# .",
      ". # ... .#.#. ### ...## .##. .",
      ". . ... ..... .#. ..... .... .",
      ". . ... ..... ... ..... .... ."}},
    {"()*+,-./",
     {".. .. ... ... .. ... . ...",
      ".# #. ... ... .. ... . ..#",
      "#. .# #.# ... .. ... . ..#",
      "#. .# .#. .#. .. ... . .#.",
      "#. .# #.# ### .. ### . .#.",
      "#. .# ... .#. .# ... . #..",
      "#. .# ... ... .# ... # #..",
      ".# #. ... ... #. ... . ...",
      ".. .. ... ... .. ... . ..."}},
    {"01234567",
     {"... ... ... ... ... ... ... ...",
      ".#. .#. .#. ##. #.# ### .## ###",
      "#.# ##. #.# ..# #.# #.. #.. ..#",
      "#.# .#. ..# .#. ### ##. ##. ..#",
      "#.# .#. .#. ..# ..# ..# #.# .#.",
      "#.# .#. #.. ..# ..# ..# #.# .#.",
      ".#. ### ### ##. ..# ##. .#. .#.",
      "... ... ... ... ... ... ... ...",
      "... ... ... ... ... ... ... ..."}},
    {"89:;<=>?",
     {"... ... . .. ... ... ... ...",
      ".#. .#. . .. ... ... ... .#.",
      "#.# #.# . .. ..# ... #.. #.#",
      ".#. #.# # .# .#. ### .#. ..#",
      "#.# .## . .. #.. ... ..# .#.",
      "#.# ..# . .. .#. ### .#. ...",
      ".#. ##. # .# ..# ... #.. .#.",
      "... ... . #. ... ... ... ...",
      "... ... . .. ... ... ... ..."}},
    {"@ABCDEFG",
     {"..... .... .... .... .... .... .... ....",
      ".###. .##. ###. .##. ###. #### #### .##.",
      "#...# #..# #..# #..# #..# #... #... #...",
      "#.### #..# ###. #... #..# ###. ###. #.##",
      "#.#.# #### #..# #... #..# #... #... #..#",
      "#.##. #..# #..# #..# #..# #... #... #..#",
      ".###. #..# ###. .##. ###. #### #... .###",
      "..... .... .... .... .... .... .... ....",
      "..... .... .... .... .... .... .... ...."}},
    {"HIJKLMNO",
     {".... ... .... .... ... ..... .... ....",
      "#..# ### ...# #..# #.. #...# #..# .##.",
      "#..# .#. ...# #.#. #.. ##.## ##.# #..#",
      "#### .#. ...# ##.. #.. #.#.# #.## #..#",
      "#..# .#. ...# #.#. #.. #...# #..# #..#",
      "#..# .#. #..# #..# #.. #...# #..# #..#",
      "#..# ### .##. #..# ### #...# #..# .##.",
      ".... ... .... .... ... ..... .... ....",
      ".... ... .... .... ... ..... .... ...."}},
    {"PQRSTUVW",
     {".... .... .... .... ... .... ... .....",
      "###. .##. ###. .### ### #..# #.# #...#",
      "#..# #..# #..# #... .#. #..# #.# #...#",
      "#..# #..# #..# .##. .#. #..# #.# #...#",
      "###. #..# ###. ...# .#. #..# #.# #.#.#",
      "#... #.#. #.#. ...# .#. #..# .#. ##.##",
      "#... .#.# #..# ###. .#. .##. .#. #...#",
      ".... .... .... .... ... .... ... .....",
      ".... .... .... .... ... .... ... ....."}},
    {"XYZ[\\]^_",
     {"... ... ... .. ... .. ... ...",
      "#.# #.# ### ## #.. ## .#. ...",
      "#.# #.# ..# #. #.. .# #.# ...",
      ".#. .#. .#. #. .#. .# .#. ...",
      ".#. .#. .#. #. .#. .# ... ...",
      "#.# .#. #.. #. ..# .# ... ...",
      "#.# .#. ### #. ..# .# ... ...",
      "... ... ... ## ... ## ... ###",
      "... ... ... .. ... .. ... ..."}},
    {"`abcdefg",
     {".. ... ... ... ... ... ... ...",
      "#. ... #.. ... ..# ... ..# ...",
      ".# ... #.. ... ..# ... .#. ...",
      ".. .## ##. .## .## .#. ### .##",
      ".. #.# #.# #.. #.# ### .#. #.#",
      ".. #.# #.# #.. #.# #.. .#. .##",
      ".. .## ##. .## .## .## .#. ..#",
      ".. ... ... ... ... ... ... ##.",
      ".. ... ... ... ... ... ... ..."}},
    {"hijklmno",
     {"... . .. ... . ..... ... ...",
      "#.. # .# #.. # ..... ... ...",
      "#.. . .. #.. # ..... ... ...",
      "##. # .# #.# # ####. ##. .#.",
      "#.# # .# ##. # #.#.# #.# #.#",
      "#.# # .# #.# # #.#.# #.# #.#",
      "#.# # .# #.# # #.#.# #.# .#.",
      "... . #. ... . ..... ... ...",
      "... . .. ... . ..... ... ..."}},
    {"pqrstuvw",
     {"... ... .. ... .. ... ... .....",
      "... ... .. ... .. ... ... .....",
      "... ... .. ... #. ... ... .....",
      "##. .## ## .## ## #.# #.# #...#",
      "#.# #.# #. #.. #. #.# #.# #.#.#",
      "#.# #.# #. ..# #. #.# #.# #.#.#",
      "##. .## #. ##. .# .## .#. .#.#.",
      "#.. ..# .. ... .. ... ... .....",
      "... ... .. ... .. ... ... ....."}},
    {"xyz{|}~",
     {"... ... ... ....... ....... ..... .....",
      "... ... ... ..#.#.. ..#.... ###.. ..###",
      "... ... ... ..#.#.. ..#.... ##... ...##",
      "#.# #.# ### .#..##. .#...## #.#.. ..#.#",
      ".#. #.# ..# .#..#.# .#..#.. ...#. .#...",
      ".#. .## #.. #...#.# #.....# ....# #....",
      "#.# ..# ### #...#.# #...##. ..... .....",
      "... ##. ... ....... ....... ..... .....",
      "... ... ... ....... ....... ..... ....."}},
};

// Codes 127 and 128: the arrows down-left and down-right.
constexpr std::array<std::string_view, 9> kDownLeft = {".....", ".....", "....#", "...#.", "#.#..",
                                                       "##...", "###..", ".....", "....."};
constexpr std::array<std::string_view, 9> kDownRight = {".....", ".....", "#....", ".#...", "..#.#",
                                                        "...##", "..###", ".....", "....."};

// Codes 129..147: a box of the capitals' height.
constexpr std::array<std::string_view, 9> kBox = {"....", "####", "#..#", "#..#", "#..#",
                                                  "#..#", "####", "....", "...."};

constexpr std::size_t kGlyphs = 116;
constexpr std::size_t kRecordBytes = 10;

// Writes the record of glyph g from its nine cells.
void put_glyph(Bytes& out, std::size_t g, const std::array<std::string_view, 9>& cells) {
    const std::size_t width = cells[0].size();
    for (std::size_t row = 0; row < 9; ++row) {
        if (cells[row].size() != width || width > 8) ADD_FAILURE() << "glyph " << g + 32 << " row " << row;
        std::uint8_t bits = 0;
        for (std::size_t x = 0; x < cells[row].size() && x < 8; ++x)
            if (cells[row][x] == '#') bits = static_cast<std::uint8_t>(bits | 0x80u >> x);
        out[g * kRecordBytes + row] = bits;
    }
    out[g * kRecordBytes + 9] = static_cast<std::uint8_t>(width + 1);
}

}  // namespace

Bytes legible_font_bytes() {
    Bytes out(kGlyphs * kRecordBytes, 0);
    std::size_t g = 0;
    for (const GlyphBlock& block : kGlyphBlocks) {
        std::array<std::size_t, 9> at{};
        for (char c : block.characters) {
            if (static_cast<std::size_t>(c) != g + 32) ADD_FAILURE() << "glyph " << c << " out of order";
            std::array<std::string_view, 9> cells;
            for (std::size_t row = 0; row < 9; ++row) {
                const std::string_view rest = block.rows[row].substr(std::min(at[row], block.rows[row].size()));
                cells[row] = rest.substr(0, rest.find(' '));
                at[row] += cells[row].size() + 1;
            }
            put_glyph(out, g++, cells);
        }
    }
    put_glyph(out, g++, kDownLeft);
    put_glyph(out, g++, kDownRight);
    while (g < kGlyphs) put_glyph(out, g++, kBox);
    return out;
}

}  // namespace orv_test::text
