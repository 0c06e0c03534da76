#include "orv_launcher/draw/fonts.hpp"

#include <gtest/gtest.h>

#include <memory>

#include <set>
#include <string>

namespace orv_launcher::draw {
namespace {

namespace fs = std::filesystem;

// A file system that holds only the given font files.
FontSources holding(std::set<std::string> files, std::optional<std::string> windir = std::nullopt) {
    FontSources sources;
    sources.windir = std::move(windir);
    sources.read = [files = std::move(files)](const fs::path& p) -> std::optional<std::vector<std::uint8_t>> {
        const std::string name = p.string();
        if (!files.contains(name)) return std::nullopt;
        return std::vector<std::uint8_t>(name.begin(), name.end());
    };
    return sources;
}

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const std::string kDejaVuOblique = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf";

TEST(DrawFonts, OnlyDejaVuInstalledGivesDejaVuForEveryFamily) {
    const FontFamilies f = find_fonts(holding({kDejaVu, kDejaVuBold, kDejaVuOblique}));
    ASSERT_TRUE(f.files[0] && f.files[1] && f.files[2]);
    EXPECT_EQ(f.files[0]->path, kDejaVu);
    EXPECT_EQ(f.files[1]->path, kDejaVuBold);
    EXPECT_EQ(f.files[2]->path, kDejaVuOblique);
    EXPECT_EQ(f.files[1]->bytes.size(), kDejaVuBold.size());  // the whole file
}

TEST(DrawFonts, NoCandidateLeavesTheToolkitsOwnFont) {
    const FontFamilies f = find_fonts(holding({}));
    for (const auto& file : f.files) EXPECT_FALSE(file);
}

TEST(DrawFonts, CandidatesInOrderWindowsFolderFirst) {
    const std::string segoe = "/win/Fonts/segoeui.ttf";
    const std::string liberation_bold = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";
    const FontFamilies f = find_fonts(holding({segoe, kDejaVu, liberation_bold, kDejaVuBold}, "/win"));
    EXPECT_EQ(f.files[0]->path, segoe);
    EXPECT_EQ(f.files[1]->path, liberation_bold);
    EXPECT_FALSE(f.files[2]);
    // Without WINDIR the Windows folder is C:\Windows\Fonts.
    EXPECT_EQ(font_candidates(std::nullopt)[0].front(), fs::path("C:\\Windows\\Fonts") / "segoeui.ttf");
    EXPECT_EQ(font_candidates(std::nullopt)[2].size(), 4u);
}

TEST(DrawFonts, BakedAtSizeTimesZoomAndFoundByFamilyAndSize) {
    ImGuiContext* ctx = ImGui::CreateContext();
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    bake(atlas, FontFamilies{}, 0.75f);
    EXPECT_EQ(atlas.Fonts.Size, static_cast<int>(std::size(kBakedSizes)));
    ASSERT_TRUE(atlas.Build());
    ASSERT_NE(font(Family::Bold, 48), nullptr);
    EXPECT_FLOAT_EQ(font(Family::Bold, 48)->FontSize, 36);
    EXPECT_FLOAT_EQ(font(Family::Regular, 18)->FontSize, 13.5f);
    EXPECT_EQ(ImGui::GetIO().FontDefault, font(Family::Regular, 18));
    // The nearest baked size of the family.
    EXPECT_EQ(font(Family::Bold, 24), font(Family::Bold, 25));
    EXPECT_EQ(font(Family::Italic, 40), font(Family::Italic, 20));
    ImGui::DestroyContext(ctx);
}

// A folder name with an en dash and a character no baked font has: the dash is drawn, the
// other shows as U+FFFD, never as "?".
TEST(DrawFonts, PunctuationAndExtendedLatinBakedAndTheReplacementMarkForTheRest) {
    if (!fs::exists(kDejaVu)) GTEST_SKIP() << "no DejaVu Sans installed";
    ImGuiContext* ctx = ImGui::CreateContext();
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const FontFamilies families = find_fonts(FontSources::system());
    bake(atlas, families, 1.0f);
    ASSERT_TRUE(atlas.Build());
    for (const Family family : {Family::Regular, Family::Bold, Family::Italic}) {
        const ImFont* f = font(family, 19);
        ASSERT_NE(f, nullptr);
        for (const ImWchar c : {ImWchar(0x2013), ImWchar(0x2026), ImWchar(0x0141), ImWchar(0x01B5), ImWchar(0x00E9)})
            EXPECT_NE(f->FindGlyphNoFallback(c), nullptr) << std::hex << c;
        EXPECT_EQ(f->FallbackChar, ImWchar(0xFFFD));
        EXPECT_EQ(f->FindGlyph(ImWchar(0x6F22)), f->FindGlyph(ImWchar(0xFFFD)));
    }
    ImGui::DestroyContext(ctx);
}

// A CJK font source that counts its look-ups and finds the given file (none: the system has
// no CJK font).
struct CountingFinder {
    std::optional<SystemFont> font;
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    CjkFinder finder() const {
        return [font = font, calls = calls]() {
            ++*calls;
            return font;
        };
    }
};

FontSources with_cjk(FontSources sources, const CountingFinder& cjk) {
    sources.find_cjk = cjk.finder();
    return sources;
}

TEST(DrawFonts, CjkFontLookedUpOnceAtTheFirstCharacterTheRangesLack) {
    const std::string cjk_file = "/fonts/han.ttc";
    const CountingFinder finder{.font = SystemFont{.path = cjk_file, .face = 2}};
    ExtraGlyphs extra(with_cjk(holding({cjk_file}), finder));
    // Latin, its extended blocks and punctuation are baked: nothing to add, nothing looked up.
    EXPECT_FALSE(extra.cover("Ostrava \u2013 \u0141\u00f3d\u017a, \u01b5 plain"));
    EXPECT_FALSE(extra.cjk());
    EXPECT_EQ(*finder.calls, 0);
    // The first character beyond them asks for a bake, whose look-up finds and reads the font.
    EXPECT_TRUE(extra.cover("Saves/\u6f22\u5b57"));
    EXPECT_EQ(*finder.calls, 0);
    ASSERT_TRUE(extra.cjk());
    EXPECT_EQ(extra.cjk()->path, cjk_file);
    EXPECT_EQ(extra.cjk()->face, 2);
    EXPECT_EQ(extra.cjk()->bytes.size(), cjk_file.size());
    // Known characters ask for nothing; a new one does; the font is never looked up again.
    EXPECT_FALSE(extra.cover("\u5b57\u6f22"));
    EXPECT_TRUE(extra.cover("\u4e00"));
    EXPECT_TRUE(extra.cjk());
    EXPECT_EQ(*finder.calls, 1);
}

TEST(DrawFonts, WithoutACjkFontNothingIsBakedAgainAfterTheLookUp) {
    struct Case {
        const char* name;
        bool finder;
        std::optional<SystemFont> found;
    };
    const Case cases[] = {
        {"no finder", false, std::nullopt},
        {"none found", true, std::nullopt},
        {"found but unreadable", true, SystemFont{.path = "/fonts/gone.ttf", .face = 0}},
    };
    for (const Case& c : cases) {
        const CountingFinder finder{.font = c.found};
        ExtraGlyphs extra(c.finder ? with_cjk(holding({}), finder) : holding({}));
        EXPECT_TRUE(extra.cover("\u6f22")) << c.name;  // the bake that looks it up
        EXPECT_FALSE(extra.cjk()) << c.name;
        EXPECT_TRUE(extra.looked_up()) << c.name;
        EXPECT_FALSE(extra.cover("\u5b57 \u4e00")) << c.name;
        EXPECT_FALSE(extra.cjk()) << c.name;
        EXPECT_EQ(*finder.calls, c.finder ? 1 : 0) << c.name;
    }
}

TEST(DrawFonts, ExtraCharactersAsSortedRangesBeyondTheToolkitsSixteenBits) {
    ExtraGlyphs extra(holding({}));
    extra.cover("\u6f22\u4e03\u4e00\u4e01 \U0001F600 \u4e01");
    const ImWchar* r = extra.ranges();
    const std::vector<ImWchar> want = {0x4E00, 0x4E01, 0x4E03, 0x4E03, 0x6F22, 0x6F22, 0};
    EXPECT_EQ(std::vector<ImWchar>(r, r + want.size()), want);
    // A character the toolkit cannot hold never asks for a bake.
    EXPECT_FALSE(extra.cover("\U0001F680"));
}

// The shell's fonts with DejaVu Sans standing in for the system's CJK font: it has Cyrillic,
// which the baked ranges lack, and no Han characters.
TEST(DrawFonts, ADrawnTextBringsTheCjkFontsCharactersIntoTheNextBake) {
    if (!fs::exists(kDejaVu)) GTEST_SKIP() << "no DejaVu Sans installed";
    struct Case {
        const char* name;
        std::optional<SystemFont> cjk;
        bool rebaked_after_lookup;
        bool cyrillic_drawn;
    };
    const Case cases[] = {
        {"with a CJK font", SystemFont{.path = kDejaVu, .face = 0}, true, true},
        {"without one", std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        ImGuiContext* imgui = ImGui::CreateContext();
        ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        shell::Context ctx;
        FontSources sources = FontSources::system();
        sources.find_cjk = [cjk = c.cjk] { return cjk; };
        fonts(ctx, sources);
        ctx.bake_fonts(atlas);
        ASSERT_TRUE(atlas.Build()) << c.name;
        const ImWchar zhe = 0x0416, han = 0x6F22;
        EXPECT_EQ(font(Family::Bold, 25)->FindGlyph(zhe), font(Family::Bold, 25)->FindGlyph(0xFFFD)) << c.name;
        {
            shell::FrameScope frame(ctx);
            cover("Saves/\u0416\u0443\u043a\u043e\u0432\u043e \u2013 \u6f22");
        }
        // The first such text always asks for the bake that looks the font up.
        EXPECT_TRUE(ctx.fonts_dirty()) << c.name;
        EXPECT_TRUE(ctx.repaint_due()) << c.name;
        ctx.bake_fonts(atlas);
        ASSERT_TRUE(atlas.Build()) << c.name;
        for (const Family family : {Family::Regular, Family::Bold, Family::Italic}) {
            const ImFont* f = font(family, 19);
            EXPECT_EQ(f->FindGlyphNoFallback(zhe) != nullptr, c.cyrillic_drawn) << c.name;
            EXPECT_NE(f->FindGlyphNoFallback(0x2013), nullptr) << c.name;
            EXPECT_EQ(f->FindGlyph(han), f->FindGlyph(0xFFFD)) << c.name;
            EXPECT_EQ(f->FallbackChar, ImWchar(0xFFFD)) << c.name;
        }
        {
            shell::FrameScope frame(ctx);
            cover("\u0414");
        }
        EXPECT_EQ(ctx.fonts_dirty(), c.rebaked_after_lookup) << c.name;
        ImGui::DestroyContext(imgui);
    }
}

// On a system with a CJK font (not CI's), that font draws the Han characters of a path.
TEST(DrawFonts, TheSystemsCjkFontDrawsHanWhenFontconfigFindsOne) {
    const std::optional<SystemFont> found = fontconfig_cjk_font();
    if (!found) GTEST_SKIP() << "fontconfig finds no CJK font here";
    ImGuiContext* imgui = ImGui::CreateContext();
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    shell::Context ctx;
    fonts(ctx);
    {
        shell::FrameScope frame(ctx);
        cover("/home/\u6f22\u5b57");
    }
    ctx.bake_fonts(atlas);
    ASSERT_TRUE(atlas.Build()) << found->path;
    const ImFont* f = font(Family::Regular, 18);
    EXPECT_NE(f->FindGlyphNoFallback(0x6F22), nullptr) << found->path;
    EXPECT_NE(f->FindGlyph(0x5B57), f->FindGlyph(0xFFFD)) << found->path;
    ImGui::DestroyContext(imgui);
}

}  // namespace
}  // namespace orv_launcher::draw
