// How an ended game is reported on the status line: "The game has closed." after exit code
// 0; otherwise the last line of its log that says something ("The game stopped: {}"), or,
// when there is none, the system's description of the ending.
#pragma once

#include "orv_launcher/checks/report.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orv_launcher::game {

// How much of the log's end is read back: the game's last message is at its end, however
// much it wrote before.
inline constexpr std::uint64_t kLogTail = 64u << 10;

// The system's description of a wait status: "exit status: 2", "signal: 11 (SIGSEGV)"
// (the number alone for a signal without a name), with " (core dumped)" when it says so.
std::string describe(int wait_status);

// The log's lines from the last to the first, each trimmed: the first that is not empty and
// does not begin "Press Enter" (the game's prompt after a fatal error). None when the text
// is not UTF-8 or holds no such line.
std::optional<std::string> last_message(std::string_view log);

struct Ending {
    checks::Tone tone;
    std::string text;
};

// The status line after the game ended with this wait status. `logged`: this run's output
// went to the log; when it did not, what the log holds is an earlier run's and is not read.
Ending ending(int wait_status, bool logged, const std::filesystem::path& log);

}  // namespace orv_launcher::game
