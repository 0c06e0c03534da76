// Runs of the built program for the program tests: the binary started with arguments and
// extra environment entries, standard input from /dev/null (as the launcher starts it) or
// from a terminal, its exit status and both outputs kept; and readers of what such a run
// leaves: its pictures, its REPLAY_STATE lines and their fields.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::testing_support {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `binary` (the shipped game unless named) with `args` in the environment of this
// process without ORV_DEV, plus the entries of `env_extra` (an entry "NAME=" alone removes
// NAME). Standard input is `stdin_path`, or the file descriptor `stdin_fd` when that is not
// negative.
Outcome run_program(std::vector<std::string> args, const std::vector<std::string>& env_extra = {},
                    const char* stdin_path = "/dev/null", int stdin_fd = -1, const char* binary = ORVANE_BINARY);

// Whether an X display can be opened (the window runs need one).
bool display_reachable();

// The file names in `folder`, sorted.
std::vector<std::string> pictures_in(const std::filesystem::path& folder);

// The lines of a run's standard error that start with `head`, in order (every line for an
// empty `head`).
std::vector<std::string> lines_starting(const std::string& err, std::string_view head);

// The REPLAY_STATE lines of a run's standard error, in order.
std::vector<std::string> replay_states(const std::string& err);

// The value of `key` in a REPLAY_STATE line, up to the next comma or closing bracket.
std::string state_field(const std::string& line, const std::string& key);

// The frame number of a REPLAY_STATE line.
std::uint64_t state_frame(const std::string& line);

// The words of the bracketed field `key` of a REPLAY_STATE line, as written ("12,40" of
// "hull":[12,40]); empty when the line has no such field.
std::string state_list(const std::string& line, const std::string& key);

// The "position" words of a REPLAY_STATE line, as written.
std::string state_position(const std::string& line);

}  // namespace orvane::testing_support
