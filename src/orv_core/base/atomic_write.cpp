#include "orv_core/base/atomic_write.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"

#include <cerrno>
#include <limits>
#include <optional>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv_core::files {
namespace {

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
    const auto value = decimal::parse_unsigned<std::uint32_t>(text);
    if (!value || *value == 0 || *value > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max()) ||
        format("{}", *value) != text)
        return std::nullopt;
    return static_cast<long>(*value);
}

// The writer's process id when `entry` is one of its temporary names for the file `name`:
// ".<name>.<pid>.tmp" or ".<name>.<pid>.<n>.tmp" with n from 1 to the last try.
std::optional<long> temporary_of(std::string_view entry, std::string_view name) {
    const std::string head = orv_core::format(".{}.", name);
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

// Removes what a write of `name` killed between creating its temporary file and putting
// it in place left in the folder: regular files of this writer's names whose process is
// gone. Names of `own` (this process), of a live process, links and everything else stay.
// A link is never followed: a file is unlinked by its own name. Failures are ignored.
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

Result<void> write_atomic(const std::filesystem::path& path, std::string_view bytes, long pid, Placing placing,
                          const AtomicTexts& texts) {
    // A path that is empty or only a root has no folder to write in.
    if (path.empty() || !path.has_relative_path()) return Error{format(texts.no_parent, path_text(path))};
    const std::filesystem::path folder = path.parent_path();
    const std::string name = path.filename().native();
    if (name.empty() || name == "." || name == ".." || !text::is_valid_utf8(name))
        return Error{format(texts.invalid_name, path_text(path))};

    remove_leftovers(folder, name, pid);

    std::filesystem::path temporary;
    int fd = -1;
    for (int n = 0; n <= kTemporaryTries && fd < 0; ++n) {
        const std::string temp_name =
            n == 0 ? format(".{}.{}.tmp", name, pid) : format(".{}.{}.{}.tmp", name, pid, n);
        temporary = folder / temp_name;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        // Taken at once: making the message may change errno.
        const int error = errno;
        if (fd < 0 && error != EEXIST)
            return Error{format(texts.cannot_create, path_text(temporary), system_text(error))};
    }
    if (fd < 0) return Error{format(texts.no_temporary, path_text(path))};

    int failure = write_all(fd, bytes);
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
        ::unlink(temporary.c_str());
        return Error{format(texts.write_failed, path_text(temporary), system_text(failure))};
    }
    if (placing == Placing::Replace) {
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            const int error = errno;
            ::unlink(temporary.c_str());
            return Error{format(texts.cannot_place, path_text(path), system_text(error))};
        }
    } else {
        const int error = ::link(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
        ::unlink(temporary.c_str());
        if (error != 0) return Error{format(texts.cannot_place, path_text(path), system_text(error))};
    }
    // The new entry lives in the folder: until the folder is flushed too, a power loss can
    // bring the old state back. File systems that cannot flush a folder answer EINVAL; the
    // entry is then as safe as they make it.
    if (const int error = sync_folder(folder); error != 0 && error != EINVAL)
        return Error{format(texts.folder_sync, path_text(path), system_text(error))};
    return {};
}

}  // namespace orv_core::files
