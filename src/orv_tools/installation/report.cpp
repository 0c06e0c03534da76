/*
 * Inspects a game folder and gathers what it finds in one Inspection: file records with size and
 * digest, the recognised release, media counts and findings. Only a game path that is not a
 * directory gives an Error; later problems become diagnostics and the remaining checks still run.
 * read_required appends a record for each file it could read, and the digest checks take that
 * record from the end of the list straight away, which is why sorting waits until all reading is
 * done. The verdict is computed last, from the profile and the findings.
 */
#include "orv_tools/installation/report.hpp"

#include "orv_content/cache/catalogue.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/sha256.hpp"
#include "orv_core/base/text.hpp"
#include "orv_tools/installation/game_files.hpp"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace orv_tools {
namespace {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;
namespace files = orv_core::files;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kExecutableExe = "VESSAMND.EXE";
constexpr std::string_view kExecutableDat = "VESSAMND.DAT";
constexpr std::string_view kMissionFile = "MISSION.DAT";
// Cockpit pictures are numbered from 0, so 6 covers CABIN0.BMP to CABIN5.BMP.
constexpr int kCockpits = 6;

constexpr std::string_view kNotADirectory =
    "game directory does not exist or is not a directory; supply an installed/extracted copy, not a disc image or "
    "patch installer";
constexpr std::string_view kUnsupportedExecutable =
    "Unrecognized executable: {} bytes, SHA-256 {}. Recognized inputs: English floppy 1.02, CD 1.01 and Ostrel Club "
    "shareware 1.06. Patched outputs need separate validation; no offsets will be guessed.";
constexpr std::string_view kContentMismatch =
    "Original content does not match the verified English releases: expected SHA-256 {}, found {}. Keep modified "
    "art in a separate graphics pack.";
constexpr std::string_view kMissingFile = "Required original file is missing; copy a complete installed game into this directory.";
constexpr std::string_view kMissingDirectory = "Required asset directory is missing.";
constexpr std::string_view kInvalidDirectory = "Expected a directory, not a file or symbolic link.";
constexpr std::string_view kInvalidPcm = "Expected non-empty 16-bit PCM (an even number of bytes); only NOWT.RAW may be empty.";
constexpr std::string_view kInvalidHmp =
    "Expected an original HMP file beginning HMIMIDIP. MIDI replacements are not inspected by this initial tool.";
constexpr std::string_view kNoVideoMedia = "No optional CD media directory; floppy installations normally have no videos.";
constexpr std::string_view kInspectionOnly =
    "This is installation inspection, not a working game or converter. Audio checks cover file presence, PCM length "
    "and HMP signature, not full decoding or original-audio hash equivalence. Optional media is counted, not decoded.";

// Looks `name` up in `folder` and reads it, recording it under `recorded`; every failure
// becomes a finding under `recorded` and gives no bytes.
std::optional<Bytes> read_required(Inspection& report, FolderListings& listings, const fs::path& folder,
                                   std::string_view name, std::string_view recorded, std::uint64_t limit) {
    auto found = listings.find_child(folder, name);
    // The lookup has two layers: a failed result means the folder could not be listed or the name
    // was ambiguous, while a good result without a value means that no entry has the name.
    if (!found) {
        report.diagnostic(codes::kReadError, std::string(recorded), found.error().text, Severity::Error);
        return std::nullopt;
    }
    if (!*found) {
        report.diagnostic(codes::kMissingFile, std::string(recorded), std::string(kMissingFile), Severity::Error);
        return std::nullopt;
    }
    auto bytes = read_bounded(**found, limit);
    if (!bytes) {
        report.diagnostic(codes::kReadError, std::string(recorded), bytes.error().text, Severity::Error);
        return std::nullopt;
    }
    // Callers rely on this record being the last in the list whenever bytes are returned. It is
    // added before any check of the content, so a file that later fails its digest or format check
    // is still recorded.
    report.files.push_back(FileRecord{std::string(recorded), orv_core::sha256::hex(*bytes), bytes->size()});
    return std::move(*bytes);
}

// The sub-folder `name` of `folder` when it is a real directory (a link to one is not).
std::optional<fs::path> directory(Inspection& report, FolderListings& listings, const fs::path& folder,
                                  std::string_view name, bool required) {
    auto found = listings.find_child(folder, name);
    if (!found) {
        report.diagnostic(codes::kReadError, std::string(name), found.error().text, Severity::Error);
        return std::nullopt;
    }
    if (!*found) {
        // An optional folder that is absent leaves no finding here; the caller decides what to say
        // about it.
        if (required)
            report.diagnostic(codes::kMissingDirectory, std::string(name), std::string(kMissingDirectory), Severity::Error);
        return std::nullopt;
    }
    struct stat st {};
    // lstat looks at the entry itself. With stat, a link to a directory would pass as a directory.
    if (::lstat((*found)->c_str(), &st) != 0) {
        report.diagnostic(codes::kReadError, std::string(name),
                          format("{}: {}", files::path_text(**found), files::system_text(errno)), Severity::Error);
        return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode)) {
        report.diagnostic(codes::kInvalidDirectory, std::string(name), std::string(kInvalidDirectory), Severity::Error);
        return std::nullopt;
    }
    return std::move(*found);
}

// `actual` is the digest `read_required` just recorded for the file.
void check_digest(Inspection& report, std::string_view recorded, const std::string& actual, std::string_view expected) {
    if (actual != expected)
        report.diagnostic(codes::kContentMismatch, std::string(recorded), format(kContentMismatch, expected, actual),
                          Severity::Error);
}

std::string_view expected_digest(const ReleaseTables& tables, std::string_view recorded) {
    for (const ExpectedDigest& row : tables.digests)
        if (row.path == recorded) return row.sha256;
    // A path without a row gets a text that equals no digest, so the check fails instead of
    // passing unnoticed.
    return kUnknownDigest;
}

// The size picks a row and the digest confirms it. Without a confirmed row the profile stays empty
// and an error is recorded, either of which keeps the inspection from passing.
void recognise(Inspection& report, std::string_view name, const Bytes& exe, const std::string& digest,
               const ReleaseTables& tables) {
    for (const ReleaseRow& row : tables.releases) {
        if (row.size != exe.size()) continue;
        if (row.sha256 == digest) {
            report.profile = ReleaseProfile{std::string(row.id), std::string(row.label)};
            // Filled only along with a profile, so an unrecognised executable brings no declared
            // models.
            report.declared_models.assign(tables.declared_models.begin(), tables.declared_models.end());
            return;
        }
        // The first row of the right size decides, so the rows of one table need distinct sizes.
        break;
    }
    report.diagnostic(codes::kUnsupportedExecutable, std::string(name), format(kUnsupportedExecutable, exe.size(), digest),
                      Severity::Error);
}

bool is_counted_extension(std::string_view name, std::string_view wanted) {
    // The text after the last dot; a name without a dot, or whose only dot is its first
    // character, has no extension.
    const std::size_t dot = name.rfind('.');
    // INTRO.AVI gives avi after lowering, CLIP.AVI.BAK gives bak, and .avi gives nothing. The
    // wanted extension must be passed in lower case.
    if (dot == std::string_view::npos || dot == 0) return false;
    return orv_core::text::ascii_lower(name.substr(dot + 1)) == wanted;
}

// Counts the regular .avi and .bmp files directly in DATA; a failure stops the count with a
// finding, and the counts made so far stay.
void count_media(Inspection& report, const fs::path& data) {
    auto fail = [&](int error_number) {
        report.diagnostic(codes::kReadError, "DATA", format("{}: {}", files::path_text(data), files::system_text(error_number)),
                          Severity::Error);
    };
    DIR* dir = ::opendir(data.c_str());
    if (!dir) return fail(errno);
    for (;;) {
        // Cleared before each call so that a null entry with errno still zero means the end of the
        // folder, not a failure.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0) fail(errno);
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // The entry is looked up relative to the open folder and links are not followed, so a link
        // to a video is not counted as a regular file.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            fail(errno);
            break;
        }
        if (!S_ISREG(st.st_mode)) continue;
        if (is_counted_extension(name, "avi")) ++report.video_count;
        if (is_counted_extension(name, "bmp")) ++report.bitmap_count;
    }
    ::closedir(dir);
}

}  // namespace

void Inspection::diagnostic(std::string_view code, std::string path, std::string message, Severity severity) {
    diagnostics.push_back(Diagnostic{std::move(path), std::move(message), std::string(code), severity});
}

// An exact comparison is enough because records carry the constant's spelling: a file named
// vessamnd.exe on disk is recorded as VESSAMND.EXE.
bool is_executable(std::string_view recorded_path) {
    return recorded_path == kExecutableExe || recorded_path == kExecutableDat;
}

Result<Inspection> inspect_game(const fs::path& game) { return inspect_game(game, kShippedReleaseTables); }

Result<Inspection> inspect_game(const fs::path& game, const ReleaseTables& tables) {
    struct stat st {};
    // stat follows links, so the game folder itself may be a link to a directory, unlike the
    // folders inside it.
    if (::stat(game.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Error{format("{}: {}", files::path_text(game), kNotADirectory)};

    Inspection report;
    // Each folder is listed once for all the lookups in it.
    FolderListings listings;

    // The executable: VESSAMND.DAT only when both lookups worked, there is no .EXE and there
    // is a .DAT; in every other case VESSAMND.EXE, whose lookup then reports the problem.
    const auto exe = listings.find_child(game, kExecutableExe);
    const auto dat = listings.find_child(game, kExecutableDat);
    // Both results are tested before they are dereferenced. When both files exist, the .EXE is
    // taken.
    const std::string_view name = exe && dat && !*exe && *dat ? kExecutableDat : kExecutableExe;
    // When nothing could be read, recognition is skipped: read_required has already recorded the
    // reason and the profile stays empty.
    if (auto bytes = read_required(report, listings, game, name, name, kExecutableLimit))
        recognise(report, name, *bytes, report.files.back().sha256, tables);

    if (auto bytes = read_required(report, listings, game, kMissionFile, kMissionFile, kFileLimit))
        check_digest(report, kMissionFile, report.files.back().sha256, expected_digest(tables, kMissionFile));
    for (int n = 0; n < kCockpits; ++n) {
        const std::string cabin = format("CABIN{}.BMP", n);
        if (auto bytes = read_required(report, listings, game, cabin, cabin, kFileLimit))
            check_digest(report, cabin, report.files.back().sha256, expected_digest(tables, cabin));
    }

    if (auto fx = directory(report, listings, game, "FX", true)) {
        // A missing effect costs one finding and the loop goes on, so a single run reports every
        // missing effect.
        for (std::string_view effect : orv_content::catalogue::kEffectNames) {
            const std::string file = format("{}.RAW", effect);
            const std::string recorded = format("FX/{}", file);
            auto bytes = read_required(report, listings, *fx, file, recorded, kFileLimit);
            // Samples are two bytes each: a file of 3 bytes is refused, 4 bytes pass, and 0 bytes
            // pass for NOWT alone. An odd length is refused for NOWT as well.
            if (bytes && (bytes->size() % 2 != 0 || (bytes->empty() && effect != "NOWT")))
                report.diagnostic(codes::kInvalidPcm, recorded, std::string(kInvalidPcm), Severity::Error);
        }
    }

    if (auto music = directory(report, listings, game, "MUSIC", true)) {
        for (std::string_view song : orv_content::catalogue::kSongNames) {
            const std::string file = format("{}.HMP", song);
            const std::string recorded = format("MUSIC/{}", file);
            auto bytes = read_required(report, listings, *music, file, recorded, kFileLimit);
            constexpr std::string_view kSignature = "HMIMIDIP";
            // The length is tested first, since comparing the 8 signature bytes with a shorter
            // file would read past its end.
            if (bytes && !(bytes->size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), bytes->begin())))
                report.diagnostic(codes::kInvalidHmp, recorded, std::string(kInvalidHmp), Severity::Error);
        }
    }

    // The else branch also runs after directory() has recorded an error for DATA, so the warning
    // can stand beside that error.
    if (auto data = directory(report, listings, game, "DATA", false))
        count_media(report, *data);
    else
        report.diagnostic(codes::kNoVideoMedia, "DATA", std::string(kNoVideoMedia), Severity::Warning);

    // Part of every report. Its empty path sorts it ahead of the findings that name a file or
    // folder, and as a warning it does not affect the verdict.
    report.diagnostic(codes::kInspectionOnly, "", std::string(kInspectionOnly), Severity::Warning);

    // Must stay after the last use of files.back(), which sorting would make point to another
    // file. Paths compare by character, so CABIN0.BMP comes before FX/NOWT.RAW, whatever the order
    // of the checks.
    std::stable_sort(report.files.begin(), report.files.end(),
                     [](const FileRecord& a, const FileRecord& b) { return a.path < b.path; });
    // Path, then code, then message: findings on the same file stay together, in an order that
    // does not depend on when they were made.
    std::stable_sort(report.diagnostics.begin(), report.diagnostics.end(), [](const Diagnostic& a, const Diagnostic& b) {
        if (a.path != b.path) return a.path < b.path;
        if (a.code != b.code) return a.code < b.code;
        return a.message < b.message;
    });
    // A recognised release alone is not enough: one error, such as a missing song, makes this
    // false, while warnings do not count.
    report.passed = report.profile.has_value() &&
                    std::none_of(report.diagnostics.begin(), report.diagnostics.end(),
                                 [](const Diagnostic& d) { return d.severity == Severity::Error; });
    return report;
}

}  // namespace orv_tools
