/*
 * Turns frames of 0x00RRGGBB words into binary PPM pictures and puts them on disk by two routes. A
 * capture picture is built whole in memory and replaces what stands at its name; a player's
 * screenshot takes the first free number and is handed to the file writer in bands. Both routes
 * share one header and one pixel converter, so a frame gives the same bytes either way. Failures
 * come back as results, which a capture run tallies picture by picture and sums up at its end.
 */
#include "orvane/capture/shots.hpp"

#include "orv_core/base/atomic_write.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"

#include <algorithm>
#include <array>
#include <system_error>

#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using orv_core::Error;
using orv_core::format;
using orv_core::files::path_text;
using orv_core::files::system_text;

// The size stands here as text, so it must be changed together with kShotWidth and kShotHeight or
// readers will misplace the rows.
constexpr std::string_view kHeader = "P6\n640 480\n255\n";
constexpr std::size_t kShotPixels = std::size_t{kShotWidth} * kShotHeight;
// The rows a screenshot converts at a time.
constexpr std::size_t kBandRows = 16;

// The picture's pixels from `first` on, three bytes each, into `out` (a whole number of
// pixels); past the frame's end, black.
void ppm_pixels(std::span<const std::uint32_t> frame, std::size_t first, std::span<std::uint8_t> out) {
    std::uint8_t* at = out.data();
    for (std::size_t i = first; i < first + out.size() / 3; ++i, at += 3) {
        const std::uint32_t w = i < frame.size() ? frame[i] : 0;
        // The casts keep the low eight bits, so 0x00123456 gives 0x12, 0x34, 0x56 and the top byte
        // of the word is dropped.
        at[0] = static_cast<std::uint8_t>(w >> 16);
        at[1] = static_cast<std::uint8_t>(w >> 8);
        at[2] = static_cast<std::uint8_t>(w);
    }
}

}  // namespace

std::vector<std::uint8_t> ppm_bytes(std::span<const std::uint32_t> frame) {
    // 15 header bytes and 3 * 307,200 pixel bytes make 921,615, whatever the length of `frame`;
    // words past the picture's end are ignored.
    std::vector<std::uint8_t> out(kHeader.size() + 3 * kShotPixels);
    std::copy(kHeader.begin(), kHeader.end(), out.begin());
    ppm_pixels(frame, 0, std::span(out).subspan(kHeader.size()));
    return out;
}

orv_core::Result<void> write_capture_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
    using orv_core::files::Placing;
    constexpr orv_core::files::AtomicTexts kTexts{
        .no_parent = "{}: no folder to write in",
        .invalid_name = "{}: not a file name",
        .no_temporary = "{}: cannot make a temporary file name",
        .cannot_create = "{}: {}",
        .write_failed = "{}: {}",
        .cannot_place = "{}: {}",
        .folder_sync = "{}: {}",
    };
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return orv_core::files::write_atomic(path, text, static_cast<long>(::getpid()), Placing::Replace, kTexts);
}

orv_core::Result<void> write_shot(const fs::path& folder, std::string_view name, std::span<const std::uint32_t> frame) {
    // The temporary vector lives until the call returns, so the span made from it stays valid
    // throughout the write.
    return write_capture_file(folder / name, ppm_bytes(frame));
}

void CaptureLog::note(const orv_core::Result<void>& written) {
    // Counted before the early return, so that end() can give failures out of all pictures tried,
    // such as 2 of 5.
    ++pictures_;
    if (written) return;
    ++failed_;
    log_ << format("Capture picture not written: {}\n", written.error().text) << std::flush;
}

orv_core::Result<void> CaptureLog::end() const {
    if (failed_ == 0) return {};
    return Error{format("{} of the {} capture pictures could not be written (each is named above).", failed_, pictures_)};
}

orv_core::Result<std::string> save_screenshot(const fs::path& root, std::span<const std::uint32_t> frame) {
    const fs::path folder = root / kShotsFolder;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return Error{system_text(ec.value())};
    for (std::uint64_t n = 1;; ++n) {
        const std::string name = format("shot-{:04}.ppm", n);
        const fs::path path = folder / name;
        // Any entry counts as taken, a dangling link too.
        const fs::file_status status = fs::symlink_status(path, ec);
        // A missing entry may be reported through `ec` as well, and that is the free name being
        // sought; any other error ends the search instead of trying numbers forever.
        if (ec && ec != std::errc::no_such_file_or_directory) return Error{system_text(ec.value())};
        if (status.type() != fs::file_type::not_found) continue;
        // Written a band of rows at a time through a buffer on the stack: the shot takes a
        // frame of its own, and a buffer of the whole picture would be fresh memory, whose
        // every page costs a page fault.
        std::array<std::uint8_t, 3 * kShotWidth * kBandRows> band;
        std::size_t next_row = 0;
        bool header = false;
        // The callback gives the header first, then 30 bands of 16 rows, then an empty span as the
        // end. Each band overwrites the last in the same buffer. It is handed over whole, so
        // kBandRows must divide the height evenly.
        ORV_TRY_VOID(orv_core::files::write_whole(path, [&]() -> std::span<const std::uint8_t> {
            if (!header) {
                header = true;
                return {reinterpret_cast<const std::uint8_t*>(kHeader.data()), kHeader.size()};
            }
            if (next_row >= kShotHeight) return {};
            ppm_pixels(frame, next_row * kShotWidth, band);
            next_row += kBandRows;
            return band;
        }));
        return format("{}/{}", kShotsFolder, name);
    }
}

orv_core::Result<void> make_capture_folder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return Error{format("Cannot create {}: {}", path_text(folder), system_text(ec.value()))};
    return {};
}

}  // namespace orvane
