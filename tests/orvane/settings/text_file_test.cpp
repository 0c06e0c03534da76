#include "orvane/settings/text_file.hpp"

#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The folder flush cannot be made to fail on a healthy file system, so this test binary
// stands between the program and the C library's fsync: a flush of a folder is counted and
// answered with the error a test sets (0: the real flush). Every other flush passes through.
namespace {
std::atomic<int> folder_fsyncs{0};
std::atomic<int> folder_fsync_error{0};
}  // namespace

extern "C" int fsync(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ++folder_fsyncs;
        if (const int error = folder_fsync_error.load()) {
            errno = error;
            return -1;
        }
    }
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

namespace orvane::settings {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempFolder;

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ReadText, RegularUtf8WithinTheLimit) {
    TempFolder t;
    const auto file = t.write("a.cfg", "h\xC3\xA9llo");
    fs::create_symlink(file, t / "link.cfg");
    auto read = read_text(file, 6);
    ASSERT_TRUE(read.ok()) << read.error().text;
    EXPECT_EQ(*read, "h\xC3\xA9llo");

    struct Case {
        fs::path path;
        std::uint64_t limit;
        std::string reason;
    };
    const Case kCases[] = {
        {file, 5, "larger than 5 bytes"},
        {t.write("bad.cfg", "a\xFF"), 100, "not UTF-8 text"},
        {t / "link.cfg", 100, "not a regular file"},
        {t.path(), 100, "not a regular file"},
        {t / "missing", 100, "No such file or directory"},
    };
    for (const Case& c : kCases) {
        auto refused = read_text(c.path, c.limit);
        ASSERT_FALSE(refused.ok()) << c.path;
        EXPECT_EQ(refused.error().text, c.reason) << c.path;
    }
}

TEST(SaveText, ReplacesTheTargetAndLeavesNoTemporary) {
    TempFolder t;
    const auto target = t.write("config.cfg", "old");
    ASSERT_TRUE(save_text(target, "new text\n").ok());
    EXPECT_EQ(read_file(target), "new text\n");
    EXPECT_EQ(names_in(t.path()), (std::vector<std::string>{"config.cfg"}));
}

// The rename is only durable once the folder is flushed: a save flushes it, and a failed
// flush is reported although the file was replaced. A file system that cannot flush a
// folder (EINVAL) is no failure.
TEST(SaveText, FlushesTheFolderAfterTheRename) {
    TempFolder t;
    const auto target = t.write("config.cfg", "old");
    struct Case {
        int error;
        std::string want;  // empty: saved
    };
    const Case kCases[] = {
        {0, ""},
        {EINVAL, ""},
        {EIO, target.string() + ": cannot sync its folder: Input/output error"},
    };
    for (const Case& c : kCases) {
        folder_fsyncs = 0;
        folder_fsync_error = c.error;
        auto r = save_text_as(target, "new " + std::to_string(c.error), 4711);
        folder_fsync_error = 0;
        EXPECT_EQ(folder_fsyncs.load(), 1) << c.error;
        EXPECT_EQ(r.ok() ? "" : r.error().text, c.want) << c.error;
        EXPECT_EQ(read_file(target), "new " + std::to_string(c.error));
        EXPECT_EQ(names_in(t.path()), (std::vector<std::string>{"config.cfg"}));
    }
}

TEST(SaveText, CountedNamesWhenTheTemporaryExists) {
    TempFolder t;
    const auto target = t / "config.cfg";
    t.write(".config.cfg.4711.tmp", "someone else's");
    ASSERT_TRUE(save_text_as(target, "A", 4711).ok());
    EXPECT_EQ(read_file(target), "A");
    EXPECT_EQ(read_file(t / ".config.cfg.4711.tmp"), "someone else's");

    // Every name up to the counter 100 taken: no temporary name is left.
    for (int n = 1; n <= 100; ++n) t.write(".config.cfg.4711." + std::to_string(n) + ".tmp", "");
    auto r = save_text_as(target, "B", 4711);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text, target.string() + ": cannot make a temporary name");
    EXPECT_EQ(read_file(target), "A");

    // The counter 100 is still tried.
    fs::remove(t / ".config.cfg.4711.100.tmp");
    ASSERT_TRUE(save_text_as(target, "C", 4711).ok());
    EXPECT_EQ(read_file(target), "C");
}

// A write that fails half-way (the file-size limit of the process) names the counted
// temporary file, removes it and leaves the old target whole. Run in a child process, whose
// limit does not reach the tests.
TEST(SaveText, FailedWriteLeavesNothingHalfWritten) {
    TempFolder t;
    const auto target = t.write("config.cfg", "the old preferences\n");
    t.write(".config.cfg.4711.tmp", "");
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipe_fds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto r = save_text_as(target, std::string(100000, 'x'), 4711);
        const std::string text = r.ok() ? "(saved)" : r.error().text;
        [[maybe_unused]] auto n = ::write(pipe_fds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string message;
    char buf[512];
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) message.append(buf, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(message, (t / ".config.cfg.4711.1.tmp").string() + ": write failed: File too large");
    EXPECT_EQ(read_file(target), "the old preferences\n");
    EXPECT_EQ(names_in(t.path()), (std::vector<std::string>{".config.cfg.4711.tmp", "config.cfg"}));
}

// A save killed between making its temporary file and the rename leaves that file behind;
// the next save of the same file removes such leftovers of writers that are gone, and
// nothing else. No process ever has an id beyond the system's largest (at most 2^22), so
// the ids near 2^31 are of writers that are gone.
TEST(SaveText, RemovesTheLeftoversOfGoneWritersOnly) {
    TempFolder t;
    const auto target = t.write("config.cfg", "old");
    const auto elsewhere = t.write("elsewhere/notes.txt", "Tarrowby ledger\n");
    enum class Kind { File, Link, Folder };
    struct Entry {
        std::string name;
        Kind kind;
        bool stays;
    };
    const std::string live = std::to_string(::getpid());
    const Entry entries[] = {
        {".config.cfg.2147483646.tmp", Kind::File, false},
        {".config.cfg.2147483645.100.tmp", Kind::File, false},
        {".config.cfg." + live + ".tmp", Kind::File, true},  // a live process's save in progress
        {".config.cfg." + live + ".3.tmp", Kind::File, true},
        {".config.cfg.1.tmp", Kind::File, true},  // the first process: alive
        {".config.cfg.2147483646.101.tmp", Kind::File, true},  // beyond the last counter
        {".config.cfg.02147483646.tmp", Kind::File, true},  // not a number as written
        {".config.cfg.2147483646.0.tmp", Kind::File, true},
        {".config.cfg.4294967297.tmp", Kind::File, true},  // no process id at all
        {".config.cfg.2147483646.tmp.old", Kind::File, true},
        {".launcher.cfg.2147483646.tmp", Kind::File, true},  // another file's
        {"config.cfg.2147483646.tmp", Kind::File, true},
        {".config.cfg.2147483644.tmp", Kind::Link, true},  // never followed
        {".config.cfg.2147483643.tmp", Kind::Folder, true},
    };
    std::vector<std::string> want = {"config.cfg", "elsewhere"};
    for (const Entry& e : entries) {
        switch (e.kind) {
        case Kind::File:
            t.write(e.name, "left over");
            break;
        case Kind::Link:
            fs::create_symlink(elsewhere, t / e.name);
            break;
        case Kind::Folder:
            fs::create_directory(t / e.name);
            break;
        }
        if (e.stays) want.push_back(e.name);
    }
    std::sort(want.begin(), want.end());

    ASSERT_TRUE(save_text_as(target, "new", 4711).ok());
    EXPECT_EQ(read_file(target), "new");
    EXPECT_EQ(names_in(t.path()), want);
    EXPECT_EQ(read_file(elsewhere), "Tarrowby ledger\n");
}

TEST(SaveText, ErrorTexts) {
    TempFolder t;
    struct Case {
        fs::path target;
        std::string want;
    };
    const Case cases[] = {
        {"/", "/: no parent directory"},
        {"", ": no parent directory"},
        {t / "..", (t / "..").string() + ": invalid file name"},
        {t / "bad\xFFname", (t / "bad").string() + "\xEF\xBF\xBDname: invalid file name"},
        {t / "missing/config.cfg",
         (t / "missing/.config.cfg.4711.tmp").string() + ": cannot create a temporary file: No such file or directory"},
    };
    for (const auto& c : cases) {
        auto r = save_text_as(c.target, "x", 4711);
        ASSERT_FALSE(r.ok()) << c.target;
        EXPECT_EQ(r.error().text, c.want);
    }
}

TEST(SaveText, FailedRenameRemovesTheTemporary) {
    TempFolder t;
    t.write("config.cfg/inside", "kept");  // a folder with content stands where the file should be
    auto r = save_text_as(t / "config.cfg", "x", 4711);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().text.starts_with((t / "config.cfg").string() + ": cannot replace atomically: "))
        << r.error().text;
    EXPECT_EQ(names_in(t.path()), (std::vector<std::string>{"config.cfg"}));
    EXPECT_EQ(read_file(t / "config.cfg/inside"), "kept");
}

}  // namespace
}  // namespace orvane::settings
