/*
 * Turns an inspection of the game folder into a report of toned lines and, when nothing blocks the
 * launch, adds the outcome of the music pack step. An error among the collected lines ends the
 * check before that step, while a notice only lowers the status. Both outside operations come in
 * through Steps, so the flow does not depend on which release tables or renderer it is given.
 * Progress stands apart from the flow and holds one line behind a mutex.
 */
#include "orv_launcher/checks/check.hpp"

#include "orv_audio/render/rendered_music.hpp"
#include "orv_convert/embedded/layouts.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"

#include <algorithm>
#include <array>

namespace orv_launcher::checks {
namespace {

namespace fs = std::filesystem;
namespace embedded = orv_convert::embedded;
using orv_core::format;
using orv_core::files::path_text;

struct EditionRow {
    Edition edition;
    std::string_view profile;
};
// The rows stand in the order of the Edition enumerators because edition_label uses the
// enumerator's value as the index: Edition::Floppy is 1 and picks the second row.
constexpr std::array<EditionRow, 3> kEditions = {{
    {Edition::CdRom, embedded::kCdProfile},
    {Edition::Floppy, embedded::kFloppyProfile},
    {Edition::Shareware, embedded::kSharewareProfile},
}};

orv_core::Result<bool> render_pack(const orv_audio::library::MusicLibrary& songs, const fs::path& pack,
                                   const ProgressSink& progress) {
    orv_audio::render::RenderOptions options;
    options.progress = progress;
    return orv_audio::render::RenderedMusic::ensure_music_bin(songs, pack, options);
}

bool any_tone(const Report& report, Tone tone) {
    return std::any_of(report.lines.begin(), report.lines.end(), [tone](const Line& l) { return l.tone == tone; });
}

// Whether anything is at the path (following links): a file, a folder or anything else.
bool something_at(const fs::path& path) {
    // A link whose target is missing counts as nothing there, and so does a path whose status
    // cannot be read; music_line then goes on to the music step.
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    return !ec && st.type() != fs::file_type::not_found;
}

// The music step's one line.
Line music_line(const fs::path& game, const fs::path& pack, const Steps& steps) {
    const std::string shown = path_text(pack);
    const Line existing{format("Using existing {}", shown), Tone::Ok};
    auto failed = [](const std::string& text) { return Line{format("Music bundle generation failed: {}", text), Tone::Notice}; };
    // A pack already there is read back as the game reads it: a folder or a broken file at
    // that path would otherwise pass for a pack, and the game would play no music.
    auto check_existing = [&]() {
        auto loaded = orv_audio::render::RenderedMusic::load_music_bin(pack);
        return loaded ? existing : failed(loaded.error().text);
    };
    if (something_at(pack)) return check_existing();
    const orv_audio::library::MusicLibrary songs(game / "MUSIC");
    auto made = steps.music(songs, pack, steps.progress);
    if (!made) return failed(made.error().text);
    // False means something was at the path by the time the step ran, although the test above saw
    // nothing, so it is read back like an existing pack.
    if (!*made) return check_existing();
    return {format("Generated {} with all 17 rendered music tracks", shown), Tone::Ok};
}

}  // namespace

void Progress::set(std::string line) {
    std::lock_guard lock(mutex_);
    line_ = std::move(line);
}

std::string Progress::line() const {
    std::lock_guard lock(mutex_);
    // The copy is made while the lock is held, so the caller's string is unaffected when the next
    // line is set.
    return line_;
}

Steps Steps::shipped() { return with_tables(orv_tools::kShippedReleaseTables); }

Steps Steps::with_tables(const orv_tools::ReleaseTables& tables) {
    Steps steps;
    steps.inspect = [tables](const fs::path& game) { return orv_tools::inspect_game(game, tables); };
    steps.music = render_pack;
    return steps;
}

std::optional<Edition> edition_of(std::string_view profile) {
    for (const EditionRow& row : kEditions)
        if (row.profile == profile) return row.edition;
    return std::nullopt;
}

// Goes from edition to profile id to release row, and falls back to the id itself when no row has
// it.
std::string_view edition_label(Edition edition) {
    const std::string_view profile = kEditions[static_cast<std::size_t>(edition)].profile;
    for (const orv_tools::ReleaseRow& row : orv_tools::kRecognisedReleases)
        if (row.id == profile) return row.label;
    return profile;
}

Report verify_game_and_prepare_music(const fs::path& game, const fs::path& pack, const Steps& steps) {
    auto inspected = steps.inspect(game);
    if (!inspected) return {"Game files not found", {{inspected.error().text, Tone::Error}}, std::nullopt, Tone::Error};
    const orv_tools::Inspection& inspection = *inspected;
    const auto& profile = inspection.profile;
    const bool shareware = profile && profile->id == embedded::kSharewareProfile;

    Report report;
    // The notice keeps its old words: the importer does know the shareware release's
    // embedded layout, but this build recognises no real release (see the release tables).
    if (shareware)
        report.lines.push_back({"Shareware identified; experimental launch is enabled. Its embedded data layout is not "
                                "supported by the game importer yet; startup errors appear in the game log.",
                                Tone::Notice});
    if (profile)
        report.lines.push_back({format("Game executable: {} ({})", profile->label, profile->id), Tone::Ok});
    else
        report.lines.push_back({"VESSAMND.EXE is not a recognised release", Tone::Error});
    report.lines.push_back({format("{} files fingerprinted", inspection.files.size()), Tone::Ok});
    for (const orv_tools::Diagnostic& d : inspection.diagnostics) {
        // Missing videos get an Ok line whatever the diagnostic's severity, so that line does not
        // lower the status. The inspection-only diagnostic is dropped.
        if (d.code == orv_tools::codes::kNoVideoMedia) {
            report.lines.push_back({"No CD videos (normal for the floppy release)", Tone::Ok});
        } else if (d.code != orv_tools::codes::kInspectionOnly) {
            const Tone tone = d.severity == orv_tools::Severity::Error ? Tone::Error : Tone::Notice;
            report.lines.push_back({d.path.empty() ? d.message : format("{}: {}", d.path, d.message), tone});
        }
    }
    // Filled in before the early return below, so a report that blocks the launch still names the
    // release.
    if (profile) {
        if (auto edition = edition_of(profile->id)) report.edition = {{*edition, std::string(edition_label(*edition))}};
    }

    // An unrecognised executable has already added an Error line, so it stops here even when
    // inspection.passed is true, and no pack is read or rendered.
    if (!inspection.passed || any_tone(report, Tone::Error)) {
        report.status = Tone::Error;
        report.title = "Game files have problems";
        return report;
    }
    report.status = any_tone(report, Tone::Notice) ? Tone::Notice : Tone::Ok;
    report.title = shareware ? "Shareware identified (experimental launch)" : "Game files verified";

    const Line music = music_line(game, pack, steps);
    report.lines.push_back(music);
    // Music trouble is a Notice at most and so does not block the launch. The title changes only
    // if the status was still Ok: a shareware report is already at Notice and keeps its title.
    if (music.tone == Tone::Notice && report.status == Tone::Ok) {
        report.status = Tone::Notice;
        report.title = "Game files verified; music needs attention";
    }
    return report;
}

Report verify_game_and_prepare_music(const fs::path& game, const fs::path& pack) {
    return verify_game_and_prepare_music(game, pack, Steps::shipped());
}

}  // namespace orv_launcher::checks
