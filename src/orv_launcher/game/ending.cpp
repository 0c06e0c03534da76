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
        const auto read = orv_core::files::read_regular(log, kLogLimit);
        if (read.fault == orv_core::files::ReadFault::None) {
            const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
            if (auto line = last_message(text)) return {checks::Tone::Error, format("The game stopped: {}", *line)};
        }
    }
    return {checks::Tone::Error, format("The game stopped with {}.", describe(wait_status))};
}

}  // namespace orv_launcher::game
