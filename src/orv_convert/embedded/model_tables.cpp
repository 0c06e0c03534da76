/*
 * Reads the game's model table and copies out its parts: descriptors, command programs, vertices,
 * normals, collision streams, dot tables and names. The functions that take a model index start at
 * model_descriptor, which yields the section and the descriptor's file offset; they then read
 * fields and follow pointer fields with rva_of and offset. Several results are run through
 * orv_core's decoders as a check, although the raw bytes are what is returned. Nothing is kept
 * between calls, and decode_model_normals repeats the vertex decoding because its check needs
 * those records.
 */
#include "orv_convert/embedded/model_tables.hpp"

#include "orv_convert/embedded/declared_models.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/render/model.hpp"
#include "orv_core/render/model_commands.hpp"
#include "orv_core/render/model_dot.hpp"
#include "orv_core/render/model_normals.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

namespace orv_convert::embedded {

using orv_core::Error;
using orv_core::Result;
using orv_core::format;

namespace {

constexpr std::uint32_t kMaxModelIndex = 512;  // the table is never read past this
// Covers the six words at fields 0 to 20. Fields further on are outside what model_descriptor maps
// and need a checked read of their own.
constexpr std::uint64_t kDescriptorBytes = 24;
// Long enough to include the last field decode_model_record reads, the stats pointer at 56 to 59.
constexpr std::uint64_t kRecordSourceBytes = 64;
// Ends right after the dot class word at 40 to 43.
constexpr std::uint64_t kObjectDotSourceBytes = 44;
constexpr std::uint64_t kObjectDotsFirstBytes = 378;
constexpr std::uint64_t kObjectDotsSecondBytes = 33;
// Bounds the forward walk over a collision stream, while kLeadLimit bounds the backward search for
// the chain before it.
constexpr std::uint64_t kCollisionLimit = 65536;
constexpr std::uint64_t kLeadLimit = 256;
constexpr std::uint32_t kMaxNames = 512;
// A table that stops earlier than this is refused rather than returned short.
constexpr std::uint32_t kMinNames = 209;
constexpr std::uint64_t kNameLimit = 256;  // the NUL included

// Descriptor fields.
constexpr std::uint64_t kCommandPointer = 0, kVertexPointer = 4, kVertexCount = 8, kNormalPointer = 12,
                        kNormalCount = 16, kScale = 20, kFarClass = 32, kDotClass = 40, kCollisionPointer = 52,
                        kStatsPointer = 56;

// Reads a word of a looked-up descriptor, past its mapped 24 bytes where need be.
Result<std::uint32_t> descriptor_word(Bytes exe, const DescriptorLookup& d, std::uint64_t field) {
    // dword returns a Result, so a field beyond the file's end becomes an error; mapped_word has
    // no such path.
    return dword(exe, d.descriptor_offset + field);
}

// Vertex kinds whose records can name a parent model's vertex (a negative byte).
bool parent_kind(std::uint8_t kind) { return (kind >= 3 && kind <= 8) || (kind >= 11 && kind <= 20); }

// A model whose vertices borrow from a parent model cannot be evaluated alone: its
// evaluation fails on the first parent vertex. Such a failure is no fault of the records.
bool parent_vertex_failure(Bytes records, std::string_view message) {
    // The message alone is not enough: the records must also contain a vertex that names a parent,
    // or the failure counts as real.
    if (message.find("External vertex") == std::string_view::npos) return false;
    constexpr std::size_t kRecord = orv_core::model::kRecordBytes;
    for (std::size_t at = 0; at + kRecord <= records.size(); at += kRecord) {
        // Byte 0 of a record is its kind, and bytes 2 to 4 are tested as signed values. A record
        // of kind 3 with 0xFF among them, read as -1, makes the function return true.
        const bool negative = std::any_of(records.begin() + static_cast<std::ptrdiff_t>(at + 2),
                                          records.begin() + static_cast<std::ptrdiff_t>(at + 5),
                                          [](std::uint8_t b) { return static_cast<std::int8_t>(b) < 0; });
        if (parent_kind(records[at]) && negative) return true;
    }
    return false;
}

}  // namespace

// Goes from table index to descriptor in two steps: map the 4-byte entry, then turn the address it
// holds into an RVA and map 24 bytes there. With the table at 0xD0CF8, model 2 has its entry at
// 0xD0D00.
Result<DescriptorLookup> model_descriptor(Bytes exe, std::uint32_t models, std::uint32_t model) {
    if (model >= kMaxModelIndex) return Error{"Model table index exceeds the bounded importer."};
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    // Computed in 64 bits so that the check below sees an overflow instead of a wrapped address.
    const std::uint64_t entry = std::uint64_t{models} + 4ull * model;
    if (entry > std::numeric_limits<std::uint32_t>::max()) return Error{"Model table RVA overflow"};
    ORV_TRY(const std::uint64_t at, section.offset(static_cast<std::uint32_t>(entry), 4));
    const auto target = section.rva_of(orv_core::le::u32(exe, static_cast<std::size_t>(at)));
    if (!target) return Error{"Model pointer precedes image base"};
    ORV_TRY(const std::uint64_t descriptor, section.offset(*target, kDescriptorBytes));
    // The section goes along with the offset so that callers can resolve the descriptor's own
    // pointers without parsing the executable again.
    return DescriptorLookup{section, descriptor};
}

// Does no bounds check. It relies on the 24 bytes mapped by model_descriptor, so field must be at
// most 20.
std::uint32_t mapped_word(Bytes exe, const DescriptorLookup& lookup, std::uint64_t field) {
    return orv_core::le::u32(exe, static_cast<std::size_t>(lookup.descriptor_offset + field));
}

// Reverses the mapping from RVA to file offset. In a section at RVA 0x1000 with file offset 0x400,
// a descriptor at 0x450 gives 0x1050. Callers use it to map more of the descriptor than the lookup
// covers.
Result<std::uint32_t> descriptor_rva(const DescriptorLookup& lookup) {
    if (lookup.descriptor_offset < lookup.section.file_offset) return Error{"Descriptor precedes its section"};
    const std::uint64_t distance = lookup.descriptor_offset - lookup.section.file_offset;
    if (distance > std::numeric_limits<std::uint32_t>::max()) return Error{"Descriptor offset overflow"};
    // The distance lies inside the section's file data, whose end parse keeps below 2^32.
    return static_cast<std::uint32_t>(lookup.section.rva + distance);
}

Result<DescriptorWords> decode_model_descriptor(Bytes exe, std::uint32_t models, std::uint32_t model) {
    ORV_TRY(const DescriptorLookup d, model_descriptor(exe, models, model));
    ORV_TRY(const std::uint32_t rva, descriptor_rva(d));
    // Words 24 and 28 lie past the mapped 24 bytes, so the descriptor is mapped again with a
    // length of 32.
    ORV_TRY(const std::uint64_t at, d.section.offset(rva, 32));
    const auto w = [&](std::uint64_t field) { return orv_core::le::u32(exe, static_cast<std::size_t>(at + field)); };
    return DescriptorWords{model, w(kVertexCount), w(kNormalCount), w(kScale), w(24), w(28)};
}

Result<ModelRecord> decode_model_record(Bytes exe, std::uint32_t models, std::uint32_t model) {
    ORV_TRY(const DescriptorLookup d, model_descriptor(exe, models, model));
    ORV_TRY(const Bytes desc, range(exe, d.descriptor_offset, kRecordSourceBytes));
    const std::uint32_t collision = orv_core::le::u32(desc, kCollisionPointer);
    std::uint8_t has_collision = 0;
    // The flag tells whether the stream has content, not merely whether there is a pointer: a
    // stream whose first byte is its zero terminator counts as no collision, the same as a null
    // pointer.
    if (collision != 0) {
        const auto target = d.section.rva_of(collision);
        if (!target) return Error{"Collision pointer precedes image base"};
        ORV_TRY(const std::uint64_t at, d.section.offset(*target, 1));
        has_collision = exe[static_cast<std::size_t>(at)] != 0 ? 1 : 0;
    }
    const std::uint32_t stats = orv_core::le::u32(desc, kStatsPointer);

    // Starts zeroed, so bytes that are not assigned below, such as r[15], are stored as 0.
    ModelRecord r{};
    // Copies the scale word at 20 and the word after it, keeping the file's byte order.
    std::copy_n(desc.begin() + 20, 8, r.begin());
    r[8] = desc[36];
    r[9] = has_collision;
    r[10] = desc[44];
    r[11] = desc[45];
    r[12] = desc[48];
    r[13] = desc[49];
    // Only the presence of the stats pointer is recorded; it is not followed.
    r[14] = stats != 0 ? 1 : 0;
    r[16] = desc[46];
    r[17] = desc[47];
    return r;
}

Result<CommandBytes> model_command_bytes(Bytes exe, std::uint32_t models, std::uint32_t model,
                                         const DeclaredModels& declared_rows) {
    // Must come before declared_rows[model] is read, since it also bounds that index.
    if (model >= kModelSlots) return Error{"Model index is outside the declared model table."};
    if (model == kNullModel) return Error{format("Model {} is a null table entry.", model)};
    ORV_TRY(const DescriptorLookup d, model_descriptor(exe, models, model));
    const auto w = [&](std::uint64_t field) { return mapped_word(exe, d, field); };
    const std::uint32_t vertices = w(kVertexCount), normals = w(kNormalCount), scale = w(kScale);
    const std::optional<DeclaredModel>& declared = declared_rows[model];
    // The program's length is not read from the descriptor but taken from the declaration.
    // Matching vertices, normals and scale first ties that length to this model; on a mismatch the
    // number of bytes to copy would be unknown.
    if (!declared || declared->vertices != vertices || declared->normals != normals || declared->scale != scale)
        return Error{format("Model {} descriptor ({}, {}, {}) differs from its declaration; extent not trusted.", model,
                            vertices, normals, scale)};
    const auto target = d.section.rva_of(w(kCommandPointer));
    if (!target) return Error{"Command pointer precedes image base"};
    // Maps the declared length inside the section; range then takes the same bytes from the file.
    ORV_TRY(const std::uint64_t at, d.section.offset(*target, declared->program_bytes));
    ORV_TRY(const Bytes program, range(exe, at, declared->program_bytes));
    return CommandBytes{{program.begin(), program.end()}, d.descriptor_offset, at, vertices};
}

Result<CommandBytes> decode_model_commands(Bytes exe, std::uint32_t models, std::uint32_t model,
                                           const DeclaredModels& declared) {
    ORV_TRY(CommandBytes program, model_command_bytes(exe, models, model, declared));
    // The decoded commands are dropped, as decoding serves only as a check. A caller that wants
    // the bytes without it can use model_command_bytes.
    ORV_TRY_VOID(orv_core::model_commands::decode(program.bytes, program.vertex_count));
    return program;
}

Result<VertexRecords> decode_model_vertices(Bytes exe, std::uint32_t models, std::uint32_t model) {
    ORV_TRY(const DescriptorLookup d, model_descriptor(exe, models, model));
    const auto w = [&](std::uint64_t field) { return mapped_word(exe, d, field); };
    const std::uint32_t vertices = w(kVertexCount), scale = w(kScale);
    // An even count of at least 1 means 2 or more, so the record length below is never zero.
    if (vertices < 1 || vertices > orv_core::model::kMaxVertices || vertices % 2 != 0 || scale >= 32)
        return Error{"Invalid bounded model vertex count/scale."};
    const auto target = d.section.rva_of(w(kVertexPointer));
    if (!target) return Error{"Vertex pointer precedes image base"};
    // Three bytes per vertex on average: 8 vertices take 24 bytes.
    const std::uint64_t length = 3ull * vertices;
    ORV_TRY(const std::uint64_t at, d.section.offset(*target, length));
    ORV_TRY(const Bytes records, range(exe, at, length));
    ORV_TRY_VOID(orv_core::model::validate_records(records, vertices));
    // Evaluates the model against a neutral image to prove that the records can be computed; the
    // resulting positions are not kept.
    auto evaluated = orv_core::model::evaluate(records, vertices, orv_core::model::neutral_image(scale));
    // A failure is forgiven only when parent_vertex_failure puts it down to vertices borrowed from
    // a parent model. Such records are returned like any others.
    if (!evaluated && !parent_vertex_failure(records, evaluated.error().text)) return std::move(evaluated).error();
    return VertexRecords{{records.begin(), records.end()}, d.descriptor_offset, at, model, vertices, scale};
}

Result<NormalRecords> decode_model_normals(Bytes exe, std::uint32_t models, std::uint32_t model) {
    // Validating the normals needs the vertex bytes and count, so a model whose vertices are
    // refused has its normals refused too.
    ORV_TRY(const VertexRecords vertices, decode_model_vertices(exe, models, model));
    ORV_TRY(const DescriptorLookup d, model_descriptor(exe, models, model));
    const auto w = [&](std::uint64_t field) { return mapped_word(exe, d, field); };
    const std::uint32_t normals = w(kNormalCount);
    if (normals % 2 != 0 || normals > 256) return Error{"Invalid bounded model normal count."};
    // With at most two normals nothing is stored, so the pointer is not followed and the source
    // offset stays 0. It also keeps the length below from wrapping: 10 normals take 3 * 10 - 6 =
    // 24 bytes.
    if (normals <= 2) return NormalRecords{{}, d.descriptor_offset, 0, vertices.vertex_count, normals};
    const auto target = d.section.rva_of(w(kNormalPointer));
    if (!target) return Error{"Normal pointer precedes image base"};
    // Normals 0 and 1 are implicit; each stored one takes 3 bytes.
    const std::uint64_t length = 3ull * normals - 6;
    ORV_TRY(const std::uint64_t at, d.section.offset(*target, length));
    ORV_TRY(const Bytes records, range(exe, at, length));
    ORV_TRY_VOID(orv_core::model_normals::validate(records, normals, vertices.bytes, vertices.vertex_count));
    return NormalRecords{{records.begin(), records.end()}, d.descriptor_offset, at, vertices.vertex_count, normals};
}

Result<std::optional<CollisionStream>> decode_model_collision(Bytes exe, std::uint32_t models, std::uint32_t model) {
    ORV_TRY(const DescriptorLookup d, model_descriptor(exe, models, model));
    // The collision pointer is at 52, beyond the mapped bytes, hence the checked read. A null
    // pointer is a valid answer, an empty optional, not an error.
    ORV_TRY(const std::uint32_t pointer, descriptor_word(exe, d, kCollisionPointer));
    if (pointer == 0) return std::optional<CollisionStream>{};
    const auto target = d.section.rva_of(pointer);
    if (!target) return Error{"Collision pointer precedes the image base"};
    ORV_TRY(const std::uint64_t s, d.section.offset(*target, 1));

    const std::uint64_t size = exe.size();
    const Error off_file{"Collision stream runs off the file"};
    const auto byte = [&](std::uint64_t at) { return exe[static_cast<std::size_t>(at)]; };
    std::uint64_t p = s;
    // The stream carries no length, so its records are stepped over until a zero byte stands where
    // a record would begin. p is at the start of a record on each pass.
    for (;;) {
        if (p >= size) return off_file;
        const std::uint8_t b = byte(p);
        if (b == 0) break;
        // Bit 0x20 makes the record's leading part 4 bytes long instead of 2. In the fixed-size
        // form that follows, 0x85 therefore takes 6 bytes and 0xA5 takes 8.
        const std::uint64_t k = (b & 0x20) != 0 ? 4 : 2;
        if (b >= 0x80 && b <= 0xBF) {
            p += k + 4;
        } else if (b < 0x40 && p + k < size && byte(p + k) == 0xFF) {
            // A record of 16-byte steps, ended by a zero word at one of its step positions.
            std::uint64_t q = p + k + 7;
            // Only the step positions are tested, so zero words elsewhere in a step do not end the
            // record. With p = 0 and k = 2 the tests fall at 9, 25 and 41; a zero word at 25 puts
            // the next record at 27.
            for (;;) {
                if (q + 1 >= size) return off_file;
                if (byte(q) == 0 && byte(q + 1) == 0) break;
                q += 16;
            }
            p = q + 2;
        } else {
            // The remaining records end at the first NUL after their leading part, and the next
            // record starts just behind it.
            const auto nul = find_nul(exe, p + k, size);
            if (!nul) return off_file;
            p = *nul + 1;
        }
        // Stops the walk when the pointer leads to bytes that are no stream but happen to parse as
        // one. The distance is measured from the stream's start, not per record.
        if (p - s > kCollisionLimit) return Error{"Collision stream is implausibly long"};
    }
    // e is the position of the closing zero byte, which is copied as well; that is why the copy
    // ends at e + 1.
    const std::uint64_t e = p;

    // The stream follows a chain of 4-byte entries that begins with a zero word.
    std::optional<std::uint64_t> lead;
    // Tests the words at s - 2, s - 6, s - 10 and so on, and takes the nearest zero one. Limiting
    // the distance to s keeps the index from going below the file's start.
    for (std::uint64_t d2 = 2; d2 <= std::min(s, kLeadLimit); d2 += 4) {
        if (byte(s - d2) == 0 && byte(s - d2 + 1) == 0) {
            lead = d2;
            break;
        }
    }
    if (!lead) return Error{"Collision region chain is implausibly long"};
    const auto first = exe.begin() + static_cast<std::ptrdiff_t>(s - *lead);
    const auto last = exe.begin() + static_cast<std::ptrdiff_t>(e + 1);
    // The copy begins at the chain, so lead is also the index of the stream's first byte in it: a
    // zero word at s - 6 gives a lead of 6.
    return std::optional<CollisionStream>{CollisionStream{{first, last}, static_cast<std::uint32_t>(*lead)}};
}

Result<ObjectDotRecord> decode_model_object_dot(Bytes exe, std::uint32_t models, std::uint32_t model) {
    ORV_TRY(const DescriptorLookup d, model_descriptor(exe, models, model));
    ORV_TRY(const Bytes desc, range(exe, d.descriptor_offset, kObjectDotSourceBytes));
    const std::uint32_t far = orv_core::le::u32(desc, kFarClass);
    const std::uint32_t dot = orv_core::le::u32(desc, kDotClass);
    // Both classes are words in the descriptor but bytes in the record, so a larger value is
    // refused instead of being cut off.
    if (far >= 256) return Error{"Far class exceeds a byte."};
    if (dot >= 256) return Error{"Dot class exceeds a byte."};
    return ObjectDotRecord{static_cast<std::uint8_t>(far), static_cast<std::uint8_t>(dot), desc[36], desc[37], desc[38],
                           0, 0, 0};
}

// Joins three parts with no separators: 378 sprite bytes, 33 size map bytes, then the records in
// the order given. The first record therefore starts at byte 411.
Result<EmbeddedTable> decode_object_dot_tables(Bytes exe, std::uint32_t first, std::uint32_t second,
                                               std::span<const ObjectDotRecord> records) {
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    ORV_TRY(const std::uint64_t a, section.offset(first, kObjectDotsFirstBytes));
    ORV_TRY(const std::uint64_t b, section.offset(second, kObjectDotsSecondBytes));
    ORV_TRY(const Bytes sprites, range(exe, a, kObjectDotsFirstBytes));
    ORV_TRY(const Bytes size_map, range(exe, b, kObjectDotsSecondBytes));
    std::vector<std::uint8_t> out(sprites.begin(), sprites.end());
    out.insert(out.end(), size_map.begin(), size_map.end());
    for (const ObjectDotRecord& r : records) out.insert(out.end(), r.begin(), r.end());
    // Parses the joined bytes once, so that a table the reader would refuse is not returned.
    ORV_TRY_VOID(orv_core::model_dot::ObjectDotTables::from_bytes(out));
    // The two source tables lie apart in the file; the offset reported is that of the first.
    return EmbeddedTable{std::move(out), a};
}

Result<EmbeddedTable> decode_dot_tables(Bytes exe, std::uint32_t dot_tables) {
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    ORV_TRY(const std::uint64_t at, section.offset(dot_tables, orv_core::model_dot::DotTables::kBytes));
    ORV_TRY(const Bytes table, range(exe, at, orv_core::model_dot::DotTables::kBytes));
    // The parsed table is discarded; the stored copy is the raw bytes.
    ORV_TRY_VOID(orv_core::model_dot::DotTables::from_bytes(table));
    return EmbeddedTable{{table.begin(), table.end()}, at};
}

Result<ModelNames> decode_model_names(Bytes exe, std::uint32_t model_names) {
    ORV_TRY(const DataSection section, DataSection::parse(exe));
    ORV_TRY(const std::uint64_t table, section.offset(model_names, 4));
    ModelNames out{{}, table, 0};
    for (std::uint32_t i = 0; i < kMaxNames; ++i) {
        // Only the first entry was mapped through the section; later ones are read at consecutive
        // file offsets. Running off the file here is an error, whereas an entry that is no name
        // merely ends the table.
        ORV_TRY(const std::uint32_t pointer, dword(exe, table + 4ull * i));
        // The table ends at the first entry that is not the pointer of a name.
        const auto target = section.rva_of(pointer);
        if (!target) break;
        const auto at = section.offset(*target, 1);
        if (!at) break;
        if (*at >= exe.size()) return Error{"Model name outside the executable"};
        const auto nul = find_nul(exe, *at, kNameLimit);
        if (!nul) break;
        // The slice includes the NUL, so the names can be joined in one buffer and still be told
        // apart.
        const Bytes name = exe.subspan(static_cast<std::size_t>(*at), static_cast<std::size_t>(*nul + 1 - *at));
        // The NUL is left out of the test. An empty name passes, since there is no character to
        // reject.
        const bool text = std::all_of(name.begin(), name.end() - 1,
                                      [](std::uint8_t c) { return c == 10 || c == 13 || (c >= 32 && c <= 126); });
        if (!text) break;
        out.bytes.insert(out.bytes.end(), name.begin(), name.end());
        ++out.count;
    }
    // Because a bad entry ends the loop quietly, this count is what tells a complete table from a
    // wrong address or a damaged one.
    if (out.count < kMinNames)
        return Error{format("Model string table at {:#x} holds only {} entries.", model_names, out.count)};
    return out;
}

}  // namespace orv_convert::embedded
