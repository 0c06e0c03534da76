/*
 * Finds the interface fonts, bakes them into the ImGui atlas at each listed size and adds CJK
 * characters as texts bring them. `fonts` reads the family files once and gives the shell two
 * callbacks that share one ExtraGlyphs: one records the characters of a text and tells whether a
 * new bake could show them, the other bakes. The CJK font is looked up in the first bake that has
 * such characters. `font` then finds a baked font by the name in its configuration. The atlas
 * borrows the font bytes and ranges, so the shared state must outlive its use of them.
 */
#include "orv_launcher/draw/fonts.hpp"

#include "orv_core/base/files.hpp"
#include "orv_launcher/draw/style.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fontconfig/fontconfig.h>
#include <imgui_internal.h>

namespace orv_launcher::draw {
namespace {

namespace fs = std::filesystem;

// Larger than any font file the launcher would use.
constexpr std::uint64_t kFontFileLimit = 64u << 20;

struct CandidateRow {
    std::string_view windows;  // in the Windows fonts folder
    std::array<std::string_view, 3> absolute;
};
// The rows must follow the numeric order of Family: `find_fonts` stores each result under its
// row's index, and `bake` reads it back by the family's value.
constexpr std::array<CandidateRow, 3> kCandidates = {{
    {"segoeui.ttf",
     {"/System/Library/Fonts/Supplemental/Arial.ttf", "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}},
    {"segoeuib.ttf",
     {"/System/Library/Fonts/Supplemental/Arial Bold.ttf", "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}},
    {"segoeuii.ttf",
     {"/System/Library/Fonts/Supplemental/Arial Italic.ttf",
      "/usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf"}},
}};

// "bold-48": the atlas name of a baked font, by which `font` finds it again.
std::string baked_name(Family family, float size) {
    char name[40];
    // The %s reads the family name through data(), so each entry of kFamilyNames must end in NUL.
    // Two sizes of one family that round to the same whole number would share a name.
    std::snprintf(name, sizeof name, "%s-%d", kFamilyNames[static_cast<std::size_t>(family)].data(),
                  static_cast<int>(std::lround(size)));
    return name;
}

// The Han character a CJK font must have to count as one (U+6C34, "water").
constexpr FcChar32 kHanProbe = 0x6C34;

}  // namespace

std::optional<SystemFont> fontconfig_cjk_font() {
    // A configuration of its own, dropped again: the launcher asks once.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return std::nullopt;
    std::optional<SystemFont> found;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* han = FcCharSetCreate();
    FcCharSetAddChar(han, kHanProbe);
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddCharSet(pattern, FC_CHARSET, han);
    // Both substitutions have to run before FcFontMatch, which expects a pattern already filled in
    // by the configuration's rules and the defaults.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The best match is some font even when none has Han characters: it is checked below.
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* file = nullptr;
        FcChar8* format = nullptr;
        FcCharSet* chars = nullptr;
        int face = 0;
        // Only TrueType and CFF outlines are taken; a match in another format, such as a bitmap
        // font, counts as no CJK font.
        const bool outline_font =
            FcPatternGetString(match, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
            (std::string_view(reinterpret_cast<const char*>(format)) == "TrueType" ||
             std::string_view(reinterpret_cast<const char*>(format)) == "CFF");
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && outline_font &&
            FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch && FcCharSetHasChar(chars, kHanProbe)) {
            if (FcPatternGetInteger(match, FC_INDEX, 0, &face) != FcResultMatch) face = 0;
            // The file string belongs to `match`, so the path copies it before the pattern is
            // destroyed.
            found = SystemFont{.path = fs::path(reinterpret_cast<const char*>(file)), .face = face};
        }
        FcPatternDestroy(match);
    }
    FcCharSetDestroy(han);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

std::array<std::vector<fs::path>, 3> font_candidates(const std::optional<std::string>& windir) {
    const fs::path windows = windir ? fs::path(*windir) / "Fonts" : fs::path("C:\\Windows\\Fonts");
    std::array<std::vector<fs::path>, 3> lists;
    for (std::size_t f = 0; f < kCandidates.size(); ++f) {
        lists[f].push_back(windows / kCandidates[f].windows);
        for (std::string_view path : kCandidates[f].absolute) lists[f].emplace_back(path);
    }
    return lists;
}

FontSources FontSources::system() {
    FontSources sources;
    if (const char* windir = std::getenv("WINDIR")) sources.windir = std::string(windir);
    sources.read = [](const fs::path& path) -> std::optional<std::vector<std::uint8_t>> {
        auto read = orv_core::files::read_regular(path, kFontFileLimit, orv_core::files::Links::Follow);
        // Any fault reads as no font, which sends `find_fonts` on to the next candidate.
        if (read.fault != orv_core::files::ReadFault::None) return std::nullopt;
        return std::move(read.bytes);
    };
    sources.find_cjk = fontconfig_cjk_font;
    return sources;
}

// The first candidate that can be read wins, whatever its bytes hold. A family with none keeps an
// empty entry, and `bake` gives it the toolkit's own font.
FontFamilies find_fonts(const FontSources& sources) {
    FontFamilies families;
    const auto lists = font_candidates(sources.windir);
    for (std::size_t f = 0; f < lists.size(); ++f) {
        for (const fs::path& candidate : lists[f]) {
            if (auto bytes = sources.read(candidate)) {
                families.files[f] = FontFile{.path = candidate, .bytes = std::move(*bytes), .face = 0};
                break;
            }
        }
    }
    return families;
}

bool baked_range(char32_t c) {
    // The table is a list of inclusive first and last pairs, ended by a 0.
    for (const ImWchar* r = kGlyphRanges; r[0] != 0; r += 2)
        if (c >= r[0] && c <= r[1]) return true;
    return false;
}

bool ExtraGlyphs::cover(std::string_view text) {
    bool added = false;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (at < end) {
        if (static_cast<unsigned char>(*at) < 0x80) {
            ++at;
            continue;
        }
        unsigned int c = 0;
        // Malformed bytes decode to U+FFFD and still move `at` forward, so the loop ends on any
        // input.
        at += ImTextCharFromUtf8(&c, at, end);
        // The toolkit keeps 16-bit characters: what lies beyond shows as U+FFFD whatever
        // the fonts hold.
        if (c > IM_UNICODE_CODEPOINT_MAX || baked_range(c)) continue;
        // `wanted_` stays sorted and free of duplicates; this search and the joining of neighbours
        // in `ranges` both depend on it.
        const auto place = std::lower_bound(wanted_.begin(), wanted_.end(), char32_t(c));
        if (place != wanted_.end() && *place == c) continue;
        wanted_.insert(place, c);
        added = true;
    }
    // Without a CJK font the atlas stays as it is: the new characters show as U+FFFD.
    return added && (!looked_up_ || cjk_);
}

const std::optional<FontFile>& ExtraGlyphs::cjk() {
    // An empty `wanted_` does not use up the one lookup, so a first bake without CJK text leaves
    // it for later. The flag is set before the search, so a failure is not tried again either.
    if (!looked_up_ && !wanted_.empty()) {
        looked_up_ = true;
        if (sources_.find_cjk) {
            if (const std::optional<SystemFont> found = sources_.find_cjk()) {
                if (auto bytes = sources_.read(found->path))
                    cjk_ = FontFile{.path = found->path, .bytes = std::move(*bytes), .face = found->face};
            }
        }
    }
    return cjk_;
}

// Joins consecutive characters into pairs: U+4E00, U+4E01, U+4E02 and U+6C34 become 4E00-4E02,
// 6C34-6C34 and the closing 0. The atlas keeps the pointer rather than a copy, and the next call
// rewrites the array, so a call belongs to a bake that clears the atlas.
const ImWchar* ExtraGlyphs::ranges() {
    ranges_.clear();
    for (std::size_t i = 0; i < wanted_.size();) {
        std::size_t j = i;
        while (j + 1 < wanted_.size() && wanted_[j + 1] == wanted_[j] + 1) ++j;
        ranges_.push_back(static_cast<ImWchar>(wanted_[i]));
        ranges_.push_back(static_cast<ImWchar>(wanted_[j]));
        i = j + 1;
    }
    ranges_.push_back(0);
    return ranges_.data();
}

void bake(ImFontAtlas& atlas, const FontFamilies& families, float zoom, const std::optional<FontFile>& cjk,
          const ImWchar* cjk_ranges) {
    // Destroys the fonts of the last bake: an ImFont pointer kept from before is dangling
    // afterwards, so callers ask `font` again.
    atlas.Clear();
    ImFont* body = nullptr;
    for (const BakedSize& row : kBakedSizes) {
        const float pixels = row.size * zoom;
        // The name carries the size before zoom: a bold 48 at zoom 1.5 is baked at 72 pixels but
        // is still "bold-48", so `font` needs no zoom.
        const std::string name = baked_name(row.family, row.size);
        ImFontConfig config;
        std::snprintf(config.Name, sizeof config.Name, "%s", name.c_str());
        config.SizePixels = pixels;
        config.GlyphRanges = kGlyphRanges;
        const auto& file = families.files[static_cast<std::size_t>(row.family)];
        ImFont* baked = nullptr;
        if (file) {
            // The atlas reads the bytes the families keep; it neither copies nor frees them.
            config.FontDataOwnedByAtlas = false;
            baked = atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(file->bytes.data()),
                                               static_cast<int>(file->bytes.size()), pixels, &config);
        } else {
            baked = atlas.AddFontDefault(&config);
        }
        // The CJK font adds the characters the texts brought; a character it lacks too is
        // left out and shows as U+FFFD.
        if (cjk && cjk_ranges != nullptr && cjk_ranges[0] != 0) {
            // A merged source joins the font added last, so it has to follow the base font of this
            // row. Where sources overlap, the earlier one keeps the character: the family's file,
            // then CJK, then the toolkit's font.
            ImFontConfig merged;
            merged.MergeMode = true;
            merged.FontDataOwnedByAtlas = false;
            // A collection file holds several faces; this picks the one that fontconfig matched.
            merged.FontNo = cjk->face;
            merged.SizePixels = pixels;
            merged.GlyphRanges = cjk_ranges;
            atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(cjk->bytes.data()), static_cast<int>(cjk->bytes.size()),
                                       pixels, &merged);
        }
        if (file) {
            // The toolkit's own font fills in what the file lacks.
            ImFontConfig fallback;
            fallback.MergeMode = true;
            fallback.SizePixels = pixels;
            atlas.AddFontDefault(&fallback);
        }
        // The comparison is exact, so kBakedSizes must list the Body size itself for FontDefault
        // to be renewed after the Clear.
        if (row.family == Family::Regular && row.size == text_size(TextStyle::Body)) body = baked;
    }
    if (ImGui::GetCurrentContext() != nullptr && body != nullptr) ImGui::GetIO().FontDefault = body;
}

ImFont* font(Family family, float size) {
    if (ImGui::GetCurrentContext() == nullptr) return nullptr;
    const BakedSize* nearest = nullptr;
    // On a tie the earlier row stays: with 14 listed before 18, a request for 16 gets 14.
    for (const BakedSize& row : kBakedSizes)
        if (row.family == family && (nearest == nullptr || std::fabs(row.size - size) < std::fabs(nearest->size - size)))
            nearest = &row;
    if (nearest != nullptr) {
        const std::string name = baked_name(family, nearest->size);
        // By the name its configuration carries: the font itself knows it only once the
        // atlas is built.
        for (const ImFontConfig& config : ImGui::GetIO().Fonts->ConfigData)
            if (!config.MergeMode && name == config.Name) return config.DstFont;
    }
    // Reached when the family has no baked size or the atlas does not hold the name: the current
    // font stands in.
    return ImGui::GetFont();
}

void fonts(shell::Context& ctx, const FontSources& sources) {
    // Both callbacks hold shared ownership, which keeps the borrowed bytes alive after this
    // function returns.
    auto families = std::make_shared<const FontFamilies>(find_fonts(sources));
    auto extra = std::make_shared<ExtraGlyphs>(sources);
    ctx.set_fonts(
        [families, extra](ImFontAtlas& atlas, float zoom) {
            // Asked for first, since this call may do the lookup that decides whether there are
            // ranges to merge.
            const std::optional<FontFile>& cjk = extra->cjk();
            bake(atlas, *families, zoom, cjk, cjk ? extra->ranges() : nullptr);
        },
        [extra](std::string_view text) { return extra->cover(text); });
}

void cover(std::string_view text) {
    // Without a current context the text is dropped, not remembered for later.
    if (shell::Context* ctx = shell::current()) ctx->cover_text(text);
}

}  // namespace orv_launcher::draw
