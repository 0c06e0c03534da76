// Runs of the built program for the program tests: the binary started with arguments and
// extra environment entries, standard input from /dev/null (as the launcher starts it) or
// from a terminal, its exit status and both outputs kept; and readers of what such a run
// leaves: its pictures, its REPLAY_STATE lines and their fields.
#pragma once

#include "orvane/display/display_settings.hpp"
#include "support/build/build_files.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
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

// The 320x200 frame that a 640x480 output frame (a screenshot) was expanded from: output
// row r shows frame row r·200/480, each pixel on two columns. Nothing when the output is
// not exactly such an expansion.
std::optional<std::vector<std::uint32_t>> frame_of_output(std::span<const std::uint32_t> output);

// One window picture of a run under ORV_WINDOW_SHOTS: the window's own pixels and size, the
// screen's 640x480 output frame of the same moment and the 320x200 frame it expands.
struct WindowShot {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint32_t> window;
    std::vector<std::uint32_t> output;
    std::vector<std::uint32_t> frame;
};

// The pictures taken after `frames` input frames, from the shots folder; nothing (and a
// failure of the calling test) when either is missing or unreadable, or the output expands
// no 320x200 frame.
std::optional<WindowShot> window_shot(const std::filesystem::path& shots, std::uint64_t frames);

// The window pixels that differ from the shot's frame composed at the window's size under
// `settings`: 0 when the window shows the frame as the presenter should.
std::size_t pixels_off(const WindowShot& shot, const display::DisplaySettings& settings);

}  // namespace orvane::testing_support
