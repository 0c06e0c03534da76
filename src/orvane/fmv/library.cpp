/*
 * Builds an index of AVI clips, from a folder's entries or from a JSON listing, and decodes a clip
 * when it is asked for by name. Clips are keyed by their upper-cased stem and keep the size seen
 * when indexed, which load compares with the bytes it reads. Finding no clips gives an empty
 * optional, so that locate can try the next place, while a place that cannot be read properly
 * gives an error.
 */
#include "orvane/fmv/library.hpp"

#include "orv_convert/embedded/layouts.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orv_core/json/reader.hpp"

#include <system_error>

namespace orvane::fmv {
namespace {

namespace fs = std::filesystem;
namespace files = orv_core::files;
namespace json = orv_core::json;
namespace text = orv_core::text;
using orv_core::Error;
using orv_core::format;
using orv_core::Result;
using files::path_text;

// "{path}: {system text}", the path as the caller shows it.
Error system_error(const std::string& shown, const std::error_code& ec) {
    return Error{format("{}: {}", shown, files::system_text(ec.value()))};
}

// A clip's path as a message shows it: the folder as path_text shows it, and the name,
// which may come from a listing's bytes of any length, escaped and cut as text::shown does.
std::string clip_text(const fs::path& path) {
    return path_text(path.parent_path()) + "/" + text::shown(path.filename().native());
}

bool is_avi(const fs::path& path) { return text::equals_ignoring_ascii_case(path.extension().native(), ".avi"); }

// Whether the entry itself (not what a link names) is of that type; false when it cannot
// be inspected.
bool entry_is(const fs::directory_entry& entry, fs::file_type type) {
    std::error_code ec;
    // symlink_status does not follow links, so a link to a regular file is not counted as one.
    const fs::file_status status = entry.symlink_status(ec);
    return !ec && status.type() == type;
}

// The entries of a folder in listing order, or the system's error.
Result<std::vector<fs::directory_entry>> list(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return system_error(path_text(folder), ec);
    std::vector<fs::directory_entry> out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return system_error(path_text(folder), ec);
        out.push_back(*it);
    }
    // A failed increment leaves the end iterator, which ends the loop as if the folder were done.
    // Without this check a partial listing would pass for a whole one.
    if (ec) return system_error(path_text(folder), ec);
    return out;
}

// ---- The listing ----------------------------------------------------------------------

constexpr json::Field kFileFields[] = {{"path"}, {"size"}};
constexpr json::Field kManifestFields[] = {{"files"}};

Result<ManifestFile> read_file(json::Reader& in) {
    ManifestFile file;
    const json::RecordShape shape{"ManifestFile", kFileFields, false};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        if (field == 0) {
            ORV_TRY(file.path, r.read_string());
        } else {
            ORV_TRY(file.size, r.read_integer<std::uint64_t>());
        }
        return {};
    }));
    return file;
}

Result<Manifest> read_manifest(json::Reader& in) {
    Manifest manifest;
    const json::RecordShape shape{"Manifest", kManifestFields, false};
    // The table has a single field, so the field number is ignored and the value is read as the
    // list of files.
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t) -> Result<void> {
        return r.read_list([&](json::Reader& e) -> Result<void> {
            ORV_TRY(ManifestFile file, read_file(e));
            manifest.files.push_back(std::move(file));
            return {};
        });
    }));
    return manifest;
}

// A name that stands for one file in the listing's folder: one component, not "." or "..".
bool is_file_name(std::string_view name) {
    // A slash would lead into another folder, and an absolute path would replace the folder it is
    // joined to. A NUL would cut the name short when it reaches the system.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

std::size_t count_avi(const fs::path& folder) {
    auto entries = list(folder);
    // A folder that cannot be read counts as having no clips; video_folder then moves on without
    // an error.
    if (!entries) return 0;
    std::size_t n = 0;
    for (const fs::directory_entry& e : *entries)
        if (entry_is(e, fs::file_type::regular) && is_avi(e.path())) ++n;
    return n;
}

// Gives the first entry in listing order named "data" in any letter case. A link to a folder does
// not match, and an unreadable folder gives none.
std::optional<fs::path> data_folder(const fs::path& folder) {
    auto entries = list(folder);
    if (!entries) return std::nullopt;
    for (const fs::directory_entry& e : *entries)
        if (text::equals_ignoring_ascii_case(e.path().filename().native(), "data") &&
            entry_is(e, fs::file_type::directory))
            return e.path();
    return std::nullopt;
}

fs::path video_folder(const fs::path& folder) {
    if (count_avi(folder) > 0) return folder;
    if (const auto data = data_folder(folder); data && count_avi(*data) > 0) return *data;
    // With no clips in either place the folder is returned as given, so the error in locate names
    // the folder the caller passed.
    return folder;
}

Result<Manifest> Manifest::from_json(std::string_view text) {
    return json::read_document<Manifest>(text, read_manifest);
}

// Only names and sizes are gathered here; no clip is opened or decoded until load. One clip whose
// size cannot be read fails the whole folder.
Result<std::optional<Library>> Library::from_dir(const fs::path& folder) {
    ORV_TRY(const std::vector<fs::directory_entry> entries, list(folder));
    std::map<std::string, Clip> clips;
    for (const fs::directory_entry& e : entries) {
        const fs::path& path = e.path();
        if (!entry_is(e, fs::file_type::regular) || !is_avi(path)) continue;
        const std::string stem = path.stem().native();
        // Such a file is passed over here, whereas find refuses the whole listing for it.
        if (!text::is_valid_utf8(stem)) continue;
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(path, ec);
        if (ec) return system_error(path_text(path), ec);
        // The later of two names that differ only in letter case wins.
        clips[text::ascii_upper(stem)] = Clip{path, size};
    }
    if (clips.empty()) return std::optional<Library>{};
    return std::optional<Library>{Library(folder, std::move(clips))};
}

// Stricter than from_dir: every AVI the listing names must be present as a regular file of the
// recorded size, or the whole library is refused. Another profile, or no listing at all, is no
// error and gives none.
Result<std::optional<Library>> Library::find(const fs::path& root, std::string_view profile) {
    if (profile != orv_convert::embedded::kCdProfile) return std::optional<Library>{};
    const fs::path folder = root / kListingFolder;
    const fs::path listing = folder / kListingName;

    std::error_code ec;
    const fs::file_status status = fs::symlink_status(listing, ec);
    // Only a missing listing or a missing folder on its path is let through as "no library"; other
    // failures, such as denied access, are reported.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        return system_error(path_text(listing), ec);
    // Any error left here means the listing is missing. A link or a folder in its place also
    // counts as none.
    if (ec || status.type() != fs::file_type::regular) return std::optional<Library>{};

    // The read measures the listing against its limit itself.
    files::ReadOutcome read = files::read_regular(listing, kListingLimit);
    switch (read.fault) {
    case files::ReadFault::None:
        break;
    case files::ReadFault::TooLarge:
        return Error{format("{} is too large", path_text(listing))};
    case files::ReadFault::NotRegular:
        return Error{format("{}: not a regular file", path_text(listing))};
    case files::ReadFault::Missing:
    case files::ReadFault::Io:
        return Error{format("{}: {}", path_text(listing), read.system_text)};
    }
    // This view points into read.bytes, so read must outlive the parsing.
    const std::string_view json_text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
    auto manifest = Manifest::from_json(json_text);
    if (!manifest) return Error{format("{}: {}", path_text(listing), manifest.error().text)};

    std::map<std::string, Clip> clips;
    for (const ManifestFile& file : manifest->files) {
        // Entries that are not AVI files are skipped before the name check, so a path such as
        // "a/b.txt" does no harm while "a/b.avi" is an error.
        if (!is_avi(fs::path(file.path))) continue;
        if (!is_file_name(file.path))
            return Error{format("{}: {} is not a file name", path_text(listing), text::shown(file.path))};
        const fs::path path = folder / file.path;
        // The entry itself is measured; a link to a clip is refused, as every outside file is.
        const fs::file_status clip_status = fs::symlink_status(path, ec);
        // Unlike a missing listing, a missing clip is an error, because the listing promised it.
        if (ec) return system_error(clip_text(path), ec);
        if (clip_status.type() != fs::file_type::regular)
            return Error{format("{}: not a regular file", clip_text(path))};
        const std::uintmax_t size = fs::file_size(path, ec);
        if (ec) return system_error(clip_text(path), ec);
        if (size != file.size)
            return Error{format("{} is {} bytes, not the {} the manifest records", clip_text(path), size, file.size)};
        const std::string stem = path.stem().native();
        if (!text::is_valid_utf8(stem)) return Error{format("{}: unreadable name", clip_text(path))};
        // Two listed names that differ only in letter case share a key, and the later one replaces
        // the earlier.
        clips[text::ascii_upper(stem)] = Clip{path, size};
    }
    if (clips.empty()) return std::optional<Library>{};
    return std::optional<Library>{Library(folder, std::move(clips))};
}

// The name is upper-cased like the keys, so "ish1" finds ISH1.avi. The file is read and decoded
// anew at each call, and nothing is kept in the library.
Result<orv_convert::avi::Video> Library::load(std::string_view name) const {
    const auto clip = clips_.find(text::ascii_upper(name));
    if (clip == clips_.end()) return Error{format("no video {} in {}", name, path_text(folder_))};
    const Clip& c = clip->second;
    // Checked against the recorded size, so a clip known to be too big is refused before it is
    // read.
    if (c.size > kClipLimit) return Error{format("{} is larger than the decoder accepts", clip_text(c.path))};

    files::ReadOutcome read = files::read_regular(c.path, kClipLimit);
    switch (read.fault) {
    case files::ReadFault::None:
        break;
    case files::ReadFault::TooLarge:
        // The recorded size was within the limit, so a file over it now must have grown.
        return Error{format("{} changed size since it was listed", clip_text(c.path))};
    case files::ReadFault::NotRegular:
        return Error{format("{}: not a regular file", clip_text(c.path))};
    case files::ReadFault::Missing:
    case files::ReadFault::Io:
        return Error{format("{}: {}", clip_text(c.path), read.system_text)};
    }
    // Catches a change that stays within the limit, shrinking included, before the bytes reach the
    // decoder.
    if (read.bytes.size() != c.size) return Error{format("{} changed size since it was listed", clip_text(c.path))};
    auto video = orv_convert::avi::decode_avi(read.bytes);
    if (!video) return Error{format("{}: {}", clip_text(c.path), video.error().text)};
    return std::move(*video);
}

Result<std::optional<Library>> locate(const fs::path& root, const fs::path& game, const std::optional<fs::path>& videos,
                                      std::string_view profile) {
    // A folder given by the caller is the only place tried: if it holds no clips that is an error,
    // with no fall back to the game's folder or the listing.
    if (videos) {
        const fs::path folder = video_folder(*videos);
        ORV_TRY(std::optional<Library> library, Library::from_dir(folder));
        if (!library) return Error{format("{} has no AVI files", path_text(folder))};
        return library;
    }
    if (const auto data = data_folder(game)) {
        ORV_TRY(std::optional<Library> library, Library::from_dir(*data));
        // A data folder without clips falls through to the listing, but one that cannot be read
        // has already returned its error.
        if (library) return library;
    }
    return Library::find(root, profile);
}

}  // namespace orvane::fmv
