#include "orv_launcher/draw/fonts.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace orv_launcher::draw
