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

// The writer's process id when `entry` is one of its temporary names for a file whose name
// `targets` accepts: ".<name>.<pid>.tmp" or ".<name>.<pid>.<n>.tmp" with n from 1 to the
// last try. Both readings of a name that ends in two numbers are tried.
std::optional<long> temporary_of(std::string_view entry, const LeftoverTargets& targets) {
    constexpr std::string_view kTail = ".tmp";
    if (!entry.starts_with('.') || !entry.ends_with(kTail)) return std::nullopt;
    const std::string_view middle = entry.substr(1, entry.size() - 1 - kTail.size());
    const std::size_t last = middle.rfind('.');
    if (last == std::string_view::npos) return std::nullopt;
    // ".<name>.<pid>.tmp"
    if (const auto pid = pid_in(middle.substr(last + 1)); pid && last > 0 && targets(middle.substr(0, last)))
        return pid;
    // ".<name>.<pid>.<n>.tmp"
    const auto n = pid_in(middle.substr(last + 1));
    if (!n || *n > kTemporaryTries) return std::nullopt;
    const std::size_t before = middle.rfind('.', last == 0 ? 0 : last - 1);
    if (before == std::string_view::npos || before == 0) return std::nullopt;
    const auto pid = pid_in(middle.substr(before + 1, last - before - 1));
    if (pid && targets(middle.substr(0, before))) return pid;
    return std::nullopt;
}

// Removes what a write killed between creating its temporary file and putting it in place
// left in the folder: regular files of this writer's names for the accepted targets whose
// process is gone. Names of `own` (this process), of a live process, links and everything
// else stay. A link is never followed: a file is unlinked by its own name. Failures are
// ignored.
void remove_leftovers(const std::filesystem::path& folder, const LeftoverTargets& targets, long own) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string entry = it->path().filename().native();
        const auto pid = temporary_of(entry, targets);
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
    const std::string name = path.filename().native();
    return write_atomic(path, bytes, pid, placing, texts, [&name](std::string_view target) { return target == name; });
}

Result<void> write_atomic(const std::filesystem::path& path, std::string_view bytes, long pid, Placing placing,
                          const AtomicTexts& texts, const LeftoverTargets& leftovers) {
    // A path that is empty or only a root has no folder to write in.
    if (path.empty() || !path.has_relative_path()) return Error{format(texts.no_parent, path_text(path))};
    const std::filesystem::path folder = path.parent_path();
    const std::string name = path.filename().native();
    if (name.empty() || name == "." || name == ".." || !text::is_valid_utf8(name))
        return Error{format(texts.invalid_name, path_text(path))};

    remove_leftovers(folder, leftovers, pid);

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
