#include "orv_audio/render/rendered_music.hpp"

#include "orv_audio/audio/audio_error.hpp"
#include "orv_audio/render/fluid_synthesizer.hpp"
#include "orv_audio/render/render_song.hpp"
#include "orv_audio/render/soundfont.hpp"
#include "orv_convert/media/wav.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/base/sha256.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

namespace orv_audio::render {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;
using orv_core::files::path_text;
using orv_core::files::system_text;
namespace fs = std::filesystem;
namespace le = orv_core::le;
namespace hmp = orv_core::hmp;

namespace {

constexpr std::string_view kMagic{"ORVMUSC\0", 8};
// The largest valid pack: 17 tracks of at most 2^31 - 1 samples.
constexpr std::uint64_t kPackLimit = kPackDataStart + library::kSongCount * 2 * kMaxTrackSamples;
// A cached track is a WAV file of such a track.
constexpr std::uint64_t kCacheFileLimit = 44 + 2 * kMaxTrackSamples;

// Nanoseconds since the UNIX epoch for unique names; 0 when the clock reads earlier.
std::uint64_t clock_nanoseconds() {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
}

std::string error_text(const std::error_code& ec) { return system_text(ec.value()); }

}  // namespace

std::string render_key(std::uint32_t index, const std::array<std::uint8_t, 32>& soundfont_digest,
                       std::span<const std::uint8_t> hmp_bytes) {
    std::vector<std::uint8_t> input(kRenderParameters.begin(), kRenderParameters.end());
    le::put_u32(input, index);
    input.insert(input.end(), soundfont_digest.begin(), soundfont_digest.end());
    input.insert(input.end(), hmp_bytes.begin(), hmp_bytes.end());
    return orv_core::sha256::hex(orv_core::sha256::digest(input));
}

// --- the pack file ----------------------------------------------------------------------

Result<std::vector<std::uint8_t>> music_bin_image(const RenderedMusic& music) {
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t samples = 0;
    for (std::uint32_t i = 0; i < library::kSongCount; ++i) {
        const auto it = music.tracks.find(i);
        if (it == music.tracks.end() || !it->second) return Error{format("music.bin is missing track {}", i)};
        if (it->second->size() > kMost - samples) return Error{"music.bin size overflow"};
        samples += it->second->size();
    }
    if (samples > (kMost - kPackDataStart) / 2 || kPackDataStart + 2 * samples > std::numeric_limits<std::size_t>::max())
        return Error{"music.bin size overflow"};
    const std::uint64_t size = kPackDataStart + 2 * samples;

    std::vector<std::uint8_t> image;
    image.reserve(static_cast<std::size_t>(size));
    image.insert(image.end(), kMagic.begin(), kMagic.end());
    le::put_u32(image, kPackVersion);
    le::put_u32(image, kRenderRate);
    le::put_u32(image, library::kSongCount);
    std::uint64_t offset = kPackDataStart;
    for (std::uint32_t i = 0; i < library::kSongCount; ++i) {
        const std::uint64_t count = music.tracks.at(i)->size();
        le::put_u32(image, i);
        le::put_u64(image, offset);
        le::put_u64(image, count);
        offset += 2 * count;
    }
    for (std::uint32_t i = 0; i < library::kSongCount; ++i)
        for (const std::int16_t s : *music.tracks.at(i)) le::put_u16(image, static_cast<std::uint16_t>(s));
    return image;
}

Result<RenderedMusic> parse_music_bin(std::span<const std::uint8_t> image) {
    if (image.size() < kPackHeaderBytes || !std::equal(kMagic.begin(), kMagic.end(), image.begin()))
        return Error{"invalid music.bin header"};
    if (const std::uint32_t v = le::u32(image, 8); v != kPackVersion) return Error{format("unsupported music.bin version {}", v)};
    if (const std::uint32_t r = le::u32(image, 12); r != kRenderRate)
        return Error{format("unsupported music.bin sample rate {}", r)};
    if (const std::uint32_t n = le::u32(image, 16); n != library::kSongCount)
        return Error{format("music.bin contains {} of {} tracks", n, library::kSongCount)};
    if (image.size() < kPackDataStart) return Error{"truncated music.bin directory"};

    // The entries may come in any order and the tracks may overlap or share data, within
    // the decoded limit.
    const std::uint64_t decoded_limit = kPackDecodedPerFileByte * image.size();
    std::uint64_t decoded = 0;
    RenderedMusic music;
    for (std::uint32_t e = 0; e < library::kSongCount; ++e) {
        const std::size_t at = static_cast<std::size_t>(kPackHeaderBytes + e * kPackEntryBytes);
        const std::uint32_t index = le::u32(image, at);
        const std::uint64_t offset = le::u64(image, at + 4);
        const std::uint64_t count = le::u64(image, at + 12);
        if (index >= library::kSongCount || music.tracks.contains(index))
            return Error{format("invalid or duplicate music.bin track index {}", index)};
        if (count >> 63) return Error{"music.bin track length overflow"};
        if (offset > std::numeric_limits<std::uint64_t>::max() - 2 * count) return Error{"music.bin track boundary overflow"};
        const std::uint64_t end = offset + 2 * count;
        if (offset < kPackDataStart || count == 0 || end > image.size())
            return Error{format("invalid music.bin data range for track {}", index)};
        if (2 * count > decoded_limit - decoded)
            return Error{format("music.bin tracks hold more samples than the file at track {}", index)};
        decoded += 2 * count;
        auto samples = std::make_shared<std::vector<std::int16_t>>(static_cast<std::size_t>(count));
        for (std::size_t k = 0; k < samples->size(); ++k)
            (*samples)[k] = static_cast<std::int16_t>(le::u16(image, static_cast<std::size_t>(offset) + 2 * k));
        music.tracks.emplace(index, std::move(samples));
    }
    if (music.tracks.size() < library::kSongCount) return Error{format("music.bin contains {} unique tracks", music.tracks.size())};
    return music;
}

Result<RenderedMusic> RenderedMusic::load_music_bin(const fs::path& pack) {
    auto bytes = audio::read_file(pack, kPackLimit);
    if (!bytes) return Error{format("read {}: {}", path_text(pack), bytes.error().text)};
    return parse_music_bin(*bytes);
}

// --- the render cache -------------------------------------------------------------------

namespace {

// A cached track when the file is there, reads, decodes and has the render rate. An empty
// one is rendered again too: a rendered track is never empty, and a pack cannot hold one.
std::optional<std::vector<std::int16_t>> read_cached(const fs::path& path) {
    auto bytes = audio::read_file(path, kCacheFileLimit);
    if (!bytes) return std::nullopt;
    auto wav = mixer::decode_wav(*bytes);
    if (!wav || wav->rate != kRenderRate || wav->samples.empty()) return std::nullopt;
    return std::move(wav->samples);
}

Result<void> write_cached(const fs::path& path, const std::vector<std::int16_t>& track) {
    std::vector<std::uint8_t> pcm;
    pcm.reserve(2 * track.size());
    for (const std::int16_t s : track) le::put_u16(pcm, static_cast<std::uint16_t>(s));
    auto wav = orv_convert::pcm16_mono_22050_wav(pcm);
    if (!wav) return Error{"write generated music cache: " + wav.error().text};

    fs::path temporary = path;
    temporary.replace_extension(format("wav.tmp-{}", ::getpid()));
    if (auto written = orv_core::files::write_whole(temporary, *wav); !written) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return Error{"write generated music cache: " + written.error().text};
    }
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec)) && !fs::remove(path, ec))
        return Error{"replace invalid generated music cache: " + error_text(ec)};
    fs::rename(temporary, path, ec);
    if (ec) return Error{"install generated music cache: " + error_text(ec)};
    return {};
}

struct Job {
    std::uint32_t index;
    hmp::HmpSong song;
    fs::path cache_path;
    Result<mixer::Samples> result = Error{};
};

// Renders one queued song with a synthesizer of its own and stores it in the cache.
Result<mixer::Samples> render_job(const Job& job, const SoundFont& soundfont, const SynthesizerMaker& make) {
    ORV_TRY(std::unique_ptr<Synthesizer> synth, make(soundfont));
    ORV_TRY(std::vector<std::int16_t> track, render_song(*synth, job.song));
    ORV_TRY_VOID(write_cached(job.cache_path, track));
    return mixer::Samples(std::make_shared<const std::vector<std::int16_t>>(std::move(track)));
}

}  // namespace

Result<RenderedMusic> RenderedMusic::prepare(const library::MusicLibrary& songs, const fs::path& folder,
                                             const RenderOptions& options) {
    const fs::path cache = folder / "music";
    std::error_code ec;
    fs::create_directories(cache, ec);
    if (ec) return Error{"create generated music cache: " + error_text(ec)};
    ORV_TRY(const SoundFont soundfont, choose_soundfont());

    RenderedMusic music;
    std::vector<Job> queue;
    for (std::uint32_t index = 0; index < library::kSongCount; ++index) {
        if (!songs.has_song(index)) continue;  // a missing song is left out without a word
        ORV_TRY(const std::vector<std::uint8_t> bytes, songs.source_bytes(index));
        auto song = hmp::HmpSong::parse(bytes);
        if (!song) return Error{format("parse song {}: {}", library::kSongNames[index], song.error().text)};
        const fs::path path = cache / format("{:02}-{}.wav", index, render_key(index, soundfont.digest, bytes));
        if (auto cached = read_cached(path))
            music.tracks[index] = std::make_shared<const std::vector<std::int16_t>>(std::move(*cached));
        else
            queue.push_back(Job{index, std::move(*song), path});
    }
    if (queue.empty()) return music;

    const SynthesizerMaker make = options.make_synthesizer ? options.make_synthesizer : SynthesizerMaker(make_fluid_synthesizer);
    // This synthesizer renders nothing: it holds the SoundFont while the songs are
    // rendered, so that each song's fresh synthesizer finds its samples in FluidSynth's
    // cache. Each song gets a fresh one because a synthesizer that has rendered a song
    // renders the next differently from a new one, even after a reset.
    ORV_TRY(const std::unique_ptr<Synthesizer> keeper, make(soundfont));

    std::mutex progress_lock;
    auto progress = [&](std::size_t k, std::uint32_t index) {
        const std::string line = format("Generating music cache {}/{}: {}\n", k, queue.size(), library::kSongNames[index]);
        std::lock_guard lock(progress_lock);  // one whole line at a time
        if (options.progress) options.progress(line);
        else std::fputs(line.c_str(), stderr);
    };

    // The workers take the songs in queue order. After a failure no song behind it is
    // started, but every song before it still runs, so the error reported (that of the
    // first failing song) is the same for any number of workers.
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> first_failure{queue.size()};
    auto work = [&] {
        for (;;) {
            const std::size_t k = next.fetch_add(1);
            if (k >= queue.size() || k > first_failure.load()) return;
            progress(k + 1, queue[k].index);
            queue[k].result = render_job(queue[k], soundfont, make);
            if (!queue[k].result) {
                std::size_t seen = first_failure.load();
                while (k < seen && !first_failure.compare_exchange_weak(seen, k)) {}
            }
        }
    };
    unsigned workers = options.workers != 0 ? options.workers : std::max(1u, std::thread::hardware_concurrency());
    workers = static_cast<unsigned>(std::min<std::size_t>(workers, queue.size()));
    std::vector<std::thread> helpers;
    for (unsigned w = 1; w < workers; ++w) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads: the calling thread and those started do the work
        }
    }
    work();
    for (std::thread& t : helpers) t.join();

    for (Job& job : queue) {
        if (!job.result) return Error{format("render song {}: {}", library::kSongNames[job.index], job.result.error().text)};
        music.tracks[job.index] = std::move(*job.result);
    }
    return music;
}

// --- installing the pack ----------------------------------------------------------------

namespace {

// Writes the image to a new file beside the pack and hard-links it into place: an existing
// pack is never replaced, and the temporary file is gone afterwards.
Result<bool> install(const fs::path& pack, const fs::path& folder, std::span<const std::uint8_t> image) {
    const fs::path temporary = folder / format(".music-bin-{}-{}.tmp", ::getpid(), clock_nanoseconds());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return Error{"create temporary music.bin: " + system_text(errno)};
    std::size_t done = 0;
    int failure = 0;
    while (done < image.size() && failure == 0) {
        const ssize_t n = ::write(fd, image.data() + done, image.size() - done);
        if (n < 0 && errno != EINTR) failure = errno;
        else if (n > 0) done += static_cast<std::size_t>(n);
    }
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
        // A half-written temporary file is of no use to anyone: it goes.
        ::unlink(temporary.c_str());
        return Error{"write temporary music.bin: " + system_text(failure)};
    }

    std::error_code ec;
    if (fs::exists(fs::symlink_status(pack, ec))) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (::link(temporary.c_str(), pack.c_str()) != 0) {
        const int e = errno;
        ::unlink(temporary.c_str());
        if (e == EEXIST) return false;
        return Error{"install music.bin: " + system_text(e)};
    }
    if (::unlink(temporary.c_str()) != 0) return Error{"remove temporary music.bin: " + system_text(errno)};
    return true;
}

// Removes the working folder with everything in it when the rendering ends, however it
// ends. Links inside it are removed, not followed.
struct WorkingFolder {
    fs::path path;
    ~WorkingFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

}  // namespace

Result<bool> RenderedMusic::ensure_music_bin(const library::MusicLibrary& songs, const fs::path& pack,
                                             const RenderOptions& options) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(pack, ec))) return false;  // whatever is there is not read
    const fs::path folder = pack.has_parent_path() ? pack.parent_path() : fs::path(".");
    fs::create_directories(folder, ec);
    if (ec) return Error{"create music bundle directory: " + error_text(ec)};

    const fs::path work_path = folder / format(".music-render-{}-{}", ::getpid(), clock_nanoseconds());
    if (!fs::create_directory(work_path, ec))
        return Error{"create temporary music cache: " + (ec ? error_text(ec) : system_text(EEXIST))};
    const WorkingFolder work{work_path};

    ORV_TRY(const RenderedMusic music, prepare(songs, work.path, options));
    if (music.tracks.size() != library::kSongCount)
        return Error{format("cannot build music.bin: found {} of {} songs", music.tracks.size(), library::kSongCount)};
    if (fs::exists(fs::symlink_status(pack, ec))) return false;  // made meanwhile by another program
    ORV_TRY(const std::vector<std::uint8_t> image, music_bin_image(music));
    return install(pack, folder, image);
}

}  // namespace orv_audio::render
