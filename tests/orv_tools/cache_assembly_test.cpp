// The cache assembly on the synthetic installation of each release layout: the archive it
// builds, the manifest's records against the asset catalogue, the payloads it puts together
// itself, and every failure that names its cause. Each layout's cache is built once per run
// of this program and shared by the tests that only read it.
#include "support/exe/synthetic_exe.hpp"
#include "support/exe/synthetic_world.hpp"
#include "support/install/game_folder.hpp"
#include "support/install/installation.hpp"
#include "support/install/installation_cache.hpp"

#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/catalogue.hpp"
#include "orv_convert/embedded/declared_models.hpp"
#include "orv_convert/embedded/layouts.hpp"
#include "orv_convert/media/wav.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/base/sha256.hpp"
#include "orv_tools/cache/assembly.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace orv_tools::cache {
namespace {

namespace fs = std::filesystem;
namespace catalogue = orv_content::catalogue;
namespace embedded = orv_convert::embedded;
namespace exe = orv_test::exe;
namespace install = orv_test::install;
namespace le = orv_core::le;
using exe::Release;
using exe::SyntheticExe;
using orv_content::Kind;
using orv_test::Bytes;
using Archive = orv_core::Result<std::vector<std::uint8_t>>;

using Installation = install::SyntheticInstallation;
using install::options_of;

const Archive& shared_cache(Release r) { return install::installation_cache(r); }

// What the synthetic executable yields: every model has geometry but the null model, and
// the command programs decode of the models whose declared row is known and of the scene
// models, whose rows the installation's release tables vouch for.
std::set<std::uint32_t> geometry_models() {
    std::set<std::uint32_t> out;
    for (std::uint32_t m = 0; m < embedded::kModelSlots; ++m)
        if (m != embedded::kNullModel) out.insert(m);
    return out;
}
std::set<std::uint32_t> program_models() {
    std::set<std::uint32_t> out;
    for (const embedded::DeclaredRow& r : embedded::kKnownDeclaredModels)
        if (r.model != embedded::kNullModel) out.insert(r.model);
    for (const embedded::DeclaredRow& r : exe::scene_model_rows()) out.insert(r.model);
    return out;
}

struct Want {
    std::string id, path;
    Kind kind;
};

// The catalogue's ids, paths and kinds of a build, sorted by path as the archive keeps them.
std::vector<Want> catalogue_assets(bool object_dots, const std::set<std::uint32_t>& geometries,
                                   const std::set<std::uint32_t>& programs) {
    std::vector<Want> out;
    auto numbers = [&](const catalogue::Entry& e, auto&& list) {
        for (std::uint32_t n : list) out.push_back({catalogue::asset_id(e, n), catalogue::asset_path(e, n), e.kind});
    };
    auto names = [&](const catalogue::Entry& e, auto&& list) {
        for (std::string_view n : list) out.push_back({catalogue::asset_id(e, n), catalogue::asset_path(e, n), e.kind});
    };
    auto count = [](std::uint32_t n) {
        std::vector<std::uint32_t> v(n);
        for (std::uint32_t i = 0; i < n; ++i) v[i] = i;
        return v;
    };
    for (const catalogue::Entry& e : catalogue::kEntries) {
        switch (e.count) {
        case catalogue::Count::One: out.push_back({std::string(e.id), std::string(e.path), e.kind}); break;
        case catalogue::Count::ZeroOrOne:
            if (object_dots) out.push_back({std::string(e.id), std::string(e.path), e.kind});
            break;
        case catalogue::Count::Geometries: numbers(e, geometries); break;
        case catalogue::Count::CommandPrograms: numbers(e, programs); break;
        case catalogue::Count::GlyphSets: numbers(e, count(3)); break;
        case catalogue::Count::PrimaryBitmaps: numbers(e, count(96)); break;
        case catalogue::Count::SecondaryBitmaps: numbers(e, count(251)); break;
        case catalogue::Count::Cockpits: names(e, std::vector<std::string_view>{"cabin0", "cabin1", "cabin2", "cabin3", "cabin4", "cabin5"}); break;
        case catalogue::Count::Effects: names(e, catalogue::kEffectNames); break;
        case catalogue::Count::Songs: names(e, catalogue::kSongNames); break;
        }
    }
    std::sort(out.begin(), out.end(), [](const Want& a, const Want& b) { return a.path < b.path; });
    return out;
}

void expect_catalogue_records(const orv_content::Manifest& m, const std::vector<Want>& want) {
    ASSERT_EQ(m.files.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const orv_content::CacheFile& f = m.files[i];
        EXPECT_EQ(f.id, want[i].id);
        EXPECT_EQ(f.path, want[i].path);
        // A bitmap entry without rows is stored as a texture block under its table's row.
        const bool texture_block = want[i].kind == Kind::IndexedBitmap && f.asset.kind() == Kind::TextureBlock;
        EXPECT_TRUE(f.asset.kind() == want[i].kind || texture_block) << f.path;
    }
}

std::string first_note(std::uint32_t geometries, std::uint32_t programs) {
    return orv_core::format("{} of 466 model collision geometries and {} model command programs (those that decode), the "
                            "two bitmap tables, main bitmap font, fixed low palette, external cabins and PCM effects are "
                            "imported.",
                            geometries, programs);
}

class EveryLayout : public testing::TestWithParam<Release> {};

TEST_P(EveryLayout, BuildsAVerifiedCacheOfTheCatalogue) {
    const SyntheticExe& x = exe::synthetic_exe(GetParam());
    const Archive& archive = shared_cache(GetParam());
    ASSERT_TRUE(archive.ok()) << archive.error().text;
    const auto cache = orv_content::read(*archive);
    ASSERT_TRUE(cache.ok()) << cache.error().text;
    const orv_content::Manifest& m = cache->manifest();

    EXPECT_EQ(m.format, "orv-content-cache");
    EXPECT_EQ(m.format_version, 35u);
    EXPECT_EQ(m.tool_version, "0.1.0");
    EXPECT_EQ(m.source_profile, embedded::profile_of(GetParam()));
    EXPECT_FALSE(m.complete_game_assets);
    const std::vector<std::string> notes = {
        first_note(465, 142),
        "Upper 128 palette colours are runtime state; bitmap RGBA previews and upscale eligibility are not inferred.",
        "Texture descriptors and the 12-bit fixed colour map are imported; textured faces are drawn only by the diagnostic "
        "F6 viewer.",
        "The default light and shade table and the star shade tables are imported (v9).",
        "Station commands are structurally decoded, not fully executed; submodels, other fonts, gameplay tables, journal and "
        "optional CD media remain unconverted.",
        "Not a playable game cache or installable graphics pack; patch-output layouts are unsupported.",
    };
    EXPECT_EQ(m.unresolved, notes);

    // Every file the inspection records, in its order; the clip of DATA is only counted.
    std::vector<orv_content::SourceFile> sources;
    for (const install::File& f : install::game_files(x.exe, x.mission_dat, options_of(GetParam())))
        if (!f.path.starts_with("DATA/")) sources.push_back({f.path, f.bytes.size(), orv_core::sha256::hex(f.bytes)});
    EXPECT_EQ(m.source_files, sources);

    // 426 + O + 2G + C with O = 1, G = 465, C = 142 (10 known rows, the start station, 4 scene
    // models, 12 map models, 2 sky models, the 79 models of flight that ship_models.cpp
    // makes beyond the known rows and the 34 worlds, stars, starports and pad field of
    // world_models.cpp).
    EXPECT_EQ(m.files.size(), 426u + 1 + 2 * 465 + 142);
    expect_catalogue_records(m, catalogue_assets(true, geometry_models(), program_models()));

    // Files taken as they are and files converted.
    const auto song = cache->asset("base:music/qqvolken2");
    ASSERT_TRUE(song.has_value());
    EXPECT_TRUE(std::ranges::equal(*song, install::song_hmp("QQVOLKEN2")));
    const auto effect = cache->asset("base:effect/laser3");
    ASSERT_TRUE(effect.has_value());
    EXPECT_TRUE(std::ranges::equal(*effect, *orv_convert::pcm16_mono_22050_wav(install::effect_pcm("LASER3"))));
    const auto cabin = std::find_if(m.files.begin(), m.files.end(), [](const auto& f) { return f.id == "base:cockpit/cabin4"; });
    ASSERT_NE(cabin, m.files.end());
    EXPECT_EQ(cabin->asset, orv_content::AssetKind(orv_content::AssetKind::CabinPng{320, 158}));
}

// The payloads that the assembly puts together from the 466 model slots.
TEST_P(EveryLayout, ModelSlotPayloads) {
    const SyntheticExe& x = exe::synthetic_exe(GetParam());
    const Archive& archive = shared_cache(GetParam());
    ASSERT_TRUE(archive.ok()) << archive.error().text;
    const auto cache = orv_content::read(*archive);
    ASSERT_TRUE(cache.ok()) << cache.error().text;

    // The collision index: each model with a stream points at its bytes (lead included),
    // stored one after the other in model order; every other entry is zero. The builder puts
    // a stream after a lead of 2, 10 or 6 bytes on every fifth model: 47 bytes of records
    // below model 20, the ending zero alone from 20 on; the start ships 20, 23, 31 and 38 a
    // box with its probe list, 13 bytes after a lead of 6; the station models 73 and 74 a
    // shape of 17 bytes after a lead of 2, the starport models 81..90 one of 20 bytes after a
    // lead of 2, the worlds 120..133 a terrain sphere of 15 bytes after a lead of 2; 118
    // streams of 1,368 bytes behind an index of 466 entries of 12 bytes.
    const auto collision = *cache->asset("base:model/collision");
    struct Entry {
        std::uint32_t model, offset, length, lead;
    };
    constexpr Entry kEntries[] = {
        {0, 0, 47, 2}, {1, 0, 0, 0}, {5, 49, 47, 10}, {10, 106, 47, 6}, {15, 159, 47, 2},
        {20, 208, 13, 6}, {23, 227, 13, 6}, {31, 256, 13, 6}, {38, 286, 13, 6}, {73, 354, 17, 2},
        {74, 373, 17, 2}, {81, 406, 20, 2}, {90, 604, 20, 2}, {120, 665, 15, 2}, {125, 750, 15, 2},
        {133, 886, 15, 2}, {149, 0, 0, 0}, {460, 1358, 1, 6}, {464, 0, 0, 0}, {465, 1365, 1, 2},
    };
    for (const Entry& e : kEntries) {
        EXPECT_EQ(le::u32(collision, 12 * e.model), e.offset) << e.model;
        EXPECT_EQ(le::u32(collision, 12 * e.model + 4), e.length) << e.model;
        EXPECT_EQ(le::u32(collision, 12 * e.model + 8), e.lead) << e.model;
    }
    for (std::uint32_t i = 0; i < 466; ++i)
        EXPECT_EQ(le::u32(collision, 12 * i + 4) != 0, x.collision_models.contains(i)) << i;
    EXPECT_EQ(collision.size(), 6960u);

    // Descriptor words 24 and 28 of each model with geometry; the null model's slot is zero.
    const auto descriptors = *cache->asset("base:model/descriptors");
    ASSERT_EQ(descriptors.size(), 3728u);
    for (std::uint32_t i : {0u, 74u, 75u, 465u}) {
        EXPECT_EQ(le::u32(descriptors, 8 * i), x.u32(x.descriptors[i] + 24)) << i;
        EXPECT_EQ(le::u32(descriptors, 8 * i + 4), x.u32(x.descriptors[i] + 28)) << i;
    }
    EXPECT_TRUE(std::all_of(descriptors.begin() + 8 * 149, descriptors.begin() + 8 * 150, [](auto b) { return b == 0; }));

    // Ship statistics only where a model has them.
    const auto stats = *cache->asset("base:ship/stats");
    ASSERT_EQ(stats.size(), 22368u);
    for (std::uint32_t i = 0; i < 466; ++i) {
        const bool any = std::any_of(stats.begin() + 48 * i, stats.begin() + 48 * (i + 1), [](auto b) { return b != 0; });
        EXPECT_EQ(any, x.stats_models.contains(i)) << i;
    }
    EXPECT_EQ(cache->asset("base:model/records")->size(), 9320u);
}

INSTANTIATE_TEST_SUITE_P(CacheAssembly, EveryLayout, testing::ValuesIn(exe::kReleases),
                         [](const auto& info) {
                             return std::string(info.param == Release::Cd ? "Cd" : info.param == Release::Floppy ? "Floppy" : "Shareware");
                         });

TEST(CacheAssembly, TwoBuildsAreByteIdentical) {
    const Archive& first = shared_cache(Release::Floppy);
    ASSERT_TRUE(first.ok()) << first.error().text;
    // Another folder, so the folder's own path cannot reach the archive either.
    const Installation again(exe::synthetic_exe(Release::Floppy));
    const auto listing = [&] {
        std::vector<std::pair<std::string, std::uintmax_t>> entries;
        for (const auto& e : fs::recursive_directory_iterator(again.folder.root()))
            entries.emplace_back(e.path().string(), e.is_regular_file() ? e.file_size() : 0);
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    const auto before = listing();
    const Archive second = build_bytes(again.folder.game(), again.recognition.tables());
    ASSERT_TRUE(second.ok()) << second.error().text;
    EXPECT_TRUE(*first == *second);
    // Nothing is written beside the installation.
    EXPECT_EQ(listing(), before);
}

// The SHA-256 of the whole archive of each layout's synthetic installation. These change
// whenever the synthetic installation's files change (the builders in tests/support/exe and
// tests/support/install): update them then, and only then.
struct ArchiveDigest {
    Release release;
    std::string_view sha256;
};
constexpr ArchiveDigest kArchiveDigests[] = {
    {Release::Cd, "9dca4990a3cd5e672b73be727ac1757c23fa862a8d104f16a399d720251263db"},
    {Release::Floppy, "cf2d1bbf96d67699b27238c30e6f43399e9cba2ea90902e1b7384f0a911494f1"},
    {Release::Shareware, "0a295f148193fed16b4c6803237ce78a00ebdb13f756734a34f7d3817dadc7b8"},
};

// The archives, pinned: a change in how the files are read, the manifest is written or the
// payloads are put together shows here.
TEST(CacheAssembly, ArchiveBytesArePinned) {
    for (const ArchiveDigest& c : kArchiveDigests) {
        const Archive& archive = shared_cache(c.release);
        ASSERT_TRUE(archive.ok()) << archive.error().text;
        EXPECT_EQ(orv_core::sha256::hex(*archive), c.sha256) << static_cast<int>(c.release);
    }
}

// A model other than the station models that does not decode drops only its own assets,
// and far-object dot tables that do not decode are simply left out outside floppy 1.02.
TEST(CacheAssembly, PartsThatDoNotDecodeAreDropped) {
    SyntheticExe x = exe::synthetic_exe(Release::Cd);
    x.set_u32(x.descriptors[10] + 8, 3);                                    // an odd vertex count
    x.set_u16(x.target(x.descriptors[465]), 0x0010);                        // a command the decoder refuses
    x.set_u8(embedded::object_dot_layout(embedded::kCdProfile)->second + 32, 1);  // a dot size out of range
    const Installation installation(x);
    const Archive archive = build_bytes(installation.folder.game(), installation.recognition.tables());
    ASSERT_TRUE(archive.ok()) << archive.error().text;
    const auto cache = orv_content::read(*archive);
    ASSERT_TRUE(cache.ok()) << cache.error().text;

    std::set<std::uint32_t> geometries = geometry_models(), programs = program_models();
    // Model 10 (a missile) loses its program with its geometry: its vertex table no longer
    // reads.
    geometries.erase(10);
    programs.erase(10);
    programs.erase(465);
    expect_catalogue_records(cache->manifest(), catalogue_assets(false, geometries, programs));
    EXPECT_EQ(cache->manifest().files.size(), 426u + 0 + 2 * 464 + 140);
    EXPECT_EQ(cache->manifest().unresolved.at(0), first_note(464, 140));
    const auto descriptors = *cache->asset("base:model/descriptors");
    EXPECT_EQ(le::u32(descriptors, 8 * 10) | le::u32(descriptors, 8 * 10 + 4), 0u);
}

// The scene models' programs come only from release tables that vouch for their rows: the
// same installation under tables that vouch for none yields the known rows' programs alone.
TEST(CacheAssembly, SceneProgramsNeedTheirRowsVouchedFor) {
    const Installation installation(exe::synthetic_exe(Release::Floppy));
    orv_tools::ReleaseTables tables = installation.recognition.tables();
    tables.declared_models = {};
    const Archive archive = build_bytes(installation.folder.game(), tables);
    ASSERT_TRUE(archive.ok()) << archive.error().text;
    const auto cache = orv_content::read(*archive);
    ASSERT_TRUE(cache.ok()) << cache.error().text;
    std::set<std::uint32_t> programs = program_models();
    for (const embedded::DeclaredRow& r : exe::scene_model_rows()) programs.erase(r.model);
    EXPECT_EQ(programs.size(), 10u);
    expect_catalogue_records(cache->manifest(), catalogue_assets(true, geometry_models(), programs));
    EXPECT_EQ(cache->manifest().unresolved.at(0), first_note(465, 10));
}

// The texts of the checks that end a build. Each case writes its own installation, may
// change the executable before and the folder after the inspection, or the report itself,
// and runs the assembly on that report.
TEST(CacheAssembly, FailuresNameTheirCause) {
    struct Case {
        const char* label;
        Release release;
        std::function<void(SyntheticExe&)> executable;
        std::function<void(const fs::path& game)> before;  // before the inspection
        std::function<void(Inspection&)> report;
        std::function<void(const fs::path& game)> after;   // between the inspection and the re-reading
        std::string want;
    };
    const auto remove = [](const char* path) { return [path](const fs::path& game) { fs::remove(game / path); }; };
    const auto rewrite = [](const char* path) {
        return [path](const fs::path& game) { std::ofstream(game / path, std::ios::binary | std::ios::trunc) << "0123"; };
    };
    const Case cases[] = {
        {"a file changed after the inspection", Release::Cd, nullptr, nullptr, nullptr, rewrite("FX/BIP.RAW"),
         "FX/BIP.RAW: source changed after inspection; retry with a stable installation"},
        {"a file gone after the inspection", Release::Shareware, nullptr, nullptr, nullptr, remove("CABIN3.BMP"),
         "CABIN3.BMP: source disappeared after inspection"},
        {"a song missing", Release::Floppy, nullptr, remove("MUSIC/BAREM.HMP"), nullptr, nullptr,
         "source inspection failed; no cache written:\nMUSIC/BAREM.HMP [missing_file]: Required original file is missing; "
         "copy a complete installed game into this directory."},
        {"two findings, each on its line", Release::Cd, nullptr,
         [](const fs::path& game) {
             fs::remove(game / "FX/WIND.RAW");
             std::ofstream(game / "MUSIC/INTRO.HMP", std::ios::binary | std::ios::trunc) << "not a song";
         },
         nullptr, nullptr,
         "source inspection failed; no cache written:\nFX/WIND.RAW [missing_file]: Required original file is missing; "
         "copy a complete installed game into this directory.\nMUSIC/INTRO.HMP [invalid_hmp]: Expected an original HMP "
         "file beginning HMIMIDIP. MIDI replacements are not inspected by this initial tool."},
        {"model 74's command program", Release::Cd, [](SyntheticExe& x) { x.set_u16(x.target(x.descriptors[74]), 0x0010); },
         nullptr, nullptr, nullptr, "Unsupported command 0x0010 at 0x0."},
        {"model 75's vertex table", Release::Shareware, [](SyntheticExe& x) { x.set_u32(x.descriptors[75] + 8, 3); }, nullptr,
         nullptr, nullptr, "Invalid bounded model vertex count/scale."},
        {"floppy 1.02 without its far-object dot tables", Release::Floppy,
         [](SyntheticExe& x) { x.set_u8(embedded::object_dot_layout(embedded::kFloppyProfile)->second + 32, 1); }, nullptr,
         nullptr, nullptr, "the floppy 1.02 far-object dot tables did not validate; no cache written"},
        {"a report without a profile", Release::Cd, nullptr, nullptr, [](Inspection& r) { r.profile.reset(); }, nullptr,
         "inspection passed without a source profile"},
        {"a report without MISSION.DAT", Release::Cd, nullptr, nullptr,
         [](Inspection& r) { std::erase_if(r.files, [](const FileRecord& f) { return f.path == "MISSION.DAT"; }); }, nullptr,
         "MISSION.DAT is missing; no cache written"},
        {"a song outside the song table", Release::Cd, nullptr, nullptr,
         [](Inspection& r) {
             r.files.insert(r.files.begin() + 1, FileRecord{"MUSIC/EXTRA.HMP", std::string(64, '0'), 4});
         },
         nullptr, "MUSIC/EXTRA.HMP: song is not in the song table"},
        {"a report without a song", Release::Cd, nullptr, nullptr,
         [](Inspection& r) { std::erase_if(r.files, [](const FileRecord& f) { return f.path == "MUSIC/JUPALT.HMP"; }); },
         nullptr, "expected all 17 songs in the cache, found 16; no cache written"},
        {"a report without an effect", Release::Cd, nullptr, nullptr,
         [](Inspection& r) { std::erase_if(r.files, [](const FileRecord& f) { return f.path == "FX/ECM.RAW"; }); }, nullptr,
         "unexpected imported asset count 1498 (465 geometries, 142 command programs); no cache written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SyntheticExe x = exe::synthetic_exe(c.release);
        if (c.executable) c.executable(x);
        const Installation installation(x);
        const fs::path game = installation.game();
        if (c.before) c.before(game);
        auto report = inspect_game(game, installation.recognition.tables());
        ASSERT_TRUE(report.ok()) << report.error().text;
        if (c.report) c.report(*report);
        if (c.after) c.after(game);
        const Archive archive = build_from_inspection(game, *report);
        ASSERT_FALSE(archive.ok());
        EXPECT_EQ(archive.error().text, c.want);
    }
}

TEST(CacheAssembly, TheGameFolderMustBeAFolder) {
    const Installation installation(exe::synthetic_exe(Release::Cd));
    const fs::path missing = installation.folder.root() / "nowhere";
    Archive archive = build_bytes(missing, installation.recognition.tables());
    ASSERT_FALSE(archive.ok());
    EXPECT_EQ(archive.error().text, missing.string() + ": No such file or directory");

    // A file passes the canonicalisation; the inspection refuses it with its own text.
    const fs::path file = installation.game() / "MISSION.DAT";
    archive = build_bytes(file, installation.recognition.tables());
    ASSERT_FALSE(archive.ok());
    EXPECT_EQ(archive.error().text, inspect_game(file).error().text);
}

// The shipped release tables recognise no installation, the synthetic one included; the
// findings are listed without the warnings.
TEST(CacheAssembly, TheShippedTablesRefuseTheSyntheticInstallation) {
    const Installation installation(exe::synthetic_exe(Release::Cd));
    const Archive archive = build_bytes(installation.folder.game());
    ASSERT_FALSE(archive.ok());
    const std::string& text = archive.error().text;
    const std::string head = "source inspection failed; no cache written:\n";
    ASSERT_TRUE(text.starts_with(head)) << text;
    std::vector<std::string> lines;
    for (std::size_t at = head.size(); at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 8u);  // seven content mismatches and the executable
    for (std::size_t i = 0; i < 7; ++i) EXPECT_NE(lines[i].find(" [content_mismatch]: "), std::string::npos) << lines[i];
    EXPECT_TRUE(lines[7].starts_with("VESSAMND.EXE [unsupported_executable]: Unrecognized executable: ")) << lines[7];
}

}  // namespace
}  // namespace orv_tools::cache
