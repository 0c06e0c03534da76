// The launcher's test variant (orv-launcher-fixture) run as a child process from a data root
// of the test's own: the program is copied into the root (a symbolic link would resolve to
// the build folder and the root search would start there), its standard error goes to a
// file the test reads while it runs.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orv_launcher::testing {

class LauncherProcess {
public:
    // Copies the fixture into `root` and starts it there with this process's environment
    // without the `unset` variables, plus `extra` ("NAME=value"); leak checks are off.
    LauncherProcess(const std::filesystem::path& root, const std::vector<std::string>& unset,
                    const std::vector<std::string>& extra = {});
    // A process still running is killed.
    ~LauncherProcess();
    LauncherProcess(const LauncherProcess&) = delete;
    LauncherProcess& operator=(const LauncherProcess&) = delete;

    bool started() const { return pid_ > 0; }
    int pid() const { return pid_; }
    std::string errors() const;
    // Waits until standard error holds `text` or the process ended; whether it holds it.
    bool wait_for_error_text(const std::string& text, std::chrono::seconds timeout);
    // The exit status once the process ended (-1 when a signal ended it); none on timeout.
    std::optional<int> wait(std::chrono::seconds timeout);

private:
    std::filesystem::path err_;
    int pid_ = -1;
    std::optional<int> status_;
};

}  // namespace orv_launcher::testing
