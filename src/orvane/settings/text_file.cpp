#include "orvane/settings/text_file.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"

#include <cerrno>
#include <cstdio>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::settings {
namespace {

using orv_core::Error;
using orv_core::files::path_text;
using orv_core::files::system_text;

constexpr int kTemporaryTries = 100;

// Writes everything, retrying short writes; the errno of a failure.
int write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Flushes a folder's entries to the device; the errno of a failure.
int sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// The process id in a temporary name, when `text` is one exactly as this writer writes
// it: decimal, above 0, without sign or leading zero.
std::optional<long> pid_in(std::string_view text) {
    const auto value = orv_core::decimal::parse_unsigned<std::uint32_t>(text);
    if (!value || *value == 0 || *value > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max()) ||
        orv_core::format("{}", *value) != text)
        return std::nullopt;
    return static_cast<long>(*value);
}

// The writer's process id when `entry` is one of its temporary names for the file `name`:
// ".<name>.<pid>.tmp" or ".<name>.<pid>.<n>.tmp" with n from 1 to the last try.
std::optional<long> temporary_of(std::string_view entry, std::string_view name) {
    const std::string head = "." + std::string(name) + ".";
    constexpr std::string_view kTail = ".tmp";
    if (entry.size() <= head.size() + kTail.size() || !entry.starts_with(head) || !entry.ends_with(kTail))
        return std::nullopt;
    std::string_view middle = entry.substr(head.size(), entry.size() - head.size() - kTail.size());
    if (const std::size_t dot = middle.find('.'); dot != std::string_view::npos) {
        const auto n = pid_in(middle.substr(dot + 1));
        if (!n || *n > kTemporaryTries) return std::nullopt;
        middle = middle.substr(0, dot);
    }
    return pid_in(middle);
}

// Removes what a save of `name` killed between creating its temporary file and the rename
// left in the folder: regular files of this writer's names whose process is gone. Names of
// `own` (this process), of a live process, links and everything else stay. A link is never
// followed: a file is unlinked by its own name. Failures are ignored.
void remove_leftovers(const std::filesystem::path& folder, std::string_view name, long own) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string entry = it->path().filename().native();
        const auto pid = temporary_of(entry, name);
        if (!pid || *pid == own) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::kill(static_cast<pid_t>(*pid), 0) == 0 || errno != ESRCH) continue;
        ::unlink(it->path().c_str());
    }
}

}  // namespace

orv_core::Result<std::string> read_text(const std::filesystem::path& path, std::uint64_t limit) {
    using orv_core::files::ReadFault;
    auto outcome = orv_core::files::read_regular(path, limit);
    switch (outcome.fault) {
    case ReadFault::None:
        break;
    case ReadFault::NotRegular:
        return Error{"not a regular file"};
    case ReadFault::TooLarge:
        return Error{orv_core::format("larger than {} bytes", limit)};
    case ReadFault::Missing:
    case ReadFault::Io:
        return Error{outcome.system_text};
    }
    std::string text(outcome.bytes.begin(), outcome.bytes.end());
    if (!orv_core::text::is_valid_utf8(text)) return Error{"not UTF-8 text"};
    return text;
}

orv_core::Result<void> save_text(const std::filesystem::path& path, std::string_view text) {
    return save_text_as(path, text, static_cast<long>(::getpid()));
}

orv_core::Result<void> save_text_as(const std::filesystem::path& path, std::string_view text, long pid) {
    // A path that is empty or only a root has no folder to write in.
    if (path.empty() || !path.has_relative_path())
        return Error{orv_core::format("{}: no parent directory", path_text(path))};
    const std::filesystem::path folder = path.parent_path();
    const std::string name = path.filename().native();
    if (name.empty() || name == "." || name == ".." || !orv_core::text::is_valid_utf8(name))
        return Error{orv_core::format("{}: invalid file name", path_text(path))};

    remove_leftovers(folder, name, pid);

    std::filesystem::path temporary;
    int fd = -1;
    for (int n = 0; n <= kTemporaryTries && fd < 0; ++n) {
        const std::string temp_name = n == 0 ? orv_core::format(".{}.{}.tmp", name, pid)
                                             : orv_core::format(".{}.{}.{}.tmp", name, pid, n);
        temporary = folder / temp_name;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        // Taken at once: making the message may change errno.
        const int error = errno;
        if (fd < 0 && error != EEXIST)
            return Error{orv_core::format("{}: cannot create a temporary file: {}", path_text(temporary),
                                          system_text(error))};
    }
    if (fd < 0) return Error{orv_core::format("{}: cannot make a temporary name", path_text(path))};

    int failure = write_all(fd, text);
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
        ::unlink(temporary.c_str());
        return Error{orv_core::format("{}: write failed: {}", path_text(temporary), system_text(failure))};
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Error{orv_core::format("{}: cannot replace atomically: {}", path_text(path), system_text(error))};
    }
    // The rename lives in the folder: until the folder is flushed too, a power loss can
    // bring the old file back. File systems that cannot flush a folder answer EINVAL; the
    // rename is then as safe as they make it.
    if (const int error = sync_folder(folder); error != 0 && error != EINVAL)
        return Error{orv_core::format("{}: cannot sync its folder: {}", path_text(path), system_text(error))};
    return {};
}

orv_core::Result<void> save_text_keeping(const std::filesystem::path& path, std::string_view text,
                                         std::optional<std::string>& refused) {
    if (refused) {
        std::filesystem::path kept = path;
        kept += ".refused";
        // rename() replaces an older copy; a link is moved as the link.
        if (::rename(path.c_str(), kept.c_str()) != 0 && errno != ENOENT) {
            const int error = errno;
            return Error{orv_core::format("{}: cannot keep the refused file as {}: {}", path_text(path),
                                          path_text(kept), system_text(error))};
        }
        refused.reset();
    }
    return save_text(path, text);
}

}  // namespace orvane::settings
