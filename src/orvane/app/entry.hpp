// The process entry: the early answers, the call of the main function, and the fatal path
// that turns its error into a message on standard error and exit status 2.
#pragma once

#include <iosfwd>
#include <string_view>

namespace orvane {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFatal = 2;

// Runs the program on the process arguments and gives its exit status.
int main(int argc, char** argv);

// Writes "ORVANE ERROR: {}" to `err`; when `terminal` is set (standard input is a terminal)
// it also asks "Press Enter to close." and reads one line from `in`, whatever it holds.
// Gives the fatal exit status.
int report_fatal(std::string_view text, std::ostream& err, std::istream& in, bool terminal);

}  // namespace orvane
