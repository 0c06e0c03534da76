// Child processes of the launcher: programs found on PATH, started with an argument vector
// (never through a shell), their own ends of any pipe closed on exec. Each child is waited
// for by its process id only, so that no wait ever takes another child's status.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orv_launcher::desktop {

// A child that the launcher started and watches (the game program).
struct Child {
    int pid = -1;
    bool logged = false;  // its output goes to the log named at its start
    std::string unlogged;  // when it does not: why the log could not be opened
};

// Opens a log for writing from its start: created with permission bits 0666 before the
// process mask when absent, closed on exec. Only a regular file of one name, in a folder
// that is a real directory, is taken, and then truncated: a symbolic link in the log's or
// its folder's place is not followed and a hard link is not written, so the launcher never
// empties a file of another name, and a FIFO or a device is opened without waiting and
// refused, so that nothing in the log's place can hold the launcher up. The descriptor,
// which the caller closes, or why not ("not a regular file", "a symbolic link", "a hard
// link to another file", "its folder is not a real directory", the system's text).
orv_core::Result<int> open_log(const std::filesystem::path& path);

// A watched child's start: the program (a path, not looked up on PATH) and its arguments,
// the working folder, and the log that takes its standard output and error.
struct Watched {
    std::string program;
    std::vector<std::string> args;
    std::filesystem::path folder;
    std::filesystem::path log;
};

// Starts the program without waiting, standard input on the null device, in the working
// folder (set for the child alone: the launcher's own never changes). The log is opened
// first (created with permission bits 0666 before the process mask, truncated), so it is
// emptied even when the start then fails; standard error goes to it and standard output to
// a second handle on it (one shared offset, so neither overwrites the other). A log that
// cannot be opened (a link, a FIFO or anything else that is not a regular file of one
// name in its place) leaves both outputs the launcher's own, `logged` false and the reason in
// `unlogged`. The error is the system's text when the program cannot be started.
orv_core::Result<Child> start_watched(const Watched& watched);

// A question to the system, without waiting, whether the child has ended.
struct Poll {
    enum class State : std::uint8_t { Running, Unknown, Ended };
    State state = State::Unknown;  // Unknown: the question failed; ask again later
    int status = 0;                // the wait status when Ended
};
// Asks about this child's process id alone; an ended child is reaped by the question.
Poll poll(const Child& child);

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
