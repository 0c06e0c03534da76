/*
 * Turns an inspected game folder into the bytes of a content cache. build_bytes resolves the
 * folder and inspects it, then build_from_inspection walks the recorded files and hands the
 * executable to table_pass and the cockpit, song and effect files to small converters. They share
 * one growing asset list, and the first error returned by any of them ends the build. The finished
 * list is then checked by song count, far-object dot tables and total, so an asset added anywhere
 * must also be counted in expected_assets. Only then are the manifest and the assets moved into
 * the archive builder.
 */
#include "orv_tools/cache/assembly.hpp"

#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/catalogue.hpp"
#include "orv_content/cache/manifest.hpp"
#include "orv_convert/embedded/layouts.hpp"
#include "orv_convert/media/bmp.hpp"
#include "orv_convert/media/wav.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_tools/cache/asset_rows.hpp"
#include "orv_tools/cache/table_pass.hpp"
#include "orv_tools/installation/external.hpp"

#include <algorithm>

namespace orv_tools::cache {
namespace {

namespace embedded = orv_convert::embedded;
namespace catalogue = orv_content::catalogue;
namespace fs = std::filesystem;
using K = orv_content::AssetKind;
using orv_content::Kind;
using orv_core::Error;
using orv_core::format;
using orv_core::Result;
using Assets = std::vector<orv_content::Asset>;

// Follows the length of the song table, whereas the 17 songs inside kEveryBuildAssets are part of
// a literal; a change to the table has to be made in both.
constexpr std::uint32_t kSongs = std::size(catalogue::kSongNames);

// Every build yields these: the sine table, the model collision, descriptors, records and
// ship statistics, 3 glyph sets, the main font, the low palette, 347 bitmaps, 6 cockpit
// pictures, 23 sound effects and 17 songs.
constexpr std::size_t kEveryBuildAssets = 403;

// Needs a path already matched by has_form with the same ends, or one known to be long enough,
// since the subtraction is unsigned. "FX/LASER.RAW" has 12 characters, so with "FX/" and ".RAW"
// the result is the 5 characters from position 3, "LASER". The result is a view into the path, not
// a copy.
std::string_view strip(std::string_view path, std::string_view front, std::string_view back) {
    return path.substr(front.size(), path.size() - front.size() - back.size());
}

// The length test keeps the front and back from sharing characters, which strip relies on. The
// comparison is case-sensitive, so the recorded paths must be in upper case to match.
bool has_form(std::string_view path, std::string_view front, std::string_view back) {
    return path.size() >= front.size() + back.size() && path.starts_with(front) && path.ends_with(back);
}

Result<void> cockpit(external::Rereader& source, const FileRecord& record, Assets& assets) {
    ORV_TRY(const Payload bmp, source.recorded_bytes(record));
    ORV_TRY(const orv_convert::IndexedImage picture, orv_convert::decode_indexed_bmp(bmp));
    ORV_TRY(Payload png, picture.indexed_png());
    // The front is empty here, unlike for songs and effects, so the name keeps its CABIN prefix:
    // "CABIN1.BMP" gives "CABIN1".
    assets.push_back(named(K::CabinPng{picture.width, picture.height}, strip(record.path, "", ".BMP"), std::move(png)));
    return {};
}

Result<void> song(external::Rereader& source, const FileRecord& record, Assets& assets) {
    const std::string_view stem = strip(record.path, "MUSIC/", ".HMP");
    const std::optional<std::uint32_t> index = catalogue::song_index(stem);
    // A song outside the table has no index to store in its kind, so it ends the build instead of
    // being passed over.
    if (!index) return Error{format("{}: song is not in the song table", record.path)};
    ORV_TRY(Payload hmp, source.recorded_bytes(record));
    assets.push_back(named(K::MusicHmp{*index}, stem, std::move(hmp)));
    return {};
}

Result<void> effect(external::Rereader& source, const FileRecord& record, Assets& assets) {
    ORV_TRY(const Payload pcm, source.recorded_bytes(record));
    ORV_TRY(Payload wav, orv_convert::pcm16_mono_22050_wav(pcm));
    assets.push_back(named(K::EffectWav{}, strip(record.path, "FX/", ".RAW"), std::move(wav)));
    return {};
}

std::size_t count_of(const Assets& assets, Kind kind) {
    return static_cast<std::size_t>(
        std::count_if(assets.begin(), assets.end(), [&](const orv_content::Asset& a) { return a.kind.kind() == kind; }));
}

// How many assets the release must yield: those of every build, those of each optional
// layout the release has, the far-object dot tables when they decoded, and the models'.
std::size_t expected_assets(std::string_view profile, std::size_t object_dots, const ModelCounts& models) {
    // Each geometry brings a normals and a vertices asset, and each program one commands asset.
    // With 400 geometries, 390 programs, one dot table asset and only the texture layout, the
    // total is 403 + 1 + 800 + 390 + 2 = 1596.
    std::size_t n = kEveryBuildAssets + object_dots + 2 * std::size_t{models.geometries} + models.programs;
    // These layouts yield two assets each in the table pass, for example the descriptors and the
    // colour map for textures.
    for (const bool two : {embedded::texture_layout(profile).has_value(), embedded::lighting_layout(profile).has_value(),
                           embedded::terrain_layout(profile).has_value(), embedded::intro_layout(profile).has_value()})
        n += two ? 2 : 0;
    // These layouts yield one asset each. The far-object dot layout is not listed, because its
    // asset may be left out and is counted from the finished list instead.
    for (const bool one : {embedded::names_layout(profile).has_value(), embedded::system_layout(profile).has_value(),
                           embedded::gameplay_layout(profile).has_value(), embedded::pad_layout(profile).has_value(),
                           embedded::name_text_layout(profile).has_value(), embedded::market_layout(profile).has_value(),
                           embedded::system_strings_layout(profile).has_value(), embedded::galaxy_layout(profile).has_value(),
                           embedded::message_layout(profile).has_value(), embedded::journal_layout(profile).has_value(),
                           embedded::scripts_layout(profile).has_value(), embedded::stories_layout(profile).has_value(),
                           embedded::queries_layout(profile).has_value(), embedded::star_point_layout(profile).has_value(),
                           embedded::dot_table_layout(profile).has_value()})
        n += one ? 1 : 0;
    return n;
}

// What the cache leaves out or only partly converts, for whoever reads its manifest.
std::vector<std::string> notes(std::string_view profile, const ModelCounts& models) {
    // The first line carries this build's model counts and the lighting line depends on the
    // release's layout; the rest is fixed text, to be kept in step with what the passes import.
    return {
        format("{} of {} model collision geometries and {} model command programs (those that decode), the two bitmap "
               "tables, main bitmap font, fixed low palette, external cabins and PCM effects are imported.",
               models.geometries, catalogue::kModelSlots, models.programs),
        "Upper 128 palette colours are runtime state; bitmap RGBA previews and upscale eligibility are not inferred.",
        "Texture descriptors and the 12-bit fixed colour map are imported; textured faces are drawn only by the "
        "diagnostic F6 viewer.",
        embedded::lighting_layout(profile)
            ? "The default light and shade table and the star shade tables are imported (v9)."
            : "Lighting tables are not imported: their RVAs are verified for floppy 1.02 only.",
        "Station commands are structurally decoded, not fully executed; submodels, other fonts, gameplay tables, journal "
        "and optional CD media remain unconverted.",
        "Not a playable game cache or installable graphics pack; patch-output layouts are unsupported.",
    };
}

std::string error_findings(const Inspection& report) {
    std::string lines;
    for (const Diagnostic& d : report.diagnostics) {
        // Findings of lower severity are dropped, because this text only explains why the
        // inspection failed.
        if (d.severity != Severity::Error) continue;
        if (!lines.empty()) lines += '\n';
        lines += format("{} [{}]: {}", d.path, d.code, d.message);
    }
    return lines;
}

}  // namespace

Result<std::vector<std::uint8_t>> build_bytes(const fs::path& game) { return build_bytes(game, kShippedReleaseTables); }

Result<std::vector<std::uint8_t>> build_bytes(const fs::path& game, const ReleaseTables& tables) {
    std::error_code ec;
    // The error-code form reports a missing folder as a result instead of throwing. Inspection and
    // rereading both use the resolved path, so they work on the same folder.
    const fs::path canonical = fs::canonical(game, ec);
    if (ec) return Error{format("{}: {}", orv_core::files::path_text(game), orv_core::files::system_text(ec.value()))};
    ORV_TRY(const Inspection report, inspect_game(canonical, tables));
    return build_from_inspection(canonical, report);
}

Result<std::vector<std::uint8_t>> build_from_inspection(const fs::path& game, const Inspection& report) {
    if (!report.passed) return Error{"source inspection failed; no cache written:\n" + error_findings(report)};
    if (!report.profile) return Error{"inspection passed without a source profile"};
    const std::string_view profile = report.profile->id;

    // Fetched before any file is read, so a release without one of these three layouts fails at
    // once.
    RequiredLayouts layouts;
    ORV_TRY(layouts.bitmaps, embedded::bitmap_layout(profile));
    ORV_TRY(layouts.font, embedded::font_layout(profile));
    ORV_TRY(layouts.models, embedded::model_layout(profile));

    Assets assets;
    ModelCounts models;
    external::Rereader source(game);
    // Files are handled in the report's order, and a path that matches no branch adds nothing by
    // itself.
    for (const FileRecord& record : report.files) {
        const std::string_view path = record.path;
        if (is_executable(path)) {
            ORV_TRY(models, table_pass(source, report, record, profile, layouts, assets));
        } else if (has_form(path, "CABIN", ".BMP")) {
            ORV_TRY_VOID(cockpit(source, record, assets));
        } else if (has_form(path, "MUSIC/", ".HMP")) {
            ORV_TRY_VOID(song(source, record, assets));
        } else if (has_form(path, "FX/", ".RAW")) {
            ORV_TRY_VOID(effect(source, record, assets));
        }
        // MISSION.DAT is read by the table pass, for the journal.
    }

    const std::size_t songs = count_of(assets, Kind::MusicHmp);
    // Checked ahead of the total so that missing songs get a message of their own.
    if (songs != kSongs) return Error{format("expected all {} songs in the cache, found {}; no cache written", kSongs, songs)};

    const std::size_t object_dots = count_of(assets, Kind::ObjectDotTables);
    // The table pass leaves these tables out silently when they do not decode. The total cannot
    // reveal that, since it takes their number from the list itself, so the floppy release is
    // checked here. Other releases may go on without them.
    if (profile == embedded::kFloppyProfile && object_dots == 0)
        return Error{"the floppy 1.02 far-object dot tables did not validate; no cache written"};

    // A completed table pass has at least two geometries, because it fails unless both station
    // models decode.
    if (models.geometries < 2 || assets.size() != expected_assets(profile, object_dots, models))
        return Error{format("unexpected imported asset count {} ({} geometries, {} command programs); no cache written",
                            assets.size(), models.geometries, models.programs)};

    orv_content::Manifest manifest;
    manifest.format = std::string(orv_content::kCacheFormat);
    manifest.format_version = orv_content::kCacheFormatVersion;
    manifest.tool_version = std::string(kToolVersion);
    manifest.source_profile = std::string(profile);
    for (const FileRecord& r : report.files) manifest.source_files.push_back({r.path, r.size, r.sha256});
    // Stays false because the notes stored below name parts of the game that are not converted.
    manifest.complete_game_assets = false;
    manifest.unresolved = notes(profile, models);
    return orv_content::build(std::move(manifest), std::move(assets));
}

}  // namespace orv_tools::cache
