#include "orv_launcher/game/ending.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/lines.hpp"
#include "orv_core/base/text.hpp"

#include <cstring>
#include <sys/wait.h>

namespace orv_launcher::game {

using orv_core::format;

std::string describe(int wait_status) {
    if (WIFEXITED(wait_status)) return format("exit status: {}", WEXITSTATUS(wait_status));
    if (WIFSIGNALED(wait_status)) {
        const int signal = WTERMSIG(wait_status);
        const char* name = ::sigabbrev_np(signal);
        std::string text = name != nullptr ? format("signal: {} (SIG{})", signal, name) : format("signal: {}", signal);
        if (WCOREDUMP(wait_status)) text += " (core dumped)";
        return text;
    }
    return format("wait status: {}", wait_status);
}

std::optional<std::string> last_message(std::string_view log) {
    if (!orv_core::text::is_valid_utf8(log)) return std::nullopt;
    const auto lines = orv_core::lines::split(log);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const std::string_view line = orv_core::text::trim(it->text);
        if (!line.empty() && !line.starts_with("Press Enter")) return std::string(line);
    }
    return std::nullopt;
}

Ending ending(int wait_status, bool logged, const std::filesystem::path& log) {
    if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) return {checks::Tone::Ok, "The game has closed."};
    if (logged) {
        // One byte more than the tail: the byte before it tells whether the tail's first line
        // is whole.
        constexpr std::uint64_t kRead = kLogTail + 1;
        const auto read = orv_core::files::read_tail(log, kRead);
        if (read.fault == orv_core::files::ReadFault::None) {
            std::string_view text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
            // Cut from a longer log, the first piece is the end of a line (perhaps of a
            // character) that began earlier: it is dropped.
            if (read.size > kRead) {
                const std::size_t line_feed = text.find('\n');
                text = line_feed == std::string_view::npos ? std::string_view() : text.substr(line_feed + 1);
            }
            if (auto line = last_message(text)) return {checks::Tone::Error, format("The game stopped: {}", *line)};
        }
    }
    return {checks::Tone::Error, format("The game stopped with {}.", describe(wait_status))};
}

}  // namespace orv_launcher::game
