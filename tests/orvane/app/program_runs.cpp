#include "program_runs.hpp"

#include "../temp_folder.hpp"

#include <X11/Xlib.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <sstream>

extern char** environ;

namespace orvane::testing_support {

namespace {

// The environment of this process without ORV_DEV, plus the given entries; an entry
// "NAME=" alone removes NAME.
std::vector<std::string> environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& x) { return x.starts_with(name); });
        if (!entry.starts_with("ORV_DEV=") && !replaced) env.emplace_back(entry);
    }
    for (const std::string& x : extra)
        if (!x.ends_with("=")) env.push_back(x);
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

Outcome run_program(std::vector<std::string> args, const std::vector<std::string>& env_extra, const char* stdin_path,
                    int stdin_fd, const char* binary) {
    TempFolder tmp;
    const std::filesystem::path out_path = tmp / "out", err_path = tmp / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
    else posix_spawn_file_actions_addopen(&actions, 0, stdin_path, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    args.insert(args.begin(), binary);
    std::vector<std::string> env = environment(env_extra);
    auto argv = pointers(args), envp = pointers(env);
    pid_t pid = -1;
    Outcome run;
    if (posix_spawn(&pid, binary, &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    return run;
}

bool display_reachable() {
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) return false;
    XCloseDisplay(probe);
    return true;
}

std::vector<std::string> pictures_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> lines_starting(const std::string& err, std::string_view head) {
    std::vector<std::string> found;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(head)) found.push_back(line);
    return found;
}

std::vector<std::string> replay_states(const std::string& err) { return lines_starting(err, "REPLAY_STATE "); }

std::string state_field(const std::string& line, const std::string& key) {
    const std::size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos) return "<missing>";
    const std::size_t from = at + key.size() + 3;
    return line.substr(from, line.find_first_of(",}", from) - from);
}

std::uint64_t state_frame(const std::string& line) { return std::stoull(state_field(line, "frame")); }

std::string state_list(const std::string& line, const std::string& key) {
    const std::string head = "\"" + key + "\":[";
    const std::size_t at = line.find(head);
    if (at == std::string::npos) return {};
    const std::size_t from = at + head.size();
    return line.substr(from, line.find(']', from) - from);
}

std::string state_position(const std::string& line) { return state_list(line, "position"); }

}  // namespace orvane::testing_support
