// A synthetic DOS executable for each recognised release, and the MISSION.DAT that goes
// with it. `build_synthetic_exe` writes a PE32 i386 image (pe_image.hpp) whose one DATA
// section holds every table the decoders of src/orv_convert/embedded read, each at the
// RVAs of the release's layout functions, in the DOS forms: pointer tables and string
// pointer arrays, model descriptors with their programs, vertices, normals, collision
// streams and ship statistics, the glyph sets (newline vertex at +60, pointer table at
// +64), bitmap headers and pointer tables, the galaxy, system, market and terrain tables
// (terrain code-pointer groups included), the message, journal, story and query tables,
// and the relocated mission-script region with its base relocations. Payloads with an
// owner are written with the owner's encoders and the payload builders of the other
// test-support folders. No byte of it comes from the DOS game; everything is made from
// the byte layouts.
//
// The image is deterministic: the same release gives the same bytes on every run, and the
// three releases give images of three different sizes. Uses beyond the decoder tests:
//   - a synthetic game folder: write `exe` as VESSAMND.EXE and `mission_dat` as
//     MISSION.DAT (cabin pictures, sound effects and songs come from another builder);
//   - recognition values: `exe.size()` and orv_core::sha256::hex(exe) per release.
//
// What the decoders make of the image: every table decodes in all three releases. Of the
// 466 models, the glyph sets 0..2, the declared models 3, 4, 5, 74, 75, 150 and 465 and
// the models with unknown declared rows all have vertex and normal tables (G = 465, all
// but the null model 149); command programs decode for 3, 4, 5, 74, 75, 150 and 465 and
// for the glyph sets' one-word programs (C = 10). The CD and floppy script regions are
// 57,560 bytes long and so receive the script engine's built-in corrections; they carry
// the bytes those corrections replace. Primary bitmap 43 is a 320x43 console panel, so the
// screen sets itself up on the cache of a synthetic installation. So that the test
// variant's pictures can be read, the bitmap font is a legible face of this project's own
// (support/text/bitmap_font.hpp), the console panel a plain framed panel, secondary
// bitmaps 158..165 the scanner's ellipse, and every other bitmap a plain framed box at no
// offset; model 74, the reference station, is a grey cube with a docking slot that the
// flight view draws. What a game reads beyond the decoders' tables (the start systems and
// their neighbour, the mission scripts' board advert, the statistics of the start ships
// and the traffic models, and the scene models, whose command programs decode only under
// release tables that vouch for their declared rows) is described in synthetic_world.hpp.
#pragma once

#include "support/bytes/byte_builder.hpp"
#include "support/script/script_builder.hpp"

#include "orv_convert/embedded/declared_models.hpp"
#include "orv_convert/embedded/layouts.hpp"
#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <set>
#include <vector>

namespace orv_test::exe {

using orv_convert::embedded::Release;

inline constexpr Release kReleases[] = {Release::Cd, Release::Floppy, Release::Shareware};

// The DATA section starts here in every synthetic image (below every table of every layout).
inline constexpr std::uint32_t kDataRva = 0x80000;

struct SyntheticExe {
    Release release = Release::Cd;
    Bytes exe;          // VESSAMND.EXE
    Bytes mission_dat;  // MISSION.DAT: the 671 packed articles the journal offsets point at

    std::uint32_t image_base = 0;
    std::uint32_t data_rva = 0;
    std::uint64_t data_offset = 0;       // file offset of DATA's raw data
    std::uint64_t data_size = 0;
    std::uint64_t relocations_offset = 0;  // file offset of the base-relocation directory
    std::uint32_t relocations_size = 0;
    std::uint64_t pe_header = 0;           // file offset of "PE\0\0"
    std::uint64_t section_table = 0;       // file offset of DATA's section header

    // Where the builder put what the layouts do not place.
    std::array<std::uint32_t, 466> descriptors{};   // each model's descriptor RVA
    std::set<std::uint32_t> collision_models;       // models with a collision stream
    std::set<std::uint32_t> stats_models;           // models with ship statistics
    std::uint32_t system_records = 0;               // N of the special-system block
    orv_test::script::Layout script;                // blob offsets of the script region's parts
    std::set<std::uint32_t> relocations;            // every relocated RVA

    // File offset of an RVA of the DATA section.
    std::uint64_t offset(std::uint32_t rva) const { return data_offset + (rva - data_rva); }
    std::uint8_t u8(std::uint32_t rva) const;
    std::uint32_t u32(std::uint32_t rva) const;
    // The RVA that the pointer stored at `rva` names.
    std::uint32_t target(std::uint32_t rva) const { return u32(rva) - image_base; }
    // Mutations for tests (no checks: tests break the image on purpose).
    void set_u8(std::uint32_t rva, std::uint8_t value);
    void set_u16(std::uint32_t rva, std::uint16_t value);
    void set_u32(std::uint32_t rva, std::uint32_t value);
    void set(std::uint32_t rva, std::span<const std::uint8_t> bytes);
};

// Builds a release's image; an error names a byte that two tables would write differently.
orv_core::Result<SyntheticExe> build_synthetic_exe(Release release);

// The release's image, built once per process (a failed build fails the calling test and
// gives an empty image).
const SyntheticExe& synthetic_exe(Release release);

// The declared rows of the worlds, stars, surface starports and the ports' pad field,
// which the installation draws (world_models.hpp), in model order.
std::vector<orv_convert::embedded::DeclaredRow> world_model_rows();

// The texts the builder writes, for tests that compare decoded payloads with them.
std::vector<std::string> message_strings(std::uint8_t table, std::uint64_t count);
std::string journal_article(std::uint32_t i);
std::string query_name(std::uint32_t i);
std::string model_name(std::uint32_t i);
// The person-name string that is as long as a name can be (79 bytes).
inline constexpr std::uint32_t kLongestName = 509;

}  // namespace orv_test::exe
