/*
 * Damages a small well-formed ZIP one field at a time and checks which step of Reader refuses it,
 * and with what text. The fixture builds the archive, the position helpers find the bytes to
 * change, and first_refusal runs open, entry and read in that order, so the prefix of its result
 * names the step that failed. The remaining tests cover an index past the last entry, reads with a
 * limit below and above the entry's size, and an archive with the longest comment. Each archive is
 * built afresh in memory, so no test depends on another.
 */
#include "orv_content/zip/stored_zip.hpp"
#include "orv_core/base/little_endian.hpp"
#include "support/content/cache_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orv_content::stored_zip {
namespace {

using content_fixture::Bytes;
using content_fixture::bytes_of;
using content_fixture::zip_archive;
using content_fixture::ZipEntry;
namespace le = orv_core::le;

// Two entries with five-letter names: local headers at 0 and 40, the central directory
// at 78 (records of 51 bytes), the end record in the last 22 bytes.
constexpr std::size_t kEndRecord = 22, kCentralRecord = 51;

std::vector<ZipEntry> two_entries() { return {ZipEntry("a.txt", bytes_of("hello")), ZipEntry("b.bin", {1, 2, 3})}; }

// Holds only for an archive without a comment, where the end record is the last thing in the file.
// The two-entry archive is 78 + 2 * 51 + 22 = 202 bytes long, which puts the record at 180.
std::size_t end_of(const Bytes& z) { return z.size() - kEndRecord; }
// Takes the directory's start from offset 16 of the end record, so it has to be called before a
// case overwrites that field. Record 1 lies at 78 + 51 = 129; the fixed step works only because
// both names have five letters.
std::size_t central(const Bytes& z, std::size_t i) { return le::u32(z, end_of(z) + 16) + kCentralRecord * i; }

// Opens the archive, then finds and reads entry 1 (b.bin) in full; the first refusal's text.
std::string first_refusal(const Bytes& z) {
    auto reader = Reader::open(z);
    if (!reader) return "open: " + reader.error().text;
    auto entry = reader->entry(1);
    if (!entry) return "entry: " + entry.error().text;
    // The limit of 3 equals the entry's size, so the read reaches the end and the CRC-32 is
    // checked; with 2 the checksum cases would no longer be refused for their checksum.
    auto data = reader->read(1, 3);
    if (!data) return "read: " + data.error().text;
    return *data == Bytes{1, 2, 3} ? "" : "wrong data";
}

TEST(StoredZip, ReadRefusals) {
    struct Case {
        const char* label;
        std::function<void(Bytes&)> change;
        std::string want;
    };
    const Case kCases[] = {
        {"well formed", [](Bytes&) {}, ""},
        {"empty", [](Bytes& z) { z.clear(); }, "open: no end of central directory record"},
        {"shorter than an end record", [](Bytes& z) { z.resize(kEndRecord - 1); },
         "open: no end of central directory record"},
        {"end signature broken", [](Bytes& z) { z[end_of(z)] ^= 1; }, "open: no end of central directory record"},
        {"a byte after the end record", [](Bytes& z) { z.push_back(0); }, "open: no end of central directory record"},
        {"comment length past the end", [](Bytes& z) { le::set_u16(z, end_of(z) + 20, 1); },
         "open: no end of central directory record"},
        {"another disk", [](Bytes& z) { le::set_u16(z, end_of(z) + 4, 1); },
         "open: multi-disk archives are not supported"},
        {"directory on another disk", [](Bytes& z) { le::set_u16(z, end_of(z) + 6, 1); },
         "open: multi-disk archives are not supported"},
        {"entries on this disk differ from the total", [](Bytes& z) { le::set_u16(z, end_of(z) + 10, 3); },
         "open: multi-disk archives are not supported"},
        {"directory runs into the end record",
         [](Bytes& z) { le::set_u32(z, end_of(z) + 12, le::u32(z, end_of(z) + 12) + 1); },
         "open: the central directory lies outside the archive"},
        {"directory offset at the 32-bit limit", [](Bytes& z) { le::set_u32(z, end_of(z) + 16, 0xFFFFFFFFu); },
         "open: the central directory lies outside the archive"},
        {"one entry more than the directory holds",
         [](Bytes& z) {
             // Both counts must change together, as a difference between them is refused as a
             // multi-disk archive. With three entries claimed, record 2 would start at 78 + 102 =
             // 180, where the directory already ends.
             le::set_u16(z, end_of(z) + 8, 3);
             le::set_u16(z, end_of(z) + 10, 3);
         },
         "open: central directory record 2 is damaged"},
        {"central signature broken", [](Bytes& z) { z[central(z, 1)] ^= 1; },
         "open: central directory record 1 is damaged"},
        {"name runs past the directory", [](Bytes& z) { le::set_u16(z, central(z, 0) + 28, 200); },
         "open: central directory record 0 is damaged"},
        {"comment runs past the directory", [](Bytes& z) { le::set_u16(z, central(z, 1) + 32, 1); },
         "open: central directory record 1 is damaged"},
        {"local header past the end", [](Bytes& z) { le::set_u32(z, central(z, 1) + 42, 0xFFFFFFF0u); },
         "entry: b.bin: ZIP entry has no local header"},
        {"local header cut by the end",
         [](Bytes& z) { le::set_u32(z, central(z, 1) + 42, static_cast<std::uint32_t>(z.size() - 29)); },
         "entry: b.bin: ZIP entry has no local header"},
        {"local signature broken", [](Bytes& z) { z[40] ^= 1; }, "entry: b.bin: ZIP entry has no local header"},
        {"data past the end", [](Bytes& z) { le::set_u32(z, central(z, 1) + 20, 0xFFFFFFFFu); },
         "entry: b.bin: ZIP entry data lies outside the archive"},
        {"local extra field past the end", [](Bytes& z) { le::set_u16(z, 40 + 28, 0xFFFF); },
         "entry: b.bin: ZIP entry data lies outside the archive"},
        {"encrypted", [](Bytes& z) { le::set_u16(z, central(z, 1) + 8, 1); },
         "entry: b.bin: encrypted ZIP entries are not supported"},
        {"compressed", [](Bytes& z) { le::set_u16(z, central(z, 1) + 10, 8); },
         "read: compressed ZIP entries are not supported"},
        {"CRC-32", [](Bytes& z) { le::set_u32(z, central(z, 1) + 16, 0); }, "read: invalid checksum"},
        {"data changed", [](Bytes& z) { z[40 + 30 + 5] = 9; }, "read: invalid checksum"},
    };
    for (const Case& c : kCases) {
        // A fresh archive for each case keeps one case's damage out of the next.
        Bytes z = zip_archive(two_entries());
        c.change(z);
        EXPECT_EQ(first_refusal(z), c.want) << c.label;
    }
}

TEST(StoredZip, EntryOutOfRange) {
    const Bytes z = zip_archive(two_entries());
    auto reader = Reader::open(z);
    ASSERT_TRUE(reader.ok()) << reader.error().text;
    auto entry = reader->entry(2);
    ASSERT_FALSE(entry.ok());
    EXPECT_EQ(entry.error().text, "ZIP entry 2 does not exist");
    auto data = reader->read(2, 10);
    ASSERT_FALSE(data.ok());
    EXPECT_EQ(data.error().text, "ZIP entry 2 does not exist");
}

// A read that stops short of the entry's end cannot check the CRC-32 and does not; a read
// to the end always does.
TEST(StoredZip, ReadBelowTheLimitSkipsTheChecksum) {
    Bytes z = zip_archive(two_entries());
    le::set_u32(z, central(z, 1) + 16, 0);
    auto reader = Reader::open(z);
    ASSERT_TRUE(reader.ok()) << reader.error().text;
    auto part = reader->read(1, 2);
    ASSERT_TRUE(part.ok()) << part.error().text;
    EXPECT_EQ(*part, (Bytes{1, 2}));
    // A limit of 4 is above the entry's 3 bytes, so the whole entry is read and the zeroed
    // checksum is noticed.
    EXPECT_FALSE(reader->read(1, 4).ok());
}

// The end record is found behind the longest comment a ZIP can hold.
TEST(StoredZip, LongestComment) {
    // The comment length is a 16-bit field, so 65535 is its largest value; the end record then
    // starts 65535 + 22 = 65557 bytes before the end of the file.
    const std::string comment(0xFFFF, 'c');
    const Bytes z = zip_archive(two_entries(), comment);
    auto reader = Reader::open(z);
    ASSERT_TRUE(reader.ok()) << reader.error().text;
    EXPECT_EQ(reader->comment(), comment);
    // first_refusal takes no position from end_of, which would point into the comment here.
    EXPECT_EQ(first_refusal(z), "");
}

}  // namespace
}  // namespace orv_content::stored_zip
