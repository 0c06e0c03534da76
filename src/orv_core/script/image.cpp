/*
 * Turns stored bytes into an `Image` and reads typed values back out of its blob. `from_bytes`
 * fills the blob, the relocation set and the header numbers and checks them; the accessors after
 * it are const and change nothing. They chain from mission number to mission record to state
 * record to entry code or condition, each passing on a blob offset that the next one reads.
 * Pointer reads pass through `pointer`, which relies on `raw` for the bounds and on the relocation
 * set to tell pointers from plain numbers.
 */
#include "orv_core/script/image.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/script/corrections.hpp"

#include <array>

namespace orv_core::script {
namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'O', 'R', 'S', 'C'};

// Header: magic, mission-table offset, mission count, static-word count, relocation count.
constexpr std::size_t kHeaderSize = 20;

// For a word that was read without error but is Null or Static where only a blob offset will do.
Error expected_pointer(std::uint64_t offset, Pointer found) {
    return Error{format("expected a script pointer at {:#x}, found {}", offset, debug_text(found))};
}

}  // namespace

std::string debug_text(Pointer p) {
    switch (p.kind) {
        case Pointer::Kind::Null: return "Null";
        case Pointer::Kind::Blob: return format("Blob({})", p.n);
        case Pointer::Kind::Static: return format("Static({})", p.n);
    }
    return "Null";
}

Error read_past(std::uint64_t offset) { return Error{format("script read past the region at {:#x}", offset)}; }

Result<Image> Image::from_bytes(std::span<const std::uint8_t> bytes) {
    // The size test has to come first: `std::equal` reads four bytes from the input with no bound
    // of its own.
    if (bytes.size() < 4 || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        return Error{"not a mission script image"};
    if (bytes.size() < kHeaderSize) return Error{"mission scripts cut short"};

    Image image;
    image.mission_table_ = le::u32(bytes, 4);
    image.mission_count_ = le::u32(bytes, 8);
    image.static_words_ = le::u32(bytes, 12);
    const std::uint32_t relocation_count = le::u32(bytes, 16);
    // Refused before the relocation table is read, so a bad count can't drive the loop below.
    if (image.static_words_ > kMaxStaticWords || image.mission_count_ == 0 || image.mission_count_ > kMaxMissions ||
        relocation_count > kMaxRelocations)
        return Error{"bad mission script header"};

    // The relocation offsets, then the blob length.
    const std::uint64_t blob_length_at = kHeaderSize + 4ull * relocation_count;
    // With 3 relocations the length word sits at 20 + 12 = 32 and the blob starts at 36.
    if (blob_length_at + 4 > bytes.size()) return Error{"mission scripts cut short"};
    // The set sorts the offsets and merges duplicates, so the input need not be ascending.
    for (std::uint32_t i = 0; i < relocation_count; ++i) image.relocations_.insert(le::u32(bytes, kHeaderSize + 4ull * i));
    const std::uint32_t blob_length = le::u32(bytes, blob_length_at);
    const std::uint64_t blob_start = blob_length_at + 4;
    const std::uint64_t end = blob_start + blob_length;
    // The sum is 64-bit, so a length near 2^32 can't wrap past this test. Together with the next
    // line it makes the blob end exactly where the input does.
    if (end > bytes.size()) return Error{"mission script blob cut short"};
    if (end < bytes.size()) return Error{"trailing bytes after the mission scripts"};
    image.blob_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(blob_start), bytes.end());

    // Done ahead of the pointer checks, so that the blob and relocations are checked as the
    // corrections leave them.
    if (image.mission_count_ == kCorrectedMissionCount && blob_length == kCorrectedBlobLength)
        ORV_TRY_VOID(apply_corrections(image.blob_, image.mission_table_, image.relocations_, known_corrections()));

    for (std::uint32_t at : image.relocations_) {
        if (static_cast<std::uint64_t>(at) + 4 > image.blob_.size())
            return Error{format("pointer at {:#x} outside the region", at)};
        std::uint32_t word = le::u32(image.blob_, at);
        if (word == 0) continue;
        // Non-zero words need a tag bit: 0x40000010 is blob offset 16 and 0x80000003 is static
        // word 3. Bit 31 is decisive; with both bits set, bit 30 counts as part of the index,
        // which then exceeds the static words and is refused.
        if ((word & 0xC0000000u) == 0) return Error{format("bad pointer at {:#x}", at)};
        if ((word & 0x80000000u) == 0) {
            if ((word & 0x3FFFFFFFu) >= image.blob_.size()) return Error{format("pointer at {:#x} leaves the region", at)};
        } else if ((word & 0x7FFFFFFFu) >= image.static_words_) {
            return Error{format("pointer at {:#x} leaves the static words", at)};
        }
    }

    // Only the table entries are checked here; the fields of a record are first read by
    // `mission_struct`, which can still fail.
    for (std::uint32_t n = 0; n < image.mission_count_; ++n) {
        auto p = image.mission(n);
        if (!p || p->kind != Pointer::Kind::Blob) return Error{format("mission {} has no struct", n)};
    }
    return image;
}

// Checks nothing itself; limits and pointer words are tested when `from_bytes` reads the result.
// Two relocations and a 100-byte blob give 20 + 8 + 4 + 100 = 132 bytes.
std::vector<std::uint8_t> Image::encode(std::span<const std::uint8_t> blob, std::uint32_t mission_table,
                                        std::uint32_t mission_count, std::uint32_t static_words,
                                        const std::set<std::uint32_t>& relocations) {
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    out.reserve(kHeaderSize + 4 * relocations.size() + 4 + blob.size());
    le::put_u32(out, mission_table);
    le::put_u32(out, mission_count);
    le::put_u32(out, static_words);
    le::put_u32(out, static_cast<std::uint32_t>(relocations.size()));
    for (std::uint32_t r : relocations) le::put_u32(out, r);
    le::put_u32(out, static_cast<std::uint32_t>(blob.size()));
    out.insert(out.end(), blob.begin(), blob.end());
    return out;
}

Result<std::uint8_t> Image::byte(std::uint64_t offset) const {
    if (offset >= blob_.size()) return read_past(offset);
    return blob_[offset];
}

Result<std::uint32_t> Image::raw(std::uint64_t offset) const {
    // The second test catches offsets so large that adding 4 wraps to a small number. In a 10-byte
    // blob, 6 is the last offset accepted.
    if (offset + 4 > blob_.size() || offset > blob_.size()) return read_past(offset);
    return le::u32(blob_, offset);
}

Result<std::int32_t> Image::dword(std::uint64_t offset) const {
    ORV_TRY(std::uint32_t w, raw(offset));
    return static_cast<std::int32_t>(w);
}

Result<Pointer> Image::pointer(std::uint64_t offset) const {
    ORV_TRY(std::uint32_t w, raw(offset));
    // Zero is Null whether or not the offset is relocated; any other word must be listed, or a
    // plain number could pass as a pointer.
    if (w == 0) return Pointer::null();
    // raw() succeeded, so the offset lies inside the blob and fits 32 bits.
    if (!relocations_.contains(static_cast<std::uint32_t>(offset))) return Error{format("no pointer at {:#x}", offset)};
    if (w & 0x80000000u) return Pointer::static_word(w & 0x7FFFFFFFu);
    if (w & 0x40000000u) return Pointer::blob(w & 0x3FFFFFFFu);
    return Error{format("bad pointer at {:#x}", offset)};
}

Result<Pointer> Image::mission(std::uint32_t n) const {
    if (n >= mission_count_) return Error{format("no mission {}", n)};
    return pointer(static_cast<std::uint64_t>(mission_table_) + 4ull * n);
}

// The counts and the exit state are returned as stored, negative values included.
Result<MissionStruct> Image::mission_struct(std::uint32_t n) const {
    ORV_TRY(Pointer p, mission(n));
    if (p.kind != Pointer::Kind::Blob) return Error{format("mission {} is {}", n, debug_text(p))};
    const std::uint64_t r = p.n;
    MissionStruct m;
    m.offset = p.n;
    ORV_TRY(m.params, pointer(r));
    ORV_TRY(m.param_count, dword(r + 8));
    ORV_TRY(m.exit_state, dword(r + 12));
    ORV_TRY(m.local_count, dword(r + 16));
    ORV_TRY(m.static_base, pointer(r + 20));
    ORV_TRY(m.word24, dword(r + 24));
    return m;
}

Result<std::uint32_t> Image::state(const MissionStruct& mission, std::int32_t s) const {
    if (s < 0) return Error{format("bad state {}", s)};
    // State pointers follow the seven words of the record, so state 2 is at +36. `MissionStruct`
    // holds no number of states, so `s` has no upper limit here beyond what `pointer` accepts.
    const std::uint64_t at = static_cast<std::uint64_t>(mission.offset) + 28 + 4ull * static_cast<std::uint64_t>(s);
    ORV_TRY(Pointer p, pointer(at));
    if (p.kind != Pointer::Kind::Blob) return expected_pointer(at, p);
    return p.n;
}

// An empty optional means the state has no entry code, which is valid and distinct from an error.
Result<std::optional<std::uint32_t>> Image::entry(std::uint32_t state_record) const {
    ORV_TRY(Pointer p, pointer(state_record));
    switch (p.kind) {
        case Pointer::Kind::Null: return std::optional<std::uint32_t>{};
        case Pointer::Kind::Blob: return std::optional<std::uint32_t>{p.n};
        case Pointer::Kind::Static: break;
    }
    return Error{format("state {:#x} entry is {}", state_record, debug_text(p))};
}

Result<std::uint32_t> Image::conditions(std::uint32_t state_record) const {
    ORV_TRY(std::int32_t count, dword(static_cast<std::uint64_t>(state_record) + 4));
    if (count < 0) return Error{format("state {:#x} has {} conditions", state_record, count)};
    return static_cast<std::uint32_t>(count);
}

// The pointers start after the entry and count words, so condition 1 is at +12. `c` isn't compared
// with the count; callers keep it below `conditions`.
Result<std::uint32_t> Image::condition(std::uint32_t state_record, std::uint32_t c) const {
    const std::uint64_t at = static_cast<std::uint64_t>(state_record) + 8 + 4ull * c;
    ORV_TRY(Pointer p, pointer(at));
    if (p.kind != Pointer::Kind::Blob) return expected_pointer(at, p);
    return p.n;
}

}  // namespace orv_core::script
