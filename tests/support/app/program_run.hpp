// Runs a built program of the project as a child process, as the launcher starts it:
// standard input from /dev/null, standard output and standard error caught in full, the
// environment of the test without ORV_DEV plus the entries the test names.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orv_test::app {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when it did not start or did not exit
    std::string out;
    std::string err;
};

// Runs `binary` with `args` (the program name is put in front). An `env` entry
// "NAME=value" sets NAME; "NAME=" alone removes it.
ProgramRun run_program(const std::filesystem::path& binary, const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {});

// The lines of `text` that begin with `head`, in order.
std::vector<std::string> lines_starting(const std::string& text, const std::string& head);

}  // namespace orv_test::app
