#include "orv_launcher/desktop/process.hpp"

#include "orv_core/base/files.hpp"

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orv_launcher::desktop {
namespace {

using orv_core::Error;
using orv_core::Result;

constexpr std::size_t kOutputLimit = 64 * 1024;

// The program and its arguments as the NUL-ended vector the system takes; the strings are
// borrowed.
std::vector<char*> argument_vector(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) == -1) {
        if (errno != EINTR) return -1;
    }
    return status;
}

// Owns a file descriptor.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // The descriptor, no longer owned.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

}  // namespace

Result<Finished> run_captured(const std::string& program, const std::vector<std::string>& args) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return Error{orv_core::files::system_text(errno)};
    Fd read_end(ends[0]), write_end(ends[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy on standard output is the child's only descriptor of the pipe: both pipe
    // ends close on exec.
    posix_spawn_file_actions_adddup2(&actions, write_end.get(), STDOUT_FILENO);
    std::vector<char*> argv = argument_vector(program, args);
    pid_t pid = 0;
    const int started = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return Error{orv_core::files::system_text(started)};
    write_end.reset();

    Finished finished;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(read_end.get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        const std::size_t room = kOutputLimit - std::min(kOutputLimit, finished.output.size());
        finished.output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
    }
    read_end.reset();
    const int status = wait_for(pid);
    finished.success = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return finished;
}

Result<int> open_log(const std::filesystem::path& path) {
    // The folder is held first, without following a link in its place, and the log opened
    // in it: a folder swapped for a link meanwhile is not written through either.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.get() < 0) {
        const int error = errno;
        if (error == ELOOP || error == ENOTDIR) return Error{"its folder is not a real directory"};
        return Error{orv_core::files::system_text(error)};
    }
    // Without O_NONBLOCK the open of a FIFO waits for a reader, for ever if none comes.
    // Without O_TRUNC: nothing is emptied before it is known to be a regular file.
    Fd fd(::openat(dir.get(), path.filename().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK,
                   0666));
    if (fd.get() < 0) {
        const int error = errno;
        if (error == ELOOP) return Error{"a symbolic link"};
        // A FIFO without a reader, a socket, or a device without its hardware.
        if (error == ENXIO) return Error{"not a regular file"};
        return Error{orv_core::files::system_text(error)};
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return Error{orv_core::files::system_text(errno)};
    if (!S_ISREG(info.st_mode)) return Error{"not a regular file"};
    // A second name of the file may stand anywhere: emptying and filling the log would
    // empty and fill the file of that name.
    if (info.st_nlink != 1) return Error{"a hard link to another file"};
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags == -1 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd.get(), 0) != 0)
        return Error{orv_core::files::system_text(errno)};
    return fd.release();
}

Result<Child> start_watched(const Watched& watched) {
    // Emptied before the start.
    Result<int> opened = open_log(watched.log);
    Fd log(opened ? *opened : -1);
    Fd second(log.get() >= 0 ? ::fcntl(log.get(), F_DUPFD_CLOEXEC, 3) : -1);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (log.get() >= 0) {
        posix_spawn_file_actions_adddup2(&actions, log.get(), STDERR_FILENO);
        if (second.get() >= 0) posix_spawn_file_actions_adddup2(&actions, second.get(), STDOUT_FILENO);
    }
    posix_spawn_file_actions_addchdir_np(&actions, watched.folder.c_str());
    std::vector<char*> argv = argument_vector(watched.program, watched.args);
    pid_t pid = 0;
    const int started = ::posix_spawn(&pid, watched.program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return Error{orv_core::files::system_text(started)};
    return Child{.pid = pid, .logged = log.get() >= 0, .unlogged = opened ? std::string() : opened.error().text};
}

Poll poll(const Child& child) {
    int status = 0;
    const pid_t done = ::waitpid(child.pid, &status, WNOHANG);
    if (done == child.pid) return {Poll::State::Ended, status};
    if (done == 0) return {Poll::State::Running, 0};
    return {Poll::State::Unknown, 0};
}

Result<void> start_detached(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv = argument_vector(program, args);
    pid_t pid = 0;
    const int started = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (started != 0) return Error{orv_core::files::system_text(started)};
    std::thread([pid] { wait_for(pid); }).detach();
    return {};
}

}  // namespace orv_launcher::desktop
