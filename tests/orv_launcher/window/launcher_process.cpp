/*
 * Runs a copied program as a child process and follows it by polling. The constructor builds the
 * environment and spawns the child, and the waiting methods then reread its error file and ask the
 * system whether it has ended. They share pid_, which stays -1 unless the spawn succeeded, and
 * status_, which is filled once the child has been reaped and from then on answers every wait.
 */
#include "launcher_process.hpp"

#include "orvane/temp_folder.hpp"
#include "support/build/build_files.hpp"

#include <csignal>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orv_launcher::testing {
namespace {

namespace fs = std::filesystem;

bool unset_here(std::string_view entry, const std::vector<std::string>& unset) {
    // The "=" makes the whole name match: "DISPLAY" drops "DISPLAY=:0" but keeps
    // "WAYLAND_DISPLAY=...".
    for (const std::string& name : unset)
        if (entry.starts_with(name + "=")) return true;
    return entry.starts_with("ASAN_OPTIONS=");
}

}  // namespace

LauncherProcess::LauncherProcess(const fs::path& root, const std::vector<std::string>& unset,
                                 const std::vector<std::string>& extra)
    : err_(root / "launcher-stderr.txt") {
    const fs::path exe = root / "orv-launcher-fixture";
    std::error_code ec;
    fs::copy_file(ORV_LAUNCHER_FIXTURE_BINARY, exe, fs::copy_options::overwrite_existing, ec);
    if (ec) return;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (!unset_here(*e, unset)) env.emplace_back(*e);
    env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    // These pointers lead into the strings of env, so env must not change from here until the
    // spawn.
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = exe.string();
    char* argv[] = {program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Truncating keeps text of an earlier run in the same root from satisfying a search.
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

LauncherProcess::~LauncherProcess() {
    // Once reaped, the process number may belong to another process, so a known status rules out
    // the kill.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

std::string LauncherProcess::errors() const { return orvane::testing_support::read_file(err_); }

bool LauncherProcess::wait_for_error_text(const std::string& text, std::chrono::seconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        if (errors().find(text) != std::string::npos) return true;
        // The child may write the text and end between the search above and this check, so the
        // file is read once more.
        if (wait(std::chrono::seconds(0))) return errors().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::optional<int> LauncherProcess::wait(std::chrono::seconds timeout) {
    if (status_ || pid_ <= 0) return status_;
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return status_;
        }
        // Tested after the poll, so a timeout of 0 still asks once without sleeping.
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace orv_launcher::testing
