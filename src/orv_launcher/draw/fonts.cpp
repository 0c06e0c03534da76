#include "orv_launcher/draw/fonts.hpp"

#include "orv_core/base/files.hpp"
#include "orv_launcher/draw/style.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace orv_launcher::draw {
namespace {

namespace fs = std::filesystem;

// Larger than any font file the launcher would use.
constexpr std::uint64_t kFontFileLimit = 64u << 20;

struct CandidateRow {
    std::string_view windows;  // in the Windows fonts folder
    std::array<std::string_view, 3> absolute;
};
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
    std::snprintf(name, sizeof name, "%s-%d", kFamilyNames[static_cast<std::size_t>(family)].data(),
                  static_cast<int>(std::lround(size)));
    return name;
}

}  // namespace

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
        if (read.fault != orv_core::files::ReadFault::None) return std::nullopt;
        return std::move(read.bytes);
    };
    return sources;
}

FontFamilies find_fonts(const FontSources& sources) {
    FontFamilies families;
    const auto lists = font_candidates(sources.windir);
    for (std::size_t f = 0; f < lists.size(); ++f) {
        for (const fs::path& candidate : lists[f]) {
            if (auto bytes = sources.read(candidate)) {
                families.files[f] = FontFile{candidate, std::move(*bytes)};
                break;
            }
        }
    }
    return families;
}

void bake(ImFontAtlas& atlas, const FontFamilies& families, float zoom) {
    atlas.Clear();
    ImFont* body = nullptr;
    for (const BakedSize& row : kBakedSizes) {
        const float pixels = row.size * zoom;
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
            // The toolkit's own font fills in what the file lacks.
            ImFontConfig fallback;
            fallback.MergeMode = true;
            fallback.SizePixels = pixels;
            atlas.AddFontDefault(&fallback);
        } else {
            baked = atlas.AddFontDefault(&config);
        }
        if (row.family == Family::Regular && row.size == text_size(TextStyle::Body)) body = baked;
    }
    if (ImGui::GetCurrentContext() != nullptr && body != nullptr) ImGui::GetIO().FontDefault = body;
}

ImFont* font(Family family, float size) {
    if (ImGui::GetCurrentContext() == nullptr) return nullptr;
    const BakedSize* nearest = nullptr;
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
    return ImGui::GetFont();
}

void fonts(shell::Context& ctx, const FontSources& sources) {
    auto families = std::make_shared<const FontFamilies>(find_fonts(sources));
    ctx.set_fonts([families](ImFontAtlas& atlas, float zoom) { bake(atlas, *families, zoom); });
}

}  // namespace orv_launcher::draw
