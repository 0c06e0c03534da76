/*
 * Generates the contents of a small game installation by arithmetic, writes them to disk and
 * builds matching release tables. game_files gathers the generated pictures, effects, songs and
 * optional clip with the caller's two files, and write_game stores that list. Recognition calls
 * the same picture generator again to compute its digests, so the generators must stay
 * deterministic or the tables would no longer match the files.
 */
#include "support/install/installation.hpp"

#include "orv_content/cache/catalogue.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/sha256.hpp"
#include "orv_core/base/text.hpp"
#include "support/audio/hmp_builder.hpp"
#include "support/exe/synthetic_world.hpp"
#include "support/media/avi_builder.hpp"
#include "support/media/bmp_builder.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace orv_test::install {
namespace {

namespace fs = std::filesystem;
namespace catalogue = orv_content::catalogue;
using orv_core::format;

// Keeps the low eight bits, so the colour formulas below may run past 255 and wrap: 300 becomes
// 44.
std::uint8_t byte(std::uint32_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

// The position of a name in a list of names, for the per-file variations.
template <std::size_t N>
std::uint32_t position(const std::string_view (&names)[N], std::string_view name) {
    // A name that is not in the list gives N, one past the last position, and still yields usable
    // data.
    return static_cast<std::uint32_t>(std::find(std::begin(names), std::end(names), name) - std::begin(names));
}

}  // namespace

Bytes cabin_bmp(std::uint32_t n) {
    bmp::Picture p;
    p.width = kCockpitWidth;
    p.height = kCockpitHeight;
    // Three bytes for each of 256 entries; n shifts the second one, so the pictures differ in
    // palette as well as in pixels.
    for (std::uint32_t i = 0; i < 256; ++i) p.palette.insert(p.palette.end(), {byte(i), byte(i * 3 + n * 40), byte(255 - i)});
    p.pixels.resize(std::size_t{p.width} * p.height);
    // A frame around bands of colour, a different slant for each picture.
    for (std::uint32_t y = 0; y < p.height; ++y)
        for (std::uint32_t x = 0; x < p.width; ++x) {
            const bool edge = x < 4 || y < 4 || x >= p.width - 4 || y >= p.height - 4;
            // The divisions run first, which makes blocks 8 pixels wide and 4 rows high. In
            // picture 1 the pixel at x 40, y 8 is 5 + 2 * 2 + 17 = 26, and the frame is 254.
            p.pixels[std::size_t{y} * p.width + x] = edge ? byte(255 - n) : byte(x / 8 + y / 4 * (n + 1) + n * 17);
        }
    return bmp::build(p);
}

Bytes effect_pcm(std::string_view name) {
    if (name == "NOWT") return {};  // the silent effect: the inspection allows it to be empty
    const std::uint32_t k = position(catalogue::kEffectNames, name);
    // The effect at position 1 has 237 samples, which is 474 bytes. The period is even for every
    // k, so its half is exact.
    const std::uint32_t samples = 200 + 37 * k;
    const std::uint32_t period = 8 + 2 * k;
    ByteBuilder b;
    // A triangle wave that fades out.
    for (std::uint32_t i = 0; i < samples; ++i) {
        // The phase runs from minus half a period to just below plus half. For position 0 the
        // period is 8: sample 0 has phase -4 and the full level 12000, and sample 4 has phase 0
        // and the level 11760, giving -11760. The casts to signed come before the subtraction,
        // which would otherwise wrap below zero.
        const std::int32_t phase = static_cast<std::int32_t>(i % period) - static_cast<std::int32_t>(period / 2);
        const std::int32_t level = 12000 * (static_cast<std::int32_t>(samples - i)) / static_cast<std::int32_t>(samples);
        const std::int32_t v = level * (2 * (phase < 0 ? -phase : phase) - static_cast<std::int32_t>(period / 2)) /
                               static_cast<std::int32_t>(period / 2);
        b.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    return b.take();
}

Bytes song_hmp(std::string_view name) {
    const std::uint32_t k = position(catalogue::kSongNames, name);
    hmp::Events lead, bass;
    lead.program(0, 0xC0, byte(k)).channel(0, 0xB0, 7, 100);
    for (std::uint32_t i = 0; i < 8; ++i) {
        // The remainder is taken before 60 is added, so notes stay within 60 to 83. For k = 2 and
        // i = 7, 28 % 24 is 4 and the note is 64.
        const std::uint8_t note = byte(60 + (i * (k + 2)) % 24);
        lead.channel(i == 0 ? 0 : 96, 0x90, note, 90).channel(96, 0x80, note, 0);
    }
    lead.end_of_track(0);
    // The low digit of a MIDI status byte is the channel: the lead plays on channel 0 and the bass
    // on channel 1. The start and the stop must name the same note, hence the repeated expression.
    bass.program(0, 0xC1, 33).channel(0, 0x91, byte(36 + k % 12), 80).channel(768 + 48 * k, 0x81, byte(36 + k % 12), 0);
    bass.end_of_track(0);
    return hmp::build(hmp::Song{3, 0, {lead.bytes(), bass.bytes()}});
}

Bytes video_avi() {
    constexpr std::uint32_t kWidth = 32, kHeight = 20;
    avi::Clip c;
    for (std::uint32_t i = 0; i < 16; ++i) c.video.palette.insert(c.video.palette.end(), {byte(i * 16), byte(255 - i * 16), byte(i * 8)});
    c.video.width = kWidth;
    c.video.height = kHeight;
    c.video.colours_used = 16;
    c.frame_period = 66667;  // 15 frames a second
    for (std::uint32_t f = 0; f < 3; ++f) {
        Bytes frame(std::size_t{kWidth} * kHeight);
        // Vertical bars two pixels wide that shift by three pixels a frame. In frame 1 the pixel
        // at x 5 is (5 + 3) / 2 = 4; the remainder keeps indices inside the 16 colours.
        for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = byte((static_cast<std::uint32_t>(i % kWidth) + f * 3) / 2 % 16);
        c.frames.push_back(std::move(frame));
    }
    c.audio = avi::AudioFormat{1, 1, 11025, 8};
    // One frame's worth of sound: 11025 samples a second over 15 frames is 735 bytes of 8-bit
    // mono. Each block holds a constant level, starting at the 0x80 midpoint.
    for (std::uint32_t f = 0; f < 3; ++f) c.sound.push_back(Bytes(735, byte(0x80 + f)));
    return avi::clip(c);
}

std::vector<File> game_files(const Bytes& executable, const Bytes& missions, const Options& options) {
    std::vector<File> files;
    files.push_back({std::string(options.executable_name), executable});
    files.push_back({"MISSION.DAT", missions});
    for (std::uint32_t n = 0; n < catalogue::kCockpits; ++n) files.push_back({format("CABIN{}.BMP", n), cabin_bmp(n)});
    for (std::string_view e : catalogue::kEffectNames) files.push_back({format("FX/{}.RAW", e), effect_pcm(e)});
    for (std::string_view s : catalogue::kSongNames) files.push_back({format("MUSIC/{}.HMP", s), song_hmp(s)});
    if (options.videos) files.push_back({format("DATA/{}", kVideoName), video_avi()});
    if (options.lower_case)
        for (File& f : files) f.path = orv_core::text::ascii_lower(f.path);
    // Sorting comes after the change to lower case, so the order is that of the names as written.
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.path < b.path; });
    return files;
}

orv_core::Result<void> write_game(const fs::path& game, const Bytes& executable, const Bytes& missions, const Options& options) {
    // Stops at the first file that fails and leaves those already written in place.
    for (const File& f : game_files(executable, missions, options)) {
        const fs::path path = game / f.path;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
        // Closing flushes the buffer, so a write that fails late still shows in the stream state
        // tested next.
        out.close();
        if (ec || !out) return orv_core::Error{orv_core::files::path_text(path) + ": could not be written"};
    }
    return {};
}

Recognition::Recognition(std::initializer_list<ReleaseExecutable> executables, const Bytes& missions) {
    // Counts down for each release that was not given, so absent releases get different sizes:
    // kUnknownSize, then one less, and so on.
    std::uint64_t unmatched = orv_tools::kUnknownSize;
    for (const orv_tools::ReleaseRow& row : orv_tools::kRecognisedReleases) {
        // The rows follow the order of kRecognisedReleases, not that of the arguments. An
        // executable whose profile is not in that table adds no row.
        const auto given = std::find_if(executables.begin(), executables.end(),
                                        [&](const ReleaseExecutable& e) { return e.profile == row.id; });
        if (given == executables.end())
            releases_.push_back({std::string(row.id), "not in this installation", unmatched--, std::string(orv_tools::kUnknownDigest)});
        else
            releases_.push_back({std::string(row.id), format("synthetic installation ({})", row.id), given->executable->size(),
                                 orv_core::sha256::hex(*given->executable)});
    }
    digests_.push_back({"MISSION.DAT", orv_core::sha256::hex(missions)});
    for (std::uint32_t n = 0; n < catalogue::kCockpits; ++n)
        digests_.push_back({format("CABIN{}.BMP", n), orv_core::sha256::hex(cabin_bmp(n))});

    // The rows refer to strings held in releases_ and digests_, so both vectors must be complete
    // first: a later push_back could reallocate them and leave the rows pointing at freed strings.
    for (const Release& r : releases_) release_rows_.push_back({r.id, r.label, r.size, r.sha256});
    for (const Digest& d : digests_) digest_rows_.push_back({d.path, d.sha256});
}

std::span<const orv_convert::embedded::DeclaredRow> Recognition::declared_models() const {
    return exe::scene_model_rows();
}

}  // namespace orv_test::install
