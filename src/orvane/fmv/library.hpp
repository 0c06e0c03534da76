// The cutscene video library: where the CD release's AVI clips are found, and a map from
// each clip's name to its file and size. The game never copies the clips: the library is
// made once at start-up from a folder (the --videos folder, the game's DATA folder or the
// content cache's `FMVs` listing) and a clip is read and decoded only when it is about to
// play. The launcher runs the same folder lookup (data_folder, video_folder, count_avi) to
// show the user what it found.
#pragma once

#include "orv_convert/avi/avi.hpp"
#include "orv_core/base/result.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::fmv {

// The listing of the `FMVs` folder of the data root.
inline constexpr std::string_view kListingFolder = "FMVs";
inline constexpr std::string_view kListingName = "manifest.json";
inline constexpr std::uint64_t kListingLimit = 1'048'576;
// The largest clip the decoder is handed.
inline constexpr std::uint64_t kClipLimit = orv_convert::avi::kMaxFileBytes;

// The number of regular files directly in `folder` whose extension is "avi" in any letter
// case (a link is not a regular file); 0 when the folder cannot be read.
std::size_t count_avi(const std::filesystem::path& folder);

// The first entry of `folder`, in listing order, that is a folder named "data" in any
// letter case (a link to one does not count); none when there is none or the folder cannot
// be read.
std::optional<std::filesystem::path> data_folder(const std::filesystem::path& folder);

// `folder` itself when it holds AVI files, else its data folder when that holds some, else
// `folder` itself.
std::filesystem::path video_folder(const std::filesystem::path& folder);

// One file of the listing: a bare file name and its size in bytes.
struct ManifestFile {
    std::string path;
    std::uint64_t size = 0;
    bool operator==(const ManifestFile&) const = default;
};

// The listing `manifest.json`: its key `files`; other keys are ignored.
struct Manifest {
    std::vector<ManifestFile> files;
    bool operator==(const Manifest&) const = default;

    // The reader's texts: "missing field `{}`", "duplicate field `{}`" and the others of
    // the JSON records, each with its line and column.
    static orv_core::Result<Manifest> from_json(std::string_view text);
};

struct Clip {
    std::filesystem::path path;
    std::uint64_t size = 0;
    bool operator==(const Clip&) const = default;
};

class Library {
public:
    // The AVI files of `folder` under their stems in upper case (a later entry with the
    // same upper-case stem replaces an earlier one); none when it holds none. Errors: "{}:
    // {}" for a folder that cannot be listed or a file whose size cannot be read.
    static orv_core::Result<std::optional<Library>> from_dir(const std::filesystem::path& folder);

    // The clips that the content cache's listing names in the `FMVs` folder of the data
    // root; only the CD release has one (`profile` is the cache's source profile). None
    // without a listing or without AVI entries in it. Errors: "{}: {}" (metadata, read or
    // JSON failure of the listing, or metadata of a listed file), "{} is too large", "{}:
    // {} is not a file name", "{}: not a regular file" (a listed clip that is a link or a
    // folder), "{} is {} bytes, not the {} the manifest records", "{}: unreadable name".
    static orv_core::Result<std::optional<Library>> find(const std::filesystem::path& root, std::string_view profile);

    // The decoded clip of that name in any letter case. Errors: "no video {} in {}", "{} is
    // larger than the decoder accepts", "{}: {}" (read failure), "{} changed size since it
    // was listed", "{}: {}" (the decoder's text).
    orv_core::Result<orv_convert::avi::Video> load(std::string_view name) const;

    const std::filesystem::path& folder() const { return folder_; }
    const std::map<std::string, Clip>& clips() const { return clips_; }

private:
    Library(std::filesystem::path folder, std::map<std::string, Clip> clips)
        : folder_(std::move(folder)), clips_(std::move(clips)) {}

    std::filesystem::path folder_;
    std::map<std::string, Clip> clips_;  // by name, the file stem in upper case
};

// The video library of the run. With a `--videos` folder: the library of its video folder,
// an error "{} has no AVI files" (that folder) when it holds none. Without: the library of
// the game folder's data folder, or, when there is none or it holds no clips, the
// listing's (`Library::find`).
orv_core::Result<std::optional<Library>> locate(const std::filesystem::path& root, const std::filesystem::path& game,
                                                const std::optional<std::filesystem::path>& videos,
                                                std::string_view profile);

}  // namespace orvane::fmv
