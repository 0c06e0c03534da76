/*
 * Replaces the AppImage the launcher runs from with a release's package, and clears up what
 * earlier updates left behind. An install fetches the checksum list into a temporary folder and
 * the package next to the running file, compares the package's SHA-256 with the list, and only
 * then makes it executable and renames it over the old one. Every failure returns early with a
 * text for the user, and a clean-up object removes the files made so far. The download service and
 * the last two steps are passed in by the caller.
 */
#include "orv_launcher/update/install.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv_launcher::update {
namespace {

namespace fs = std::filesystem;
using orv_core::format;
using orv_core::files::path_text;
using orv_core::files::system_text;

// A checksum list is a few lines; a package is at most an AppImage's size.
constexpr std::uint64_t kListLimit = 1u << 20;
// This is 4 GiB, or 2^32 bytes, one more than 32 bits can hold, so the shift is made on a 64-bit
// value.
constexpr std::uint64_t kPackageLimit = std::uint64_t{4} << 30;

// A file descriptor closed when it goes.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // Forgetting the number makes a second call, such as the destructor's, do nothing. Closing it
    // twice could hit an unrelated file that has been given the same number since.
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// A new file of this install only: never one that is there already, never through a link.
int create_fresh(const fs::path& path) {
    // With O_EXCL the call fails if the name exists in any form, links included. Mode 0600 keeps
    // the file to its owner, and not executable, while it is being filled.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// A TMPDIR that is unset, empty or relative is passed over, so the folder does not depend on the
// working directory.
fs::path system_temp_folder() {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp == '/') return tmp;
    return "/tmp";
}

// What this install made, removed whatever the outcome: the temporary folder with the one
// file it put there, and the ".update" file while it is still this install's.
struct Made {
    // Each field is set only once this install has created the thing itself, so that a file
    // somebody else put at that name is left alone.
    std::optional<fs::path> folder;
    std::optional<fs::path> list;
    std::optional<fs::path> target;
    ~Made() {
        // The list goes before its folder, since rmdir removes only an empty one.
        if (list) ::unlink(list->c_str());
        if (folder) ::rmdir(folder->c_str());
        if (target) ::unlink(target->c_str());
    }
};

// The release must have an asset, which is read without a check here; the public entry point tests
// for it first.
Result<void> install(const Service& service, const Release& release, const fs::path& running,
                     const InstallSteps& steps) {
    // The package is put in the running file's own folder because a rename cannot cross file
    // systems, which a download in the temporary folder might have to do.
    const fs::path target = old_name_with(running, ".update");
    // A ".update" file of an earlier, interrupted install goes; so does anything planted
    // in its place, which is never followed.
    ::unlink(target.c_str());
    std::string folder_template = (system_temp_folder() / "orvane-update-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer that ends in a
    // zero byte. The folder it makes is open to its owner only.
    std::vector<char> folder_name(folder_template.begin(), folder_template.end());
    folder_name.push_back('\0');
    if (!::mkdtemp(folder_name.data())) return Error{system_text(errno)};
    Made made;
    made.folder = fs::path(folder_name.data());

    if (!release.checksums) return Error{"The release has no SHA256SUMS.txt, so the download cannot be checked."};
    const fs::path list_path = *made.folder / "SHA256SUMS.txt";
    {
        // The inner block closes the file before it is read back.
        Fd list(create_fresh(list_path));
        if (!list.ok()) return Error{system_text(errno)};
        made.list = list_path;
        if (auto saved = download(service, *release.checksums, list.get(), kListLimit); !saved) return saved;
    }
    const auto list_read = orv_core::files::read_regular(list_path, kListLimit);
    // Only an input or output fault brings a system text of its own; the other faults are reported
    // with the text for an invalid argument.
    if (list_read.fault != orv_core::files::ReadFault::None)
        return Error{list_read.fault == orv_core::files::ReadFault::Io ? list_read.system_text
                                                                        : system_text(EINVAL)};
    const std::string list_text = orv_core::text::lossy_utf8(
        std::string_view(reinterpret_cast<const char*>(list_read.bytes.data()), list_read.bytes.size()));

    const std::string& asset = *release.asset;
    // For an asset ending in "/v2/app.AppImage" this gives "app.AppImage", the name looked up in
    // the list. Without a slash, rfind gives npos, adding 1 wraps to 0, and the whole text is
    // taken.
    const std::string file_name = asset.substr(asset.rfind('/') + 1);
    auto entries = parse_checksums(list_text);
    if (!entries) return std::move(entries).error();
    if (entries->empty()) return Error{"The package's checksum list is empty."};
    // The digest is read through this pointer further down, so the entries must stay alive and
    // unchanged until then.
    const Checksum* entry = hash_for(*entries, file_name);
    if (!entry) return Error{format("SHA256SUMS.txt does not list {}.", file_name)};

    {
        Fd package(create_fresh(target));
        if (!package.ok()) return Error{format("{}: {}", path_text(target), system_text(errno))};
        // Set only after the file was created: had the open failed because the name was taken, the
        // clean-up must not delete that other file.
        made.target = target;
        if (auto saved = download(service, asset, package.get(), kPackageLimit); !saved) return saved;
    }
    // The digest is taken from the file as it lies on disk, so a fault in writing shows as well as
    // one in the transfer. The whole package is held in memory for this.
    const auto package = orv_core::files::read_regular(target, kPackageLimit);
    if (package.fault != orv_core::files::ReadFault::None) {
        const std::string why = package.fault == orv_core::files::ReadFault::Io ? package.system_text
                                                                                 : system_text(EINVAL);
        return Error{format("{}: {}", path_text(target), why)};
    }
    // Compared before the file becomes executable or takes the launcher's name; on a mismatch the
    // clean-up deletes it.
    if (sha256_of(package.bytes) != entry->digest)
        return Error{"The download does not match its checksum; it is damaged."};
    // Made executable before the rename, so the launcher's name does not point to a file that
    // cannot be started.
    if (auto executable = steps.make_executable(target); !executable)
        return Error{format("Could not make the update executable: {}", executable.error().text)};
    if (auto replaced = steps.replace(target, running); !replaced)
        return Error{format("Could not replace {} (is the folder writable?): {}", path_text(running),
                            replaced.error().text)};
    // Renamed into place: the ".update" name is no longer this install's to remove.
    made.target.reset();
    // The checksum list and the temporary folder are removed on success too, as the clean-up
    // object goes out of scope here.
    return {};
}

}  // namespace

// The AppImage runtime sets this variable to the path of the image. A value that is empty or does
// not lead to a regular file counts as not running from one.
std::optional<fs::path> appimage() {
    const char* value = std::getenv("APPIMAGE");
    if (!value || !*value) return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(value, ec)) return std::nullopt;
    return fs::path(value);
}

bool can_install() { return appimage().has_value(); }

// Appends to the full name instead of replacing the extension: "app.AppImage" with ".update"
// becomes "app.AppImage.update".
fs::path old_name_with(const fs::path& path, std::string_view suffix) {
    fs::path grown = path;
    grown += std::string(suffix);
    return grown;
}

// A running AppImage wins. Otherwise only the file name of the executable is kept and looked for
// in the given folder: "/opt/a" and "/tmp/b/launcher" give "/opt/a/launcher". A path without a
// file name gives none.
std::optional<fs::path> relaunch_path(const fs::path& exe_dir, const std::optional<fs::path>& executable,
                                      const std::optional<fs::path>& running) {
    if (running) return running;
    if (!executable || !executable->has_filename()) return std::nullopt;
    return exe_dir / executable->filename();
}

InstallSteps InstallSteps::system() {
    InstallSteps steps;
    steps.make_executable = [](const fs::path& p) -> Result<void> {
        if (::chmod(p.c_str(), 0755) != 0) return Error{system_text(errno)};
        return {};
    };
    // The rename swaps the name in one step, so there is no moment without a launcher at that
    // path. The running process keeps using the old file it has open.
    steps.replace = [](const fs::path& from, const fs::path& to) -> Result<void> {
        if (::rename(from.c_str(), to.c_str()) != 0) return Error{system_text(errno)};
        return {};
    };
    return steps;
}

Result<void> download_and_install(const Service& service, const Release& release,
                                  const std::optional<fs::path>& running, const InstallSteps& steps) {
    if (!release.asset) return Error{"This release has no package for this system."};
    if (!running) return Error{"This launcher is not running from an AppImage."};
    return install(service, release, *running, steps);
}

// Failures are ignored throughout, so a leftover that cannot be deleted now simply stays. It must
// not run during an install, whose ".update" file it would delete.
void remove_leftovers(const fs::path& exe_dir, const fs::path& executable, const std::optional<fs::path>& running) {
    std::error_code ec;
    // An application bundle: <name>.app/Contents/MacOS/<program>.
    const fs::path macos = executable.parent_path();
    const fs::path contents = macos.parent_path();
    const fs::path bundle = contents.parent_path();
    // All three levels must match before a folder is removed with its contents:
    // "/Apps/X.app/Contents/MacOS/x" leads to "/Apps/X.app.old".
    if (macos.filename() == "MacOS" && contents.filename() == "Contents" && bundle.extension() == ".app")
        fs::remove_all(old_name_with(bundle, ".old"), ec);
    if (running) fs::remove(old_name_with(*running, ".update"), ec);
    for (fs::directory_iterator it(exe_dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = orv_core::text::ascii_lower(orv_core::text::lossy_utf8(it->path().filename().native()));
        if (name.ends_with(".exe.old") || name.ends_with(".dll.old")) {
            // A separate error code, because the loop stops on the other one: a single file that
            // cannot be deleted must not end the search.
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

}  // namespace orv_launcher::update
