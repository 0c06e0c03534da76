/*
 * Writes and reads ZIP archives held in memory, with entries stored uncompressed. `Writer` appends
 * each entry's local header and data to one buffer and notes its CRC, size and offset; `finish`
 * turns those notes into the central directory and end record, so it must come last.
 * `Reader::open` goes from the end record to the directory and leaves local headers alone until an
 * entry is asked for. `Reader` holds only a span of the archive, whose bytes must outlive it and
 * the views it gives.
 */
#include "orv_content/zip/stored_zip.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"

#include <limits>

#include <zlib.h>

namespace orv_content::stored_zip {
namespace {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;
namespace le = orv_core::le;

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::size_t kLocalHeader = 30;
constexpr std::size_t kCentralHeader = 46;
constexpr std::size_t kEndRecord = 22;
constexpr std::size_t kMaxComment = 0xFFFF;

constexpr std::uint16_t kVersionNeeded = 10;              // 1.0: stored entries
constexpr std::uint16_t kMadeBy = (3u << 8) | 20;          // Unix, 2.0
constexpr std::uint16_t kDosTime = 0;                      // 00:00:00
// Packed as year since 1980 << 9 | month << 5 | day, here 0 | 32 | 1. With the stamp fixed, the
// same entries in the same order give the same archive.
constexpr std::uint16_t kDosDate = 0x0021;                 // 1980-01-01
// This is 0x81A40000; `unix_mode` gets the mode back by shifting right by 16.
constexpr std::uint32_t kRegularFile0644 = 0100644u << 16;  // Unix mode in the upper half
constexpr std::uint16_t kFlagEncrypted = 0x0001;


void put_text(std::vector<std::uint8_t>& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }


}  // namespace

// The standard CRC-32 (polynomial 0xEDB88320), zlib's: several times faster than a table
// walk of our own over the megabyte of a content cache, which is summed three times at
// every start-up.
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    // `crc32_z` takes a `size_t` length, whereas zlib's `crc32` takes an unsigned int. 0 is the
    // starting value and also the result for empty input.
    return static_cast<std::uint32_t>(::crc32_z(0, bytes.data(), bytes.size()));
}

// --- writing --------------------------------------------------------------------------------

void Writer::reserve(std::uint64_t entries, std::uint64_t name_and_data_bytes) {
    // A name stands in both the local header and the directory, so a sum that counts it twice
    // gives the exact size: two entries with 5-byte names and 100 data bytes each need 220 + 2 *
    // 76 + 22 = 394 bytes.
    const std::uint64_t want = out_.size() + name_and_data_bytes + entries * (kLocalHeader + kCentralHeader) + kEndRecord;
    if (want <= std::numeric_limits<std::uint32_t>::max()) out_.reserve(static_cast<std::size_t>(want));
}

Result<void> Writer::add(std::string_view name, std::span<const std::uint8_t> data) {
    constexpr std::uint64_t k32 = std::numeric_limits<std::uint32_t>::max();
    if (name.size() > 0xFFFF) return Error{"ZIP entry name is too long"};
    // Sizes and offsets go into 32-bit fields and the entry count into a 16-bit one, so 65,535
    // entries are the limit. Testing each size before the sum keeps the sum from wrapping. The
    // tests precede the first write, so a refused entry leaves the archive as it was.
    if (entries_.size() >= 0xFFFF || out_.size() > k32 || data.size() > k32 ||
        out_.size() + kLocalHeader + name.size() + data.size() > k32)
        return Error{"ZIP archive would need ZIP64 records"};
    // `out_.size()` is read before anything is appended, so it is the offset of this entry's local
    // header, which the central directory must point to.
    Written w{std::string(name), crc32(data), static_cast<std::uint32_t>(data.size()),
              static_cast<std::uint32_t>(out_.size())};
    le::put_u32(out_, kLocalSignature);
    le::put_u16(out_, kVersionNeeded);
    le::put_u16(out_, 0);  // flags
    le::put_u16(out_, 0);  // stored
    le::put_u16(out_, kDosTime);
    le::put_u16(out_, kDosDate);
    le::put_u32(out_, w.crc);
    le::put_u32(out_, w.size);  // compressed
    le::put_u32(out_, w.size);  // uncompressed
    le::put_u16(out_, static_cast<std::uint16_t>(name.size()));
    le::put_u16(out_, 0);  // extra field length
    put_text(out_, name);
    out_.insert(out_.end(), data.begin(), data.end());
    entries_.push_back(std::move(w));
    return {};
}

// Callable only on an rvalue, because the buffer is moved out and the writer is spent.
Result<std::vector<std::uint8_t>> Writer::finish() && {
    const std::uint64_t directory_offset = out_.size();
    for (const Written& w : entries_) {
        le::put_u32(out_, kCentralSignature);
        le::put_u16(out_, kMadeBy);
        le::put_u16(out_, kVersionNeeded);
        le::put_u16(out_, 0);  // flags
        le::put_u16(out_, 0);  // stored
        le::put_u16(out_, kDosTime);
        le::put_u16(out_, kDosDate);
        le::put_u32(out_, w.crc);
        le::put_u32(out_, w.size);
        le::put_u32(out_, w.size);
        le::put_u16(out_, static_cast<std::uint16_t>(w.name.size()));
        le::put_u16(out_, 0);  // extra field length
        le::put_u16(out_, 0);  // comment length
        le::put_u16(out_, 0);  // first disk
        le::put_u16(out_, 0);  // internal attributes
        le::put_u32(out_, kRegularFile0644);
        le::put_u32(out_, w.offset);
        put_text(out_, w.name);
    }
    const std::uint64_t directory_size = out_.size() - directory_offset;
    if (directory_offset > std::numeric_limits<std::uint32_t>::max() ||
        directory_size > std::numeric_limits<std::uint32_t>::max())
        return Error{"ZIP archive would need ZIP64 records"};
    le::put_u32(out_, kEndSignature);
    le::put_u16(out_, 0);  // this disk
    le::put_u16(out_, 0);  // the directory's disk
    // `add` stops at 65,535 entries, so the cast loses nothing. The count is written for this disk
    // and again for the whole archive, and `open` insists that the two agree.
    le::put_u16(out_, static_cast<std::uint16_t>(entries_.size()));
    le::put_u16(out_, static_cast<std::uint16_t>(entries_.size()));
    le::put_u32(out_, static_cast<std::uint32_t>(directory_size));
    le::put_u32(out_, static_cast<std::uint32_t>(directory_offset));
    le::put_u16(out_, 0);  // comment length
    return std::move(out_);
}

// --- reading --------------------------------------------------------------------------------

std::optional<std::uint32_t> Entry::unix_mode() const {
    // The upper byte names the system whose attributes these are, and 3 is Unix; for other systems
    // the upper half is not taken as a mode.
    if ((made_by >> 8) != 3) return std::nullopt;
    return external_attributes >> 16;
}

Result<Reader> Reader::open(std::span<const std::uint8_t> a) {
    // The end record is the last one whose comment runs exactly to the end of the archive.
    if (a.size() < kEndRecord) return Error{"no end of central directory record"};
    std::size_t end = a.size() - kEndRecord;
    // A comment has at most 65,535 bytes, so the end record cannot start lower than this. The
    // comparison keeps the subtraction from wrapping in a small archive.
    const std::size_t lowest = a.size() - kEndRecord > kMaxComment ? a.size() - kEndRecord - kMaxComment : 0;
    for (;;) {
        // A signature that occurs by chance inside the comment is passed over unless its length
        // field fits too. In an archive of 1,000 bytes with a 10-byte comment the search goes from
        // 978 down to 968, where 968 + 22 + 10 = 1,000.
        if (le::u32(a, end) == kEndSignature && end + kEndRecord + le::u16(a, end + 20) == a.size()) break;
        // Tested before the decrement, so `end` cannot wrap below 0.
        if (end == lowest) return Error{"no end of central directory record"};
        --end;
    }
    if (le::u16(a, end + 4) != 0 || le::u16(a, end + 6) != 0) return Error{"multi-disk archives are not supported"};
    const std::size_t count = le::u16(a, end + 8);
    if (le::u16(a, end + 10) != count) return Error{"multi-disk archives are not supported"};
    const std::uint64_t directory_size = le::u32(a, end + 12);
    const std::uint64_t directory_offset = le::u32(a, end + 16);
    if (directory_offset + directory_size > end) return Error{"the central directory lies outside the archive"};

    Reader r;
    r.archive_ = a;
    r.comment_.assign(a.begin() + static_cast<std::ptrdiff_t>(end + kEndRecord), a.end());
    std::size_t at = static_cast<std::size_t>(directory_offset);
    const std::size_t directory_end = static_cast<std::size_t>(directory_offset + directory_size);
    r.entries_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (at + kCentralHeader > directory_end || le::u32(a, at) != kCentralSignature)
            return Error{format("central directory record {} is damaged", i)};
        Entry e;
        e.made_by = le::u16(a, at + 4);
        e.flags = le::u16(a, at + 8);
        e.method = le::u16(a, at + 10);
        e.crc = le::u32(a, at + 16);
        e.compressed_size = le::u32(a, at + 20);
        e.size = le::u32(a, at + 24);
        const std::size_t name_len = le::u16(a, at + 28);
        const std::size_t extra_len = le::u16(a, at + 30);
        const std::size_t comment_len = le::u16(a, at + 32);
        e.external_attributes = le::u32(a, at + 38);
        e.local_offset = le::u32(a, at + 42);
        // The extra field and comment are not kept, but their lengths still count towards the
        // position of the next record.
        const std::size_t next = at + kCentralHeader + name_len + extra_len + comment_len;
        if (next > directory_end) return Error{format("central directory record {} is damaged", i)};
        e.name.assign(a.begin() + static_cast<std::ptrdiff_t>(at + kCentralHeader),
                      a.begin() + static_cast<std::ptrdiff_t>(at + kCentralHeader + name_len));
        r.entries_.push_back(std::move(e));
        at = next;
    }
    return r;
}

Result<Entry> Reader::entry(std::size_t index) const {
    ORV_TRY(const Entry* e, sound_entry(index));
    return *e;
}

// The pointer leads into `entries_`, so it holds only while the reader and that vector stay as
// they are; `entry` hands out a copy instead.
Result<const Entry*> Reader::sound_entry(std::size_t index) const {
    if (index >= entries_.size()) return Error{format("ZIP entry {} does not exist", index)};
    const Entry& e = entries_[index];
    const std::uint64_t at = e.local_offset;
    if (at + kLocalHeader > archive_.size() || le::u32(archive_, static_cast<std::size_t>(at)) != kLocalSignature)
        return Error{format("{}: ZIP entry has no local header", e.name)};
    const std::size_t header = static_cast<std::size_t>(at);
    // The name and extra lengths come from the local header, since its extra field may differ in
    // length from the directory's. With the header at 100, a 5-byte name and no extra field, the
    // data starts at 135.
    const std::uint64_t data_start = at + kLocalHeader + le::u16(archive_, header + 26) + le::u16(archive_, header + 28);
    if (data_start + e.compressed_size > archive_.size())
        return Error{format("{}: ZIP entry data lies outside the archive", e.name)};
    if (e.flags & kFlagEncrypted) return Error{format("{}: encrypted ZIP entries are not supported", e.name)};
    return &e;
}

Result<std::vector<std::uint8_t>> Reader::read(std::size_t index, std::uint64_t limit) const {
    ORV_TRY(const std::span<const std::uint8_t> data, view(index, limit));
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

Result<std::span<const std::uint8_t>> Reader::view(std::size_t index, std::uint64_t limit) const {
    ORV_TRY(const Entry* found, sound_entry(index));
    const Entry& e = *found;
    if (e.method != 0) return Error{"compressed ZIP entries are not supported"};
    const std::size_t header = e.local_offset;
    // `sound_entry` has already tested this same sum against the archive's size, so it is not
    // tested again.
    const std::size_t data_start = header + kLocalHeader + le::u16(archive_, header + 26) + le::u16(archive_, header + 28);
    const std::uint64_t take = std::min<std::uint64_t>(limit, e.compressed_size);
    const auto data = archive_.subspan(data_start, static_cast<std::size_t>(take));
    // The CRC covers the whole data, so a shortened view cannot be verified: of 100 bytes, a limit
    // of 40 gives 40 unchecked bytes, while a limit of 100 or more gives all 100, checked.
    if (take == e.compressed_size && crc32(data) != e.crc) return Error{"invalid checksum"};
    return data;
}

}  // namespace orv_content::stored_zip
