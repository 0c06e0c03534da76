/*
 * Spawns a program, waits for it to end and hands back its exit status and both outputs. The
 * outputs go to files in a fresh temporary folder, so a child that writes a lot cannot stall on a
 * full pipe while the parent waits. They are read after the wait and before the folder is removed.
 */
#include "support/app/program_run.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

// POSIX leaves this declaration to the program; it stands outside the namespaces to name the C
// library's variable.
extern char** environ;

namespace orv_test::app {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        // The name keeps its '=', so an extra "PATH=x" replaces PATH but not PATHS.
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        const bool replaced =
            std::any_of(extra.begin(), extra.end(), [&](const std::string& x) { return x.starts_with(name); });
        if (!entry.starts_with("ORV_DEV=") && !replaced) env.emplace_back(entry);
    }
    for (const std::string& x : extra)
        if (!x.ends_with("=")) env.push_back(x);
    return env;
}

// The pointers refer into `strings`, which must stay alive and unchanged until the spawn; the
// closing null marks the end of the array.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

ProgramRun run_program(const fs::path& binary, const std::vector<std::string>& args,
                       const std::vector<std::string>& env) {
    // `mkdtemp` overwrites the six X in place, so the string must be writable and end with them.
    std::string pattern = (fs::temp_directory_path() / "orvane-run-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    const fs::path folder = pattern;
    const fs::path out_path = folder / "out", err_path = folder / "err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> argv_text{binary.string()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<std::string> env_text = environment(env);
    auto argv = pointers(argv_text), envp = pointers(env_text);
    ProgramRun run;
    pid_t pid = -1;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal gives -1, the same as one that did not start.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = read_all(out_path);
    run.err = read_all(err_path);
    std::error_code ec;
    // The error code overload does not throw, so a failed removal does not lose the result.
    fs::remove_all(folder, ec);
    return run;
}

std::vector<std::string> lines_starting(const std::string& text, const std::string& head) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(head)) found.push_back(line);
    return found;
}

}  // namespace orv_test::app
