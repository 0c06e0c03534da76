// The process entry: the early answers, the call of the main function, and the fatal path
// that turns its error into a message on standard error and exit status 2.
#pragma once

#include "orv_tools/installation/release_tables.hpp"
#include "orvane/cli/cli.hpp"

#include <iosfwd>
#include <string_view>

namespace orvane {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFatal = 2;

// Runs the program on the process arguments and gives its exit status.
int main(int argc, char** argv);
// The same with the release tables that recognise the game files and what the help says
// of them: the game's test variant is this entry with the tables of the synthetic
// installation and a help that names it.
int main(int argc, char** argv, const orv_tools::ReleaseTables& releases, const cli::Plays& plays);

// Keeps the memory the program frees for its next allocations (the allocator's settings
// for the whole process; the entry sets them first).
void keep_freed_memory();

// Writes "ORVANE ERROR: {}" to `err`; when `terminal` is set (standard input is a terminal)
// it also asks "Press Enter to close." and reads one line from `in`, whatever it holds.
// Gives the fatal exit status.
int report_fatal(std::string_view text, std::ostream& err, std::istream& in, bool terminal);

}  // namespace orvane
