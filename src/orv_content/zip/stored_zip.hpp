// A ZIP archive of stored (uncompressed) entries, written and read in memory. The writer
// makes byte-identical archives from identical input: fixed 1980-01-01 timestamps, regular
// files of mode 0644 made on Unix, sizes and CRC-32 in the local headers, no data
// descriptors, extra fields, comments or ZIP64 records. The reader checks the archive's
// structure against its own length before it hands out any entry.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_content::stored_zip {

std::uint32_t crc32(std::span<const std::uint8_t> bytes);

class Writer {
public:
    // Makes room for `entries` more entries whose names and data hold this many bytes in
    // all (a name is written twice: count it twice).
    void reserve(std::uint64_t entries, std::uint64_t name_and_data_bytes);
    // Appends one stored entry. Fails when the archive would need ZIP64 records.
    orv_core::Result<void> add(std::string_view name, std::span<const std::uint8_t> data);
    // Writes the central directory and the end record; gives the archive.
    orv_core::Result<std::vector<std::uint8_t>> finish() &&;

private:
    struct Written {
        std::string name;
        std::uint32_t crc = 0;
        std::uint32_t size = 0;
        std::uint32_t offset = 0;
    };
    std::vector<std::uint8_t> out_;
    std::vector<Written> entries_;
};

// An entry as the central directory describes it.
struct Entry {
    std::string name;
    std::uint16_t made_by = 0;  // host in the high byte (3: Unix)
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressed_size = 0;
    std::uint32_t size = 0;  // the declared uncompressed size
    std::uint32_t external_attributes = 0;
    std::uint32_t local_offset = 0;

    // The Unix mode recorded by an archiver on Unix, else none.
    std::optional<std::uint32_t> unix_mode() const;
};

class Reader {
public:
    // Reads the end record and the central directory of `archive`, which it borrows.
    static orv_core::Result<Reader> open(std::span<const std::uint8_t> archive);

    std::size_t size() const { return entries_.size(); }
    std::string_view comment() const { return comment_; }

    // The entry's central-directory record, once its local header is found sound.
    orv_core::Result<Entry> entry(std::size_t index) const;
    // The entry's stored data, at most `limit` bytes of it; when the whole data was taken
    // its CRC-32 must match. Only stored entries can be read.
    orv_core::Result<std::vector<std::uint8_t>> read(std::size_t index, std::uint64_t limit) const;
    // The same data and checks without a copy: a view into the borrowed archive.
    orv_core::Result<std::span<const std::uint8_t>> view(std::size_t index, std::uint64_t limit) const;

private:
    // The checks of `entry` without a copy of the record.
    orv_core::Result<const Entry*> sound_entry(std::size_t index) const;

    std::span<const std::uint8_t> archive_;
    std::vector<Entry> entries_;
    std::string comment_;
};

}  // namespace orv_content::stored_zip
