/*
 * Starts a program as a child process, waits for it to end and hands back its exit status with
 * everything it wrote, then offers parsers for that text and for the pictures a run leaves. Text
 * travels from `run_program` through `lines_starting` to the field readers, which search single
 * lines by plain string matching. Pictures go through `window_shot`, which recovers the 320x200
 * frame with `frame_of_output`; `pixels_off` composes that frame again and counts where the window
 * differs.
 */
#include "program_runs.hpp"

#include "orv_core/base/files.hpp"
#include "orvane/capture/window_shots.hpp"
#include "orvane/display/pipeline.hpp"
#include "support/media/png_reader.hpp"
#include "support/media/ppm_reader.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <sstream>

extern char** environ;

namespace orvane::testing_support {

namespace {

// The environment of this process without ORV_DEV, plus the given entries; an entry
// "NAME=" alone removes NAME.
std::vector<std::string> environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        // The name keeps its "=", so an extra "DISPLAY=" matches DISPLAY itself and not a longer
        // name that begins the same way.
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& x) { return x.starts_with(name); });
        // An inherited ORV_DEV is dropped here even when no extra names it; one given in `extra`
        // is still added below.
        if (!entry.starts_with("ORV_DEV=") && !replaced) env.emplace_back(entry);
    }
    for (const std::string& x : extra)
        if (!x.ends_with("=")) env.push_back(x);
    return env;
}

// The result borrows the strings' buffers, so `strings` must outlive it and stay unchanged. The
// closing null marks the end of the array for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

Outcome run_program(std::vector<std::string> args, const std::vector<std::string>& env_extra, const char* stdin_path,
                    int stdin_fd, const char* binary) {
    // Files rather than pipes take the output: a child that writes a lot cannot block on a full
    // pipe while this process sits in waitpid.
    TempFolder tmp;
    const std::filesystem::path out_path = tmp / "out", err_path = tmp / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With a descriptor given, `stdin_path` is not used and may be null. The caller still owns the
    // descriptor and closes it.
    if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
    else posix_spawn_file_actions_addopen(&actions, 0, stdin_path, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // argv[0] goes in before `pointers` runs, since an insertion afterwards could move the
    // strings.
    args.insert(args.begin(), binary);
    std::vector<std::string> env = environment(env_extra);
    auto argv = pointers(args), envp = pointers(env);
    pid_t pid = -1;
    Outcome run;
    if (posix_spawn(&pid, binary, &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal yields -1, the same as one that never started.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    return run;
}

bool display_reachable() {
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) return false;
    XCloseDisplay(probe);
    return true;
}

std::vector<std::string> pictures_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> lines_starting(const std::string& err, std::string_view head) {
    std::vector<std::string> found;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(head)) found.push_back(line);
    return found;
}

std::vector<std::string> replay_states(const std::string& err) { return lines_starting(err, "REPLAY_STATE "); }

std::string state_field(const std::string& line, const std::string& key) {
    const std::size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos) return "<missing>";
    // Skips the key, its two quotes and the colon: for "dock":8 the value begins 4 + 3 = 7
    // characters on. Text values keep their quotes, and a list is cut at its first comma, so whole
    // lists need `state_list`.
    const std::size_t from = at + key.size() + 3;
    return line.substr(from, line.find_first_of(",}", from) - from);
}

// A line without a frame makes std::stoull throw, as "<missing>" is no number.
std::uint64_t state_frame(const std::string& line) { return std::stoull(state_field(line, "frame")); }

std::string state_list(const std::string& line, const std::string& key) {
    const std::string head = "\"" + key + "\":[";
    const std::size_t at = line.find(head);
    if (at == std::string::npos) return {};
    const std::size_t from = at + head.size();
    return line.substr(from, line.find(']', from) - from);
}

std::string state_position(const std::string& line) { return state_list(line, "position"); }

std::optional<std::vector<std::uint32_t>> frame_of_output(std::span<const std::uint32_t> output) {
    constexpr std::size_t kRows = 480, kColumns = 640;
    if (output.size() != kRows * kColumns) return std::nullopt;
    std::vector<std::uint32_t> frame(64000);
    for (std::size_t y = 0; y < 200; ++y) {
        // Rounds up: y = 1 gives (480 + 199) / 200 = 3, and row 3 maps back to 3 * 200 / 480 = 1,
        // while row 2 still maps to 0.
        const std::size_t r = (y * kRows + 199) / 200;  // the first output row that shows frame row y
        for (std::size_t x = 0; x < 320; ++x) frame[y * 320 + x] = output[r * kColumns + 2 * x];
    }
    // The frame was sampled from one pixel per block, so this pass checks all the copies. The
    // division must come before the multiplication by 320, to round down to a whole frame row.
    for (std::size_t r = 0; r < kRows; ++r)
        for (std::size_t c = 0; c < kColumns; ++c)
            if (output[r * kColumns + c] != frame[r * 200 / kRows * 320 + c / 2]) return std::nullopt;
    return frame;
}

std::optional<WindowShot> window_shot(const std::filesystem::path& shots, std::uint64_t frames) {
    const auto window_file = orv_core::files::read_regular(shots / window_picture_name(frames), 1 << 26);
    const auto screen_file = orv_core::files::read_regular(shots / screen_picture_name(frames), 1 << 22);
    const auto window = orv_test::png::read(window_file.bytes);
    const auto screen = orv_test::ppm::read(screen_file.bytes);
    if (!window || !screen) {
        ADD_FAILURE() << "no readable window pictures after " << frames << " frames in " << shots;
        return std::nullopt;
    }
    WindowShot shot{.width = window->width, .height = window->height, .window = {}, .output = screen->pixels, .frame = {}};
    // Colour type 2 is RGB without alpha; the size check keeps the three-byte steps below within
    // the data.
    if (window->colour_type != 2 || window->bit_depth != 8 ||
        window->pixels.size() != std::size_t{shot.width} * shot.height * 3) {
        ADD_FAILURE() << "the window picture after " << frames << " frames is not 8-bit RGB";
        return std::nullopt;
    }
    // Packs each pixel as 0xRRGGBB: bytes 0C, 0C, 4C become 0x0C0C4C.
    for (std::size_t i = 0; i < window->pixels.size(); i += 3)
        shot.window.push_back(std::uint32_t{window->pixels[i]} << 16 | std::uint32_t{window->pixels[i + 1]} << 8 |
                              window->pixels[i + 2]);
    auto frame = frame_of_output(shot.output);
    if (!frame) {
        ADD_FAILURE() << "the screen's output after " << frames << " frames expands no 320x200 frame";
        return std::nullopt;
    }
    shot.frame = std::move(*frame);
    return shot;
}

std::size_t pixels_off(const WindowShot& shot, const display::DisplaySettings& settings) {
    std::vector<std::uint32_t> composed;
    display::compose(shot.frame, settings, shot.width, shot.height, composed);
    std::size_t off = 0;
    // Each mismatch adds 1. `shot.window` is indexed by the composed size, so it must hold at
    // least that many pixels.
    for (std::size_t i = 0; i < composed.size(); ++i) off += composed[i] != shot.window[i];
    return off;
}

}  // namespace orvane::testing_support
