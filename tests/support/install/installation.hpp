// A synthetic installation of the DOS game, made from nothing copied: six 320x158 8-bit
// cockpit pictures, the 23 sound effects, the 17 songs, and optionally a DATA folder with a
// small uncompressed AVI clip. The executable and MISSION.DAT come from the caller (the
// executable builder makes them). Every file is a pure function of its name, so two folders
// written alike are byte for byte the same. `Recognition` gives the inspection release
// tables that recognise what was written.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_tools/installation/release_tables.hpp"
#include "support/bytes/byte_builder.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orv_test::install {

inline constexpr std::uint32_t kCockpitWidth = 320;
inline constexpr std::uint32_t kCockpitHeight = 158;
inline constexpr std::string_view kVideoName = "INTRO.AVI";  // the clip of the DATA folder

// One file of a game folder, under the path the inspection records it by ("FX/BIP.RAW").
struct File {
    std::string path;
    Bytes bytes;
    bool operator==(const File&) const = default;
};

// CABIN{n}.BMP, n = 0..5: 320x158, 256 colours, bottom-up rows.
Bytes cabin_bmp(std::uint32_t n);
// FX/{name}.RAW: 16-bit mono samples, a different length for each effect; NOWT is empty.
Bytes effect_pcm(std::string_view name);
// MUSIC/{name}.HMP: two tracks of a few notes, each song its own.
Bytes song_hmp(std::string_view name);
// DATA/INTRO.AVI: three 32x20 frames, 16 colours, 8-bit sound.
Bytes video_avi();

struct Options {
    std::string_view executable_name = "VESSAMND.EXE";  // or "VESSAMND.DAT"
    bool videos = false;                               // write DATA/INTRO.AVI
    bool lower_case = false;                           // every name in lower case ("fx/bip.raw")
};

// Every file of the installation, sorted by path (as written, so in lower case with
// `lower_case`).
std::vector<File> game_files(const Bytes& executable, const Bytes& missions, const Options& options = {});

// Writes the installation below `game`, which is made when missing. The error names the
// file that could not be written.
orv_core::Result<void> write_game(const std::filesystem::path& game, const Bytes& executable, const Bytes& missions,
                                  const Options& options = {});

// The executable of one release layout that was written.
struct ReleaseExecutable {
    std::string_view profile;  // orv-floppy-1.02-en, orv-cd-1.01-en or orv-shareware-1.06-en
    const Bytes* executable;
};

// Release tables that recognise the given executables under their profiles (the other
// profiles get rows that no file matches), expect the digests of the given MISSION.DAT
// and of the synthetic cockpit pictures, and vouch for the declared rows of the synthetic
// executable's scene models (exe/synthetic_world.hpp). `tables()` views this object: it
// stays valid while the object lives, which can be neither copied nor moved.
class Recognition {
public:
    Recognition(std::initializer_list<ReleaseExecutable> executables, const Bytes& missions);
    Recognition(const Recognition&) = delete;
    Recognition& operator=(const Recognition&) = delete;

    struct Release {
        std::string id, label;
        std::uint64_t size;
        std::string sha256;
    };
    struct Digest {
        std::string path, sha256;
    };
    const std::vector<Release>& releases() const { return releases_; }
    const std::vector<Digest>& digests() const { return digests_; }
    std::span<const orv_convert::embedded::DeclaredRow> declared_models() const;
    orv_tools::ReleaseTables tables() const { return {release_rows_, digest_rows_, declared_models()}; }

private:
    std::vector<Release> releases_;
    std::vector<Digest> digests_;
    std::vector<orv_tools::ReleaseRow> release_rows_;
    std::vector<orv_tools::ExpectedDigest> digest_rows_;
};

}  // namespace orv_test::install
