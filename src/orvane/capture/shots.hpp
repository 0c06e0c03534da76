// The PPM pictures of the game's output frame: the player's screenshots in the `shots`
// folder of the data root and the developer captures' pictures in the folder the command
// line names. A picture is binary PPM (P6) of the 640x480 output frame.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

inline constexpr std::uint32_t kShotWidth = 640;
inline constexpr std::uint32_t kShotHeight = 480;
inline constexpr std::string_view kShotsFolder = "shots";

// The PPM file of a 640x480 frame of 0x00RRGGBB words: "P6\n640 480\n255\n" and the red,
// green and blue bytes row by row from the top. A frame of fewer words is padded black.
std::vector<std::uint8_t> ppm_bytes(std::span<const std::uint32_t> frame);

// Writes `bytes` at `path` as the saves are written: into a new temporary file beside it
// (".<name>.<pid>.tmp"), flushed, then renamed over the name. Whatever stood there is
// replaced, never written through: a link is not followed, a pipe or device not opened.
// Errors: "{}: {}" with the path and the system's text, or with the temporary file's path
// when that could not be made or written.
orv_core::Result<void> write_capture_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Writes folder/name as a PPM with `write_capture_file`.
orv_core::Result<void> write_shot(const std::filesystem::path& folder, std::string_view name,
                                  std::span<const std::uint32_t> frame);

// The written pictures of one capture run. A picture that could not be written does not stop
// the run: it gets one line on `log` ("Capture picture not written: {}" with the writer's
// text, which names the file), and the run ends with an error once it has drawn everything.
class CaptureLog {
public:
    explicit CaptureLog(std::ostream& log) : log_(log) {}

    // Counts one picture's write and reports its failure.
    void note(const orv_core::Result<void>& written);
    // Success when every picture was written; else "{} of the {} capture pictures could not
    // be written (each is named above)."
    orv_core::Result<void> end() const;

private:
    std::ostream& log_;
    std::size_t pictures_ = 0, failed_ = 0;
};

// Makes the `shots` folder of the data root (with its parents) and writes the first free
// "shot-{:04}.ppm", counting from 1 (any entry of that name counts as taken). Gives
// "shots/{}" with the file name, or the system's text of the failure.
orv_core::Result<std::string> save_screenshot(const std::filesystem::path& root, std::span<const std::uint32_t> frame);

// Makes a capture folder with its parents: "Cannot create {}: {}" when that fails.
orv_core::Result<void> make_capture_folder(const std::filesystem::path& folder);

}  // namespace orvane
