// Child processes of the launcher: programs found on PATH, started with an argument vector
// (never through a shell), their own ends of any pipe closed on exec. Each child is waited
// for by its process id only, so that no wait ever takes another child's status.
#pragma once

#include "orv_core/base/result.hpp"

#include <string>
#include <vector>

namespace orv_launcher::desktop {

// A child that the launcher started and watches (the game program).
struct Child {
    int pid = -1;
};

struct Finished {
    bool success = false;  // ended normally with status 0
    std::string output;    // its standard output (the first 64 KiB)
};

// Runs the program to its end with its standard output captured; standard input and error
// are the launcher's. The error (the system's text) when it cannot be started at all.
orv_core::Result<Finished> run_captured(const std::string& program, const std::vector<std::string>& args);

// Starts the program and does not wait for it; a thread of its own collects its end.
orv_core::Result<void> start_detached(const std::string& program, const std::vector<std::string>& args);

}  // namespace orv_launcher::desktop
