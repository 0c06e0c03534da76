/*
 * Parses a list of input-frame counts and, when a shown frame reaches one of them, writes the
 * window's own pixels as a PNG and the output frame as a PPM. The counts wait in a set that
 * shrinks as they come up, so each is served once. Failures while writing become log lines and
 * don't reach the caller.
 */
#include "orvane/capture/window_shots.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orvane/capture/png_writer.hpp"
#include "orvane/capture/shots.hpp"

#include <limits>

namespace orvane {

namespace fs = std::filesystem;
using orv_core::Error;
using orv_core::format;
using orv_core::Result;

std::string window_picture_name(std::uint64_t frames) { return format("window-{:06}.png", frames); }
std::string screen_picture_name(std::uint64_t frames) { return format("screen-{:06}.ppm", frames); }

Result<std::optional<WindowShots>> WindowShots::from_list(std::optional<std::string_view> list, fs::path folder) {
    if (!list || orv_core::text::trim(*list).empty()) return std::optional<WindowShots>{};
    std::set<std::uint64_t> counts;
    std::string_view rest = *list;
    while (true) {
        const std::size_t comma = rest.find(',');
        // With no comma left, `comma` is npos and substr takes the whole remainder, so the last
        // item is parsed before the loop ends.
        const std::string_view item = orv_core::text::trim(rest.substr(0, comma));
        const auto count = orv_core::decimal::parse_unsigned<std::uint64_t>(item);
        if (!count) return Error{format("{}: {:?} is not a frame count", kWindowShotsVariable, item)};
        // The set folds duplicates: "25,0,25" leaves 0 and 25 waiting.
        counts.insert(*count);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return std::optional<WindowShots>(WindowShots(std::move(counts), std::move(folder)));
}

void WindowShots::shown(std::uint64_t frames, const display::GameWindow& window, std::span<const std::uint32_t> output,
                        std::ostream& log) {
    // Erased before any work, so later frames shown at the same count do nothing and a failed
    // picture is not tried again.
    if (pending_.erase(frames) == 0) return;
    const auto report = [&](const std::string& text) {
        log << format("Window picture not written: {}\n", text) << std::flush;
    };
    if (auto made = make_capture_folder(folder_); !made) return report(made.error().text);
    auto pixels = window.platform().read_back();
    if (!pixels) return report(pixels.error().text);
    const std::size_t w = window.width(), h = window.height();
    if (w > std::numeric_limits<std::uint32_t>::max() || h > std::numeric_limits<std::uint32_t>::max())
        return report("the window is too large for a picture");
    // A failure here is reported without returning, because the screen picture below does not
    // depend on the window's. The earlier failures give up both.
    if (auto written = write_png(folder_ / window_picture_name(frames), *pixels, static_cast<std::uint32_t>(w),
                                 static_cast<std::uint32_t>(h));
        !written)
        report(written.error().text);
    if (auto written = write_shot(folder_, screen_picture_name(frames), output); !written)
        report(written.error().text);
}

}  // namespace orvane
