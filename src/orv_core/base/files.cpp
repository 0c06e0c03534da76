/*
 * Reads and writes files through POSIX calls, handing failures back as values: the readers fill in
 * a ReadOutcome, the writers return an Error with the system's text. Both readers test the opened
 * descriptor for a regular file, so the answer holds for the file actually read even if the path
 * was replaced meanwhile. The bounded reader also looks at the path before opening it. The span
 * form of write_whole goes through the callback form, which has the one write loop. A descriptor
 * is closed before the function that opened it returns.
 */
#include "orv_core/base/files.hpp"

#include "orv_core/base/text.hpp"

#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv_core::files {

std::string path_text(const std::filesystem::path& path) { return text::shown_whole(path.native()); }

std::string system_text(int error_number) {
    char buf[256];
    // The GNU strerror_r gives a pointer that may or may not be buf.
    const char* s = strerror_r(error_number, buf, sizeof buf);
    return std::string(s);
}

ReadOutcome read_regular(const std::filesystem::path& path, std::uint64_t limit, Links links) {
    ReadOutcome out;
    const bool follow = links == Links::Follow;
    struct stat st {};
    if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
        // ENOTDIR means that a parent in the path is not a folder, so nothing can exist there
        // either.
        out.fault = errno == ENOENT || errno == ENOTDIR ? ReadFault::Missing : ReadFault::Io;
        out.system_text = system_text(errno);
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.fault = ReadFault::NotRegular;
        return out;
    }
    out.size = static_cast<std::uint64_t>(st.st_size);
    if (out.size > limit) {
        out.fault = ReadFault::TooLarge;
        return out;
    }
    // O_NONBLOCK keeps the open from waiting if a FIFO has taken the file's place since the check
    // above. O_NOFOLLOW likewise refuses a link that appeared since, with ELOOP.
    int fd = ::open(path.c_str(), O_RDONLY | (follow ? 0 : O_NOFOLLOW) | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        out.fault = errno == ELOOP ? ReadFault::NotRegular : ReadFault::Io;
        out.system_text = system_text(errno);
        return out;
    }
    struct stat fst {};
    if (::fstat(fd, &fst) != 0 || !S_ISREG(fst.st_mode)) {
        ::close(fd);
        out.fault = ReadFault::NotRegular;
        return out;
    }
    // The read goes straight into the vector, sized to the reported size and one byte
    // more: a file that grew shows as that byte filled. It keeps growing while the file
    // does, up to one byte past the limit.
    const std::uint64_t reach = limit == std::numeric_limits<std::uint64_t>::max() ? limit : limit + 1;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(fst.st_size, limit) + 1));
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // Checked only when the buffer is full. With limit 100 and a reported size of 10, the
            // buffer starts at 11 bytes, grows to 101 if those fill, and a 101st byte read ends in
            // TooLarge.
            if (filled > limit) {
                ::close(fd);
                out.fault = ReadFault::TooLarge;
                out.size = filled;
                out.grew = true;
                return out;
            }
            // Doubling, from at least 65536 bytes, keeps the reads few; the cap at reach keeps
            // memory bounded by the limit.
            bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(2 * filled, 65536), reach)));
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            out.fault = ReadFault::Io;
            out.system_text = system_text(errno);
            ::close(fd);
            return out;
        }
        // Only a read of 0 bytes marks the end; a short read just goes round again.
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    // Drops the unfilled rest, at least the spare byte, so that size and content agree.
    bytes.resize(filled);
    ::close(fd);
    out.size = bytes.size();
    out.bytes = std::move(bytes);
    return out;
}

ReadOutcome read_tail(const std::filesystem::path& path, std::uint64_t count) {
    ReadOutcome out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // errno is copied at once, before later calls can change it.
        const int error = errno;
        out.fault = error == ENOENT || error == ENOTDIR ? ReadFault::Missing
                    : error == ELOOP                    ? ReadFault::NotRegular
                                                        : ReadFault::Io;
        out.system_text = system_text(error);
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        out.fault = ReadFault::NotRegular;
        return out;
    }
    out.size = static_cast<std::uint64_t>(st.st_size);
    // Size 1000 and count 300 start at 700; a file shorter than count starts at 0, since the
    // unsigned difference would wrap.
    const std::uint64_t start = out.size > count ? out.size - count : 0;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(out.size - start));
    std::size_t got = 0;
    while (got < bytes.size()) {
        // pread takes its own offset, so the skipped front is neither read nor sought over.
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(start + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            out.fault = ReadFault::Io;
            out.system_text = system_text(errno);
            ::close(fd);
            return out;
        }
        if (n == 0) break;  // shortened meanwhile: what is there
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    out.bytes = std::move(bytes);
    return out;
}

Result<void> write_whole(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    // The callback form stops at an empty part, so the bytes are given once and then an empty
    // span. Empty input still creates or truncates the file.
    bool given = false;
    return write_whole(path, [&]() {
        const bool first = !given;
        given = true;
        return first ? bytes : std::span<const std::uint8_t>{};
    });
}

Result<void> write_whole(const std::filesystem::path& path, const std::function<std::span<const std::uint8_t>()>& next) {
    // Earlier content is gone from here on, so a later failure leaves a partial file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return Error{system_text(errno)};
    for (std::span<const std::uint8_t> bytes = next(); !bytes.empty(); bytes = next()) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                const int error = errno;
                ::close(fd);
                return Error{system_text(error)};
            }
            // A write may take fewer bytes than asked; the rest goes out in the next round.
            bytes = bytes.subspan(static_cast<std::size_t>(n));
        }
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0) return Error{system_text(errno)};
    return {};
}

}  // namespace orv_core::files
