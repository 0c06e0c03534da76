// The launcher's three font families (regular, bold, italic), read once from TrueType files
// at fixed system paths, each followed by the toolkit's own proportional font, which is all
// a family has when none of its files can be read. The toolkit keeps one baked font per
// family and size: the sizes the pages draw at are listed here, baked at size x zoom.
// Characters beyond the baked ranges (a folder named in Chinese or Japanese) come from a
// CJK font of the system, found through fontconfig when a drawn text first needs one and
// baked only for the characters texts have held; what no font has shows as U+FFFD.
#pragma once

#include "orv_launcher/shell/shell.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>

namespace orv_launcher::draw {

enum class Family : std::uint8_t { Regular, Bold, Italic };
inline constexpr std::array<std::string_view, 3> kFamilyNames = {"regular", "bold", "italic"};

// The candidate files of each family, in the order tried. The Windows fonts folder is
// WINDIR's "Fonts" folder, or "C:\Windows\Fonts" without WINDIR.
std::array<std::vector<std::filesystem::path>, 3> font_candidates(const std::optional<std::string>& windir);

// A file's whole content, or none when it cannot be read.
using FontReader = std::function<std::optional<std::vector<std::uint8_t>>(const std::filesystem::path&)>;

// A font file of the system and its face in it (a collection holds several).
struct SystemFont {
    std::filesystem::path path;
    int face = 0;
};
// The system's CJK font, or none when it has none.
using CjkFinder = std::function<std::optional<SystemFont>()>;

// The system's CJK font as fontconfig matches it for Chinese text: a TrueType or CFF font
// that has the Han characters; none when fontconfig finds no such font.
std::optional<SystemFont> fontconfig_cjk_font();

// Where the fonts come from: the process's WINDIR, the file system and fontconfig, or a
// test's.
struct FontSources {
    std::optional<std::string> windir;
    FontReader read;
    CjkFinder find_cjk;

    static FontSources system();
};

struct FontFile {
    std::filesystem::path path;
    std::vector<std::uint8_t> bytes;
    int face = 0;
};

// Per family the first candidate that could be read whole; none: the fallbacks alone.
struct FontFamilies {
    std::array<std::optional<FontFile>, 3> files;
};
FontFamilies find_fonts(const FontSources& sources);

// The sizes (points) baked per family: the text styles and the sizes the pages ask for.
struct BakedSize {
    Family family;
    float size;
};
inline constexpr BakedSize kBakedSizes[] = {
    {Family::Regular, 15}, {Family::Regular, 16}, {Family::Regular, 17}, {Family::Regular, 18},
    {Family::Regular, 19}, {Family::Regular, 21}, {Family::Regular, 30},
    {Family::Bold, 15},    {Family::Bold, 16},    {Family::Bold, 17},    {Family::Bold, 18},
    {Family::Bold, 19},    {Family::Bold, 25},    {Family::Bold, 26},    {Family::Bold, 30},
    {Family::Bold, 48},
    {Family::Italic, 17},  {Family::Italic, 19},  {Family::Italic, 20},
};

// The characters baked from the font files, as the toolkit's zero-ended list of inclusive
// ranges: Latin with its Extended-A and -B blocks (names of folders and people), General
// Punctuation (dashes, quotes, the ellipsis), and U+FFFD, which the toolkit draws for any
// character not baked, so a missing one shows as the replacement mark, never as "?".
inline constexpr ImWchar kGlyphRanges[] = {0x0020, 0x024F, 0x2000, 0x206F, 0xFFFD, 0xFFFD, 0};

// Whether the code point is among kGlyphRanges.
bool baked_range(char32_t c);

// Clears the atlas and adds every baked size of the families at size x zoom pixels; the
// regular family at the body size becomes the default font. With a CJK font, the
// characters of `cjk_ranges` (the toolkit's zero-ended list, which must live until the
// atlas is built) are merged from it into every size.
void bake(ImFontAtlas& atlas, const FontFamilies& families, float zoom, const std::optional<FontFile>& cjk = std::nullopt,
          const ImWchar* cjk_ranges = nullptr);

// The characters beyond kGlyphRanges that the drawn texts have held, and the system's CJK
// font, looked up (and read whole) once, at the first bake after such a character showed.
class ExtraGlyphs {
public:
    explicit ExtraGlyphs(FontSources sources) : sources_(std::move(sources)) {}
    // Notes the text's characters; true when the atlas must be baked again to hold one of
    // them (the first one outside the baked ranges before the font is looked up, a new one
    // once a CJK font was found; never without a CJK font).
    bool cover(std::string_view text);
    // The CJK font, looked up at the first call after a character was noted; none before
    // that and when the system has none.
    const std::optional<FontFile>& cjk();
    // The noted characters as the toolkit's zero-ended list of ranges; valid until the next
    // `ranges`.
    const ImWchar* ranges();
    bool looked_up() const { return looked_up_; }

private:
    FontSources sources_;
    std::vector<char32_t> wanted_;  // sorted
    bool looked_up_ = false;
    std::optional<FontFile> cjk_;
    std::vector<ImWchar> ranges_;
};

// The baked font of the family nearest the size; the toolkit's current font when nothing
// was baked. Draw it at the size asked for: the painter scales it.
ImFont* font(Family family, float size);

// Finds the families and installs them in the shell (baked at the first frame, after every
// zoom change and after a drawn text brought characters a CJK font adds).
void fonts(shell::Context& ctx, const FontSources& sources);
inline void fonts(shell::Context& ctx) { fonts(ctx, FontSources::system()); }

// Tells the shell's fonts of a text about to be drawn, so that characters the atlas lacks
// are baked from the CJK font before the next frame. Every launcher text that can hold
// outside text (folder paths, the game's and the checks' messages) passes here.
void cover(std::string_view text);

}  // namespace orv_launcher::draw
